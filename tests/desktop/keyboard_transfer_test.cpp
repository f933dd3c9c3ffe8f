// The operator's keyboard alone, on a real X server with a window manager: a download from the
// demo analyzer started with Tab and Enter, the routes chosen with Tab and Space, the export
// file's name typed, the closing message answered with Enter; in English, in German and with a
// large font. And a double click that closes the closing message starts no second transfer.

#include <gtest/gtest.h>

#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/screen_pictures.h"

namespace wl::desktop {
namespace {

// Route folders and a measured-data folder whose names sort alike whether the routes are listed
// before the data or all together: the rows are these, in this order.
const std::vector<std::string> kRows = {"Cooling pumps", "North hall fans", "Survey of line 4"};

// How the program is started and what its windows are called in that language.
struct KeyboardRun {
    ProgramSetup setup;
    std::string routeSelectionName;
};

const std::string kSaveDialogNames = "^(Save As|Speichern unter)$";

class KeyboardOnDesktop : public ProgramOnDesktop {
  protected:
    void LayOutAnalyzer() {
        analyzer.AddRoute(kRows[0], "ROUTE Cooling pumps\nPOINTS 4\n");
        analyzer.AddRoute(kRows[1], "ROUTE North hall fans\nPOINTS 3\n");
        analyzer.AddMeasuredData(kRows[2], 2, 1000, 2000);
    }

    // The whole download by keys; the export file holds every row but the first.
    void DownloadByKeyboard(const KeyboardRun& run) {
        LayOutAnalyzer();
        ASSERT_NO_FATAL_FAILURE(StartProgram(run.setup));
        const ShownWindow main = op().mainWindow();
        desktop.Focus(main.id);
        // The upload button has the focus: its dotted frame shows.
        SaveScreenshot(GrabScreen().copy(main.rect.adjusted(-8, -40, 8, 8)),
                       ScreenshotName("main_window"));

        desktop.Key("Tab");
        desktop.Key("Return");
        const auto selection = op().WaitForWindow(run.routeSelectionName);
        ASSERT_TRUE(selection) << "Tab and Enter in the main window brought no route selection";
        SaveScreenshot(GrabScreen().copy(selection->rect), ScreenshotName("route_selection"));
        // The header's box (all rows on), back to the list, the first row off.
        desktop.Key("shift+Tab");
        desktop.Key("space");
        desktop.Key("Tab");
        desktop.Key("space");
        Pause(milliseconds(300));
        SaveScreenshot(GrabScreen().copy(selection->rect), ScreenshotName("routes_ticked"));
        desktop.Key("Tab");
        desktop.Key("Return");
        ASSERT_TRUE(desktop.WaitUntilGone(selection->id, milliseconds(3000)))
            << "Tab and Enter did not end the route selection with OK";

        const auto saveDialog = op().WaitForWindow(kSaveDialogNames);
        ASSERT_TRUE(saveDialog) << "OK in the route selection brought no save dialog";
        SaveScreenshot(GrabScreen().copy(saveDialog->rect), ScreenshotName("save_dialog"));
        const std::filesystem::path exportFile = folder / "exports" / "week.rdx";
        std::filesystem::create_directories(exportFile.parent_path());
        ASSERT_TRUE(op().SubmitFileDialog(*saveDialog, exportFile));

        const auto closing = op().WaitForWindow(kMessageBoxName, {}, kTransferLimit);
        ASSERT_TRUE(closing) << "no closing message came after the download";
        SaveScreenshot(GrabScreen().copy(closing->rect), ScreenshotName("closing_message"));
        desktop.Key("Return");
        EXPECT_TRUE(desktop.WaitUntilGone(closing->id, milliseconds(3000)))
            << "Enter did not close the closing message";

        EXPECT_TRUE(ExportFileIsComplete(exportFile));
        const std::string listed = ListedProjects(exportFile);
        EXPECT_EQ(listed.find(kRows[0]), std::string::npos) << listed;
        EXPECT_NE(listed.find(kRows[1]), std::string::npos) << listed;
        EXPECT_NE(listed.find(kRows[2]), std::string::npos) << listed;
        // The folder is remembered for the next export file.
        EXPECT_NE(test::ReadFile(folder / "program/config/wayload.ini")
                      .find("rdx=\"" + exportFile.parent_path().string() + "\""),
                  std::string::npos);

        // The Enter that closed the message neither started another transfer nor ended the
        // program.
        Pause(milliseconds(1000));
        EXPECT_TRUE(desktop.FindWindows(run.routeSelectionName).empty());
        EXPECT_TRUE(desktop.IsShown(main.id));
        SaveScreenshot(GrabScreen().copy(main.rect.adjusted(-8, -40, 8, 8)),
                       ScreenshotName("main_window_after"));
    }
};

TEST_P(KeyboardOnDesktop, DownloadsInEnglish) {
    DownloadByKeyboard({{}, kRouteSelectionName});
}

TEST_P(KeyboardOnDesktop, DownloadsInGerman) {
    DownloadByKeyboard(
        {{WAYLOAD_PROGRAM, u"deu.lng", "Instrument TKBMax gefunden"}, "^Routen ausw\xc3\xa4hlen$"});
}

// A large font: 168 dots per inch, as Xft.dpi 168 gives, without Qt's scaling, so the check boxes
// grow with the font while the pictures keep their size; and with Qt's scaling, where everything
// grows alike. The program's screen is not read for texts here (its fonts are not the test's);
// the pictures show that nothing is cut.
TEST_P(KeyboardOnDesktop, DownloadsWithALargeFont) {
    DownloadByKeyboard({{WAYLOAD_PROGRAM,
                         u"eng.lng",
                         "",
                         {{"QT_FONT_DPI", "168"}, {"QT_ENABLE_HIGHDPI_SCALING", "0"}}},
                        kRouteSelectionName});
}

TEST_P(KeyboardOnDesktop, DownloadsWithALargeFontScaled) {
    DownloadByKeyboard(
        {{WAYLOAD_PROGRAM, u"eng.lng", "", {{"QT_FONT_DPI", "168"}}}, kRouteSelectionName});
}

// The language menu by keys: Alt and the mnemonic of its title open it in either language, the
// language in use carries the mark, Enter on another one switches the window at once.
TEST_P(KeyboardOnDesktop, TheLanguageMenuIsOpenedAndChosenFromByKeys) {
    LayOutAnalyzer();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const ShownWindow main = op().mainWindow();
    const QRect withMenu = main.rect.adjusted(-8, -40, 120, 60);
    desktop.Focus(main.id);
    desktop.Key("alt+l");
    Pause(milliseconds(500));
    SaveScreenshot(GrabScreen().copy(withMenu), ScreenshotName("menu_english"));
    // Deutsch is listed first, and the first item is the one active when the menu opens.
    desktop.Key("Return");
    EXPECT_TRUE(op().WaitForText(main, {"Instrument TKBMax gefunden"}, milliseconds(3000)))
        << "choosing Deutsch by keys did not switch the status line";
    EXPECT_NE(test::ReadFile(folder / "program/config/wayload.ini").find("Language=deu.lng"),
              std::string::npos);

    desktop.Key("alt+s");
    Pause(milliseconds(500));
    SaveScreenshot(GrabScreen().copy(withMenu), ScreenshotName("menu_german"));
    desktop.Key("Down");
    desktop.Key("Return");
    EXPECT_TRUE(op().WaitForText(main, {"Found instrument TKBMax"}, milliseconds(3000)))
        << "Alt+S did not open the German menu, or English was not chosen from it";
    EXPECT_TRUE(desktop.IsShown(main.id));
}

// The first click of a double click on the closing message's OK closes it; the second lands on
// the download button below it and must not start another download.
TEST_P(KeyboardOnDesktop, ADoubleClickOnTheClosingMessageStartsNoSecondTransfer) {
    LayOutAnalyzer();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const ShownWindow main = op().mainWindow();
    desktop.Focus(main.id);
    desktop.Key("Tab");
    desktop.Key("Return");
    const auto selection = op().WaitForWindow(kRouteSelectionName);
    ASSERT_TRUE(selection) << "no route selection came";
    desktop.Key("Return");
    const auto saveDialog = op().WaitForWindow(kSaveDialogName);
    ASSERT_TRUE(saveDialog) << "no save dialog came";
    const std::filesystem::path exportFile = folder / "day.rdx";
    ASSERT_TRUE(op().SubmitFileDialog(*saveDialog, exportFile));
    const auto closing = op().WaitForWindow(kMessageBoxName, {}, kTransferLimit);
    ASSERT_TRUE(closing) << "no closing message came";

    // The message is moved so that its OK lies on the download button.
    const QPoint target = op().DownloadButton().center();
    QRect ok;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ShownWindow box{closing->id, desktop.WindowRect(closing->id).value_or(QRect())};
        const auto label = op().FindButtonLabel(box, "OK");
        ASSERT_TRUE(label) << "the closing message shows no OK";
        ok = *label;
        if (ok.contains(target)) {
            break;
        }
        desktop.MoveWindow(closing->id, box.rect.topLeft() + (target - ok.center()));
    }
    ASSERT_TRUE(ok.contains(target)) << "the closing message could not be moved over the button";
    SaveScreenshot(GrabScreen(), ScreenshotName("message_over_button"));

    desktop.DoubleClick(target);
    ASSERT_TRUE(desktop.WaitUntilGone(closing->id, milliseconds(3000)));
    Pause(milliseconds(1500));
    SaveScreenshot(GrabScreen(), ScreenshotName("after_double_click"));
    EXPECT_TRUE(desktop.FindWindows(kRouteSelectionName).empty())
        << "the second click of the double click started another download";
    EXPECT_TRUE(ExportFileIsComplete(exportFile));

    // A click of its own, later, starts one: the button was not left dead.
    desktop.Click(target);
    const auto again = op().WaitForWindow(kRouteSelectionName);
    EXPECT_TRUE(again) << "a later click on the download button started nothing";
    if (again) {
        desktop.Key("Escape");
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, KeyboardOnDesktop,
                         testing::Values(WindowManager::kOpenbox), ManagerParamName);

}  // namespace
}  // namespace wl::desktop
