/*
 * Implements the list command: it opens a container and prints its projects. The plain form prints
 * one tab-separated line per project. With --json it prints an indented JSON document streamed
 * with printf, with names quoted through nlohmann::json.
 */
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/cli_output.h"
#include "cli/commands.h"
#include "common/utf16.h"
#include "container/container_file.h"

namespace wl::cli {
namespace {

int64_t PackedBytes(const BDL::Project& project) {
    int64_t bytes = 0;
    for (const auto& item : project.items) {
        // Only file items count, and sizes of zero or below add nothing.
        if (item->type == BDL::ProjectItem::kFile && item->compSize > 0) {
            bytes += item->compSize;
        }
    }
    return bytes;
}

// A JSON string, quoted and escaped.
std::string Quoted(const std::u16string& text) {
    // The text is converted to UTF-8 first; dump() then adds the quotes and escapes.
    return nlohmann::json(Utf16ToUtf8(text)).dump();
}

// The document nlohmann::ordered_json would dump with an indent of 2, written item by item: a
// document of every item at once would hold the whole table a second time.
void PrintJson(const BDL::ProjectList& list) {
    std::printf("{\n  \"version\": %d,\n  \"projects\": [", list.ver);
    const char* projectSeparator = "\n";
    for (const auto& project : list.projects) {
        std::printf("%s    {\n      \"name\": %s,\n      \"type\": %d,\n      \"items\": [",
                    projectSeparator, Quoted(project->name).c_str(), project->type);
        const char* itemSeparator = "\n";
        for (const auto& item : project->items) {
            std::printf(
                "%s        {\n          \"name\": %s,\n          \"type\": %d,\n"
                "          \"size\": %lld,\n          \"compsize\": %lld,\n"
                "          \"pos\": %lld\n        }",
                itemSeparator, Quoted(item->name).c_str(), item->type,
                static_cast<long long>(item->size), static_cast<long long>(item->compSize),
                static_cast<long long>(item->pos));
            // Every item after the first is preceded by a comma and a line break.
            itemSeparator = ",\n";
        }
        // An empty item list closes on the same line, as "[]"; otherwise the bracket goes on its
        // own line, indented to the project's keys.
        std::printf("%s]\n    }", project->items.Count() == 0 ? "" : "\n      ");
        projectSeparator = ",\n";
    }
    std::printf("%s]\n}\n", list.projects.Count() == 0 ? "" : "\n  ");
}

}  // namespace

int RunList(const std::filesystem::path& file, bool json) {
    BDL::ContainerFile container;
    if (!container.Open(file)) {
        ReportFailure(file, container.LastError());
        return kExitFailure;
    }
    const BDL::ProjectList& list = container.GetProjectList();
    if (json) {
        PrintJson(list);
        return kExitSuccess;
    }
    // The text form prints no version and no items: only type, printable name, item count and
    // packed bytes, separated by tabs.
    for (const auto& project : list.projects) {
        std::printf("%d\t%s\t%d items\t%lld bytes\n", project->type,
                    Printable(project->name).c_str(), project->items.Count(),
                    static_cast<long long>(PackedBytes(*project)));
    }
    return kExitSuccess;
}

}  // namespace wl::cli
