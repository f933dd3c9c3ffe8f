// The window program's serial upload stopped from its strip while the demo's simulated
// instrument is written: the strip's button says so, the question asked then belongs to the
// strip, and Yes stops the upload with the one message that says the instrument is left empty.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/demo_instruments.h"
#include "container/container_file.h"
#include "locale/progress_texts.h"
#include "locale/settings_file.h"
#include "qt/info_window.h"
#include "qt/main_window.h"
#include "qt/qt_text.h"
#include "qt/qt_transfer_ui.h"
#include "tests/qt/when_modal.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_clock.h"
#include "transfer/transfer_sequences.h"

namespace wl {
namespace {

using test::WhenModal;

TEST(WindowSerialStop, StoppingWhileTheInstrumentIsWrittenAsksOverTheStripAndYesStops) {
    test::TempFolder folder;
    ASSERT_TRUE(SaveLanguageSetting(folder / "wayload.ini", u"eng.lng"));
    // The route folder holds one file of 20000 random bytes; the container built from it below is
    // the week.rvi the file dialog is later given.
    test::WriteFile(folder / "route/route.bdl", test::RandomBytes(20000, 5));
    {
        BDL::ContainerFile container;
        ASSERT_TRUE(container.Create(folder / "week.rvi"));
        std::u16string error;
        ASSERT_NE(container.AddFolder(u"Line 4", 1, folder / "route", nullptr, 0, 100, error),
                  nullptr);
        int cause = 0;
        // Finish reports its cause through the out parameter; only its success matters here.
        ASSERT_TRUE(container.Finish(cause));
        ASSERT_TRUE(container.Close());
    }
    test::VirtualClock clock;
    // The demo instrument and the transfer UI get the same virtual clock.
    DemoInstruments demo(DemoInstrument::kSerial, folder / "demo", clock);
    QtTransferUi ui(nullptr, clock);
    TransferSequences transfers(ui, demo.instrument(), folder.path());
    CWayloadDlg window(demo.serial(), demo.drives(), transfers,
                       LanguageSetup{folder / "languages", folder / "wayload.ini", std::nullopt});
    ui.SetOwner(&window);
    window.Initialise();
    window.show();
    // Polls with the event loop running until the window's tick has found the demo instrument,
    // failing after 5000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(window.statusLine().text().startsWith("Found instrument"), 5000);

    // Clicks the strip's button once it says that stopping leaves the instrument empty.
    QTimer clicker;
    bool clicked = false;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        CMyInfoWindow* strip = CMyInfoWindow::openStrip();
        if (!clicked && strip != nullptr && strip->cancelButton() != nullptr &&
            strip->cancelButton()->text() == ToQString(ProgressTextTable().BtnStopLeavesEmpty)) {
            clicked = true;
            QTest::mouseClick(strip->cancelButton(), Qt::LeftButton);
        }
    });
    // A zero interval fires on every pass of the event loop, also inside nested loops such as
    // those of modal dialogs; the flag keeps it to one click, and the label check makes it wait
    // until the button's meaning has switched.
    clicker.start(0);
    bool askedOverTheStrip = false;
    QString closing;
    // All answers are queued before the click below, since that click returns only once the whole
    // upload and its dialogs are over.
    WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString((folder / "week.rvi").string()));
        QTest::keyClick(name, Qt::Key_Return);
    });
    // The erase question, then the one about stopping, then the closing message.
    WhenModal<QMessageBox>([&](QMessageBox& erase) {
        erase.button(QMessageBox::Yes)->click();
        // Queued from inside the erase answer, so it polls only after that box has been clicked.
        WhenModal<QMessageBox>([&](QMessageBox& stop) {
            // The null check keeps a parentless box from matching when no strip is open, where
            // both sides would be null.
            askedOverTheStrip =
                stop.parentWidget() != nullptr && stop.parentWidget() == CMyInfoWindow::openStrip();
            EXPECT_EQ(stop.text(), ToShownText(ProgressTextTable().StopLeavesInstrumentEmpty));
            stop.button(QMessageBox::Yes)->click();
            WhenModal<QMessageBox>([&](QMessageBox& box) {
                closing = box.text();
                box.button(QMessageBox::Ok)->click();
            });
        });
    });
    QTest::mouseClick(&window.pcToInstrumentButton(), Qt::LeftButton);
    clicker.stop();

    EXPECT_TRUE(clicked) << "the strip's button never said the instrument would be left empty";
    EXPECT_TRUE(askedOverTheStrip) << "the question about stopping was not asked over the strip";
    EXPECT_EQ(closing, ToShownText(ProgressTextTable().SerialUploadStoppedEmpty));
    // No strip stays open once the stopped upload has returned.
    EXPECT_EQ(CMyInfoWindow::openCount(), 0);
}

}  // namespace
}  // namespace wl
