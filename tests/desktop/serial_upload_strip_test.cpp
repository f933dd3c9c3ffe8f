// A serial upload on a real X server against wayload-instrument-sim on a pseudo-terminal, at the
// line's own pace: while the instrument erases, the strip's button says that stopping leaves the
// instrument empty; asking to stop (a click, then Escape) asks once more over the strip, which
// gets the keyboard back afterwards, and No goes on to the end. In
// German at a large font the strip is grown to its button and its line, for a person to look at.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/screen_pictures.h"
#include "tests/support/sim_process.h"

namespace wl::desktop {
namespace {

// Each erase takes this long in the simulated instrument: time to look at the strip and to ask.
constexpr int kEraseMs = 5000;
constexpr milliseconds kSerialUploadLimit(60000);
const std::string kRouteName = "Line 4 bearings";

class SerialUploadStrip : public ProgramOnDesktop {
  protected:
    void SetUp() override {
        ProgramOnDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        if (const auto why = test::SimulatorUnavailable()) {
            GTEST_SKIP() << *why;
        }
        route_ = test::RandomBytes(60000, 11);
        test::WriteFile(folder / "route" / kRouteName / "route.bdl", route_);
        ASSERT_TRUE(PackRouteFile(routeFile_, {folder / "route" / kRouteName}));
        sim_.emplace(std::vector<std::string>{
            "--description", "T7300-IV", "--received", received_.string(), "--clr-busy-ms",
            std::to_string(kEraseMs), "--cld-busy-ms", std::to_string(kEraseMs), "--paced"});
        ASSERT_FALSE(sim_->port().empty()) << "the simulated instrument did not start";
    }

    void TearDown() override {
        ProgramOnDesktop::TearDown();
        sim_.reset();
    }

    ProgramSetup Setup(std::u16string language, std::string found,
                       std::map<std::string, std::string> environment) const {
        environment["WAYLOAD_PORT"] = "T7300-IV=" + sim_->port();
        return {WAYLOAD_PROGRAM, std::move(language), std::move(found), std::move(environment), {}};
    }

    // The strip, looked at again: it grows once it carries its button.
    ShownWindow Now(const ShownWindow& window) const {
        return {window.id, desktop.WindowRect(window.id).value_or(window.rect)};
    }

    void ExpectRouteReceived() {
        for (int wait = 0; wait < 50 && !std::filesystem::exists(received_); ++wait) {
            Pause(milliseconds(100));
        }
        EXPECT_TRUE(test::ReadFile(received_) == route_)
            << "the instrument did not receive the whole route";
    }

    std::string route_;
    const std::filesystem::path routeFile_ = folder / "week.rvi";
    const std::filesystem::path received_ = folder / "received.bdl";
    std::optional<test::SimProcess> sim_;
};

TEST_P(SerialUploadStrip, StoppingWhileErasingIsAskedOnceMoreAndNoGoesOn) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(Setup(u"eng.lng", "Found instrument Pellix S", {})));
    desktop.Click(op().UploadButton().center());
    const auto open = op().WaitForWindow(kOpenDialogName);
    ASSERT_TRUE(open) << "the upload button brought no open dialog";
    ASSERT_TRUE(op().SubmitFileDialog(*open, routeFile_));
    const auto erase = op().WaitForWindow(kMessageBoxName);
    ASSERT_TRUE(erase) << "no question came before the instrument is erased";
    ASSERT_TRUE(op().PressButton(*erase, "Yes"));

    const auto strip = op().WaitForStrip(kWindowLimit);
    ASSERT_TRUE(strip) << "no strip came up during the upload";
    std::optional<QRect> stop;
    const auto deadline = std::chrono::steady_clock::now() + milliseconds(kEraseMs * 2);
    while (!stop && std::chrono::steady_clock::now() < deadline && desktop.IsShown(strip->id)) {
        // The label's start is drawn at a fraction of a pixel that the finder does not match
        // everywhere; its end says it all.
        stop = op().FindButtonLabel(Now(*strip), "leaves instrument empty)");
        Pause(milliseconds(50));
    }
    ASSERT_TRUE(stop) << "the button never said that stopping leaves the instrument empty";
    // Time for the bar to move through the erase and for the time left to show.
    Pause(milliseconds(1500));
    SaveScreenshot(GrabScreen().copy(Now(*strip).rect.adjusted(-20, -20, 20, 20)),
                   ScreenshotName("strip_erasing"));

    desktop.Click(stop->center());
    const auto question = op().WaitForWindow(kMessageBoxName, {erase->id});
    ASSERT_TRUE(question) << "asking to stop while the instrument is written asked nothing";
    QImage screen;
    EXPECT_TRUE(op().WaitForText(*question, {"Stop anyway?"}, milliseconds(3000), &screen));
    SaveScreenshot(screen.copy((question->rect | Now(*strip).rect).adjusted(-20, -20, 20, 20)),
                   ScreenshotName("stop_question"));
    ASSERT_TRUE(op().PressButton(*question, "No"));
    ASSERT_TRUE(desktop.WaitUntilGone(question->id, milliseconds(3000)));

    // The strip has the keyboard back: Escape asks again, and Escape on the question is No.
    desktop.Key("Escape");
    const auto again = op().WaitForWindow(kMessageBoxName, {erase->id, question->id});
    ASSERT_TRUE(again) << "Escape on the strip after the question asked nothing";
    EXPECT_TRUE(op().WaitForText(*again, {"Stop anyway?"}, milliseconds(3000)));
    desktop.Key("Escape");
    ASSERT_TRUE(desktop.WaitUntilGone(again->id, milliseconds(3000)));

    const auto closing = op().WaitForWindow(kMessageBoxName, {erase->id, question->id, again->id},
                                            kSerialUploadLimit);
    ASSERT_TRUE(closing) << "no closing message came after No";
    EXPECT_TRUE(op().WaitForText(
        *closing,
        {QString::fromStdString("Route '" + kRouteName + "' was uploaded into instrument")},
        milliseconds(3000), &screen));
    SaveScreenshot(screen.copy(closing->rect), ScreenshotName("closing_message"));
    EXPECT_TRUE(op().PressButton(*closing, "OK"));
    ExpectRouteReceived();
}

// By keys, in German, at a large font: the program's texts are not read from the screen here
// (its fonts are not the test's); the pictures show the grown strip.
TEST_P(SerialUploadStrip, GermanAtALargeFontByKeys) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(
        Setup(u"deu.lng", "", {{"QT_FONT_DPI", "168"}, {"QT_ENABLE_HIGHDPI_SCALING", "0"}})));
    desktop.Focus(op().mainWindow().id);
    // The upload button has the keyboard from the start.
    desktop.Key("Return");
    const auto open = op().WaitForWindow("^(Open|\xc3\x96\x66\x66nen)$");
    ASSERT_TRUE(open) << "Enter on the upload button brought no open dialog";
    ASSERT_TRUE(op().SubmitFileDialog(*open, routeFile_));
    const auto erase = op().WaitForWindow(kMessageBoxName);
    ASSERT_TRUE(erase) << "no question came before the instrument is erased";
    // No has the keyboard; Tab goes to Yes.
    desktop.Key("Tab");
    desktop.Key("space");

    const auto strip = op().WaitForStrip(kWindowLimit);
    ASSERT_TRUE(strip) << "no strip came up during the upload";
    for (const int shot : {1, 2, 3}) {
        Pause(milliseconds(kEraseMs / 2));
        if (!desktop.IsShown(strip->id)) {
            break;
        }
        const QRect now = Now(*strip).rect;
        EXPECT_GT(now.height(), 40) << "the strip did not grow for its button at a large font";
        SaveScreenshot(GrabScreen().copy(now.adjusted(-20, -20, 20, 20)),
                       ScreenshotName("strip_" + std::to_string(shot)));
    }

    const auto closing = op().WaitForWindow(kMessageBoxName, {erase->id}, kSerialUploadLimit);
    ASSERT_TRUE(closing) << "no closing message came";
    SaveScreenshot(GrabScreen().copy(closing->rect), ScreenshotName("closing_message"));
    desktop.Key("Return");
    EXPECT_TRUE(desktop.WaitUntilGone(closing->id, milliseconds(3000)));
    ExpectRouteReceived();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SerialUploadStrip,
                         testing::Values(WindowManager::kOpenbox), ManagerParamName);

}  // namespace
}  // namespace wl::desktop
