// ListTree: order, what is listed and what not, depth and size.

#include <gmock/gmock.h>
#include <pthread.h>

#include <algorithm>
#include <string>

#include "fs/file_ops.h"
#include "platform/file_error.h"
#include "tests/fs/scratch_folder.h"

namespace wl {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;

// Matches an entry by path and by its folder flag, which is 1 for a folder and 0 for anything
// else.
auto Entry(const fs::path& path, int32_t folder) {
    return ::testing::AllOf(Field(&TreeEntry::path, path), Field(&TreeEntry::folder, folder));
}

// Checks that `entries` from `position` on hold `folder`'s listing in the promised order: all of
// its files, then each subfolder directly followed by the subfolder's own listing. Within one
// folder the order is the directory's, so only this shape is checked, not the names' order.
void ExpectListingShape(const std::vector<TreeEntry>& entries, size_t& position,
                        const fs::path& folder) {
    // This consumes the run of files directly in `folder` and stops at the first subfolder or at
    // an entry from elsewhere.
    while (position < entries.size() && entries[position].folder == 0 &&
           entries[position].path.parent_path() == folder) {
        ++position;
    }
    // Each subfolder entry must be followed directly by its own listing, and the recursive call
    // leaves `position` just past that listing. A file of `folder` that came after a subfolder
    // ends both loops early.
    while (position < entries.size() && entries[position].folder == 1 &&
           entries[position].path.parent_path() == folder) {
        const fs::path subfolder = entries[position++].path;
        ExpectListingShape(entries, position, subfolder);
    }
}

void ExpectTreeShape(const std::vector<TreeEntry>& entries, const fs::path& top) {
    size_t position = 0;
    ExpectListingShape(entries, position, top);
    // The shape holds only if the walk consumed every entry. Any entry out of place leaves
    // `position` short of the end.
    EXPECT_EQ(position, entries.size()) << "out of order at " << entries[position].path;
}

class TreeListingTest : public fs_testing::ScratchFolder {
  protected:
    // The list persists through the test, so later calls append to what earlier ones left.
    std::vector<TreeEntry> entries_;
};

TEST_F(TreeListingTest, FilesFirstThenEachSubfolderWithItsListing) {
    WriteFile(root() / "a.txt", "a");
    fs::create_directory(root() / "s");
    WriteFile(root() / "s" / "b.txt", "b");
    EXPECT_TRUE(ListTree(root(), entries_));
    // With one file and one subfolder the exact order is known: the top folder itself is not
    // listed, and the subfolder's file follows it.
    EXPECT_THAT(entries_, ElementsAre(Entry(root() / "a.txt", 0), Entry(root() / "s", 1),
                                      Entry(root() / "s" / "b.txt", 0)));
}

TEST_F(TreeListingTest, WiderTreeKeepsTheOrderInEveryFolder) {
    for (const char* folder : {"r1", "r1/x", "r1/x/deep", "r1/y", "r2", "r3", "r3/empty"}) {
        fs::create_directory(root() / folder);
    }
    for (const char* file : {"top1", "top2", "r1/f1", "r1/f2", "r1/x/f", "r1/x/deep/f", "r1/y/f",
                             "r2/f1", "r2/f2", "r2/f3"}) {
        WriteFile(root() / file, "");
    }
    EXPECT_TRUE(ListTree(root(), entries_));
    // The 7 folders and 10 files give 17 entries, each listed once, with "r3/empty" adding only
    // its own entry.
    EXPECT_EQ(entries_.size(), 17u);
    ExpectTreeShape(entries_, root());
}

TEST_F(TreeListingTest, AppendsToWhatTheListAlreadyHolds) {
    WriteFile(root() / "a.txt", "");
    entries_.push_back({"earlier", 1});
    EXPECT_TRUE(ListTree(root(), entries_));
    // ListTree appends to the list, so the earlier entry stays first.
    EXPECT_THAT(entries_, ElementsAre(Entry("earlier", 1), Entry(root() / "a.txt", 0)));
}

TEST_F(TreeListingTest, EmptyFolderIsListedWithNoEntries) {
    EXPECT_TRUE(ListTree(root(), entries_));
    EXPECT_THAT(entries_, IsEmpty());
}

TEST_F(TreeListingTest, MissingFolderIsAFailure) {
    ListingFailure failure;
    // On failure the folder that could not be read and the system error are reported through
    // `failure`, and nothing is appended.
    EXPECT_FALSE(ListTree(root() / "missing", entries_, &failure));
    EXPECT_THAT(entries_, IsEmpty());
    EXPECT_EQ(failure.folder, root() / "missing");
    // Windows says of a missing folder that the path is wrong.
    EXPECT_EQ(FileErrorCauseOf(failure.error),
              kOnWindows ? FileErrorCause::BadPath : FileErrorCause::FileNotFound);
}

// Every link is listed with its kind and flag 0, and none is entered. Entering "loop" would never
// end, and entering "to-outside" would list secret.txt.
TEST_F(TreeListingTest, LinksAndSpecialFilesAreListedForWhatTheyAreButNeverDescended) {
    if (kOnWindows) {
        GTEST_SKIP() << test::kNoLinksOnWindows << "; " << test::kNoFifosOnWindows;
    }
    const fs::path outside = root() / "outside";
    const fs::path tree = root() / "tree";
    fs::create_directory(outside);
    WriteFile(outside / "secret.txt", "");
    fs::create_directory(tree);
    WriteFile(tree / "data.txt", "");
    fs::create_directory_symlink(outside, tree / "to-outside");
    fs::create_symlink(tree / "data.txt", tree / "to-file");
    fs::create_directory_symlink(tree, tree / "loop");
    fs::create_symlink(tree / "missing", tree / "dangling");
    // A FIFO that nobody writes to: opening it would hang the listing.
    ASSERT_TRUE(test::MakeFifo(tree / "pipe"));

    EXPECT_TRUE(ListTree(tree, entries_));
    const auto kind = [](const fs::path& path, EntryKind k) {
        return ::testing::AllOf(Field(&TreeEntry::path, path), Field(&TreeEntry::folder, 0),
                                Field(&TreeEntry::kind, k));
    };
    EXPECT_THAT(entries_,
                ::testing::UnorderedElementsAre(kind(tree / "data.txt", EntryKind::kFile),
                                                kind(tree / "to-file", EntryKind::kFile),
                                                kind(tree / "to-outside", EntryKind::kLinkToFolder),
                                                kind(tree / "loop", EntryKind::kLinkToFolder),
                                                kind(tree / "dangling", EntryKind::kBrokenLink),
                                                kind(tree / "pipe", EntryKind::kFifo)));
}

// Runs `work` on a thread whose stack is far too small for one frame per level of a deep tree.
template <typename Work>
void RunOnSmallStack(Work& work) {
    pthread_attr_t attributes;
    ASSERT_EQ(::pthread_attr_init(&attributes), 0);
    // A 64 KiB stack leaves far less room than one frame per level over 500 levels would need.
    ASSERT_EQ(::pthread_attr_setstacksize(&attributes, 64 * 1024), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer pthread_create takes, and
    // it gets `work` back through the void pointer.
    const auto run = [](void* argument) -> void* {
        (*static_cast<Work*>(argument))();
        return nullptr;
    };
    // On a failed ASSERT the function returns before the thread starts. A started thread is
    // joined, so `work` and what it refers to outlive it.
    ASSERT_EQ(::pthread_create(&thread, &attributes, run, &work), 0);
    ::pthread_join(thread, nullptr);
    ::pthread_attr_destroy(&attributes);
}

// 500 nested "d" folders with one file at the bottom: each folder entry comes right before its
// only child, so the order is fully known.
TEST_F(TreeListingTest, VeryDeepTreeIsListedInOrderWithoutDeepRecursion) {
    constexpr size_t kLevels = 500;
    fs::path folder = root();
    std::vector<fs::path> expected;
    for (size_t i = 0; i < kLevels; ++i) {
        folder /= "d";
        expected.push_back(folder);
    }
    ASSERT_TRUE(CreateFolderPath(folder));
    WriteFile(folder / "f", "");
    expected.push_back(folder / "f");

    bool listed = false;
    // The thread function returns nothing, so the result comes out through the captured `listed`.
    auto list = [&] { listed = ListTree(root(), entries_); };
    RunOnSmallStack(list);
    EXPECT_TRUE(listed);
    ASSERT_EQ(entries_.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(entries_[i].path, expected[i]) << i;
        // Every entry but the last is a folder, and the last one is the file.
        EXPECT_EQ(entries_[i].folder, i + 1 < expected.size() ? 1 : 0) << i;
    }
}

TEST_F(TreeListingTest, ManyEntriesAreAllListedOnce) {
    constexpr int kFolders = 10;
    constexpr int kFilesPerFolder = 300;
    for (int f = 0; f < kFolders; ++f) {
        const fs::path folder = root() / ("folder" + std::to_string(f));
        fs::create_directory(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            WriteFile(folder / ("file" + std::to_string(i)), "");
        }
    }
    EXPECT_TRUE(ListTree(root(), entries_));
    // 10 folders each with 300 files give 10 × 301 = 3010 entries. The count together with the
    // shape check shows none is lost or listed twice.
    EXPECT_EQ(entries_.size(), size_t{kFolders} * (kFilesPerFolder + 1));
    ExpectTreeShape(entries_, root());
}

TEST_F(TreeListingTest, UnreadableSubfolderIsReportedAndTheRestStillListed) {
    if (kOnWindows) {
        GTEST_SKIP() << test::kNoModesOnWindows;
    }
    // Root reads the folder despite its mode, so the failure cannot be produced.
    if (RunningAsRoot()) {
        GTEST_SKIP() << "root reads every folder";
    }
    fs::create_directory(root() / "closed");
    WriteFile(root() / "closed" / "hidden.txt", "");
    fs::create_directory(root() / "open");
    WriteFile(root() / "open" / "seen.txt", "");
    // Mode 0300 gives the owner write and search permission but not read, so the folder's names
    // cannot be listed.
    SetMode(root() / "closed", 0300);

    ListingFailure failure;
    // The walk reports failure but goes on: "closed" is still listed as a folder entry, and "open"
    // with its file is listed in full.
    EXPECT_FALSE(ListTree(root(), entries_, &failure));
    // The folder that could not be listed is named, not the top of the tree.
    EXPECT_EQ(failure.folder, root() / "closed");
    EXPECT_EQ(FileErrorCauseOf(failure.error), FileErrorCause::AccessDenied);
    EXPECT_THAT(entries_, ::testing::UnorderedElementsAre(Entry(root() / "closed", 1),
                                                          Entry(root() / "open", 1),
                                                          Entry(root() / "open" / "seen.txt", 0)));
}

}  // namespace
}  // namespace wl
