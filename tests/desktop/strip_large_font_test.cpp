// The strip of a long analyzer download at a large font, in English and in German, by keys: it
// grows in height for its line and its Cancel button, and Escape stops the download with
// nothing written. The program's texts are not read from the screen here (its fonts are not the
// test's); the pictures are for a person to look at.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/screen_pictures.h"

namespace wl::desktop {
namespace {

constexpr int kLargeFontDownloadFiles = 60;
// A strip with one line of 12 px Arial and no button is 24 px high; the button alone at this
// font needs more than that.
constexpr int kGrownStripHeight = 40;

struct LargeFontRun {
    std::u16string language;
    std::string routeSelectionName;
    std::string saveDialogName;
};

class StripAtALargeFont : public ProgramOnDesktop {
  protected:
    void DownloadAndEscape(const LargeFontRun& run) {
        analyzer.AddRoute("North hall fans", "ROUTE North hall fans\nPOINTS 3\n");
        analyzer.AddMeasuredData(kLongDownloadFolder, kLargeFontDownloadFiles,
                                 kLongDownloadSmallest, kLongDownloadLargest);
        ASSERT_NO_FATAL_FAILURE(
            StartProgram({WAYLOAD_PROGRAM,
                          run.language,
                          "",
                          {{"QT_FONT_DPI", "168"}, {"QT_ENABLE_HIGHDPI_SCALING", "0"}}}));
        desktop.Focus(op().mainWindow().id);
        desktop.Key("Tab");
        desktop.Key("Return");
        const auto selection = op().WaitForWindow(run.routeSelectionName);
        ASSERT_TRUE(selection) << "Tab and Enter in the main window brought no route selection";
        // The header's box ticks every row; Tab goes on to the list, then to OK.
        desktop.Key("shift+Tab");
        desktop.Key("space");
        desktop.Key("Tab");
        desktop.Key("Tab");
        desktop.Key("Return");
        ASSERT_TRUE(desktop.WaitUntilGone(selection->id, milliseconds(3000)));
        const auto saveDialog = op().WaitForWindow(run.saveDialogName);
        ASSERT_TRUE(saveDialog) << "OK in the route selection brought no save dialog";
        const std::filesystem::path exportFile = folder / "exports" / "survey.rdx";
        std::filesystem::create_directories(exportFile.parent_path());
        ASSERT_TRUE(op().SubmitFileDialog(*saveDialog, exportFile));

        const auto strip = op().WaitForStrip(kWindowLimit);
        ASSERT_TRUE(strip) << "no window 600 px wide came up while the download packed";
        // Past the first second the line also tells the time left.
        Pause(milliseconds(1500));
        const QRect now = desktop.WindowRect(strip->id).value_or(strip->rect);
        ASSERT_TRUE(desktop.IsShown(strip->id)) << "the download ended too soon; lay out more data";
        EXPECT_GT(now.height(), kGrownStripHeight)
            << "the strip did not grow for its button at a large font";
        SaveScreenshot(GrabScreen().copy(now.adjusted(-20, -20, 20, 20)), ScreenshotName("strip"));
        SaveScreenshot(GrabScreen().copy((now | op().mainWindow().rect).adjusted(-30, -60, 30, 30)),
                       ScreenshotName("strip_over_main_window"));

        desktop.Key("Escape");
        const auto closing = op().WaitForWindow(kMessageBoxName, {}, kTransferLimit);
        ASSERT_TRUE(closing) << "no closing message came after Escape";
        SaveScreenshot(GrabScreen().copy(closing->rect), ScreenshotName("closing_message"));
        desktop.Key("Return");
        EXPECT_TRUE(desktop.WaitUntilGone(closing->id, milliseconds(3000)));
        EXPECT_FALSE(std::filesystem::exists(exportFile))
            << "the cancelled download wrote its file";
        EXPECT_TRUE(std::filesystem::is_empty(exportFile.parent_path()))
            << "the cancelled download left something in the export folder";
    }
};

TEST_P(StripAtALargeFont, English) {
    DownloadAndEscape({u"eng.lng", kRouteSelectionName, kSaveDialogName});
}

TEST_P(StripAtALargeFont, German) {
    DownloadAndEscape({u"deu.lng", "^Routen ausw\xc3\xa4hlen$", "^(Save As|Speichern unter)$"});
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, StripAtALargeFont,
                         testing::Values(WindowManager::kOpenbox), ManagerParamName);

}  // namespace
}  // namespace wl::desktop
