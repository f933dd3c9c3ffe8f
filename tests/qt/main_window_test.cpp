// The main window on the offscreen platform: real widgets, real pictures from the resources, a
// fake serial link and fake drives.

#include "qt/main_window.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include "common/utf16.h"
#include "journal/transfer_journal.h"
#include "locale/language.h"
#include "locale/settings_file.h"
#include "locale/string_table.h"
#include "qt/dialog_units.h"
#include "qt/history_window.h"
#include "qt/lng_dlg.h"
#include "qt/qt_text.h"
#include "tests/app/fake_mounts.h"
#include "tests/qt/grab_folder.h"
#include "tests/qt/when_modal.h"
#include "tests/support/fake_drive_service.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

class CountingTransfers : public ITransferHooks {
  public:
    void UploadToAnalyzer(const DetectedInstrument&) override { ++uploads; }
    void DownloadFromAnalyzer(const DetectedInstrument&) override { ++downloads; }
    void UploadToSerialInstrument() override { ++uploads; }
    void DownloadFromSerialInstrument() override { ++downloads; }
    int uploads = 0;
    int downloads = 0;
};

QImage Resource(int number) {
    return QImage(QStringLiteral(":/png/%1.png").arg(number))
        .convertToFormat(QImage::Format_ARGB32);
}

class MainWindowTest : public testing::Test {
  protected:
    MainWindowTest() {
        test::WriteFile(folder / "languages/eng.lng", "[Language]\nThisLang=English\n");
        test::WriteFile(folder / "languages/deu.lng",
                        "[Language]\nThisLang=Deutsch\n[strBDL]\nLanguage=Sprache\n"
                        "ConnectInstrument=Instrument anschlie\xc3\x9f"
                        "en...\n[Journal]\nHistoryMenu=Verlauf\n");
    }
    ~MainWindowTest() override { LoadLanguage(folder / "none.lng"); }

    CWayloadDlg& Window() {
        window.emplace(serial, drives, transfers,
                       LanguageSetup{folder / "languages", settings, ProgramVersion{1, 8, 1}});
        return *window;
    }
    CWayloadDlg& ShownWindow() {
        EXPECT_TRUE(SaveLanguageSetting(settings, u"eng.lng"));
        CWayloadDlg& w = Window();
        w.Initialise();
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }
    void Plug(const char* label) { drives.drives = {{"/", ""}, {"/media/u/A/", label}}; }

    test::TempFolder folder;
    std::filesystem::path settings = folder / "config/wayload.ini";
    test::FakeSerialProbe serial;
    test::FakeDriveLister drives;
    CountingTransfers transfers;
    std::optional<CWayloadDlg> window;
};

TEST_F(MainWindowTest, AsksForTheLanguageBeforeTheWindowShowsOnTheFirstRunOnly) {
    CWayloadDlg& w = Window();
    bool mainWindowWasHidden = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<LngDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        mainWindowWasHidden = !w.isVisible();
        auto* list = dialog->findChild<QTableWidget*>();
        // Sorted by name: Deutsch first. A double click comes after a click, as from a mouse.
        const QPoint row = list->visualItemRect(list->item(0, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the language dialog stayed open";
            dialog->done(QDialog::Rejected);
        }
    });
    w.Initialise();
    EXPECT_TRUE(mainWindowWasHidden);
    EXPECT_EQ(GetLanguageFileName(settings), u"deu.lng");
    // The choice is applied at once by the menu that is built next.
    EXPECT_EQ(w.statusLine().text(), QString::fromUtf8("Instrument anschlie\xc3\x9f"
                                                       "en..."));
    EXPECT_EQ(w.menuBar()->actions().at(0)->text(), "&Sprache");

    CWayloadDlg again(serial, drives, transfers,
                      LanguageSetup{folder / "languages", settings, std::nullopt});
    QTimer::singleShot(0, [&] { EXPECT_EQ(QApplication::activeModalWidget(), nullptr); });
    again.Initialise();
    QTest::qWait(1);
    EXPECT_EQ(again.windowTitle(), "Tarvek Trailpack");
}

// The template's places in dialog units of the window's font, below the menu bar: at the
// default font and at a large one, the status line holds its line whole.
TEST_F(MainWindowTest, IsLaidOutLikeItsTemplateInItsFontWithTitleMenuAndStatus) {
    const QFont defaultFont = QApplication::font();
    QFont large = defaultFont;
    large.setPixelSize(24);
    for (const QFont& font : {defaultFont, large}) {
        QApplication::setFont(font);
        CWayloadDlg& w = ShownWindow();
        const DialogUnits units(w.font());
        EXPECT_EQ(w.windowTitle(), "Tarvek Trailpack v1.8.1");
        ASSERT_NE(w.menuBar(), nullptr);
        const int top = w.menuBar()->height();
        EXPECT_EQ(w.size(), units.Rect(0, 0, 173, 80).size() + QSize(0, top));
        EXPECT_EQ(w.pcToInstrumentButton().geometry(), units.Rect(7, 6, 77, 43).translated(0, top));
        EXPECT_EQ(w.instrumentToPcButton().geometry(),
                  units.Rect(91, 6, 75, 43).translated(0, top));
        EXPECT_EQ(w.statusLine().geometry(), units.Rect(7, 53, 159, 8).translated(0, top));
        EXPECT_GE(w.statusLine().height(), QFontMetrics(w.statusLine().font()).height());
        EXPECT_EQ(w.statusLine().text(), "Connect instrument...");
        QMenu* languages = w.menuBar()->actions().at(0)->menu();
        ASSERT_NE(languages, nullptr);
        ASSERT_EQ(languages->actions().size(), 2);
        EXPECT_EQ(languages->actions().at(0)->text(), "Deutsch");
        EXPECT_EQ(languages->actions().at(1)->text(), "English");
        EXPECT_FALSE(w.windowIcon().isNull());
        EXPECT_TRUE(test::SaveGrab(
            w, font == large ? "main_window_large_font" : "main_window_no_instrument"));
        window.reset();
    }
    QApplication::setFont(defaultFont);
}

// Texts from language files are shown as they are: no rich text in the status line, no shortcut
// mark in the menu, no placeholder in the title.
TEST_F(MainWindowTest, ShowsTextsOfLanguageFilesLiterally) {
    test::WriteFile(folder / "languages/odd.lng",
                    "[Language]\nThisLang=R&D\n[strBDL]\nAppTitle=Tarvek [*] Trailpack\n"
                    "ConnectInstrument=<img src=missing.png><b>Connect</b>\n");
    EXPECT_TRUE(SaveLanguageSetting(settings, u"odd.lng"));
    CWayloadDlg& w = Window();
    w.Initialise();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString status = "<img src=missing.png><b>Connect</b>";
    EXPECT_EQ(w.statusLine().text(), status);
    // As plain text the label needs the width of every character; as rich text far less.
    EXPECT_GE(w.statusLine().sizeHint().width(),
              QFontMetrics(w.statusLine().font()).horizontalAdvance(status));
    EXPECT_EQ(w.windowHandle()->title(), "Tarvek [*] Trailpack v1.8.1");
    QAction* odd = w.menuBar()->actions().at(0)->menu()->actions().at(2);
    EXPECT_EQ(odd->text(), "R&&D");
    EXPECT_TRUE(QKeySequence::mnemonic(odd->text()).isEmpty());
}

// A converter that cannot be opened is told once, in a message that leaves the window polling.
TEST_F(MainWindowTest, TellsAConverterThatCannotBeOpenedOnceWithoutStoppingThePolling) {
    serial.refusal = ConverterRefusal{"/dev/ttyUSB0", RefusalCause::NotAllowed, EACCES};
    CWayloadDlg& w = ShownWindow();
    const auto boxes = [&] { return w.findChildren<QMessageBox*>(); };
    QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 1, 2000);
    QMessageBox* box = boxes().at(0);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_TRUE(
        box->text().startsWith("The converter /dev/ttyUSB0 is connected but cannot be "
                               "opened: Permission denied."));
    // Later ticks run and tell it no more.
    const int probes = serial.calls;
    QTRY_VERIFY_WITH_TIMEOUT(serial.calls >= probes + 2, 2000);
    EXPECT_EQ(boxes().size(), 1);
}

TEST_F(MainWindowTest, PollsAndShowsTheAnalyzerFoundWithItsPictures) {
    CWayloadDlg& w = ShownWindow();
    EXPECT_EQ(w.pcToInstrumentButton().picture(PictureSlot::kEnabled), Resource(146));
    EXPECT_EQ(w.instrumentToPcButton().picture(PictureSlot::kDisabled), Resource(147));

    Plug("TKB_0417");
    // The real 500 ms timer drives the tick.
    QTRY_COMPARE_WITH_TIMEOUT(w.statusLine().text(), QString("Found instrument TKBMax "), 2000);
    EXPECT_TRUE(w.pcToInstrumentButton().isEnabled());
    EXPECT_TRUE(w.instrumentToPcButton().isEnabled());
    EXPECT_EQ(w.pcToInstrumentButton().picture(PictureSlot::kEnabled), Resource(149));
    EXPECT_EQ(w.instrumentToPcButton().picture(PictureSlot::kEnabled), Resource(152));
    EXPECT_EQ(w.pcToInstrumentButton().picture(PictureSlot::kDisabled), Resource(146));
    EXPECT_TRUE(test::SaveGrab(w, "main_window_tkb_found"));

    QTest::mouseClick(&w.instrumentToPcButton(), Qt::LeftButton);
    // The next click after a transfer counts once a double click's time has passed.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(&w.pcToInstrumentButton(), Qt::LeftButton);
    EXPECT_EQ(transfers.downloads, 1);
    EXPECT_EQ(transfers.uploads, 1);

    drives.drives = {{"/", ""}};
    QTRY_VERIFY_WITH_TIMEOUT(!w.pcToInstrumentButton().isEnabled(), 2000);
    EXPECT_EQ(w.statusLine().text(), "Connect instrument...");
    EXPECT_EQ(w.pcToInstrumentButton().picture(PictureSlot::kEnabled), Resource(149));
    QTest::mouseClick(&w.instrumentToPcButton(), Qt::LeftButton);
    EXPECT_EQ(transfers.downloads, 1);
}

TEST_F(MainWindowTest, ChoosingALanguageFromTheMenuRelabelsTheWindowAtOnce) {
    CWayloadDlg& w = ShownWindow();
    QMenu* languages = w.menuBar()->actions().at(0)->menu();
    // Radio items, the language in use marked: Deutsch, English.
    const auto marks = [&] {
        std::vector<bool> checked;
        for (const QAction* action : languages->actions()) {
            EXPECT_TRUE(action->isCheckable());
            EXPECT_NE(action->actionGroup(), nullptr);
            checked.push_back(action->isChecked());
        }
        return checked;
    };
    EXPECT_EQ(marks(), std::vector<bool>({false, true}));
    EXPECT_EQ(w.menuBar()->actions().at(0)->text(), "&Language");
    EXPECT_EQ(QKeySequence::mnemonic(w.menuBar()->actions().at(0)->text()),
              QKeySequence(Qt::ALT | Qt::Key_L));
    languages->actions().at(0)->trigger();
    EXPECT_EQ(marks(), std::vector<bool>({true, false}));
    EXPECT_EQ(w.menuBar()->actions().at(0)->text(), "&Sprache");
    EXPECT_EQ(QKeySequence::mnemonic(w.menuBar()->actions().at(0)->text()),
              QKeySequence(Qt::ALT | Qt::Key_S));
    EXPECT_EQ(w.statusLine().text(), QString::fromUtf8("Instrument anschlie\xc3\x9f"
                                                       "en..."));
    EXPECT_EQ(GetLanguageFileName(settings), u"deu.lng");
    EXPECT_EQ(languages->actions().size(), 2);
}

// With no picture button focused (none is while both are disabled), Enter and Escape end the
// window as the close box does.
TEST_F(MainWindowTest, EscapeEnterAndTheCloseBoxEndTheWindow) {
    for (const int key : {int(Qt::Key_Escape), int(Qt::Key_Return), 0}) {
        CWayloadDlg& w = ShownWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!w.pcToInstrumentButton().isEnabled(), 2000);
        QTimer::singleShot(0, &w, [&] {
            QWidget* focused = QApplication::focusWidget();
            EXPECT_NE(focused, &w.pcToInstrumentButton());
            EXPECT_NE(focused, &w.instrumentToPcButton());
            if (key == 0) {
                w.close();
            } else {
                QTest::keyClick(focused != nullptr ? focused : &w, Qt::Key(key));
            }
        });
        // A window that stays open fails the test through the guard instead of hanging it.
        QTimer guard;
        guard.setSingleShot(true);
        bool endedByGuard = false;
        QObject::connect(&guard, &QTimer::timeout, &w, [&] {
            endedByGuard = true;
            w.done(7);
        });
        guard.start(3000);
        w.exec();
        EXPECT_FALSE(endedByGuard) << key;
        EXPECT_EQ(w.menuBar(), nullptr) << "the menu bar is deleted when the window ends";
    }
}

// The keyboard alone: the first picture button has the focus when the window opens with an
// instrument, Tab and Shift+Tab move between the two, Space and Enter press the focused one.
TEST_F(MainWindowTest, TheKeyboardPressesTheFocusedPictureButton) {
    Plug("TKB_0417");
    CWayloadDlg& w = ShownWindow();
    QTRY_COMPARE_WITH_TIMEOUT(w.statusLine().text(), QString("Found instrument TKBMax "), 2000);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_TRUE(w.pcToInstrumentButton().hasFocus());
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool onUpload;  // where the focus is after the key
        int uploads;
        int downloads;
    };
    const Step steps[] = {
        {Qt::Key_Return, {}, true, 1, 0},
        {Qt::Key_Space, {}, true, 2, 0},
        {Qt::Key_Tab, {}, false, 2, 0},
        {Qt::Key_Return, {}, false, 2, 1},
        {Qt::Key_Enter, Qt::KeypadModifier, false, 2, 2},
        {Qt::Key_Space, {}, false, 2, 3},
        {Qt::Key_Backtab, Qt::ShiftModifier, true, 2, 3},
        {Qt::Key_Enter, Qt::KeypadModifier, true, 3, 3},
    };
    for (const Step& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key, step.modifiers);
        EXPECT_EQ(w.pcToInstrumentButton().hasFocus(), step.onUpload) << step.key;
        EXPECT_EQ(w.instrumentToPcButton().hasFocus(), !step.onUpload) << step.key;
        EXPECT_EQ(transfers.uploads, step.uploads) << step.key;
        EXPECT_EQ(transfers.downloads, step.downloads) << step.key;
    }
    EXPECT_TRUE(w.isVisible()) << "Enter on a focused button ended the window";
    EXPECT_TRUE(test::SaveGrab(w, "main_window_focused_button"));
}

// Disabled buttons hold no focus; once they are enabled, the first one gets it.
TEST_F(MainWindowTest, TheFirstButtonGetsTheFocusOnceTheButtonsAreEnabled) {
    CWayloadDlg& w = ShownWindow();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTRY_VERIFY_WITH_TIMEOUT(!w.pcToInstrumentButton().isEnabled(), 2000);
    EXPECT_FALSE(w.pcToInstrumentButton().hasFocus());
    EXPECT_FALSE(w.instrumentToPcButton().hasFocus());
    Plug("TKC_1");
    QTRY_VERIFY_WITH_TIMEOUT(w.pcToInstrumentButton().isEnabled(), 2000);
    EXPECT_TRUE(w.pcToInstrumentButton().hasFocus());
    // A later tick leaves the focus where the operator put it.
    w.instrumentToPcButton().setFocus();
    const int probes = serial.calls;
    QTRY_VERIFY_WITH_TIMEOUT(serial.calls >= probes + 2, 2000);
    EXPECT_TRUE(w.instrumentToPcButton().hasFocus());
}

// The second click of a double click that closed the transfer's last box lands on the button
// below it and starts nothing; a click after a double click's time starts a transfer again.
TEST_F(MainWindowTest, TheRestOfADoubleClickAfterATransferStartsNothing) {
    Plug("TKB_0417");
    CWayloadDlg& w = ShownWindow();
    QTRY_COMPARE_WITH_TIMEOUT(w.statusLine().text(), QString("Found instrument TKBMax "), 2000);
    CImageButton& download = w.instrumentToPcButton();
    QTest::mouseClick(&download, Qt::LeftButton);
    EXPECT_EQ(transfers.downloads, 1);
    QTest::mouseDClick(&download, Qt::LeftButton);
    QTest::mouseClick(&w.pcToInstrumentButton(), Qt::LeftButton);
    EXPECT_EQ(transfers.downloads, 1);
    EXPECT_EQ(transfers.uploads, 0);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(&download, Qt::LeftButton);
    EXPECT_EQ(transfers.downloads, 2);
}

// The status line names a converter that cannot be opened, in a line that fits its place, in
// English and German.
TEST_F(MainWindowTest, TheStatusLineSaysAConverterThatCannotBeOpened) {
    serial.refusal = ConverterRefusal{"/dev/ttyUSB0", RefusalCause::NotAllowed, EACCES};
    test::WriteFile(folder / "languages/deu.lng",
                    "[Language]\nThisLang=Deutsch\n[Wayload]\nConverterCannotOpenFmt=Konverter "
                    "%s l\xc3\xa4sst sich nicht \xc3\xb6"
                    "ffnen\n");
    for (const char16_t* language : {u"eng.lng", u"deu.lng"}) {
        EXPECT_TRUE(SaveLanguageSetting(settings, language));
        CWayloadDlg& w = Window();
        w.Initialise();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY_WITH_TIMEOUT(w.statusLine().text().contains("/dev/ttyUSB0"), 2000);
        const QLabel& status = w.statusLine();
        EXPECT_LE(status.fontMetrics().horizontalAdvance(status.text()), status.width())
            << status.text().toStdString();
        for (QMessageBox* box : w.findChildren<QMessageBox*>()) {
            box->close();
        }
        serial.refusal.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!w.statusLine().text().contains("/dev/ttyUSB0"), 2000);
        serial.refusal = ConverterRefusal{"/dev/ttyUSB0", RefusalCause::NotAllowed, EACCES};
        window.reset();
    }
}

// With a drive service that mounts, the menu bar holds the option beside the language menu: a
// check item that follows the choice, kept in the settings, and an analyzer nobody mounted is
// found. Without one there is no such menu.
TEST_F(MainWindowTest, OffersToMountAnalyzersWhereTheDriveServiceMounts) {
    EXPECT_EQ(ShownWindow().optionsMenu(), nullptr);
    window.reset();

    test::FakeDriveService service;
    service.volumes = {test::FakeDriveService::Volume("/udisks/sdb1", "TKB_0417")};
    ASSERT_TRUE(SaveLanguageSetting(settings, u"eng.lng"));
    CWayloadDlg w(serial, drives, transfers, LanguageSetup{folder / "languages", settings, {}},
                  &service);
    w.Initialise();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_NE(w.optionsMenu(), nullptr);
    EXPECT_EQ(w.menuBar()->actions().at(1)->text(), "&Options");
    QAction* mount = w.optionsMenu()->actions().at(0);
    EXPECT_EQ(mount->text(), "Mount analyzers when plugged in");
    EXPECT_TRUE(mount->isCheckable());
    EXPECT_FALSE(mount->isChecked());

    mount->trigger();
    EXPECT_TRUE(mount->isChecked());
    EXPECT_TRUE(GetMountAnalyzers(settings));
    w.controller().OnTimer();
    ASSERT_EQ(service.requests.size(), 1u);
    EXPECT_EQ(service.requests[0].volumeId, "/udisks/sdb1");
    EXPECT_TRUE(w.instrumentToPcButton().isEnabled());

    mount->trigger();
    EXPECT_FALSE(mount->isChecked());
    EXPECT_FALSE(GetMountAnalyzers(settings));
}

// The history entry ends the menu bar: a command of its own with no drop-down, Alt and its first
// letter in either language, opening the history of the window's journal.
TEST_F(MainWindowTest, TheHistoryEntryOpensTheJournalsHistoryInTheWindowsLanguage) {
    TransferJournal journal(folder / "state");
    JournalEntry entry;
    entry.report.file = folder / "exports/north.wld";
    std::filesystem::create_directories(folder / "exports");
    ASSERT_EQ(journal.Append(entry), std::nullopt);
    CWayloadDlg& w = ShownWindow();
    std::vector<std::filesystem::path> opened;
    w.SetJournal(&journal, [&](const std::filesystem::path& f) {
        opened.push_back(f);
        return true;
    });
    QAction* history = w.historyEntry();
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(w.menuBar()->actions().back(), history);
    EXPECT_EQ(history->menu(), nullptr);

    struct LanguageCase {
        int languageItem;  // in the language menu: Deutsch, English
        const char* caption;
        Qt::Key mnemonic;
    };
    for (const LanguageCase& c :
         {LanguageCase{1, "&History", Qt::Key_H}, LanguageCase{0, "&Verlauf", Qt::Key_V}}) {
        w.menuBar()->actions().at(0)->menu()->actions().at(c.languageItem)->trigger();
        EXPECT_EQ(history->text(), c.caption);
        EXPECT_EQ(QKeySequence::mnemonic(history->text()), QKeySequence(Qt::ALT | c.mnemonic));
        // The keys go to the window, active again once the history before it closed.
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QStringList files;
        test::WhenModal<HistoryWindow>([&](HistoryWindow& window) {
            EXPECT_EQ(window.parentWidget(), &w);
            for (int row = 0; row < window.list()->topLevelItemCount(); ++row) {
                files.append(window.list()->topLevelItem(row)->text(HistoryWindow::kFileColumn));
            }
            window.OpenCurrentFolder();
            window.reject();
        });
        QTest::keyClick(&w, c.mnemonic, Qt::AltModifier);
        EXPECT_EQ(files, QStringList({ToQString(PathToUtf16(entry.report.file))})) << c.caption;
    }
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(w.isVisible());
}

}  // namespace
}  // namespace wl
