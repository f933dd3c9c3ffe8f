// Packing, unpacking and verifying with several files at once: the same bytes, the same first
// failure and the same progress as one file after the other.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

#include "common/utf16.h"
#include "container/container_file.h"
#include "container/image_stream.h"
#include "fs/file_ops.h"
#include "tests/support/recording_progress.h"
#include "tests/support/temp_folder.h"

namespace BDL {
namespace {

namespace fs = std::filesystem;
using wl::test::ReadFile;
using wl::test::TempFolder;
using wl::test::TreeSnapshot;
using wl::test::WriteFile;

constexpr unsigned kJobCounts[] = {1, 2, 3, 8};

// Every size that matters: empty, tiny, just below, at and above the stream buffer, text-like and
// random; many small files; large ones in a row, whose images cannot all wait in memory; folders
// empty and nested.
void LayOutMixedTree(const fs::path& root) {
    const size_t piece = wl::kImageStreamBufferSize;
    const size_t sizes[] = {0, 1, 100, piece - 68, piece - 1, piece, piece + 1, 2 * piece + 17};
    uint32_t seed = 1;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        WriteFile(root / ("t" + std::to_string(i)), wl::test::CompressibleBytes(sizes[i], ++seed));
        WriteFile(root / "sub" / ("r" + std::to_string(i)),
                  wl::test::RandomBytes(sizes[i], ++seed));
    }
    for (int i = 0; i < 200; ++i) {
        WriteFile(root / "many" / std::to_string(i),
                  i % 2 == 0 ? wl::test::CompressibleBytes(50 * i, ++seed)
                             : wl::test::RandomBytes(30 * i, ++seed));
    }
    for (int i = 0; i < 4; ++i) {
        WriteFile(root / "large" / std::to_string(i),
                  wl::test::RandomBytes(3 * 1024 * 1024 + static_cast<size_t>(i), ++seed));
    }
    fs::create_directories(root / "sub" / "empty" / "deeper");
}

// Packs the folders as projects of type 1 with `jobs` files at once; returns the container's
// bytes.
std::string Pack(const fs::path& out, const std::vector<fs::path>& folders, unsigned jobs,
                 const fs::path& workFolder = {}) {
    ContainerFile container;
    container.SetJobs(jobs);
    if (!workFolder.empty()) {
        container.SetWorkFolder(workFolder);
    }
    EXPECT_TRUE(container.Create(out));
    for (const fs::path& folder : folders) {
        std::u16string error;
        EXPECT_NE(container.AddFolder(wl::PathToUtf16(folder.filename()), 1, folder, nullptr, 0,
                                      100, error),
                  nullptr)
            << wl::Utf16ToUtf8(error);
    }
    int cause = 0;
    EXPECT_TRUE(container.Finish(cause));
    EXPECT_TRUE(container.Close());
    return ReadFile(out);
}

// The files of a tree in the order they are packed.
std::vector<fs::path> FilesInPackingOrder(const fs::path& folder) {
    std::vector<wl::TreeEntry> entries;
    EXPECT_TRUE(wl::ListTree(folder, entries));
    std::vector<fs::path> files;
    for (const wl::TreeEntry& entry : entries) {
        if (entry.folder == 0) {
            files.push_back(entry.path);
        }
    }
    return files;
}

TEST(ParallelWork, ContainersAreTheSameBytesWithAnyNumberOfJobs) {
    TempFolder temp;
    LayOutMixedTree(temp / "A");
    WriteFile(temp / "B" / "b.txt", "a second project after the first");
    const std::string alone = Pack(temp / "1.rdx", {temp / "A", temp / "B"}, 1);
    for (const unsigned jobs : kJobCounts) {
        SCOPED_TRACE(jobs);
        EXPECT_TRUE(Pack(temp / "n.rdx", {temp / "A", temp / "B"}, jobs) == alone);
    }
    // Where no unnamed file can be made for what does not fit in memory, the threads wait for
    // their turn instead.
    EXPECT_TRUE(Pack(temp / "w.rdx", {temp / "A", temp / "B"}, 3, temp / "no such folder") ==
                alone);
}

// Two files of a folder fail while the others are being compressed: the one packed first is the
// one told, with the text one file after the other gives, and the container comes out the same.
TEST(ParallelWork, TheFirstFileThatFailsInPackingOrderIsTold) {
    struct Case {
        const char* name;
        // Spoils two files of the listed folder: before packing, or at the first progress report,
        // once the listing is done and before any file is compressed.
        std::function<void(const fs::path& first, const fs::path& second)> before;
        std::function<void(const fs::path& first, const fs::path& second)> atFirstReport;
        std::string reason;
    };
    const Case cases[] = {
        {"too large",
         [](const fs::path& first, const fs::path& second) {
             fs::resize_file(first, ContainerFile::kLargestFile + 1);  // sparse
             fs::resize_file(second, ContainerFile::kLargestFile + 1);
         },
         {},
         " - it is larger than 500000000 bytes (500000001 bytes)"},
        {"gone after the listing",
         {},
         [](const fs::path& first, const fs::path& second) {
             fs::remove(first);
             fs::remove(second);
         },
         " - 2 : The file couldn't be located."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        // More files than the threads take up ahead, so that the spoiled ones, far down the
        // order, are met first by the thread that compresses large files ahead of their turn
        // (a file too large is one to it).
        for (int i = 0; i < 300; ++i) {
            const auto seed = static_cast<uint32_t>(i);
            WriteFile(temp / "R" / ("f" + std::to_string(i)),
                      i < 60 && i % 7 == 0
                          ? wl::test::RandomBytes(700000, seed)
                          : wl::test::CompressibleBytes(i < 60 ? 20000 : 2000, seed));
        }
        WriteFile(temp / "G" / "g", "packed after the failure");
        const std::vector<fs::path> files = FilesInPackingOrder(temp / "R");
        std::string alone;
        for (const unsigned jobs : kJobCounts) {
            SCOPED_TRACE(jobs);
            const fs::path folder = temp / ("R" + std::to_string(jobs));
            fs::copy(temp / "R", folder);
            const fs::path first = folder / files[200].filename();
            const fs::path second = folder / files[250].filename();
            if (c.before) {
                c.before(first, second);
            }
            wl::test::RecordingProgress sink;
            sink.onReport = [&] {
                if (c.atFirstReport && sink.positions.size() == 1) {
                    c.atFirstReport(first, second);
                }
            };
            ContainerFile container;
            container.SetJobs(jobs);
            ASSERT_TRUE(container.Create(temp / "out.rdx"));
            std::u16string error;
            EXPECT_EQ(container.AddFolder(u"R", 1, folder, &sink, 0, 100, error), nullptr);
            const std::string told = wl::Utf16ToUtf8(error);
            const std::string expectedHere = "Can't add file " + wl::PathToUtf8(first) + c.reason;
            EXPECT_EQ(told.substr(0, expectedHere.size()), expectedHere) << told;
            EXPECT_EQ(container.GetProjectList().projects.Count(), 0);
            ASSERT_NE(container.AddFolder(u"G", 1, temp / "G", nullptr, 0, 100, error), nullptr);
            int cause = 0;
            ASSERT_TRUE(container.Finish(cause));
            ASSERT_TRUE(container.Close());
            // The images of the files before the failed one stay unreferenced, as they would
            // with one file after the other; no part of any later one does.
            const std::string bytes = ReadFile(temp / "out.rdx");
            if (jobs == 1) {
                alone = bytes;
            }
            EXPECT_TRUE(bytes == alone);
        }
    }
}

// Progress is told on the calling thread only, once per item, in order.
TEST(ParallelWork, ProgressIsToldInOrderOnTheCallingThread) {
    TempFolder temp;
    LayOutMixedTree(temp / "A");
    const std::thread::id caller = std::this_thread::get_id();
    std::set<std::thread::id> reporters;
    wl::test::RecordingProgress sink;
    sink.onReport = [&] { reporters.insert(std::this_thread::get_id()); };
    const auto checkPositions = [&](int items) {
        ASSERT_EQ(sink.positions.size(), static_cast<size_t>(items));
        for (int i = 0; i < items; ++i) {
            EXPECT_DOUBLE_EQ(sink.positions[static_cast<size_t>(i)], 10 + i * (80.0 / items));
        }
        EXPECT_EQ(reporters, std::set<std::thread::id>{caller});
        sink.positions.clear();
    };

    ContainerFile writer;
    writer.SetJobs(4);
    ASSERT_TRUE(writer.Create(temp / "out.rdx"));
    std::u16string error;
    const Project* packed = writer.AddFolder(u"A", 1, temp / "A", &sink, 10, 90, error);
    ASSERT_NE(packed, nullptr);
    checkPositions(packed->items.Count());
    int cause = 0;
    ASSERT_TRUE(writer.Finish(cause));
    ASSERT_TRUE(writer.Close());

    ContainerFile reader;
    reader.SetJobs(4);
    ASSERT_TRUE(reader.Open(temp / "out.rdx"));
    const Project& project = *reader.GetProjectList().projects.Get(0);
    fs::create_directories(temp / "dest");
    ASSERT_TRUE(reader.ExtractProject(project, temp / "dest", &sink, 10, 90, error))
        << wl::Utf16ToUtf8(error);
    checkPositions(project.items.Count());
    EXPECT_EQ(TreeSnapshot(temp / "dest"), TreeSnapshot(temp / "A"));
    ASSERT_TRUE(reader.VerifyProject(project, &sink, 10, 90, error));
    checkPositions(project.items.Count());
}

// Two damaged images: unpacking and verifying tell the first in item order. Every file before it
// is restored whole, and a sound file after it is either whole or not there.
TEST(ParallelWork, TheFirstItemThatFailsToRestoreIsTold) {
    TempFolder temp;
    for (int i = 0; i < 40; ++i) {
        WriteFile(temp / "R" / ("f" + std::to_string(i)),
                  wl::test::RandomBytes(i % 5 == 0 ? 600000 : 3000, static_cast<uint32_t>(i)));
    }
    Pack(temp / "good.rdx", {temp / "R"}, 1);
    std::string bytes = ReadFile(temp / "good.rdx");
    std::vector<const ProjectItem*> files;
    ContainerFile original;
    ASSERT_TRUE(original.Open(temp / "good.rdx"));
    for (const auto& item : original.GetProjectList().projects.Get(0)->items) {
        files.push_back(item.get());
    }
    for (const size_t damaged : {15, 30}) {
        const ProjectItem& item = *files[damaged];
        bytes[static_cast<size_t>(item.pos + item.compSize / 2)] ^= 0x55;
    }
    WriteFile(temp / "bad.rdx", bytes);
    const std::u16string& failing = files[15]->name;

    std::u16string alone;
    for (const unsigned jobs : kJobCounts) {
        SCOPED_TRACE(jobs);
        ContainerFile reader;
        reader.SetJobs(jobs);
        ASSERT_TRUE(reader.Open(temp / "bad.rdx"));
        const Project& project = *reader.GetProjectList().projects.Get(0);
        std::u16string error;
        EXPECT_FALSE(reader.VerifyProject(project, nullptr, 0, 100, error));
        EXPECT_EQ(wl::Utf16ToUtf8(error).rfind(
                      "Err decompress file '" + wl::Utf16ToUtf8(failing) + "'", 0),
                  0u)
            << wl::Utf16ToUtf8(error);

        const fs::path dest = temp / "dest";
        fs::remove_all(dest);
        fs::create_directories(dest);
        EXPECT_FALSE(reader.ExtractProject(project, dest, nullptr, 0, 100, error));
        if (jobs == 1) {
            alone = error;
        }
        EXPECT_EQ(error, alone);
        for (size_t i = 0; i < files.size(); ++i) {
            const fs::path restored = dest / wl::Utf16ToUtf8(files[i]->name.substr(1));
            const fs::path packed = temp / "R" / restored.filename();
            if (i < 15) {
                EXPECT_TRUE(ReadFile(restored) == ReadFile(packed)) << i;
            } else if (i > 15 && i != 30 && fs::exists(restored)) {
                EXPECT_TRUE(ReadFile(restored) == ReadFile(packed)) << i;
            }
        }
    }
}

}  // namespace
}  // namespace BDL
