// The progress strip shown a transfer's state: the line and the bar beside the Cancel button,
// the button's words for what stopping means, and a layout that holds at a large font.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "locale/progress_texts.h"
#include "qt/info_window.h"
#include "qt/qt_text.h"
#include "tests/qt/grab_folder.h"
#include "tests/support/virtual_clock.h"

namespace wl {
namespace {

const QRgb kGrey = qRgb(200, 200, 200);
const QRgb kWhite = qRgb(255, 255, 255);

ProgressState Downloading(double percent,
                          std::u16string text = u"North hall fans: 12.4 of 80.0 MB") {
    ProgressState state;
    state.stage = ProgressStage::kPacking;
    state.item = u"North hall fans";
    state.bytesDone = 12'400'000;
    state.bytesTotal = 80'000'000;
    state.percent = percent;
    state.text = std::move(text);
    return state;
}

QImage Painted(CMyInfoWindow& strip) {
    return strip.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The first column of the bar's middle row, from its left, that is not grey.
int GreyRun(const QImage& image, const QRect& bar) {
    const int y = bar.top() + 1;
    int x = bar.left();
    while (x <= bar.right() && image.pixel(x, y) == kGrey) {
        ++x;
    }
    return x - bar.left();
}

// The dark pixels inside `area`: where text was drawn.
QRect InkBounds(const QImage& image, const QRect& area) {
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Sets the program's font for one test and puts the old one back.
class ApplicationFont {
  public:
    explicit ApplicationFont(double points) : old_(QApplication::font()) {
        QFont font = old_;
        font.setPointSizeF(points);
        QApplication::setFont(font);
    }
    ~ApplicationFont() { QApplication::setFont(old_); }

  private:
    QFont old_;
};

TEST(StripState, DrawsTheLineAndTheBarBesideTheCancelButton) {
    test::VirtualClock clock;
    CMyInfoWindow strip(nullptr, clock, u"", u"", true);
    EXPECT_EQ(strip.cancelButton(), nullptr) << "a strip shown no state keeps its old look";

    strip.ShowState(Downloading(50));
    QPushButton* cancel = strip.cancelButton();
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), ToQString(ProgressTextTable().BtnCancel));
    EXPECT_EQ(strip.width(), CMyInfoWindow::kStripWidth);

    const QRect bar = strip.barRect();
    EXPECT_TRUE(strip.clientRect().contains(bar));
    EXPECT_LT(bar.right(), cancel->geometry().left()) << "the bar ends before the button";
    const QImage image = Painted(strip);
    EXPECT_EQ(GreyRun(image, bar), bar.width() / 2);
    EXPECT_EQ(image.pixel(bar.right(), bar.top() + 1), kWhite);

    EXPECT_EQ(strip.shownText(), "North hall fans: 12.4 of 80.0 MB");
    // The state's line stays when a bare name is set on the way to the next state.
    clock.Advance(51);
    strip.SetText(u"Cooling pumps");
    EXPECT_EQ(strip.shownText(), "North hall fans: 12.4 of 80.0 MB");
    const QRect ink = InkBounds(image, bar);
    ASSERT_FALSE(ink.isEmpty()) << "no text drawn on the bar";
    EXPECT_LE(std::abs(ink.center().x() - bar.center().x()), 3);
    EXPECT_LE(std::abs(ink.center().y() - bar.center().y()), 3);

    clock.Advance(51);
    strip.ShowState(Downloading(100));
    EXPECT_EQ(GreyRun(Painted(strip), bar), bar.width());
    EXPECT_TRUE(test::SaveGrab(strip, "progress_strip_with_cancel"));
}

TEST(StripState, TheButtonSaysWhatStoppingMeansAndChangesAtOnce) {
    struct MeaningCase {
        CancelMeaning meaning;
        const std::u16string& label;
    };
    const MeaningCase cases[] = {
        {CancelMeaning::kStops, ProgressTextTable().BtnCancel},
        {CancelMeaning::kLeavesInstrumentEmpty, ProgressTextTable().BtnStopLeavesEmpty},
        {CancelMeaning::kStops, ProgressTextTable().BtnCancel},
    };
    test::VirtualClock clock;
    CMyInfoWindow strip(nullptr, clock, u"", u"", true);
    ProgressState state;
    state.stage = ProgressStage::kSendingRoute;
    state.text = u"Sending the route North hall: 2.0 of 8.0 KB";
    for (const MeaningCase& c : cases) {
        state.cancel = c.meaning;
        const int paintsBefore = strip.paintCount();
        // No time passes: a new meaning is painted at once, not after the 50 ms.
        strip.ShowState(state);
        ASSERT_NE(strip.cancelButton(), nullptr);
        EXPECT_EQ(strip.cancelButton()->text(), ToQString(c.label));
        EXPECT_GT(strip.paintCount(), paintsBefore) << ToQString(c.label).toStdString();
        EXPECT_LT(strip.barRect().right(), strip.cancelButton()->geometry().left());
    }
    const int paints = strip.paintCount();
    state.percent = 10;
    strip.ShowState(state);
    EXPECT_EQ(strip.paintCount(), paints) << "the same meaning waits for the 50 ms";
}

// A line that needs more room than the button leaves beside it gets the strip's whole width,
// with the button on a row of its own under the bar; it stays there for shorter lines after.
TEST(StripState, ALineTooLongBesideTheButtonGetsTheWholeWidth) {
    test::VirtualClock clock;
    CMyInfoWindow strip(nullptr, clock, u"", u"", true);
    ProgressState state = Downloading(30, u"Line 4");
    strip.ShowState(state);
    QPushButton* cancel = strip.cancelButton();
    ASSERT_NE(cancel, nullptr);
    const int oneRowHeight = strip.height();
    EXPECT_LT(strip.barRect().right(), cancel->geometry().left()) << "the button is beside";

    // Longer than the room beside the button, shorter than the whole width.
    std::u16string line = u"Line 4";
    const QFontMetrics metrics(strip.textFont());
    while (metrics.horizontalAdvance(ToQString(line)) < strip.barRect().width()) {
        line += u" survey";
    }
    ASSERT_LT(metrics.horizontalAdvance(ToQString(line)), strip.clientRect().width() - 10);
    state.text = line;
    const int paintsBefore = strip.paintCount();
    strip.ShowState(state);  // within 50 ms: the grown strip is painted at once all the same
    EXPECT_GT(strip.paintCount(), paintsBefore);
    EXPECT_GT(strip.height(), oneRowHeight);
    EXPECT_EQ(strip.barRect().width(), strip.clientRect().width());
    EXPECT_GT(cancel->geometry().top(), strip.barRect().bottom());
    EXPECT_TRUE(strip.clientRect().contains(cancel->geometry()));
    EXPECT_EQ(strip.shownText(), ToQString(line)) << "the line was elided though it fits";

    const int grownHeight = strip.height();
    state.text = u"Line 4";
    clock.Advance(51);
    strip.ShowState(state);
    EXPECT_EQ(strip.height(), grownHeight);
    EXPECT_GT(cancel->geometry().top(), strip.barRect().bottom());
}

// At a large font the strip grows in height; the button and the line keep their whole height,
// and a line too long for its room loses its end.
TEST(StripState, FitsTheLineAndTheButtonAtALargeFont) {
    const ApplicationFont large(24);
    const std::u16string longLine =
        u"Line 4 vibration survey, bearings and gearboxes of the north hall: 812.4 of 4096.0 MB"
        u" - about 12 min left";
    for (const CancelMeaning meaning :
         {CancelMeaning::kStops, CancelMeaning::kLeavesInstrumentEmpty}) {
        test::VirtualClock clock;
        CMyInfoWindow strip(nullptr, clock, u"", u"", true);
        ProgressState state = Downloading(40, longLine);
        state.cancel = meaning;
        strip.ShowState(state);
        QPushButton* cancel = strip.cancelButton();
        ASSERT_NE(cancel, nullptr);

        EXPECT_EQ(strip.width(), CMyInfoWindow::kStripWidth);
        EXPECT_GE(QFontMetrics(strip.textFont()).height(),
                  QFontMetrics(QApplication::font()).height() - 1)
            << "the line is drawn at the program's size";
        const QRect client = strip.clientRect();
        EXPECT_TRUE(client.contains(cancel->geometry()));
        EXPECT_GE(cancel->height(), cancel->sizeHint().height());
        EXPECT_GE(cancel->width(), std::min(cancel->sizeHint().width(), client.width() - 10));
        EXPECT_FALSE(strip.barRect().intersects(cancel->geometry()));
        EXPECT_GE(strip.barRect().height(), QFontMetrics(strip.textFont()).height());
        EXPECT_GE(strip.barRect().width(), 240);

        // What is done and the time left stay; the middle gives way.
        const QString shown = strip.shownText();
        EXPECT_TRUE(shown.startsWith("Line 4")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith("12 min left")) << shown.toStdString();
        EXPECT_LE(QFontMetrics(strip.textFont()).horizontalAdvance(shown),
                  strip.barRect().width() - 10);
        const QRect ink = InkBounds(Painted(strip), strip.barRect());
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.top(), strip.barRect().top()) << "the line is cut at its top";
        EXPECT_LT(ink.bottom(), strip.barRect().bottom()) << "the line is cut at its bottom";
        if (meaning == CancelMeaning::kLeavesInstrumentEmpty) {
            EXPECT_TRUE(test::SaveGrab(strip, "progress_strip_24pt_leaves_empty"));
        }
    }
}

}  // namespace
}  // namespace wl
