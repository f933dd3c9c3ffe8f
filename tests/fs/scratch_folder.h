#pragma once
// What the file-operation tests share: a fresh folder per test and small helpers around it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "platform/environment.h"
#include "tests/support/host.h"
#include "tests/support/temp_folder.h"

namespace wl::fs_testing {

using test::UmaskScope;

// Each test gets its own empty folder, removed with everything in it afterwards.
class ScratchFolder : public ::testing::Test {
  protected:
    static constexpr bool kOnWindows = test::kOnWindows;
    static bool RunningAsRoot() { return test::RunningAsRoot(); }

    void SetUp() override {
        folder_.emplace();
        root_ = folder_->path();
    }

    void TearDown() override {
        std::error_code ignored;
        // Give back rights a test took away, so that everything can go.
        GiveBackRights(root_);
        for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
                GiveBackRights(it->path());
            }
        }
        folder_.reset();
    }

    const std::filesystem::path& root() const { return root_; }

    static void WriteFile(const std::filesystem::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }

    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The mode bits, a link not followed.
    static unsigned ModeOf(const std::filesystem::path& path) {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
        EXPECT_TRUE(std::filesystem::exists(status)) << path;
        return static_cast<unsigned>(status.permissions() & std::filesystem::perms::mask);
    }

    // The rights the program gave, where they are mode bits (see test::kNoModesOnWindows).
    static void ExpectModeOnLinux(const std::filesystem::path& path, unsigned mode) {
        if (!kOnWindows) {
            EXPECT_EQ(ModeOf(path), mode) << path;
        }
    }

    static void SetMode(const std::filesystem::path& path, unsigned mode) {
        std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode),
                                     std::filesystem::perm_options::replace);
    }

  private:
    static void GiveBackRights(const std::filesystem::path& folder) {
        std::error_code ignored;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }

    std::optional<test::TempFolder> folder_;
    std::filesystem::path root_;
};

// Changes the current folder for one test and returns to the previous one.
class CurrentFolderScope {
  public:
    explicit CurrentFolderScope(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolderScope() { std::filesystem::current_path(previous_); }
    CurrentFolderScope(const CurrentFolderScope&) = delete;
    CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

  private:
    std::filesystem::path previous_;
};

// Sets or unsets an environment variable for one test and restores it.
class EnvironmentScope {
  public:
    EnvironmentScope(const char* name, const char* value)
        : name_(name), previous_(EnvironmentValue(name)) {
        if (value != nullptr) {
            test::SetEnvironment(name_, value);
        } else {
            test::UnsetEnvironment(name_);
        }
    }
    ~EnvironmentScope() {
        if (previous_) {
            test::SetEnvironment(name_, *previous_);
        } else {
            test::UnsetEnvironment(name_);
        }
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace wl::fs_testing
