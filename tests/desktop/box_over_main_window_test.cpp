// A message box smaller than the main window, shown over it after the route selection (and the
// save dialog and the strip) have gone, shows its text at once in the root window's image, which
// is what xwd, screenshot tools and VNC servers sharing the display read. Taken by keyboard alone
// under openbox.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/screen_pictures.h"

namespace wl::desktop {
namespace {

// A folder of a name short enough that the closing message, which names the export file, stays
// narrower than the main window.
class ShortFolder {
  public:
    ShortFolder() {
        std::string name = "/tmp/XXXXXX";
        if (mkdtemp(name.data()) != nullptr) {
            path_ = name;
        }
    }
    ~ShortFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ShortFolder(const ShortFolder&) = delete;
    ShortFolder& operator=(const ShortFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The share of the area's pixels that are black or nearly so.
double BlackShare(const QImage& screen, const QRect& area) {
    const QRect looked = area.intersected(screen.rect());
    int black = 0;
    for (int y = looked.top(); y <= looked.bottom(); ++y) {
        for (int x = looked.left(); x <= looked.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            black += std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 32 ? 1 : 0;
        }
    }
    return looked.isEmpty() ? 1.0 : static_cast<double>(black) / (looked.width() * looked.height());
}

class BoxOverMainWindow : public ProgramOnDesktop {
  protected:
    // The box's text in the root window's image within the limit; the image read last is saved.
    void ExpectShownOnScreen(const ShownWindow& box, const QString& text) {
        // A box lying wholly within the main window came out black; the window manager places it
        // there mostly, not always.
        const QRect main = op().mainWindow().rect;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        QImage screen;
        bool shown = false;
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            screen = ReadRootWindowImage();
            ASSERT_FALSE(screen.isNull()) << "the root window's image cannot be read";
            shown = FindPlainText(screen, box.rect, text, QApplication::font()).has_value();
            if (!shown) {
                Pause(milliseconds(100));
            }
        }
        SaveScreenshot(screen.copy(main.united(box.rect).adjusted(-8, -40, 8, 8)),
                       ScreenshotName("box"));
        EXPECT_TRUE(shown) << "the root window's image does not show the box's text";
        // Its text and frame are dark; the ground around them is not, unless nothing shows.
        EXPECT_LT(BlackShare(screen, box.rect), 0.25) << "the box's area is black on the screen";
    }
};

TEST_P(BoxOverMainWindow, TheClosingMessageOfADownloadShowsAtOnce) {
    analyzer.AddRoute("Fans", "ROUTE Fans\nPOINTS 2\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const ShortFolder exports;
    ASSERT_FALSE(exports.path().empty());
    desktop.Focus(op().mainWindow().id);
    desktop.Key("Tab");
    desktop.Key("Return");
    const auto selection = op().WaitForWindow(kRouteSelectionName);
    ASSERT_TRUE(selection) << "Tab and Enter in the main window brought no route selection";
    desktop.Key("Return");
    const auto saveDialog = op().WaitForWindow(kSaveDialogName);
    ASSERT_TRUE(saveDialog) << "Enter in the route selection brought no save dialog";
    const std::filesystem::path exportFile = exports.path() / "a.rdx";
    ASSERT_TRUE(op().SubmitFileDialog(*saveDialog, exportFile));

    const auto closing = op().WaitForWindow(kMessageBoxName, {}, kTransferLimit);
    ASSERT_TRUE(closing) << "no closing message came after the download";
    ExpectShownOnScreen(*closing,
                        QString::fromStdString("Routes saved into '" + exportFile.string() + "'"));
    desktop.Key("Return");
    EXPECT_TRUE(desktop.WaitUntilGone(closing->id, milliseconds(3000)));
    EXPECT_TRUE(ExportFileIsComplete(exportFile));
}

TEST_P(BoxOverMainWindow, TheErrorOfAnEmptySelectionShowsAtOnce) {
    analyzer.AddRoute("Fans", "ROUTE Fans\nPOINTS 2\n");
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    desktop.Focus(op().mainWindow().id);
    desktop.Key("Tab");
    desktop.Key("Return");
    const auto selection = op().WaitForWindow(kRouteSelectionName);
    ASSERT_TRUE(selection) << "Tab and Enter in the main window brought no route selection";
    // The keyboard starts on the only row, which is ticked: off, then on to OK.
    desktop.Key("space");
    desktop.Key("Tab");
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitUntilGone(selection->id, milliseconds(3000)))
        << "Tab and Enter did not end the route selection with OK";

    const auto error = op().WaitForWindow("^Error$");
    ASSERT_TRUE(error) << "OK with no route ticked brought no error";
    ExpectShownOnScreen(*error, QStringLiteral("No routes(s) were selected!!"));
    desktop.Key("Return");
    EXPECT_TRUE(desktop.WaitUntilGone(error->id, milliseconds(3000)));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, BoxOverMainWindow,
                         testing::Values(WindowManager::kOpenbox), ManagerParamName);

}  // namespace
}  // namespace wl::desktop
