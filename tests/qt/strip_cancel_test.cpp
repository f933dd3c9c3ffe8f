// Asking the transfer to stop from the progress strip: each click on its button, Enter or Space
// on the button and Escape on the strip is one request; the main window hears nothing meanwhile;
// a question asked over the strip takes the keyboard and gives it back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>

#include "qt/info_window.h"
#include "qt/qt_transfer_ui.h"
#include "tests/qt/when_modal.h"
#include "tests/support/virtual_clock.h"

namespace wl {
namespace {

using test::WhenModal;

ProgressState Packing() {
    ProgressState state;
    state.stage = ProgressStage::kPacking;
    state.text = u"North hall fans: 1.0 of 8.0 MB";
    state.percent = 12;
    return state;
}

// A click as the window system delivers it: to the window, at the button's place.
void ClickThroughTheWindow(QWidget& button) {
    QWidget* window = button.window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      button.mapTo(window, button.rect().center()));
}

TEST(StripCancel, EachWayOfAskingIsOneRequest) {
    struct AskCase {
        const char* what;
        std::function<void(CMyInfoWindow&)> ask;
    };
    const AskCase cases[] = {
        {"click on the button",
         [](CMyInfoWindow& strip) { ClickThroughTheWindow(*strip.cancelButton()); }},
        {"Space on the button",
         [](CMyInfoWindow& strip) { QTest::keyClick(strip.cancelButton(), Qt::Key_Space); }},
        {"Enter on the button",
         [](CMyInfoWindow& strip) { QTest::keyClick(strip.cancelButton(), Qt::Key_Return); }},
        {"keypad Enter on the button",
         [](CMyInfoWindow& strip) { QTest::keyClick(strip.cancelButton(), Qt::Key_Enter); }},
        {"Escape on the strip",
         [](CMyInfoWindow& strip) { QTest::keyClick(strip.windowHandle(), Qt::Key_Escape); }},
    };
    test::VirtualClock clock;
    CMyInfoWindow strip(nullptr, clock, u"", u"", true);
    strip.ShowState(Packing());
    ASSERT_NE(strip.cancelButton(), nullptr);
    QTRY_VERIFY(strip.isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), strip.cancelButton());
    EXPECT_FALSE(strip.TakeCancelRequest()) << "nothing asked yet";

    for (const AskCase& c : cases) {
        c.ask(strip);
        EXPECT_TRUE(strip.TakeCancelRequest()) << c.what;
        EXPECT_FALSE(strip.TakeCancelRequest()) << c.what << " counted twice";
    }

    // Neither another key nor the repeats of a held Escape ask.
    QTest::keyClick(strip.windowHandle(), Qt::Key_A);
    QTest::sendKeyEvent(QTest::KeyAction::Press, strip.windowHandle(), Qt::Key_Escape, QString(),
                        {});
    EXPECT_TRUE(strip.TakeCancelRequest());
    for (int repeat = 0; repeat < 3; ++repeat) {
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&strip, &held);
    }
    QTest::sendKeyEvent(QTest::KeyAction::Release, strip.windowHandle(), Qt::Key_Escape, QString(),
                        {});
    EXPECT_FALSE(strip.TakeCancelRequest());
}

TEST(StripCancel, EscapeAsksAlsoBeforeTheFirstState) {
    test::VirtualClock clock;
    CMyInfoWindow strip(nullptr, clock, u"", u"", true);
    QTRY_VERIFY(strip.isActiveWindow());
    QTest::keyClick(strip.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(strip.TakeCancelRequest());
}

// The strip lets input in while the transfer runs; the main window's buttons, its Escape and its
// close box must not start or end anything meanwhile.
TEST(StripCancel, TheMainWindowHearsNothingWhileTheStripTakesInput) {
    QDialog owner;
    owner.resize(400, 300);
    auto* button = new QPushButton("Upload", &owner);
    button->setGeometry(20, 20, 120, 30);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    test::VirtualClock clock;
    auto strip = std::make_unique<CMyInfoWindow>(&owner, clock, u"", u"", true);
    strip->ShowState(Packing());
    ClickThroughTheWindow(*button);
    QTest::keyClick(owner.windowHandle(), Qt::Key_Escape);
    QTest::keyClick(owner.windowHandle(), Qt::Key_Space);
    EXPECT_FALSE(strip->TakeCancelRequest()) << "keys for the main window are no request";
    EXPECT_EQ(clicks, 0) << "Space or a click reached the main window's button";

    ClickThroughTheWindow(*strip->cancelButton());
    EXPECT_TRUE(strip->TakeCancelRequest());
    EXPECT_EQ(clicks, 0);

    strip.reset();
    ClickThroughTheWindow(*button);
    EXPECT_EQ(clicks, 1);
}

// The question asked over the open strip (whether to stop a write that would leave the
// instrument empty) comes up above the strip with the keyboard, takes a click, and hands the
// keyboard back to the strip's button.
TEST(StripCancel, AQuestionOverTheStripTakesTheKeyboardAndGivesItBack) {
    QDialog owner;
    owner.resize(400, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    test::VirtualClock clock;
    QtTransferUi ui(&owner, clock);
    std::unique_ptr<IProgressStrip> opened = ui.OpenProgress();
    auto* strip = dynamic_cast<CMyInfoWindow*>(opened.get());
    ASSERT_NE(strip, nullptr);
    ProgressState writing = Packing();
    writing.cancel = CancelMeaning::kLeavesInstrumentEmpty;
    strip->ShowState(writing);

    QWidget* questionParent = nullptr;
    bool questionHadKeyboard = false;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        questionParent = box.parentWidget();
        questionHadKeyboard = box.isActiveWindow();
        ClickThroughTheWindow(*box.button(QMessageBox::Yes));
    });
    const MessageAnswer answer =
        ui.ShowMessage({u"The instrument is being written.\r\nStop anyway?", u"Tarvek Trailpack",
                        MessageIcon::kQuestion, MessageButtons::kYesNo, true});
    EXPECT_EQ(answer, MessageAnswer::kYes);
    EXPECT_EQ(questionParent, strip);
    EXPECT_TRUE(questionHadKeyboard);
    QTRY_VERIFY(strip->isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), strip->cancelButton());
    QTest::keyClick(strip->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(strip->TakeCancelRequest());

    opened.reset();
    // With no strip open, the closing message belongs to the main window.
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        questionParent = box.parentWidget();
        box.accept();
    });
    ui.ShowMessage({u"The upload was stopped.", u"Tarvek Trailpack"});
    EXPECT_EQ(questionParent, &owner);
}

}  // namespace
}  // namespace wl
