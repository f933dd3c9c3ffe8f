// CreateFolder, CreateFolderPath and CreateEmptyFile: the user's umask, existing entries, odd
// paths.

#include "fs/file_ops.h"
#include "tests/fs/scratch_folder.h"

namespace wl {
namespace {

namespace fs = std::filesystem;

// The usual umask: folders 0755, files 0644.
class CreationTest : public fs_testing::ScratchFolder {
  protected:
    // Built with each test's fixture, so every test here starts under umask 022;
    // NewEntriesFollowTheUmask opens its own scope per case on top of it.
    fs_testing::UmaskScope umask_{022};
};

TEST_F(CreationTest, CreateFolderMakesAFolderOnce) {
    const fs::path folder = root() / "new";
    EXPECT_TRUE(CreateFolder(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    ExpectModeOnLinux(folder, 0755u);
    // A second call on the same folder returns false: the result says whether a folder was made,
    // not whether one exists.
    EXPECT_FALSE(CreateFolder(folder));
    // Unlike CreateFolderPath, CreateFolder makes no missing parent.
    EXPECT_FALSE(CreateFolder(root() / "missing" / "new"));
    EXPECT_FALSE(CreateFolder(""));
}

TEST_F(CreationTest, CreateFolderPathMakesEveryMissingLevel) {
    const fs::path deepest = root() / "one" / "two" / "three";
    EXPECT_TRUE(CreateFolderPath(deepest));
    for (const fs::path& level : {root() / "one", root() / "one" / "two", deepest}) {
        EXPECT_TRUE(fs::is_directory(level)) << level;
        ExpectModeOnLinux(level, 0755u);
    }
}

// What is made in the user's folders (an extracted project, a downloaded route) gets what the
// umask leaves, as with any program; a private work file stays the owner's alone whatever it is.
TEST_F(CreationTest, NewEntriesFollowTheUmask) {
    // Folders get 0777 and files 0666 with the umask's bits cleared: umask 077 gives 0777 & ~077 =
    // 0700 and 0666 & ~077 = 0600.
    struct Case {
        unsigned umask;
        unsigned folderMode;
        unsigned fileMode;
    };
    const Case cases[] = {
        {022, 0755, 0644},
        {077, 0700, 0600},
        {002, 0775, 0664},
        {0, 0777, 0666},
    };
    for (const Case& c : cases) {
        fs_testing::UmaskScope umask(c.umask);
        // std::to_string prints the umask in decimal, so umask 022 gives the folder "umask-18";
        // each case gets its own folder.
        const fs::path base = root() / ("umask-" + std::to_string(c.umask));
        ASSERT_TRUE(CreateFolderPath(base / "level"));
        ASSERT_TRUE(CreateFolder(base / "single"));
        ASSERT_TRUE(CreateEmptyFile(base / "empty.bdl"));
        ASSERT_TRUE(CreateEmptyFile(base / "private.bdl", FileAccess::kOwnerOnly));
        std::u16string error;
        ASSERT_TRUE(WriteWholeFile(base / "whole.bdl", "x", 1, error));
        for (const fs::path& folder : {base, base / "level", base / "single"}) {
            ExpectModeOnLinux(folder, c.folderMode);
        }
        ExpectModeOnLinux(base / "empty.bdl", c.fileMode);
        ExpectModeOnLinux(base / "whole.bdl", c.fileMode);
        // An owner-only file keeps at most 0600 and also loses what the umask clears; for every
        // case listed the result is 0600.
        ExpectModeOnLinux(base / "private.bdl", 0600u & c.fileMode);
    }
}

TEST_F(CreationTest, CreateFolderPathLeavesAnExistingPathAsItIs) {
    const fs::path folder = root() / "kept";
    fs::create_directory(folder);
    SetMode(folder, 0750);
    WriteFile(folder / "inside.txt", "content");
    EXPECT_FALSE(CreateFolder(folder));
    // CreateFolderPath takes an existing folder as success where CreateFolder reported false, and
    // it changes neither the folder's 0750 nor its contents.
    EXPECT_TRUE(CreateFolderPath(folder));
    ExpectModeOnLinux(folder, 0750u);
    EXPECT_EQ(ReadFile(folder / "inside.txt"), "content");
}

// The root's path with a text appended as it stands, separators and all.
fs::path Appended(const fs::path& root, const char* text) {
    // operator+= joins the text as written; operator/ with "/trailing///" would replace the root,
    // since an absolute right side replaces the left.
    fs::path path = root;
    path += text;
    return path;
}

// The ".." is resolved, so the folder made is root/beside; whether root/up is also made is not
// checked.
TEST_F(CreationTest, CreateFolderPathAcceptsOddlyWrittenPaths) {
    struct Case {
        fs::path path;
        fs::path made;
    } cases[] = {
        {Appended(root(), "/trailing///"), root() / "trailing"},
        {Appended(root(), "//doubled//separators"), root() / "doubled" / "separators"},
        {Appended(root(), "/up/../beside"), root() / "beside"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(CreateFolderPath(c.path)) << c.path;
        EXPECT_TRUE(fs::is_directory(c.made)) << c.path;
    }
}

TEST_F(CreationTest, CreateFolderPathRefusesRootsAndFilesInTheWay) {
    WriteFile(root() / "file", "x");
    // An empty path, the file system's root however many separators it has, and paths that run
    // into or below a regular file all return false.
    for (const fs::path& path :
         {fs::path(), fs::path("/"), fs::path("///"), Appended(root(), "/file"),
          Appended(root(), "/file/below"), Appended(root(), "/file/")}) {
        EXPECT_FALSE(CreateFolderPath(path)) << "'" << path << "'";
    }
    // A refused call leaves the file in the way unchanged.
    EXPECT_EQ(ReadFile(root() / "file"), "x");
}

TEST_F(CreationTest, CreateFolderPathRefusesDriveRoots) {
    if (!kOnWindows) {
        GTEST_SKIP() << "drive letters are Windows'";
    }
    const fs::path drive = root().root_name();  // the scratch folder's drive, "C:"
    // A drive alone, and a drive's root with one or three separators, are all refused.
    for (const fs::path& path : {drive, Appended(drive, "\\"), Appended(drive, "\\\\\\")}) {
        EXPECT_FALSE(CreateFolderPath(path)) << path;
    }
    // A path on a drive makes its levels below the drive's root.
    EXPECT_TRUE(CreateFolderPath(root() / "on" / "the" / "drive"));
    EXPECT_TRUE(fs::is_directory(root() / "on" / "the" / "drive"));
}

// CurrentFolderScope moves into root() for the test, so relative paths, with or without "./", land
// inside it.
TEST_F(CreationTest, RelativePathsStartAtTheCurrentFolder) {
    fs_testing::CurrentFolderScope inside(root());
    EXPECT_TRUE(CreateFolder("./plain"));
    EXPECT_TRUE(CreateFolderPath("./nested/level"));
    EXPECT_TRUE(CreateFolderPath("bare/level"));
    EXPECT_TRUE(CreateEmptyFile("./empty.txt"));
    EXPECT_TRUE(fs::is_directory(root() / "plain"));
    EXPECT_TRUE(fs::is_directory(root() / "nested" / "level"));
    EXPECT_TRUE(fs::is_directory(root() / "bare" / "level"));
    EXPECT_TRUE(fs::is_regular_file(root() / "empty.txt"));
}

TEST_F(CreationTest, CreateEmptyFileMakesAnEmptyFile) {
    const fs::path file = root() / "empty.bdl";
    EXPECT_TRUE(CreateEmptyFile(file));
    EXPECT_EQ(fs::file_size(file), 0u);
    ExpectModeOnLinux(file, 0644u);
}

TEST_F(CreationTest, CreateEmptyFileLeavesAnExistingFileUntouched) {
    const fs::path file = root() / "full.bdl";
    WriteFile(file, "measured data");
    SetMode(file, 0600);
    // On an existing file CreateEmptyFile still returns true, without truncating its content or
    // resetting its 0600 mode.
    EXPECT_TRUE(CreateEmptyFile(file));
    EXPECT_EQ(ReadFile(file), "measured data");
    ExpectModeOnLinux(file, 0600u);
}

TEST_F(CreationTest, CreateEmptyFileRefusesFoldersAndMissingParents) {
    fs::create_directory(root() / "folder");
    EXPECT_FALSE(CreateEmptyFile(root() / "folder"));
    // Like CreateFolder, CreateEmptyFile makes no missing parent folder.
    EXPECT_FALSE(CreateEmptyFile(root() / "missing" / "file"));
}

TEST_F(CreationTest, CreateEmptyFileRefusesDanglingLinks) {
    if (kOnWindows) {
        GTEST_SKIP() << test::kNoLinksOnWindows;
    }
    // Creating through the link would put a file wherever the link points.
    fs::create_symlink(root() / "target", root() / "dangling");
    EXPECT_FALSE(CreateEmptyFile(root() / "dangling"));
    EXPECT_FALSE(fs::exists(root() / "target"));
}

TEST_F(CreationTest, CreationFailsInAReadOnlyFolder) {
    if (kOnWindows) {
        GTEST_SKIP() << "a folder's read-only attribute keeps nothing out on Windows";
    }
    if (RunningAsRoot()) {
        GTEST_SKIP() << "root writes into every folder";
    }
    const fs::path closed = root() / "closed";
    fs::create_directory(closed);
    // Mode 0500 keeps reading and entering but takes away writing, so no entry can be made in the
    // folder.
    SetMode(closed, 0500);
    EXPECT_FALSE(CreateFolder(closed / "new"));
    // closed/new cannot be made, so neither can the level below it.
    EXPECT_FALSE(CreateFolderPath(closed / "new" / "below"));
    EXPECT_FALSE(CreateEmptyFile(closed / "new.txt"));
}

}  // namespace
}  // namespace wl
