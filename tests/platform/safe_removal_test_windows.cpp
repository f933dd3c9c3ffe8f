// A removal counts only when the drive is really gone: an eject that Windows (or wine, which
// accepts every eject and does nothing) says it made is held against the drive itself.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/safe_removal_windows.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_clock.h"

namespace wl {
namespace {

namespace fs = std::filesystem;
using O = DriveRequestOutcome;

DriveRequestResult Answer(O outcome, std::string detail = {}) {
    DriveRequestResult answer;
    answer.outcome = outcome;
    answer.detail = std::move(detail);
    answer.poweredOff = outcome == O::kDone;
    return answer;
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

TEST(ConfirmRemovalTest, AnAcceptedEjectOfADriveStillThereFailed) {
    test::TempFolder folder;
    test::VirtualClock clock;
    const DriveRequestResult confirmed =
        ConfirmRemoval(Answer(O::kDone), fs::absolute(folder.path()).root_path(), clock);
    EXPECT_EQ(confirmed.outcome, O::kFailed);
    EXPECT_NE(confirmed.detail.find("still there"), std::string::npos) << confirmed.detail;
    EXPECT_FALSE(confirmed.poweredOff);
    // It was given time to go before it was judged.
    EXPECT_GT(clock.slept(), 0u);
}

TEST(ConfirmRemovalTest, AnAcceptedEjectOfADriveGoneStands) {
    const std::optional<fs::path> root = UnusedDriveRoot();
    if (!root) {
        GTEST_SKIP() << "every drive letter is taken";
    }
    test::VirtualClock clock;
    const DriveRequestResult confirmed = ConfirmRemoval(Answer(O::kDone), *root, clock);
    EXPECT_EQ(confirmed.outcome, O::kDone);
    EXPECT_TRUE(confirmed.poweredOff);
    EXPECT_EQ(clock.slept(), 0u);
}

TEST(ConfirmRemovalTest, ARefusalIsToldAsItCame) {
    test::TempFolder folder;
    test::VirtualClock clock;
    const DriveRequestResult confirmed =
        ConfirmRemoval(Answer(O::kBusy, "held by a program: C:\\Tools\\Viewer.exe"),
                       fs::absolute(folder.path()).root_path(), clock);
    EXPECT_EQ(confirmed.outcome, O::kBusy);
    EXPECT_EQ(confirmed.detail, "held by a program: C:\\Tools\\Viewer.exe");
    EXPECT_EQ(clock.slept(), 0u);
}

}  // namespace
}  // namespace wl
