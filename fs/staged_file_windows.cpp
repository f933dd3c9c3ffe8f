// Staged files on Windows: always named "TARGET.XXXXXX.part" beside the target (Windows has no
// file without a name), put in the target's place by MoveFileExW, which replaces an earlier file
// in one step and returns only once the rename is on the device.

#include <windows.h>

#include <random>
#include <string>

#include "fs/staged_file.h"
#include "platform/file_error.h"
#include "platform/long_path_windows.h"

namespace wl {
namespace {

// "TARGET.k3Zq9a.part": six letters or digits at random, as mkstemp makes them.
std::filesystem::path RandomPartPath(const std::filesystem::path& target) {
    static constexpr std::wstring_view kLetters =
        L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, kLetters.size() - 1);
    std::wstring name = target.filename().native() + L".";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[pick(random)];
    }
    return target.parent_path() / (name + L".part");
}

// Answers 0 once the file's data is on the device, else the error.
int FlushFile(const std::filesystem::path& path) {
    HANDLE file = ::CreateFileW(ExtendedPath(path).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return static_cast<int>(::GetLastError());
    }
    const int flushed = ::FlushFileBuffers(file) ? 0 : static_cast<int>(::GetLastError());
    const int closed = ::CloseHandle(file) ? 0 : static_cast<int>(::GetLastError());
    return flushed != 0 ? flushed : closed;
}

}  // namespace

StagedFile::StagedFile(std::filesystem::path target, Flush flush)
    : target_(std::move(target)), flush_(flush) {
    CreateNamed();
}

bool StagedFile::CreateNamed() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path part = RandomPartPath(target_);
        // CREATE_NEW: a made-up name never takes another file's place.
        HANDLE file = ::CreateFileW(ExtendedPath(part).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            path_ = part;
            named_ = part;
            removal_ = std::make_unique<RemovedOnAbruptExit>(named_);
            return true;
        }
        if (const DWORD error = ::GetLastError();
            error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            error_ = FileErrorReason(static_cast<int>(error));
            return false;
        }
    }
    error_ = FileErrorReason(ERROR_FILE_EXISTS);
    return false;
}

StagedFile::~StagedFile() {
    if (!committed_ && !named_.empty()) {
        ::DeleteFileW(ExtendedPath(named_).c_str());
    }
}

// Every staged file has its name from the start here.
bool StagedFile::Name() {
    return !named_.empty();
}

bool StagedFile::Commit() {
    if (path_.empty()) {
        return false;
    }
    if (const int error = flush_ == Flush::kAtCommit ? FlushFile(path_) : 0; error != 0) {
        error_ = FileErrorReason(error);
        return false;
    }
    if (!::MoveFileExW(ExtendedPath(named_).c_str(), ExtendedPath(target_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error_ = FileErrorReason(static_cast<int>(::GetLastError()));
        return false;
    }
    committed_ = true;
    removal_.reset();
    return true;
}

}  // namespace wl
