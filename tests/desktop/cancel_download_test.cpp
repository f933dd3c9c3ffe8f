// Stopping an analyzer download from its progress strip on a real X server: the strip's Cancel
// button clicked with the pointer, and Escape. The closing message says the download was
// cancelled, an earlier export file of that name stays as it was, and nothing is left beside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/screen_pictures.h"

namespace wl::desktop {
namespace {

// Long enough that a click or a key lands while the data set is still packed.
constexpr int kCancelledDownloadFiles = 60;

std::set<std::string> NamesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The message's first sentence: the rest, with the path, wraps where the box's width says.
const QString kCancelledText = "The download was cancelled.";

class CancelDownload : public ProgramOnDesktop {
  protected:
    // Through the route selection to the save dialog, every folder ticked.
    std::optional<ShownWindow> ChooseEveryFolder() {
        analyzer.AddRoute("North hall fans", "ROUTE North hall fans\nPOINTS 3\n");
        analyzer.AddMeasuredData(kLongDownloadFolder, kCancelledDownloadFiles,
                                 kLongDownloadSmallest, kLongDownloadLargest);
        StartProgram();
        if (HasFatalFailure()) {
            return std::nullopt;
        }
        desktop.Click(op().DownloadButton().center());
        const auto selection = op().WaitForWindow(kRouteSelectionName);
        if (!selection) {
            ADD_FAILURE() << "the download button brought no route selection";
            return std::nullopt;
        }
        op().TickAllRoutes(*selection);
        if (!op().PressButton(*selection, "OK")) {
            ADD_FAILURE() << "the route selection shows no OK button";
            return std::nullopt;
        }
        const auto saveDialog = op().WaitForWindow(kSaveDialogName);
        if (!saveDialog) {
            ADD_FAILURE() << "OK in the route selection brought no save dialog";
        }
        return saveDialog;
    }

    // The strip once it carries its Cancel button, at its place then.
    std::optional<ShownWindow> WaitForCancelButton(QRect* button) {
        const auto strip = op().WaitForStrip(kWindowLimit);
        if (!strip) {
            ADD_FAILURE() << "no window 600 px wide came up while the download packed";
            return std::nullopt;
        }
        const auto deadline = std::chrono::steady_clock::now() + milliseconds(5000);
        while (std::chrono::steady_clock::now() < deadline && desktop.IsShown(strip->id)) {
            const ShownWindow now{strip->id, desktop.WindowRect(strip->id).value_or(strip->rect)};
            if (const auto label = op().FindButtonLabel(now, "Cancel")) {
                *button = *label;
                return now;
            }
            Pause(milliseconds(50));
        }
        ADD_FAILURE() << "the strip showed no Cancel button while the download packed";
        return std::nullopt;
    }

    // The one closing message, saying the download was cancelled; closed with OK.
    void ExpectCancelledMessage() {
        const auto closing = op().WaitForWindow(kMessageBoxName, {}, kTransferLimit);
        ASSERT_TRUE(closing) << "no closing message came after the cancel";
        QImage screen;
        EXPECT_TRUE(op().WaitForText(*closing, {kCancelledText}, milliseconds(3000), &screen))
            << "the closing message does not say the download was cancelled";
        SaveScreenshot(screen.copy(closing->rect), ScreenshotName("closing_message"));
        EXPECT_TRUE(op().PressButton(*closing, "OK"));
        EXPECT_TRUE(desktop.WaitUntilGone(closing->id, milliseconds(5000)));
        Pause(milliseconds(500));
        EXPECT_TRUE(desktop.FindWindows(kMessageBoxName).empty()) << "a second message came";
    }
};

TEST_P(CancelDownload, ClickOnCancelKeepsTheEarlierExportFile) {
    const std::filesystem::path exportFile = folder / "exports" / "survey.rdx";
    const std::string earlier = test::RandomBytes(4000, 7);
    test::WriteFile(exportFile, earlier);
    const auto saveDialog = ChooseEveryFolder();
    ASSERT_TRUE(saveDialog);

    // The chooser asks before a file is replaced; the pointer says Yes.
    desktop.Focus(saveDialog->id);
    desktop.Key("ctrl+a");
    desktop.Type(exportFile.string());
    desktop.Key("Return");
    const auto replace = op().WaitForWindow(kSaveDialogName, {saveDialog->id});
    ASSERT_TRUE(replace) << "the save dialog did not ask before replacing the file";
    ASSERT_TRUE(op().PressButton(*replace, "Yes"));

    QRect button;
    const auto strip = WaitForCancelButton(&button);
    ASSERT_TRUE(strip);
    SaveScreenshot(GrabScreen().copy(strip->rect.adjusted(-20, -20, 20, 20)),
                   ScreenshotName("strip"));
    desktop.Click(button.center());
    ASSERT_NO_FATAL_FAILURE(ExpectCancelledMessage());

    EXPECT_TRUE(test::ReadFile(exportFile) == earlier) << "the earlier export file was changed";
    EXPECT_EQ(NamesIn(exportFile.parent_path()), std::set<std::string>{"survey.rdx"})
        << "the cancelled download left something beside the export file";
}

TEST_P(CancelDownload, EscapeStopsTheDownloadAndWritesNothing) {
    const std::filesystem::path exportFile = folder / "exports" / "survey.rdx";
    std::filesystem::create_directories(exportFile.parent_path());
    const auto saveDialog = ChooseEveryFolder();
    ASSERT_TRUE(saveDialog);
    ASSERT_TRUE(op().SubmitFileDialog(*saveDialog, exportFile));

    QRect button;
    const auto strip = WaitForCancelButton(&button);
    ASSERT_TRUE(strip);
    // The strip has the keyboard from its start: no click on it first.
    desktop.Key("Escape");
    ASSERT_NO_FATAL_FAILURE(ExpectCancelledMessage());

    EXPECT_FALSE(std::filesystem::exists(exportFile)) << "the cancelled download wrote its file";
    EXPECT_TRUE(NamesIn(exportFile.parent_path()).empty())
        << "the cancelled download left something in the export folder";
    // The program goes on: the main window is still there.
    EXPECT_TRUE(desktop.IsShown(op().mainWindow().id));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, CancelDownload,
                         testing::Values(WindowManager::kNone, WindowManager::kOpenbox),
                         ManagerParamName);

}  // namespace
}  // namespace wl::desktop
