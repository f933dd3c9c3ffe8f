// The drive service on Windows, under wine as far as wine goes: every request is answered, and a
// removal's outcome is one Windows can truly give. A drive that something holds is never reported
// removed, whether Windows refuses the eject (it does) or cannot even find the disk (wine).

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/drive_service.h"
#include "platform/program_file.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

namespace fs = std::filesystem;
using O = DriveRequestOutcome;

// A removal is answered from a thread of its own; a minute is far more than any answer takes.
std::optional<DriveRequestResult> AwaitAnswer(IDriveService& service, uint64_t ticket) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    do {
        if (std::optional<DriveRequestResult> answer = service.Answer(ticket)) {
            return answer;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

DriveRequestResult Removal(IDriveService& service, const RemovalTarget& target) {
    const std::optional<DriveRequestResult> answer =
        AwaitAnswer(service, service.StartRemoval(target));
    EXPECT_TRUE(answer.has_value()) << "no answer for " << target.mountPoint.string();
    return answer.value_or(DriveRequestResult{});
}

std::optional<fs::path> UnusedDriveRoot() {
    const DWORD drives = ::GetLogicalDrives();
    for (wchar_t letter = L'Z'; letter >= L'D'; --letter) {
        if ((drives & (1u << (letter - L'A'))) == 0) {
            return fs::path(std::wstring(1, letter) + L":\\");
        }
    }
    return std::nullopt;
}

fs::path DriveRootOf(const fs::path& path) {
    return fs::absolute(path).root_path();
}

TEST(WindowsDriveServiceTest, KnowsNoVolumesAndLeavesMountingToWindows) {
    const std::unique_ptr<IDriveService> service = MakeSystemDriveService();
    EXPECT_EQ(service->Status().state, DriveServiceState::kAvailable);
    EXPECT_TRUE(service->Volumes().empty());
    EXPECT_FALSE(service->CanMount());

    const uint64_t first = service->StartMount("TKB_0001");
    const uint64_t second = service->StartMount("TKB_0001");
    EXPECT_NE(first, second);
    const std::optional<DriveRequestResult> answer = service->Answer(first);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->outcome, O::kFailed);
    EXPECT_NE(answer->detail.find("Windows mounts every drive itself"), std::string::npos);
    // An answer is handed out once; the other request's is still kept.
    EXPECT_FALSE(service->Answer(first).has_value());
    EXPECT_TRUE(service->Answer(second).has_value());
}

TEST(WindowsDriveServiceTest, OffersTheRemovalOfLocalDrivesOnly) {
    test::TempFolder folder;
    const std::unique_ptr<IDriveService> service = MakeSystemDriveService();
    EXPECT_TRUE(service->CanRemove(DriveRootOf(folder.path())));
    // A folder on the drive is not the drive: the demo's analyzer, an --analyzer folder.
    EXPECT_FALSE(service->CanRemove(DriveRootOf(folder.path()) / "TKA"));
    EXPECT_FALSE(service->CanRemove(folder.path()));
    EXPECT_FALSE(service->CanRemove(fs::path()));
    EXPECT_FALSE(service->CanRemove(fs::path(L"\\\\server\\share\\")));
    if (const std::optional<fs::path> unused = UnusedDriveRoot()) {
        EXPECT_FALSE(service->CanRemove(*unused));
    }
}

TEST(WindowsDriveServiceTest, ADriveLetterWithNoDriveIsGone) {
    const std::optional<fs::path> root = UnusedDriveRoot();
    if (!root) {
        GTEST_SKIP() << "every drive letter is taken";
    }
    const std::unique_ptr<IDriveService> service = MakeSystemDriveService();
    const DriveRequestResult answer = Removal(*service, {*root, {}});
    EXPECT_EQ(answer.outcome, O::kGone) << answer.detail;
    EXPECT_FALSE(answer.detail.empty());
    EXPECT_FALSE(answer.poweredOff);
}

TEST(WindowsDriveServiceTest, WhatHasNoDriveLetterIsNotRemoved) {
    const std::unique_ptr<IDriveService> service = MakeSystemDriveService();
    const RemovalTarget targets[] = {
        {fs::path(), "/org/freedesktop/UDisks2/block_devices/sdb1"},
        {fs::path(L"\\\\server\\share\\"), {}},
        {fs::path(L"TKBRoute\\A"), {}},
    };
    for (const RemovalTarget& target : targets) {
        const DriveRequestResult answer = Removal(*service, target);
        EXPECT_EQ(answer.outcome, O::kFailed) << target.mountPoint.string();
        EXPECT_FALSE(answer.detail.empty());
    }
}

// The whole chain on drives this machine has: the volume opened and flushed, its disk number,
// SetupAPI's disks, and the eject where a disk is found. Each drive holds something open (a file
// of the test's own, the test program itself), so no honest answer is "removed".
TEST(WindowsDriveServiceTest, ADriveHeldOpenIsNeverReportedRemoved) {
    test::TempFolder folder;
    const fs::path held = folder / "held.dat";
    std::ofstream holding(held);
    ASSERT_TRUE(holding << "held");
    holding.flush();

    const std::unique_ptr<IDriveService> service = MakeSystemDriveService();
    for (const fs::path& root : {DriveRootOf(held), DriveRootOf(ProgramFilePath())}) {
        const DriveRequestResult answer = Removal(*service, {root, {}});
        EXPECT_TRUE(answer.outcome == O::kBusy || answer.outcome == O::kNotAuthorized ||
                    answer.outcome == O::kFailed)
            << root.string() << ": " << static_cast<int>(answer.outcome) << " " << answer.detail;
        EXPECT_FALSE(answer.detail.empty()) << root.string();
        EXPECT_FALSE(answer.poweredOff) << root.string();
    }
    EXPECT_TRUE(fs::exists(held));
}

}  // namespace
}  // namespace wl
