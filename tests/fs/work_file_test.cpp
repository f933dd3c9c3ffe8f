// ByteFile's work files: nothing of them stays in their folder, and one thread can write one at
// offsets while another reads back what is there, as the packer's images that wait do.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_file.h"
#include "tests/fs/scratch_folder.h"

namespace wl {
namespace {

namespace fs = std::filesystem;

class WorkFileTest : public fs_testing::ScratchFolder {
  protected:
    size_t EntriesInFolder() const {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(root()), fs::directory_iterator()));
    }
};

TEST_F(WorkFileTest, WrittenAndReadAtOffsetsByTwoThreadsAndGoneOnceClosed) {
    constexpr size_t kPiece = 64 * 1024;
    constexpr size_t kPieces = 64;
    ByteFile file;
    int error = 0;
    ASSERT_TRUE(file.CreateUnnamed(root(), error)) << error;
    const auto pieceBytes = [](size_t i) {
        return std::string(kPiece, static_cast<char>('a' + i % 26));
    };

    std::atomic<size_t> written{0};
    std::thread writer([&] {
        for (size_t i = 0; i < kPieces; ++i) {
            const std::string bytes = pieceBytes(i);
            file.WriteAt(static_cast<int64_t>(i * kPiece), bytes.data(), bytes.size());
            written.store(i + 1, std::memory_order_release);
        }
    });
    std::vector<char> buffer(kPiece);
    for (size_t i = 0; i < kPieces; ++i) {
        while (written.load(std::memory_order_acquire) <= i) {
            std::this_thread::yield();
        }
        ASSERT_EQ(file.ReadAt(static_cast<int64_t>(i * kPiece), buffer.data(), kPiece), kPiece);
        EXPECT_TRUE(std::string(buffer.data(), kPiece) == pieceBytes(i)) << i;
    }
    writer.join();
    EXPECT_EQ(file.Length(), static_cast<int64_t>(kPiece * kPieces));
    // Beyond the end a read is short, not an error.
    EXPECT_EQ(file.ReadAt(file.Length() - 10, buffer.data(), kPiece), 10u);

    file.Close();
    EXPECT_EQ(EntriesInFolder(), 0u);
}

TEST_F(WorkFileTest, NoneInAFolderThatIsNotThere) {
    ByteFile file;
    int error = 0;
    EXPECT_FALSE(file.CreateUnnamed(root() / "missing", error));
    EXPECT_NE(error, 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(EntriesInFolder(), 0u);
}

}  // namespace
}  // namespace wl
