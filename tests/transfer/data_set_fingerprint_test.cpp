// The fingerprint tells the same data set again, and a changed one as changed, without reading
// the files' contents.

#include "transfer/data_set_fingerprint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/support/host.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

namespace fs = std::filesystem;

// A fingerprint is "fnv1a64:" followed by 16 characters, 24 in all, and two calls on an unchanged
// set agree.
TEST(DataSetFingerprint, TellsTheSameSetAgainAndEveryChangeOfNameSizeOrTime) {
    test::TempFolder folder;
    const fs::path set = folder / "D1";
    test::WriteFile(set / "P1.csv", "1;2;3\n");
    test::WriteFile(set / "sub/P2.csv", "4;5;6\n");
    const std::string first = DataSetFingerprint(set);
    ASSERT_EQ(first.rfind("fnv1a64:", 0), 0u);
    EXPECT_EQ(first.size(), 8u + 16u);
    EXPECT_EQ(DataSetFingerprint(set), first);

    // The same names, sizes and times in a copy listed in another order count as the same set.
    const fs::path copy = folder / "copy/D1";
    // The copy keeps the folder name D1 because the set's own name enters the fingerprint, as the
    // D1/D2 test shows.
    fs::create_directories(copy / "sub");
    for (const char* name : {"sub/P2.csv", "P1.csv"}) {
        fs::copy_file(set / name, copy / name);
        // Write times are copied across so the copy matches the original in names, sizes and
        // times.
        fs::last_write_time(copy / name, fs::last_write_time(set / name));
    }
    EXPECT_EQ(DataSetFingerprint(copy), first);

    struct Change {
        const char* what;
        void (*apply)(const fs::path& set);
    };
    // Each change is applied to its own fresh copy, so the changes never add up.
    const Change changes[] = {
        {"a file touched",
         [](const fs::path& s) {
             fs::last_write_time(s / "P1.csv",
                                 fs::last_write_time(s / "P1.csv") + std::chrono::seconds(2));
         }},
        {"a file grown", [](const fs::path& s) { test::WriteFile(s / "sub/P2.csv", "4;5;6;7\n"); }},
        {"a file renamed", [](const fs::path& s) { fs::rename(s / "P1.csv", s / "P9.csv"); }},
        {"a file added", [](const fs::path& s) { test::WriteFile(s / "P3.csv", ""); }},
        {"an empty folder added", [](const fs::path& s) { fs::create_directory(s / "empty"); }},
    };
    for (const Change& change : changes) {
        test::TempFolder scratch;
        const fs::path changed = scratch / "D1";
        fs::copy(copy, changed, fs::copy_options::recursive);
        for (const char* name : {"sub/P2.csv", "P1.csv"}) {
            // The recursive copy is given the original write times again, and the ASSERT below
            // confirms the copy matches before the change. Any difference afterwards comes from
            // the change alone.
            fs::last_write_time(changed / name, fs::last_write_time(set / name));
        }
        ASSERT_EQ(DataSetFingerprint(changed), first) << change.what;
        change.apply(changed);
        EXPECT_NE(DataSetFingerprint(changed), first) << change.what;
    }
}

TEST(DataSetFingerprint, TellsSetsOfOtherNamesApartAndGivesNothingForAFolderNotThere) {
    test::TempFolder folder;
    fs::create_directories(folder / "D1");
    fs::create_directories(folder / "D2");
    EXPECT_NE(DataSetFingerprint(folder / "D1"), DataSetFingerprint(folder / "D2"));
    // A folder that does not exist gives an empty string rather than a fingerprint.
    EXPECT_EQ(DataSetFingerprint(folder / "missing"), "");
}

}  // namespace
}  // namespace wl
