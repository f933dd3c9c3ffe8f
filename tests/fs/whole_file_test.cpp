// ReadWholeFile and WriteWholeFile: contents, limits and the exact error texts.

#include <gmock/gmock.h>

#include <string>

#include "common/utf16.h"
#include "fs/file_ops.h"
#include "platform/file_error.h"
#include "tests/fs/scratch_folder.h"
#include "tests/support/file_size_limit.h"

namespace wl {
namespace {

namespace fs = std::filesystem;
using ::testing::IsEmpty;

// The error texts name the path and the system's error code with its words: a Linux errno
// value, or a Windows error code.
std::u16string Text(const std::string& before, const fs::path& path, const std::string& after) {
    return Utf8ToUtf16(before + PathToUtf8(path) + after);
}

// What a message says before the path, and the system's error code after it with the system's
// own words: " - 2 (No such file or directory)".
struct Said {
    const char* before;
    int code;
};

// As Linux or as Windows says it.
Said OnThisSystem(Said linux, Said windows) {
    return test::kOnWindows ? windows : linux;
}

std::u16string Text(const Said& said, const fs::path& path) {
    return Utf8ToUtf16(said.before + PathToUtf8(path) + " - " + std::to_string(said.code) + " (") +
           SystemErrorWords(said.code) + u")";
}

class WholeFileTest : public fs_testing::ScratchFolder {
  protected:
    bool Read(const fs::path& path, int32_t largestAccepted = 100'000'000) {
        return ReadWholeFile(path, data_, length_, error_, largestAccepted);
    }

    bool Write(const fs::path& path, const std::string& content) {
        return WriteWholeFile(path, content.data(), static_cast<uint32_t>(content.size()), error_);
    }

    void ExpectNothingRead() {
        EXPECT_THAT(data_, IsEmpty());
        EXPECT_EQ(length_, 0u);
    }

    // Left over from an earlier call: a failure must not hand it back, a success must clear it.
    std::vector<uint8_t> data_{1, 2, 3};
    uint32_t length_ = 3;
    std::u16string error_ = u"earlier error";
};

TEST_F(WholeFileTest, WrittenDataReadsBackWhole) {
    const fs::path file = root() / "route.bdl";
    std::string content(70'000, '\0');
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>(i * 7);
    }
    ASSERT_TRUE(Write(file, content)) << Utf16ToUtf8(error_);
    EXPECT_THAT(error_, IsEmpty());
    error_ = u"earlier error";
    ASSERT_TRUE(Read(file)) << Utf16ToUtf8(error_);
    EXPECT_THAT(error_, IsEmpty());
    EXPECT_EQ(length_, content.size());
    EXPECT_EQ(std::string(data_.begin(), data_.end()), content);
}

TEST_F(WholeFileTest, ReadAcceptsExactlyTheLargestLength) {
    const fs::path file = root() / "ten.bin";
    WriteFile(file, "0123456789");
    EXPECT_TRUE(Read(file, 10));
    EXPECT_EQ(length_, 10u);
    EXPECT_FALSE(Read(file, 9));
    EXPECT_EQ(error_, Text("File ", file, " too big (9, 10)"));
    ExpectNothingRead();
}

TEST_F(WholeFileTest, ReadFailuresSayWhy) {
    fs::create_directory(root() / "folder");
    WriteFile(root() / "empty", "");
    // A pipe nobody writes to: reading it must fail at once, not wait. (Linux's alone: see
    // test::kNoFifosOnWindows.)
    ASSERT_TRUE(kOnWindows || test::MakeFifo(root() / "pipe"));
    struct Case {
        const char* name;
        Said said;
    } cases[] = {
        {"missing", OnThisSystem({"Cant open file ", 2}, {"Cant open file ", 2})},
        {"folder", OnThisSystem({"Err reading file ", 21}, {"Cant open file ", 5})},
        // Empty files cannot be read this way.
        {"empty", OnThisSystem({"Err reading file ", 61}, {"Err reading file ", 38})},
        {"pipe", {"Err reading file ", 61}},
    };
    for (const Case& c : cases) {
        if (kOnWindows && std::string_view(c.name) == "pipe") {
            continue;
        }
        data_ = {1, 2, 3};
        length_ = 3;
        EXPECT_FALSE(Read(root() / c.name)) << c.name;
        EXPECT_EQ(error_, Text(c.said, root() / c.name)) << c.name;
        ExpectNothingRead();
    }
}

TEST_F(WholeFileTest, FileShorterThanItsSizeIsAReadError) {
    // Kernel attribute files claim a page and hold a few bytes: the only file at hand that is
    // shorter than its reported size.
    for (const char* candidate : {"/sys/kernel/address_bits", "/sys/power/state",
                                  "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        std::error_code error;
        const uintmax_t size = fs::file_size(candidate, error);
        if (error || size == 0 || ReadFile(candidate).size() >= size) {
            continue;
        }
        EXPECT_FALSE(Read(candidate));
        const Said said = OnThisSystem({"Err reading file ", 61}, {"Err reading file ", 38});
        EXPECT_EQ(error_, Text(said, candidate));
        ExpectNothingRead();
        return;
    }
    GTEST_SKIP() << "no file shorter than its reported size found";
}

TEST_F(WholeFileTest, WriteReplacesWhateverFileIsThere) {
    const fs::path file = root() / "data.bdl";
    WriteFile(file, "a much longer earlier content");
    SetMode(file, 0600);
    fs_testing::UmaskScope umask(022);
    ASSERT_TRUE(Write(file, "new"));
    EXPECT_EQ(ReadFile(file), "new");
    ExpectModeOnLinux(file, 0644u);
}

TEST_F(WholeFileTest, WriteReplacesALinkNotItsTarget) {
    if (kOnWindows) {
        GTEST_SKIP() << test::kNoLinksOnWindows;
    }
    const fs::path target = root() / "target.txt";
    WriteFile(target, "keep");
    fs::create_symlink(target, root() / "link");
    ASSERT_TRUE(Write(root() / "link", "new"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root() / "link")));
    EXPECT_EQ(ReadFile(root() / "link"), "new");
    EXPECT_EQ(ReadFile(target), "keep");
}

TEST_F(WholeFileTest, WriteFailuresSayWhy) {
    fs::create_directory(root() / "folder");
    struct Case {
        fs::path path;
        Said said;
    } cases[] = {
        {root() / "folder", OnThisSystem({"Cant create file ", 17}, {"Cant create file ", 80})},
        {root() / "missing" / "file",
         OnThisSystem({"Cant create file ", 2}, {"Cant create file ", 3})},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Write(c.path, "x")) << c.path;
        EXPECT_EQ(error_, Text(c.said, c.path)) << c.path;
    }
    EXPECT_TRUE(fs::is_directory(root() / "folder"));
}

TEST_F(WholeFileTest, NothingToWriteMakesAnEmptyFileThatReadingStillRefuses) {
    WriteFile(root() / "earlier.bdl", "earlier content");
    fs_testing::UmaskScope umask(022);
    for (const char* name : {"new.bdl", "earlier.bdl"}) {
        const fs::path file = root() / name;
        error_ = u"earlier error";
        EXPECT_TRUE(WriteWholeFile(file, nullptr, 0, error_)) << name;
        EXPECT_THAT(error_, IsEmpty()) << name;
        EXPECT_TRUE(fs::is_regular_file(file)) << name;
        EXPECT_EQ(fs::file_size(file), 0u) << name;
        ExpectModeOnLinux(file, 0644u);
        // An empty block is stored, but never read back to be sent.
        EXPECT_FALSE(Read(file)) << name;
        const Said said = OnThisSystem({"Err reading file ", 61}, {"Err reading file ", 38});
        EXPECT_EQ(error_, Text(said, file)) << name;
    }
}

TEST_F(WholeFileTest, ShortWriteIsAWriteError) {
    if (kOnWindows) {
        GTEST_SKIP() << test::kNoFileSizeLimitOnWindows;
    }
    // A file-size limit stands in for a full disk: the write stops part of the way.
    const fs::path file = root() / "big.bdl";
    const std::string content(8192, 'x');
    bool written;
    {
        test::FileSizeLimit limit(4096);
        written = Write(file, content);
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(error_, Text("Cant write data into file ", file, " - 27 (File too large)"));
}

TEST_F(WholeFileTest, FileThatCannotBeRemovedOrOpened) {
    if (kOnWindows) {
        GTEST_SKIP() << test::kNoModesOnWindows;
    }
    if (RunningAsRoot()) {
        GTEST_SKIP() << "root removes and opens every file";
    }
    const fs::path closed = root() / "closed";
    fs::create_directory(closed);
    WriteFile(closed / "old.bdl", "old");
    SetMode(closed, 0500);
    EXPECT_FALSE(Write(closed / "old.bdl", "new"));
    EXPECT_EQ(error_, Text("Cant remove file ", closed / "old.bdl", " - 13 (Permission denied)"));
    EXPECT_EQ(ReadFile(closed / "old.bdl"), "old");

    WriteFile(root() / "secret.bdl", "x");
    SetMode(root() / "secret.bdl", 0);
    EXPECT_FALSE(Read(root() / "secret.bdl"));
    EXPECT_EQ(error_, Text("Cant open file ", root() / "secret.bdl", " - 13 (Permission denied)"));
}

}  // namespace
}  // namespace wl
