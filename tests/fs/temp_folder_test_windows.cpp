// GetTempFolderPath and CreatePrivateFolder on Windows: the system's temporary folder, as it
// names it, whatever characters its path holds.

#include <string>

#include "common/utf16.h"
#include "fs/file_ops.h"
#include "tests/fs/scratch_folder.h"

namespace wl {
namespace {

namespace fs = std::filesystem;

class TempFolderTest : public fs_testing::ScratchFolder {};

TEST_F(TempFolderTest, TheSystemsTemporaryFolderWithItsBackslash) {
    // %TMP% comes first for GetTempPathW; a wide path must come back exactly.
    const fs::path folder = root() / u8"Tëmp 日本";
    fs::create_directory(folder);
    fs_testing::EnvironmentScope tmp("TMP", PathToUtf8(folder).c_str());
    const fs::path temp = GetTempFolderPath();
    EXPECT_EQ(PathToUtf16(temp), PathToUtf16(folder) + u"\\");
    EXPECT_TRUE(fs::is_directory(temp));
}

TEST_F(TempFolderTest, PrivateFolderOnlyWhereNothingIsYet) {
    const fs::path folder = root() / u8"wörk";
    EXPECT_TRUE(CreatePrivateFolder(folder));
    EXPECT_TRUE(fs::is_directory(folder));
    // One already there may belong to someone else.
    EXPECT_FALSE(CreatePrivateFolder(folder));
    WriteFile(root() / "file", "");
    EXPECT_FALSE(CreatePrivateFolder(root() / "file"));
    EXPECT_FALSE(CreatePrivateFolder(root() / "missing" / "below"));
    EXPECT_FALSE(CreatePrivateFolder(""));
}

}  // namespace
}  // namespace wl
