// PathExists and FileExists.

#include "fs/file_ops.h"
#include "tests/fs/scratch_folder.h"

namespace wl {
namespace {

namespace fs = std::filesystem;

class ExistenceTest : public fs_testing::ScratchFolder {
  protected:
    // Lays out a file, a folder, and a folder whose name looks like a file's; off Windows it adds
    // links to the file and the folder, a link to nothing, and a FIFO.
    void SetUp() override {
        ScratchFolder::SetUp();
        WriteFile(root() / "settings.ini", "[x]");
        fs::create_directory(root() / "sub");
        fs::create_directory(root() / "folder.ini.d");
        if (kOnWindows) {
            return;  // neither links nor FIFOs: the cases that need them are left out
        }
        fs::create_symlink(root() / "settings.ini", root() / "link-to-file");
        fs::create_symlink(root() / "sub", root() / "link-to-folder");
        fs::create_symlink(root() / "nowhere", root() / "dangling");
        ASSERT_TRUE(test::MakeFifo(root() / "pipe"));
    }

    // Whether a case's entry is one this platform can make: links and FIFOs are Linux's here
    // (see test::kNoLinksOnWindows and test::kNoFifosOnWindows).
    static bool Made(const std::string& name) {
        // On Windows only names without a link or FIFO behind them are checked; elsewhere every
        // case is.
        return !kOnWindows || (!name.starts_with("link-") && name != "dangling" && name != "pipe");
    }
};

// A dangling link counts as existing: the link entry itself is what is found, not its missing
// target.
TEST_F(ExistenceTest, PathExistsForAnythingAtThePath) {
    struct Case {
        const char* name;
        bool exists;
    } cases[] = {{"settings.ini", true}, {"sub", true},      {"dangling", true},
                 {"pipe", true},         {"missing", false}, {"missing/x", false}};
    for (const Case& c : cases) {
        if (Made(c.name)) {
            EXPECT_EQ(PathExists(root() / c.name), c.exists) << c.name;
        }
    }
    EXPECT_FALSE(PathExists(""));
}

// FileExists follows links and accepts anything but a folder, a FIFO included; wildcards match
// without regard to case, and a mask whose only match is a folder, as "folder.ini.*" or "su?",
// gives false.
TEST_F(ExistenceTest, FileExistsForNonFoldersWithOrWithoutWildcards) {
    struct Case {
        const char* name;
        bool exists;
    } cases[] = {
        {"settings.ini", true},    {"sub", false},      {"missing", false}, {"link-to-file", true},
        {"link-to-folder", false}, {"dangling", false}, {"pipe", true},     {"settings.i?i", true},
        {"SETTINGS.*", true},      {"*.none", false},   {"su?", false},     {"folder.ini.*", false},
        {"nope/*.ini", false},     {"sett*ini", true},
    };
    for (const Case& c : cases) {
        if (Made(c.name)) {
            EXPECT_EQ(FileExists(root() / c.name), c.exists) << c.name;
        }
    }
    EXPECT_FALSE(FileExists(""));
}

TEST_F(ExistenceTest, WildcardWithoutFolderLooksInTheCurrentFolder) {
    fs_testing::CurrentFolderScope inside(root() / "sub");
    // The folder is empty at first, so the mask finds nothing until local.ini is written there.
    EXPECT_FALSE(FileExists("*.ini"));
    WriteFile("local.ini", "");
    EXPECT_TRUE(FileExists("*.ini"));
    EXPECT_TRUE(FileExists("./local.ini"));
}

}  // namespace
}  // namespace wl
