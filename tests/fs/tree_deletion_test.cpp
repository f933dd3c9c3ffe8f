// DeleteTree: files, trees, links out of the tree, long paths.

#include "fs/file_ops.h"
#include "tests/fs/scratch_folder.h"

namespace wl {
namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch folder from the fixture to build trees in.
class TreeDeletionTest : public fs_testing::ScratchFolder {};

TEST_F(TreeDeletionTest, DeletesAFileOrAWholeTree) {
    WriteFile(root() / "single.txt", "x");
    fs::create_directories(root() / "tree" / "a" / "b");
    WriteFile(root() / "tree" / "top.txt", "x");
    WriteFile(root() / "tree" / "a" / "b" / "deep.txt", "x");
    fs::create_directory(root() / "empty");
    // One call removes a single file, a nested tree with files at several depths, or an empty
    // folder alike.
    for (const char* name : {"single.txt", "tree", "empty"}) {
        EXPECT_TRUE(DeleteTree(root() / name)) << name;
        // symlink_status makes a leftover dangling link count as still existing.
        EXPECT_FALSE(fs::exists(fs::symlink_status(root() / name))) << name;
    }
}

TEST_F(TreeDeletionTest, MissingPathIsAFailure) {
    // Deleting something that is not there is a failure, not a success with nothing to do.
    EXPECT_FALSE(DeleteTree(root() / "missing"));
    EXPECT_FALSE(DeleteTree(""));
}

TEST_F(TreeDeletionTest, LinksAreRemovedWithoutTouchingWhatTheyPointTo) {
    if (kOnWindows) {
        GTEST_SKIP() << test::kNoLinksOnWindows;
    }
    const fs::path outside = root() / "outside";
    fs::create_directory(outside);
    WriteFile(outside / "keep.txt", "precious");
    const fs::path tree = root() / "tree";
    fs::create_directory(tree);
    fs::create_directory_symlink(outside, tree / "to-outside");
    fs::create_symlink(outside / "keep.txt", tree / "to-file");
    fs::create_directory_symlink(outside, root() / "link-itself");

    // Links inside the tree and a link given as the argument are removed as links. Following them
    // would delete "keep.txt" through the tree.
    EXPECT_TRUE(DeleteTree(tree));
    EXPECT_TRUE(DeleteTree(root() / "link-itself"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root() / "link-itself")));
    EXPECT_EQ(ReadFile(outside / "keep.txt"), "precious");
}

TEST_F(TreeDeletionTest, LongPathsAreDeleted) {
    // Three 200-character levels put the file's path well past the classic 260-character Windows
    // limit.
    const fs::path tree = root() / std::string(200, 'a');
    const fs::path deepest = tree / std::string(200, 'b') / std::string(200, 'c');
    fs::create_directories(deepest);
    WriteFile(deepest / "file", "x");
    // A single file deep in the tree can be deleted on its own before the whole tree is.
    EXPECT_TRUE(DeleteTree(deepest / "file"));
    EXPECT_TRUE(DeleteTree(tree));
    EXPECT_FALSE(fs::exists(tree));
}

}  // namespace
}  // namespace wl
