/*
 * Times plain zlib and file-I/O reference loops over one tree's files. The tree is listed into
 * HeldFile records. The whole pack and unpack loops then run through the file system, and only
 * after them are the inputs read into memory, images made, and the raw zlib calls, single-stream
 * deflate and inflate and plain I/O timed one after another, each through Repeated. Later steps
 * rely on earlier ones: bytes come from ReadInputs, image lengths from Compress2Kept, and the
 * images file from WriteImages. MeasureBaselinesApart runs one pass in a forked child, and
 * MedianBaselines combines passes.
 */
#include "bench/baselines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/report.h"
#include "bench/tree_generation.h"
#include "fs/file_ops.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// Shared by compress2 and deflateInit, so the one-stream deflate must reach the very lengths
// compress2 gave.
constexpr int kZlibLevel = 1;

// Loops because read may return fewer bytes than asked; a zero return (the file ended before
// `size`) or an error throws.
void ReadAll(int fd, uint8_t* data, size_t size, const fs::path& path) {
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n <= 0) {
            throw std::runtime_error("cannot read " + path.string());
        }
        done += static_cast<size_t>(n);
    }
}

// Loops over partial writes; a zero or negative return throws.
void WriteAll(int fd, const uint8_t* data, size_t size, const fs::path& path) {
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            throw std::runtime_error("cannot write " + path.string());
        }
        done += static_cast<size_t>(n);
    }
}

// One listed entry. `relative` is its path under the tree, used to recreate it under an outputs
// folder. Folders carry no bytes or image. `bytes` is filled by ReadInputs. `image` is first sized
// to compressBound, then cut to the compressed length by Compress2Kept.
struct HeldFile {
    fs::path path;
    fs::path relative;
    bool folder = false;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> image;
};

void ReadInputs(std::vector<HeldFile>& held) {
    for (HeldFile& file : held) {
        if (file.folder) {
            continue;
        }
        const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            throw std::runtime_error("cannot open " + file.path.string());
        }
        // The buffer is sized from fstat, so ReadAll throws if the file holds fewer bytes than
        // that now.
        file.bytes.resize(static_cast<size_t>(st.st_size));
        ReadAll(fd, file.bytes.data(), file.bytes.size(), file.path);
        ::close(fd);
    }
}

// The images' room is made before, and their length set after, the timed loop: only the zlib
// calls are timed.
void MakeImageRoom(std::vector<HeldFile>& held) {
    for (HeldFile& file : held) {
        if (!file.folder) {
            // compressBound is the most compress2 can write for that input, so the room never runs
            // short; resizing again after Compress2Kept cut an image restores full room.
            file.image.resize(compressBound(static_cast<uLong>(file.bytes.size())));
        }
    }
}

void Compress2Each(std::vector<HeldFile>& held, std::vector<uLongf>& lengths) {
    // Indexed like `held`; folders keep 0.
    lengths.assign(held.size(), 0);
    for (size_t i = 0; i < held.size(); ++i) {
        HeldFile& file = held[i];
        if (file.folder) {
            continue;
        }
        // Passed in as the room and returned as the compressed length; the image vector is not
        // resized, so repeated runs reuse the same room.
        uLongf imageLength = static_cast<uLongf>(file.image.size());
        if (compress2(file.image.data(), &imageLength, file.bytes.data(),
                      static_cast<uLong>(file.bytes.size()), kZlibLevel) != Z_OK) {
            throw std::runtime_error("compress2 failed on " + file.path.string());
        }
        lengths[i] = imageLength;
    }
}

// `restored` must hold the largest file. Its contents are discarded and only the length is
// checked, and each image must already be cut to its compressed length.
void UncompressEach(const std::vector<HeldFile>& held, std::vector<uint8_t>& restored) {
    for (const HeldFile& file : held) {
        if (file.folder) {
            continue;
        }
        uLongf restoredLength = static_cast<uLongf>(restored.size());
        if (uncompress(restored.data(), &restoredLength, file.image.data(),
                       static_cast<uLong>(file.image.size())) != Z_OK ||
            restoredLength != file.bytes.size()) {
            throw std::runtime_error("uncompress failed on " + file.path.string());
        }
    }
}

// Outside the timing: every image restores to its file's bytes.
bool RoundTripExact(const std::vector<HeldFile>& held, std::vector<uint8_t>& restored) {
    for (const HeldFile& file : held) {
        if (file.folder) {
            continue;
        }
        // Unlike UncompressEach, this also compares the bytes, and it answers false instead of
        // throwing.
        uLongf restoredLength = static_cast<uLongf>(restored.size());
        if (uncompress(restored.data(), &restoredLength, file.image.data(),
                       static_cast<uLong>(file.image.size())) != Z_OK ||
            restoredLength != file.bytes.size() ||
            std::memcmp(restored.data(), file.bytes.data(), restoredLength) != 0) {
            return false;
        }
    }
    return true;
}

// Compresses every file once more (untimed), keeping each image at its length.
void Compress2Kept(std::vector<HeldFile>& held) {
    // Full room again, since earlier calls may have cut the images shorter than compressBound.
    MakeImageRoom(held);
    std::vector<uLongf> lengths;
    Compress2Each(held, lengths);
    for (size_t i = 0; i < held.size(); ++i) {
        if (!held[i].folder) {
            held[i].image.resize(lengths[i]);
        }
    }
}

// compress2 sets a stream up and tears it down for every file; one stream reset between files,
// as a packer can keep it, is the tighter reference for many small files.
void DeflateOnOneStream(const std::vector<HeldFile>& held, std::vector<uint8_t>& output) {
    // Zero-initialized so zalloc, zfree and opaque are null and zlib uses its own allocator;
    // `output` must hold compressBound of the largest file.
    z_stream stream{};
    if (deflateInit(&stream, kZlibLevel) != Z_OK) {
        throw std::runtime_error("deflateInit failed");
    }
    for (const HeldFile& file : held) {
        if (file.folder) {
            continue;
        }
        // Reset keeps the allocated state and sets total_out back to 0, so total_out below is this
        // file's length alone.
        deflateReset(&stream);
        stream.next_in = const_cast<Bytef*>(file.bytes.data());
        stream.avail_in = static_cast<uInt>(file.bytes.size());
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        // With Z_FINISH and all the room at once, each file must end in this single call; a result
        // that is not Z_STREAM_END, or a length other than compress2's, throws.
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END || stream.total_out != file.image.size()) {
            throw std::runtime_error("deflate on one stream failed on " + file.path.string());
        }
    }
    deflateEnd(&stream);
}

void InflateOnOneStream(const std::vector<HeldFile>& held, std::vector<uint8_t>& restored) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        throw std::runtime_error("inflateInit failed");
    }
    for (const HeldFile& file : held) {
        if (file.folder) {
            continue;
        }
        // Same scheme as the deflate loop: reset per file, one Z_FINISH call, and the restored
        // length compared with the file's size.
        inflateReset(&stream);
        stream.next_in = const_cast<Bytef*>(file.image.data());
        stream.avail_in = static_cast<uInt>(file.image.size());
        stream.next_out = restored.data();
        stream.avail_out = static_cast<uInt>(restored.size());
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END || stream.total_out != file.bytes.size()) {
            throw std::runtime_error("inflate on one stream failed on " + file.path.string());
        }
    }
    inflateEnd(&stream);
}

// Images go back to back in `held` order; folders' images are empty and add nothing. ReadImages
// and UncompressLoop read them back with the same order and lengths.
void WriteImages(const std::vector<HeldFile>& held, const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        throw std::runtime_error("cannot create " + path.string());
    }
    for (const HeldFile& file : held) {
        WriteAll(fd, file.image.data(), file.image.size(), path);
    }
    ::close(fd);
}

void ReadImages(std::vector<HeldFile>& held, const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path.string());
    }
    for (HeldFile& file : held) {
        // Overwrites each image with the same bytes it already holds; the vectors must already be
        // sized to their images.
        ReadAll(fd, file.image.data(), file.image.size(), path);
    }
    ::close(fd);
}

void WriteOutputs(const std::vector<HeldFile>& held, const fs::path& outputs) {
    for (const HeldFile& file : held) {
        const fs::path path = outputs / file.relative;
        if (file.folder) {
            // mkdir fails on an existing folder, so each run needs an empty outputs folder, and a
            // folder must come before its files in `held`.
            if (::mkdir(path.c_str(), 0777) != 0) {
                throw std::runtime_error("cannot create folder " + path.string());
            }
            continue;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            throw std::runtime_error("cannot create " + path.string());
        }
        WriteAll(fd, file.bytes.data(), file.bytes.size(), path);
        ::close(fd);
    }
}

// The plain packer: each file opened, read, compressed with one compress2 call and its image
// appended to one file. The buffers grow to the largest file and are kept, as any packer would.
void Compress2Loop(const std::vector<HeldFile>& held, const fs::path& imagesPath) {
    const int images = ::open(imagesPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (images < 0) {
        throw std::runtime_error("cannot create " + imagesPath.string());
    }
    std::vector<uint8_t> input;
    std::vector<uint8_t> image;
    for (const HeldFile& file : held) {
        if (file.folder) {
            continue;
        }
        const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            throw std::runtime_error("cannot open " + file.path.string());
        }
        const size_t size = static_cast<size_t>(st.st_size);
        // The buffers only grow: for files of 10, 500 and 200 bytes, input becomes 10, then 500,
        // and stays 500 for the 200-byte file, and image follows with compressBound.
        if (input.size() < size) {
            input.resize(size);
            image.resize(compressBound(static_cast<uLong>(size)));
        }
        ReadAll(fd, input.data(), size, file.path);
        ::close(fd);
        uLongf imageLength = static_cast<uLongf>(image.size());
        if (compress2(image.data(), &imageLength, input.data(), static_cast<uLong>(size),
                      kZlibLevel) != Z_OK) {
            throw std::runtime_error("compress2 failed on " + file.path.string());
        }
        // Only the compressed length is appended, so the file is the images back to back.
        WriteAll(images, image.data(), imageLength, imagesPath);
    }
    ::close(images);
}

// The plain unpacker: each image read from the one file, restored with one uncompress call and
// written into its own new file; folders made as they come.
void UncompressLoop(const std::vector<HeldFile>& held, const fs::path& imagesPath,
                    const fs::path& outputs) {
    const int images = ::open(imagesPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (images < 0) {
        throw std::runtime_error("cannot open " + imagesPath.string());
    }
    std::vector<uint8_t> image;
    std::vector<uint8_t> restored;
    for (const HeldFile& file : held) {
        const fs::path path = outputs / file.relative;
        if (file.folder) {
            if (::mkdir(path.c_str(), 0777) != 0) {
                throw std::runtime_error("cannot create folder " + path.string());
            }
            continue;
        }
        // These only grow as well, to the largest image and file seen so far.
        image.resize(std::max(image.size(), file.image.size()));
        restored.resize(std::max(restored.size(), file.bytes.size()));
        // Each image's length comes from `held`, so the file must be laid out as WriteImages wrote
        // it.
        ReadAll(images, image.data(), file.image.size(), imagesPath);
        uLongf restoredLength = static_cast<uLongf>(restored.size());
        if (uncompress(restored.data(), &restoredLength, image.data(),
                       static_cast<uLong>(file.image.size())) != Z_OK) {
            throw std::runtime_error("uncompress failed on " + file.path.string());
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            throw std::runtime_error("cannot create " + path.string());
        }
        WriteAll(fd, restored.data(), restoredLength, path);
        ::close(fd);
    }
    ::close(images);
}

// The median figures of `runs` runs of `work`.
Figures Repeated(MemoryProbe& probe, int runs, const std::function<void()>& work) {
    std::vector<Figures> figures;
    for (int run = 0; run < runs; ++run) {
        // Each run goes through the probe's Measure, and Median picks the figures from these.
        figures.push_back(probe.Measure(work));
    }
    return Median(figures);
}

}  // namespace

Baselines MeasureBaselines(const fs::path& tree, const fs::path& scratch, int runs) {
    std::vector<HeldFile> held;
    if (!wl::ListTree(tree, [&](const wl::TreeEntry& entry) {
            // Records the path relative to the tree root; bytes and image start empty.
            held.push_back(
                {entry.path, entry.path.lexically_relative(tree), entry.folder != 0, {}, {}});
        })) {
        throw std::runtime_error("cannot list " + tree.string());
    }
    MemoryProbe probe;
    Baselines result;
    // The whole loops first, on inputs as the phases find them (not yet held in memory).
    const fs::path images = scratch / "images.raw";
    // Runs before ReadInputs, so held.bytes is still empty here; this loop uses only the paths and
    // reads the files itself.
    result.compress2Loop = Repeated(probe, runs, [&] { Compress2Loop(held, images); });
    // Fills held.bytes; each further run reads the files again into the same vectors.
    result.readInputs = Repeated(probe, runs, [&] { ReadInputs(held); });
    // The largest file sizes the one shared buffer below; files and bytes count non-folders only.
    size_t largest = 0;
    for (const HeldFile& file : held) {
        if (!file.folder) {
            largest = std::max(largest, file.bytes.size());
            ++result.files;
            result.bytes += static_cast<int64_t>(file.bytes.size());
        }
    }
    std::vector<uLongf> lengths;
    // Room is made once outside the timing, and each timed run compresses into it again.
    MakeImageRoom(held);
    result.compress2 = Repeated(probe, runs, [&] { Compress2Each(held, lengths); });
    // Cuts every image to its length; imageBytes then sums these, with folders adding 0.
    Compress2Kept(held);
    for (const HeldFile& file : held) {
        result.imageBytes += static_cast<int64_t>(file.image.size());
    }
    // compressBound is at least its input's size, so this one buffer serves as deflate output and
    // also as restore room for every file.
    std::vector<uint8_t> buffer(compressBound(static_cast<uLong>(largest)));
    result.reusedDeflate = Repeated(probe, runs, [&] { DeflateOnOneStream(held, buffer); });
    result.uncompress = Repeated(probe, runs, [&] { UncompressEach(held, buffer); });
    result.roundTripOk = RoundTripExact(held, buffer);
    result.reusedInflate = Repeated(probe, runs, [&] { InflateOnOneStream(held, buffer); });

    // Rewrites images.raw, which the compress2 loop left, with the cut images that readImages and
    // uncompressLoop then read.
    result.writeImages = Repeated(probe, runs, [&] { WriteImages(held, images); });
    result.readImages = Repeated(probe, runs, [&] { ReadImages(held, images); });
    // Each run into a folder of its own: see FreshFolder.
    result.uncompressLoop = Repeated(
        probe, runs, [&] { UncompressLoop(held, images, FreshFolder(scratch, "loop-out")); });
    wl::DeleteTree(images);
    // Each run into a folder of its own: see FreshFolder.
    result.writeOutputs = Repeated(probe, runs, [&] {
        const fs::path outputs = FreshFolder(scratch, "plain-out");
        WriteOutputs(held, outputs);
    });
    return result;
}

Baselines MeasureBaselinesApart(const fs::path& tree, const fs::path& scratch) {
    // The struct crosses the pipe as raw bytes, which only a trivially copyable type allows.
    static_assert(std::is_trivially_copyable_v<Baselines>);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("cannot start the baselines' process");
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        // Stays 1 when MeasureBaselines throws, so a failure in the child shows in its exit
        // status.
        int status = 1;
        try {
            // One run only; more samples come from calling this again and passing the results to
            // MedianBaselines.
            const Baselines result = MeasureBaselines(tree, scratch, 1);
            status =
                ::write(pipeFds[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result)
                    ? 0
                    : 1;
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "wayload-bench: %s\n", failure.what());
        }
        ::_exit(status);
    }
    ::close(pipeFds[1]);
    Baselines result;
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&result);
    // Stops when the struct is full or at end of file; EINTR is retried, and any other error ends
    // the loop with `got` short.
    for (ssize_t n;
         got < sizeof result && (n = ::read(pipeFds[0], bytes + got, sizeof result - got)) != 0;) {
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(pipeFds[0]);
    int status = 0;
    // Retried on EINTR, so the child is reaped and its status read.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A short read, a signal death or a nonzero exit each throw.
    if (got != sizeof result || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the baselines could not be measured");
    }
    return result;
}

Baselines MedianBaselines(const std::vector<Baselines>& runs) {
    // Copied from the first run, so files, bytes and imageBytes are that run's; an empty list
    // gives default values.
    Baselines median = runs.empty() ? Baselines() : runs.front();
    const auto medianOf = [&](Figures Baselines::*field) {
        std::vector<Figures> figures;
        for (const Baselines& run : runs) {
            figures.push_back(run.*field);
        }
        median.*field = Median(figures);
    };
    // Only the figures listed here get a median; any other Figures field keeps the first run's
    // value.
    for (Figures Baselines::*field :
         {&Baselines::compress2Loop, &Baselines::uncompressLoop, &Baselines::compress2,
          &Baselines::uncompress, &Baselines::reusedDeflate, &Baselines::reusedInflate,
          &Baselines::readInputs, &Baselines::writeImages, &Baselines::readImages,
          &Baselines::writeOutputs}) {
        medianOf(field);
    }
    for (const Baselines& run : runs) {
        // The round trip holds only if it held in every run.
        median.roundTripOk = median.roundTripOk && run.roundTripOk;
    }
    return median;
}

BigFileBaselines MeasureBigFileBaselines(const fs::path& file, int runs) {
    // One entry that is not a folder, so every helper treats it as a file.
    std::vector<HeldFile> held(1);
    held[0].path = file;
    ReadInputs(held);
    MemoryProbe probe;
    BigFileBaselines result;
    std::vector<uLongf> lengths;
    MakeImageRoom(held);
    result.compress2 = Repeated(probe, runs, [&] { Compress2Each(held, lengths); });
    Compress2Kept(held);
    // Exactly the file's size, which is all uncompress needs when the image restores to that file.
    std::vector<uint8_t> restored(held[0].bytes.size());
    result.uncompress = Repeated(probe, runs, [&] { UncompressEach(held, restored); });
    result.roundTripOk = RoundTripExact(held, restored);
    return result;
}

}  // namespace bench
