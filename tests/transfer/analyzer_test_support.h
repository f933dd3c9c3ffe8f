#pragma once
// An analyzer drive laid out in a temporary folder, route files packed for it, and a look into
// the export files written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/utf16.h"
#include "container/container_file.h"
#include "tests/support/temp_folder.h"

namespace wl::test {

// Packs the folder `source` as the one project `name` of `type` into the container `file`.
inline void PackOneProject(const std::filesystem::path& file, const std::filesystem::path& source,
                           const std::u16string& name, int32_t type) {
    BDL::ContainerFile container;
    EXPECT_TRUE(container.Create(file));
    std::u16string error;
    EXPECT_NE(container.AddFolder(name, type, source, nullptr, 0, 100, error), nullptr)
        << Utf16ToUtf8(error);
    int cause = 0;
    EXPECT_TRUE(container.Finish(cause));
    EXPECT_TRUE(container.Close());
}

// Every project of a container as (type, name).
inline std::vector<std::pair<int32_t, std::string>> ProjectsOf(const std::filesystem::path& file) {
    BDL::ContainerFile container;
    std::vector<std::pair<int32_t, std::string>> projects;
    if (!container.Open(file)) {
        return projects;
    }
    for (const auto& project : container.GetProjectList().projects) {
        projects.emplace_back(project->type, Utf16ToUtf8(project->name));
    }
    return projects;
}

// The names in a folder, sorted, for "nothing else was left here".
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace wl::test
