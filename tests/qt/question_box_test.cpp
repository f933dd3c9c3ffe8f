// A question whose Yes destroys or replaces data answers No to Enter and Escape, in the window
// program's message box and in the save chooser's own question before a file is replaced.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "qt/qt_transfer_ui.h"
#include "tests/qt/when_modal.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_clock.h"

namespace wl {
namespace {

using test::WhenModal;

// The key goes where the keyboard's focus is, as a user's key press does.
void PressKey(QWidget& window, Qt::Key key) {
    QWidget* focused = window.focusWidget();
    QTest::keyClick(focused != nullptr ? focused : &window, key);
}

struct KeyCase {
    const char* what;
    std::function<void(QMessageBox&)> answer;
    MessageAnswer expected;
};

TEST(QuestionBox, EnterAndEscapeAnswerNoOnlyAClickOnYesIsYes) {
    test::VirtualClock clock;
    QtTransferUi ui(nullptr, clock);
    const KeyCase cases[] = {
        {"Enter", [](QMessageBox& box) { PressKey(box, Qt::Key_Return); }, MessageAnswer::kNo},
        {"keypad Enter", [](QMessageBox& box) { PressKey(box, Qt::Key_Enter); },
         MessageAnswer::kNo},
        {"Escape", [](QMessageBox& box) { PressKey(box, Qt::Key_Escape); }, MessageAnswer::kNo},
        {"click on Yes",
         [](QMessageBox& box) { QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton); },
         MessageAnswer::kYes},
    };
    for (const KeyCase& c : cases) {
        QMessageBox::StandardButton focused = QMessageBox::NoButton;
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            focused = box.standardButton(box.defaultButton());
            c.answer(box);
        });
        const MessageAnswer answer =
            ui.ShowMessage({u"Instrument memory will be erased !\r\nContinue?", u"Tarvek Trailpack",
                            MessageIcon::kQuestion, MessageButtons::kYesNo, true});
        EXPECT_EQ(answer, c.expected) << c.what;
        EXPECT_EQ(focused, QMessageBox::No) << c.what;
    }
}

// Qt's own question before the save chooser replaces a file must not replace it on Enter either:
// the chooser stays open, and only a name the user confirms comes back.
TEST(QuestionBox, TheSaveChoosersReplaceQuestionAnswersNoToEnter) {
    test::TempFolder folder;
    test::WriteFile(folder / "week.rdx", "earlier");
    test::VirtualClock clock;
    QtTransferUi ui(nullptr, clock);
    bool asked = false;
    bool chooserStayed = false;
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString((folder / "week.rdx").string()));
        WhenModal<QMessageBox>([&](QMessageBox& box) {
            asked = true;
            PressKey(box, Qt::Key_Return);
            WhenModal<QFileDialog>([&](QFileDialog& still) {
                chooserStayed = true;
                still.reject();
            });
        });
        QTest::keyClick(name, Qt::Key_Return);
    });
    const auto chosen = ui.ChooseFileToSave({u"Export (*.rdx)", u"*.rdx", u"*.rdx"});
    EXPECT_TRUE(asked);
    EXPECT_TRUE(chooserStayed);
    EXPECT_FALSE(chosen.has_value());
    EXPECT_EQ(test::ReadFile(folder / "week.rdx"), "earlier");
}

}  // namespace
}  // namespace wl
