#include "platform/safe_removal_windows.h"

// windows.h before the other headers of the system, which need its types.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "common/utf16.h"
#include "platform/device_eject_windows.h"
#include "platform/disk_device_windows.h"
#include "platform/drive_volume_windows.h"
#include "platform/file_error.h"

namespace wl {
namespace {

using O = DriveRequestOutcome;

// How long an ejected drive's volume may take to disappear: the mount manager takes its letter
// away just after the eject returns.
constexpr uint32_t kVolumeGoneWithin = 3000;
constexpr uint32_t kVolumeGonePoll = 100;

// No "insert a disk" box of the system's while a volume is asked about: a card reader whose card
// is gone would otherwise stop the removal on a box nobody expects.
class NoCriticalErrorBoxes {
  public:
    NoCriticalErrorBoxes() { ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_); }
    NoCriticalErrorBoxes(const NoCriticalErrorBoxes&) = delete;
    NoCriticalErrorBoxes& operator=(const NoCriticalErrorBoxes&) = delete;
    ~NoCriticalErrorBoxes() { ::SetThreadErrorMode(previous_, nullptr); }

  private:
    DWORD previous_ = 0;
};

std::optional<wchar_t> DriveLetterOf(const std::filesystem::path& root) {
    const std::wstring name = root.root_name().wstring();
    if (name.size() != 2 || name[1] != L':' ||
        !((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z'))) {
        return std::nullopt;
    }
    return static_cast<wchar_t>(name[0] & ~0x20);
}

std::wstring DriveRoot(wchar_t letter) {
    return std::wstring(1, letter) + L":\\";
}

bool VolumeAnswers(const std::wstring& root) {
    return ::GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                                   0) != FALSE;
}

// The codes with which Windows tells that a volume or its medium is not there (any more).
bool MeansGone(DWORD error) {
    constexpr DWORD kGoneErrors[] = {
        ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,       ERROR_INVALID_DRIVE,     ERROR_NOT_READY,
        ERROR_DEV_NOT_EXIST,  ERROR_DEVICE_NOT_CONNECTED, ERROR_NO_MEDIA_IN_DRIVE,
    };
    return std::find(std::begin(kGoneErrors), std::end(kGoneErrors), error) !=
           std::end(kGoneErrors);
}

std::string Words(DWORD error) {
    return Utf16ToUtf8(SystemErrorWords(static_cast<int>(error)));
}

DriveRequestResult Result(O outcome, std::string detail) {
    DriveRequestResult result;
    result.outcome = outcome;
    result.detail = std::move(detail);
    return result;
}

DriveRequestResult OpenFailure(DWORD error) {
    if (MeansGone(error)) {
        return Result(O::kGone, Words(error));
    }
    if (error == ERROR_ACCESS_DENIED) {
        return Result(O::kNotAuthorized, Words(error));
    }
    return Result(O::kFailed, Words(error));
}

bool VolumeGoneWithin(const std::wstring& root, Clock& clock) {
    const uint32_t start = clock.TickCount();
    while (VolumeAnswers(root)) {
        if (clock.TickCount() - start >= kVolumeGoneWithin) {
            return false;
        }
        clock.Sleep(kVolumeGonePoll);
    }
    return true;
}

}  // namespace

bool CanAskForRemoval(const std::filesystem::path& root) {
    const std::optional<wchar_t> letter = DriveLetterOf(root);
    // A folder on a drive (the demo's analyzer, an --analyzer folder) is not the drive: removing
    // the drive it lies on would take away what else is there.
    if (!letter || !root.lexically_normal().relative_path().empty()) {
        return false;
    }
    const UINT type = ::GetDriveTypeW(DriveRoot(*letter).c_str());
    return type == DRIVE_REMOVABLE || type == DRIVE_FIXED;
}

DriveRequestResult RemoveDriveSafely(const std::filesystem::path& root, Clock& clock) {
    const std::optional<wchar_t> letter = DriveLetterOf(root);
    if (!letter) {
        return Result(O::kFailed, "Windows removes a drive by its letter, and this path has none");
    }
    NoCriticalErrorBoxes quietly;
    const std::wstring rootText = DriveRoot(*letter);
    switch (::GetDriveTypeW(rootText.c_str())) {
        case DRIVE_NO_ROOT_DIR:
            return Result(O::kGone, "no such drive");
        case DRIVE_REMOTE:
            return Result(O::kFailed, "a network drive, which is not removed this way");
        default:
            break;
    }

    const DriveVolume volume = OpenDriveVolume(*letter);
    if (volume.openError != 0) {
        return OpenFailure(volume.openError);
    }
    if (!volume.disk) {
        return Result(O::kFailed,
                      "Windows does not say which disk it lies on: " + Words(volume.diskError));
    }
    const std::optional<DEVINST> disk = DiskDevice(*volume.disk);
    if (!disk) {
        if (!VolumeAnswers(rootText)) {
            return OpenFailure(::GetLastError());
        }
        return Result(O::kFailed, "Windows lists no disk device with number " +
                                      std::to_string(volume.disk->number));
    }

    return ConfirmRemoval(EjectAnswer(RequestEject(RemovableDevice(*disk))), rootText, clock);
}

DriveRequestResult ConfirmRemoval(DriveRequestResult answer, const std::filesystem::path& root,
                                  Clock& clock) {
    if (answer.outcome != O::kDone) {
        return answer;
    }
    NoCriticalErrorBoxes quietly;
    if (!VolumeGoneWithin(root.wstring(), clock)) {
        return Result(O::kFailed, "Windows accepted the eject, but the drive is still there");
    }
    return answer;
}

}  // namespace wl
