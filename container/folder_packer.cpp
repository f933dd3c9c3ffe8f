#include "container/folder_packer.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <system_error>
#include <vector>

#include "common/format.h"
#include "container/item_names.h"
#include "container/ordered_work.h"
#include "platform/file_error.h"

namespace wl {
namespace {

// Files a thread may take up ahead of the one whose image is being written.
constexpr size_t kJobsAheadPerThread = 64;
// Image bytes that may wait in memory for their turn, per thread.
constexpr size_t kWaitingBytesPerThread = 4 * kImageStreamBufferSize;

// A running job gives up: the packing it belongs to has ended.
struct Stopped {};

// A piece of an image waiting for its turn: bytes in memory, or a range of the job's spill file.
struct Piece {
    std::vector<uint8_t> bytes;
    int64_t spillOffset = 0;
    int64_t spillLength = 0;
};

// One file being packed.
struct FileJob {
    BDL::ProjectItem* item = nullptr;
    std::filesystem::path path;
    // The answer: packed, or why not.
    bool packed = false;
    std::u16string reason;
    int64_t length = 0;
    int64_t imageLength = 0;
    // What waits for the calling thread to write (with several threads), and where what did not
    // fit in memory went.
    std::deque<Piece> pieces;
    ByteFile spill;
    int64_t spilled = 0;
    bool spillRefused = false;
};

// One call of Pack.
class PackRun {
  public:
    PackRun(ByteFile& container, unsigned jobs, ImageCompressor& ownCompressor,
            const std::filesystem::path& workFolder, int64_t largestFile)
        : container_(container),
          ownCompressor_(ownCompressor),
          workFolder_(workFolder),
          largestFile_(largestFile),
          work_(jobs, [this](size_t index, unsigned thread) { Run(index, thread); }) {
        if (work_.parallel()) {
            window_ = kJobsAheadPerThread * work_.threads();
            budget_ = kWaitingBytesPerThread * work_.threads();
            for (unsigned i = 0; i < work_.threads(); ++i) {
                compressors_.push_back(std::make_unique<ImageCompressor>());
            }
        }
        slots_.resize(window_);
    }

    bool Pack(BDL::Project& project, const std::filesystem::path& folder, I_InfoWnd* progress,
              double from, double to, std::filesystem::path& failed, std::u16string& reason);

  private:
    // Prepares and submits the jobs of the file items after `nextItem_`, as far as the window
    // lets the threads run ahead of the head.
    void SubmitAhead(BDL::Project& project, const std::filesystem::path& folder);
    // The job: compresses one file. Runs on a thread, or on the calling thread alone.
    void Run(size_t index, unsigned thread);
    // Hands a piece of job `index`'s image on: to the calling thread, or into its spill file.
    void Take(size_t index, FileJob& job, const uint8_t* data, size_t size, bool last);
    bool Spill(FileJob& job, const uint8_t* data, size_t size);
    // Writes the head job's image into the container as its pieces come.
    void WriteHeadImage(FileJob& job);
    void CopyFromSpill(const FileJob& job, const Piece& piece);

    ByteFile& container_;
    ImageCompressor& ownCompressor_;
    const std::filesystem::path& workFolder_;
    int64_t largestFile_;
    size_t window_ = 1;
    size_t budget_ = 0;
    std::vector<std::unique_ptr<ImageCompressor>> compressors_;
    std::vector<FileJob> slots_;  // job `index` in slot index % window
    int nextItem_ = 0;
    std::vector<uint8_t> copyBuffer_;
    // Under the work's lock: the job whose image is being written, the bytes waiting, and how
    // many jobs wait for room or for their turn.
    size_t head_ = 0;
    size_t waiting_ = 0;
    int jobsWaiting_ = 0;
    OrderedWork work_;  // last: its threads end before what they use goes
};

bool PackRun::Pack(BDL::Project& project, const std::filesystem::path& folder, I_InfoWnd* progress,
                   double from, double to, std::filesystem::path& failed, std::u16string& reason) {
    const size_t n = static_cast<size_t>(project.items.Count());
    int64_t position = container_.SeekToEnd();
    for (size_t i = 0; i < n; ++i) {
        ReportItemProgress(progress, from, to, i, n);
        BDL::ProjectItem& item = *project.items.Get(static_cast<int64_t>(i));
        if (item.type != BDL::ProjectItem::kFile) {
            continue;
        }
        SubmitAhead(project, folder);
        FileJob& job = slots_[head_ % window_];
        if (work_.parallel()) {
            WriteHeadImage(job);
        }
        work_.WaitFor(head_);  // throws again what the job threw
        if (!job.packed) {
            // Whatever part of its image was written goes again.
            container_.Truncate(position);
            failed = job.path;
            reason = job.reason;
            return false;
        }
        item.size = job.length;
        item.compSize = job.imageLength;
        item.pos = position;
        position += job.imageLength;
        job.spill = ByteFile();  // an unnamed spill file is gone once closed
        auto lock = work_.Lock();
        ++head_;
        if (jobsWaiting_ > 0) {
            work_.NotifyJobs();  // one of them may have its turn now
        }
    }
    return true;
}

void PackRun::SubmitAhead(BDL::Project& project, const std::filesystem::path& folder) {
    const int count = project.items.Count();
    // Refilled in batches of half the window, so that a thread that ran out of work is woken once
    // a batch, not once a file.
    if (work_.submitted() > head_ + window_ / 2) {
        return;
    }
    while (nextItem_ < count && work_.submitted() < head_ + window_) {
        BDL::ProjectItem* item = project.items.Get(nextItem_++);
        if (item->type != BDL::ProjectItem::kFile) {
            continue;
        }
        FileJob& job = slots_[work_.submitted() % window_];
        job = FileJob();
        job.item = item;
        // The path the listing gave, from the name that was made of it.
        if (auto relative = RelativePathFromItemName(item->name)) {
            job.path = folder / *relative;
        }
        work_.Submit();
    }
}

void PackRun::Run(size_t index, unsigned thread) {
    FileJob& job = slots_[index % window_];
    ByteFile input;
    int openError = SystemErrorOf(std::make_error_code(std::errc::no_such_file_or_directory));
    if (job.path.empty() || !input.OpenForReading(job.path, openError)) {
        job.reason = FileErrorReason(openError);
        return;
    }
    job.length = input.Length();
    if (job.length > largestFile_) {
        job.reason =
            Format("it is larger than %lld bytes (%lld bytes)", {largestFile_, job.length});
        return;
    }
    // A read error of the packed file raises its file error, which reaches the caller with the
    // cause and the file it struck.
    ImageCompressor::Outcome outcome;
    if (work_.parallel()) {
        class WaitingSink : public ImageSink {
          public:
            WaitingSink(PackRun& run, size_t index, FileJob& job)
                : run_(run), index_(index), job_(job) {}
            void Take(const uint8_t* data, size_t size, bool last) override {
                run_.Take(index_, job_, data, size, last);
            }

          private:
            PackRun& run_;
            size_t index_;
            FileJob& job_;
        } sink(*this, index, job);
        outcome = compressors_[thread]->Compress(input, static_cast<uint32_t>(job.length), sink,
                                                 job.imageLength);
    } else {
        FileImageSink sink(container_);
        outcome = ownCompressor_.Compress(input, static_cast<uint32_t>(job.length), sink,
                                          job.imageLength);
    }
    switch (outcome) {
        case ImageCompressor::Outcome::kCompressed:
            job.packed = true;
            break;
        case ImageCompressor::Outcome::kInputShort:
            job.reason = FileErrorCauseText(static_cast<int>(FileErrorCause::EndOfFile)) +
                         u" (the file became shorter while it was packed)";
            break;
        case ImageCompressor::Outcome::kZlibFailed:
            job.reason = u"it could not be compressed";
            break;
    }
}

void PackRun::Take(size_t index, FileJob& job, const uint8_t* data, size_t size, bool last) {
    auto lock = work_.Lock();
    const auto mayWait = [&] {
        // The head's pieces are written at once, so it may always hand one on; the others wait
        // in memory while there is room.
        return waiting_ + size <= budget_ || (index == head_ && job.pieces.empty());
    };
    while (!mayWait()) {
        if (work_.StoppingLocked(index)) {
            throw Stopped();
        }
        if (index != head_ && !job.spillRefused) {
            lock.unlock();
            const bool spilled = Spill(job, data, size);
            lock.lock();
            if (spilled) {
                job.pieces.push_back(
                    {{}, job.spilled - static_cast<int64_t>(size), static_cast<int64_t>(size)});
                // Its turn may have come while the piece was written.
                if (index == head_) {
                    work_.NotifyCaller();
                }
                return;
            }
            continue;
        }
        ++jobsWaiting_;
        work_.WaitForCaller(lock, [&] { return work_.StoppingLocked(index) || mayWait(); });
        --jobsWaiting_;
    }
    if (work_.StoppingLocked(index)) {
        throw Stopped();
    }
    waiting_ += size;
    job.pieces.push_back({std::vector<uint8_t>(data, data + size), 0, 0});
    // The calling thread waits for the head's pieces only; the last one is told by the job's
    // end anyway.
    if (index == head_ && !last) {
        work_.NotifyCaller();
    }
}

bool PackRun::Spill(FileJob& job, const uint8_t* data, size_t size) {
    try {
        if (!job.spill.IsOpen()) {
            int error = 0;
            if (workFolder_.empty() || !job.spill.CreateUnnamed(workFolder_, error)) {
                job.spillRefused = true;  // the thread waits for its turn instead
                return false;
            }
        }
        job.spill.WriteAt(job.spilled, data, size);
        job.spilled += static_cast<int64_t>(size);
        return true;
    } catch (const FileError&) {
        // What reached the spill file so far stays usable; the rest waits in memory.
        job.spillRefused = true;
        return false;
    }
}

void PackRun::WriteHeadImage(FileJob& job) {
    auto lock = work_.Lock();
    for (;;) {
        work_.WaitForJobs(lock, head_,
                          [&] { return !job.pieces.empty() || work_.FinishedLocked(head_); });
        if (job.pieces.empty()) {
            return;
        }
        Piece piece = std::move(job.pieces.front());
        job.pieces.pop_front();
        waiting_ -= piece.bytes.size();
        if (jobsWaiting_ > 0) {
            work_.NotifyJobs();  // there is room again
        }
        lock.unlock();
        if (piece.spillLength > 0) {
            CopyFromSpill(job, piece);
        } else {
            container_.Write(piece.bytes.data(), piece.bytes.size());
        }
        lock.lock();
    }
}

void PackRun::CopyFromSpill(const FileJob& job, const Piece& piece) {
    copyBuffer_.resize(kImageStreamBufferSize);
    for (int64_t done = 0; done < piece.spillLength;) {
        const size_t want = static_cast<size_t>(
            std::min<int64_t>(piece.spillLength - done, static_cast<int64_t>(copyBuffer_.size())));
        size_t got = 0;
        try {
            got = job.spill.ReadAt(piece.spillOffset + done, copyBuffer_.data(), want);
        } catch (const FileError& failure) {
            // Told as what it is part of: writing the container.
            throw FileError(failure.cause(), failure.error(), container_.path());
        }
        if (got != want) {
            throw FileError(FileErrorCause::EndOfFile,
                            SystemErrorOf(std::make_error_code(std::errc::io_error)),
                            container_.path());
        }
        container_.Write(copyBuffer_.data(), got);
        done += static_cast<int64_t>(got);
    }
}

}  // namespace

FolderPacker::FolderPacker(ByteFile& container, unsigned jobs, ImageCompressor& ownCompressor,
                           std::filesystem::path workFolder, int64_t largestFile)
    : container_(container),
      jobs_(jobs),
      ownCompressor_(ownCompressor),
      workFolder_(std::move(workFolder)),
      largestFile_(largestFile) {}

bool FolderPacker::Pack(BDL::Project& project, const std::filesystem::path& folder,
                        I_InfoWnd* progress, double from, double to, std::filesystem::path& failed,
                        std::u16string& reason) {
    PackRun run(container_, jobs_, ownCompressor_, workFolder_, largestFile_);
    return run.Pack(project, folder, progress, from, to, failed, reason);
}

}  // namespace wl
