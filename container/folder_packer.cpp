#include "container/folder_packer.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "common/file_texts.h"
#include "common/format.h"
#include "container/item_names.h"
#include "container/ordered_work.h"
#include "fs/file_ops.h"
#include "platform/file_error.h"

namespace wl {
namespace {

// Files a thread may take up ahead of the one whose image is being written.
constexpr size_t kJobsAheadPerThread = 64;
// Image bytes that may wait in memory for their turn, per thread.
constexpr size_t kWaitingBytesPerThread = 4 * kImageStreamBufferSize;

// Files at least this long are compressed first, largest first, on threads of their own: a large
// file listed last would otherwise end the packing with one thread compressing it and the other
// cores idle. Their images wait in unnamed work files until their turn.
constexpr int64_t kEarlyFileBytes = 4 * static_cast<int64_t>(kImageStreamBufferSize);
// Images made early, being made or waiting for their turn, at most; each holds a work file open.
constexpr size_t kEarlyImagesWaiting = 8;

// A running job gives up: the packing it belongs to has ended.
struct Stopped {};
// An image made early is given up: no work file can hold it, or the packing has ended.
struct GiveUp {};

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

// A large file compressed ahead of its turn. Waiting: not begun; taken: its job compresses it (or
// has adopted the image made early); running; made: what compressing it gave (the image in its
// job's spill file, a reason, or what it threw) waits for its job; given up: its job compresses it.
struct EarlyImage {
    enum class State { kWaiting, kTaken, kRunning, kMade, kGivenUp };
    size_t index = 0;
    int64_t size = 0;
    std::filesystem::path path;
    State state = State::kWaiting;
    // Made only once the file is taken up, so that waiting ones stay small.
    std::unique_ptr<FileJob> job;
    std::exception_ptr thrown;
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
    PackRun(const PackRun&) = delete;
    PackRun& operator=(const PackRun&) = delete;
    ~PackRun() {
        if (!earlyThreads_.empty()) {
            {
                auto lock = work_.Lock();
                earlyEnds_ = true;
            }
            work_.NotifyJobs();
            for (std::thread& thread : earlyThreads_) {
                thread.join();
            }
        }
    }

    bool Pack(BDL::Project& project, const std::filesystem::path& folder, I_InfoWnd* progress,
              double from, double to, std::filesystem::path& failed, std::u16string& reason);

  private:
    // Prepares and submits the jobs of the file items after `nextItem_`, as far as the window
    // lets the threads run ahead of the head.
    void SubmitAhead(BDL::Project& project, const std::filesystem::path& folder);
    // The job: compresses one file. Runs on a thread, or on the calling thread alone.
    void Run(size_t index, unsigned thread);
    // Opens the job's file and hands its image to `sink`; the outcome goes into the job.
    void CompressFile(FileJob& job, ImageCompressor& compressor, ImageSink& sink);
    // An early thread: compresses the large files not yet handed to the threads, largest first,
    // into work files; the first one finds them before.
    void MakeEarlyImages(const BDL::Project& project, const std::filesystem::path& folder,
                         bool surveys);
    void PublishLargeFiles(std::vector<EarlyImage> found);
    std::vector<EarlyImage> SurveyLargeFiles(const BDL::Project& project,
                                             const std::filesystem::path& folder);
    // False when the image was given up.
    bool MakeEarlyImage(EarlyImage& image, ImageCompressor& compressor);
    bool EarlyStopping(size_t index);
    // For job `index`: true when an image made early answers it (waiting for one being made).
    bool AdoptEarlyImage(size_t index, FileJob& job);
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
    // Under the work's lock: the large files in job order once surveyed, their positions there
    // largest first and the next one to take up, and how many are being made or wait.
    std::vector<EarlyImage> early_;
    std::vector<size_t> largestFirst_;
    size_t nextLargest_ = 0;
    bool surveyed_ = false;
    bool earlyEnds_ = false;
    bool earlyGivenUp_ = false;
    size_t earlyRunning_ = 0;
    size_t earlyWaiting_ = 0;
    std::vector<std::thread> earlyThreads_;  // ended by the destructor, before anything else goes
    OrderedWork work_;                       // last: its threads end before what they use goes
};

bool PackRun::Pack(BDL::Project& project, const std::filesystem::path& folder, I_InfoWnd* progress,
                   double from, double to, std::filesystem::path& failed, std::u16string& reason) {
    const size_t n = static_cast<size_t>(project.items.Count());
    int64_t position = container_.SeekToEnd();
    if (work_.parallel() && !workFolder_.empty()) {
        // As many as the threads compressing in turn, so that the large files are made side by
        // side from the start; the small files fill the cores in between.
        for (unsigned i = 0; i < work_.threads(); ++i) {
            try {
                earlyThreads_.emplace_back(&PackRun::MakeEarlyImages, this, std::cref(project),
                                           folder, i == 0);
            } catch (const std::system_error&) {
                // No thread for it: fewer make the large files early.
                if (i == 0) {
                    break;  // none surveys them: they are compressed in their turn
                }
            }
        }
    }
    uint64_t packedBytes = 0;
    for (size_t i = 0; i < n; ++i) {
        ReportItemProgress(progress, from, to, i, n);
        // Stopped between two files: what was written of this project goes again.
        if (StopAsked(progress)) {
            container_.Truncate(position);
            failed = folder;
            reason.clear();
            return false;
        }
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
        packedBytes += static_cast<uint64_t>(job.length);
        if (progress != nullptr) {
            progress->SetStageBytes(packedBytes);
        }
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
    if (!work_.parallel()) {
        FileImageSink sink(container_);
        CompressFile(job, ownCompressor_, sink);
        return;
    }
    if (AdoptEarlyImage(index, job)) {
        return;
    }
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
    CompressFile(job, *compressors_[thread], sink);
}

void PackRun::CompressFile(FileJob& job, ImageCompressor& compressor, ImageSink& sink) {
    ByteFile input;
    int openError = SystemErrorOf(std::make_error_code(std::errc::no_such_file_or_directory));
    if (job.path.empty() || !input.OpenForReading(job.path, openError)) {
        job.reason = FileErrorReason(openError);
        return;
    }
    job.length = input.Length();
    if (job.length > largestFile_) {
        job.reason = Format(FileTextTable().FileLargerThanFmt, {largestFile_, job.length});
        return;
    }
    // A read error of the packed file raises its file error, which reaches the caller with the
    // cause and the file it struck.
    switch (compressor.Compress(input, static_cast<uint32_t>(job.length), sink, job.imageLength)) {
        case ImageCompressor::Outcome::kCompressed:
            job.packed = true;
            break;
        case ImageCompressor::Outcome::kInputShort:
            job.reason = FileErrorCauseText(static_cast<int>(FileErrorCause::EndOfFile)) + u" (" +
                         FileTextTable().FileBecameShorter + u")";
            break;
        case ImageCompressor::Outcome::kZlibFailed:
            job.reason = FileTextTable().FileNotCompressible;
            break;
    }
}

void PackRun::MakeEarlyImages(const BDL::Project& project, const std::filesystem::path& folder,
                              bool surveys) {
    if (surveys) {
        std::vector<EarlyImage> found;
        try {
            found = SurveyLargeFiles(project, folder);
        } catch (const std::exception&) {
            found.clear();  // no memory for it: the large files are compressed in their turn
        }
        PublishLargeFiles(std::move(found));
    }
    std::unique_ptr<ImageCompressor> compressor;
    try {
        compressor = std::make_unique<ImageCompressor>();
    } catch (const std::exception&) {
        return;
    }
    auto lock = work_.Lock();
    for (;;) {
        work_.WaitForCaller(lock, [&] {
            return earlyEnds_ || (surveyed_ && earlyRunning_ + earlyWaiting_ < kEarlyImagesWaiting);
        });
        if (earlyEnds_ || earlyGivenUp_) {
            return;
        }
        while (nextLargest_ < largestFirst_.size() &&
               early_[largestFirst_[nextLargest_]].state != EarlyImage::State::kWaiting) {
            ++nextLargest_;  // taken by its job meanwhile
        }
        if (nextLargest_ == largestFirst_.size()) {
            return;
        }
        EarlyImage& image = early_[largestFirst_[nextLargest_++]];
        if (work_.StoppingLocked(image.index)) {
            continue;
        }
        image.state = EarlyImage::State::kRunning;
        ++earlyRunning_;
        lock.unlock();
        const bool made = MakeEarlyImage(image, *compressor);
        lock.lock();
        --earlyRunning_;
        image.state = made ? EarlyImage::State::kMade : EarlyImage::State::kGivenUp;
        earlyWaiting_ += made ? 1 : 0;
        // No work file holds more (or the packing ended): the rest are compressed in their turn.
        earlyGivenUp_ = earlyGivenUp_ || !made;
        work_.NotifyJobs();
    }
}

void PackRun::PublishLargeFiles(std::vector<EarlyImage> found) {
    std::vector<size_t> largestFirst;
    try {
        largestFirst.reserve(found.size());
    } catch (const std::exception&) {
        found.clear();
    }
    {
        auto lock = work_.Lock();
        // Only files no thread has been given yet, so that none is compressed twice.
        std::erase_if(found,
                      [&](const EarlyImage& image) { return image.index < work_.submitted(); });
        early_ = std::move(found);
        for (size_t i = 0; i < early_.size(); ++i) {
            largestFirst.push_back(i);
        }
        std::stable_sort(largestFirst.begin(), largestFirst.end(),
                         [&](size_t a, size_t b) { return early_[a].size > early_[b].size; });
        largestFirst_ = std::move(largestFirst);
        surveyed_ = true;
    }
    work_.NotifyJobs();  // the other early threads wait for the survey
}

std::vector<EarlyImage> PackRun::SurveyLargeFiles(const BDL::Project& project,
                                                  const std::filesystem::path& folder) {
    std::vector<EarlyImage> found;
    const int count = project.items.Count();
    size_t index = 0;
    for (int i = 0; i < count; ++i) {
        const BDL::ProjectItem& item = *project.items.Get(i);
        if (item.type != BDL::ProjectItem::kFile) {
            continue;
        }
        const size_t job = index++;
        if (job % 1024 == 0 && EarlyStopping(job)) {
            return {};
        }
        const auto relative = RelativePathFromItemName(item.name);
        if (!relative) {
            continue;
        }
        std::filesystem::path path = folder / *relative;
        const int64_t size = FileSizeAt(path);
        if (size >= kEarlyFileBytes) {
            EarlyImage image;
            image.index = job;
            image.size = size;
            image.path = std::move(path);
            found.push_back(std::move(image));
        }
    }
    return found;
}

bool PackRun::MakeEarlyImage(EarlyImage& image, ImageCompressor& compressor) {
    class SpillingSink : public ImageSink {
      public:
        SpillingSink(PackRun& run, EarlyImage& image) : run_(run), image_(image) {}
        void Take(const uint8_t* data, size_t size, bool) override {
            if (run_.EarlyStopping(image_.index) || !run_.Spill(*image_.job, data, size)) {
                throw GiveUp();
            }
        }

      private:
        PackRun& run_;
        EarlyImage& image_;
    } sink(*this, image);
    try {
        image.job = std::make_unique<FileJob>();
        image.job->path = image.path;
        CompressFile(*image.job, compressor, sink);
    } catch (const FileError&) {
        // Reading the file failed: its job tells it in its turn, as if it had read it itself.
        image.job.reset();
        image.thrown = std::current_exception();
        return true;
    } catch (...) {
        image.job.reset();  // given up (no work file, no memory, the packing ended)
        return false;
    }
    if (!image.job->packed) {
        image.job->spill = ByteFile();  // no part of a failed image is written
    }
    return true;
}

bool PackRun::EarlyStopping(size_t index) {
    auto lock = work_.Lock();
    return earlyEnds_ || work_.StoppingLocked(index);
}

bool PackRun::AdoptEarlyImage(size_t index, FileJob& job) {
    auto lock = work_.Lock();
    if (!surveyed_) {
        return false;
    }
    const auto found = std::lower_bound(
        early_.begin(), early_.end(), index,
        [](const EarlyImage& image, size_t wanted) { return image.index < wanted; });
    if (found == early_.end() || found->index != index) {
        return false;
    }
    EarlyImage& image = *found;
    if (image.state == EarlyImage::State::kWaiting) {
        image.state = EarlyImage::State::kTaken;
        return false;
    }
    work_.WaitForCaller(lock, [&] {
        return earlyEnds_ || work_.StoppingLocked(index) ||
               image.state != EarlyImage::State::kRunning;
    });
    if (earlyEnds_ || work_.StoppingLocked(index)) {
        throw Stopped();
    }
    if (image.state != EarlyImage::State::kMade) {
        return false;  // given up: compressed here
    }
    image.state = EarlyImage::State::kTaken;
    --earlyWaiting_;
    work_.NotifyJobs();  // room for the next one made early
    if (image.thrown) {
        std::rethrow_exception(image.thrown);
    }
    const std::unique_ptr<FileJob> made = std::move(image.job);
    job.packed = made->packed;
    job.reason = made->reason;
    job.length = made->length;
    job.imageLength = made->imageLength;
    if (job.packed && made->spilled > 0) {
        job.spill = std::move(made->spill);
        job.spilled = made->spilled;
        job.pieces.push_back({{}, 0, job.spilled});
    }
    return true;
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
