// The history window over a real journal file in a temporary folder: its rows newest first, its
// texts in the language chosen, the folder of a row's file opened through a recording opener.

#include "qt/history_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "common/utf16.h"
#include "journal/journal_time.h"
#include "locale/language.h"
#include "qt/qt_text.h"
#include "tests/qt/grab_folder.h"
#include "tests/qt/when_modal.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

// 2026-12-14 13:03:05 UTC, an hour ahead in local time.
constexpr int64_t kFirstMillis = 1797253385000;
// The offset in minutes that, with kFirstMillis, makes the first entry show as 14:03:05.
constexpr int32_t kBerlinWinter = 60;

// The parts of a journal entry that differ from row to row; an empty file stands for a transfer
// that left no file.
struct Transfer {
    TransferDirection direction;
    TransferOutcome outcome;
    std::filesystem::path file;
};

// Every entry has the same instrument, and the tests only look for its TKB_0417 in the instrument
// column.
JournalEntry Entry(const Transfer& transfer, int minutesLater) {
    JournalEntry entry;
    entry.time = {kFirstMillis + int64_t{minutesLater} * 60'000, kBerlinWinter};
    entry.report.direction = transfer.direction;
    entry.report.outcome = transfer.outcome;
    entry.report.instrument = {"analyzer", "TKB", u"TKBMax", u"TKB_0417", ""};
    entry.report.file = transfer.file;
    return entry;
}

// Paths are compared as the window shows them, through UTF-16 into a QString.
QString PathText(const std::filesystem::path& path) {
    return ToQString(PathToUtf16(path));
}

class HistoryWindowTest : public testing::Test {
  protected:
    // A language file that is never written here puts the texts back to the English that the other
    // tests expect after ShowsItsTextsInGerman.
    ~HistoryWindowTest() override { LoadLanguage(folder / "none.lng"); }

    // The transfers in the order they happened, a minute apart.
    void Journal(const std::vector<Transfer>& transfers) {
        // Entry i lies i minutes after the first, so the window's newest-first rows come out in
        // the reverse of this vector; Append returns nullopt on success.
        for (size_t i = 0; i < transfers.size(); ++i) {
            ASSERT_EQ(journal.Append(Entry(transfers[i], static_cast<int>(i))), std::nullopt);
        }
    }

    // Each call replaces any earlier window. Its opener records every folder it is handed and
    // returns openerSucceeds, so a test chooses whether opening works; waiting until the window is
    // exposed lets the visibility and focus checks hold.
    HistoryWindow& Shown() {
        window.emplace(journal, [this](const std::filesystem::path& f) {
            opened.push_back(f);
            return openerSucceeds;
        });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&*window));
        return *window;
    }

    static QStringList Column(const HistoryWindow& w, int column) {
        QStringList texts;
        for (int row = 0; row < w.list()->topLevelItemCount(); ++row) {
            texts.append(w.list()->topLevelItem(row)->text(column));
        }
        return texts;
    }

    // Members are destroyed in reverse order, so window, declared last, goes before the journal it
    // was built from, and folder, declared first, outlives them all.
    test::TempFolder folder;
    TransferJournal journal{folder / "state/wayload"};
    std::filesystem::path exports = folder / "exports";
    std::filesystem::path routes = folder / "routes";
    std::vector<std::filesystem::path> opened;
    bool openerSucceeds = true;
    std::optional<HistoryWindow> window;
};

TEST_F(HistoryWindowTest, ListsTheTransfersNewestFirstWithFiveColumns) {
    Journal({{TransferDirection::kDownload, TransferOutcome::kDone, exports / "north.wld"},
             {TransferDirection::kUpload, TransferOutcome::kCancelled, {}},
             {TransferDirection::kUpload, TransferOutcome::kRefused, routes / "pumps.rte"},
             {TransferDirection::kDownload, TransferOutcome::kFailed, exports / "south.wld"}});
    HistoryWindow& w = Shown();
    EXPECT_EQ(w.windowTitle(), "Transfer history");
    QTreeWidgetItem* header = w.list()->headerItem();
    EXPECT_EQ(QStringList({header->text(0), header->text(1), header->text(2), header->text(3),
                           header->text(4)}),
              QStringList({"Time", "Direction", "Instrument", "File", "Outcome"}));
    EXPECT_EQ(w.openFolderButton()->text(), "Open folder");
    EXPECT_EQ(w.closeButton()->text(), "Close");
    EXPECT_FALSE(w.notice()->isVisible());

    // Four entries at minutes 0 to 3: the newest, minute 3, reads 14:06:05 and the oldest
    // 14:03:05.
    const QStringList times = Column(w, HistoryWindow::kTimeColumn);
    ASSERT_EQ(times.size(), 4);
    EXPECT_EQ(times.front(), "2026-12-14 14:06:05");
    EXPECT_EQ(times.back(), "2026-12-14 14:03:05");
    EXPECT_EQ(Column(w, HistoryWindow::kDirectionColumn),
              QStringList({"From the instrument", "To the instrument", "To the instrument",
                           "From the instrument"}));
    EXPECT_EQ(Column(w, HistoryWindow::kFileColumn),
              QStringList({PathText(exports / "south.wld"), PathText(routes / "pumps.rte"), "",
                           PathText(exports / "north.wld")}));
    // kRefused is shown as "Partly refused"; the cancelled upload has no file, so its file cell is
    // empty.
    EXPECT_EQ(Column(w, HistoryWindow::kOutcomeColumn),
              QStringList({"Failed", "Partly refused", "Cancelled", "Done"}));
    for (const QString& instrument : Column(w, HistoryWindow::kInstrumentColumn)) {
        EXPECT_TRUE(instrument.contains("TKB_0417")) << instrument.toStdString();
    }
    // Whole rows, the newest current.
    EXPECT_EQ(w.list()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(w.list()->currentItem(), w.list()->topLevelItem(0));
    EXPECT_EQ(QApplication::focusWidget(), w.list());
    EXPECT_TRUE(test::SaveGrab(w, "history_window"));
}

// However long its paths, the window keeps to the screen; the file column gives way from the
// middle of its paths, each whole in its tooltip, while the other columns show their texts whole.
TEST_F(HistoryWindowTest, ALongPathIsElidedInTheMiddleAndWholeInItsTooltip) {
    // The 120 x's make the path wider than any window, and the angle brackets and ampersand check
    // that the tooltip, read as HTML, gives back the plain path.
    const std::filesystem::path deep =
        exports / "plant north" / std::string(120, 'x') / "hall 3 <fans> & pumps.wld";
    Journal({{TransferDirection::kDownload, TransferOutcome::kDone, deep}});
    HistoryWindow& w = Shown();
    // widest is 900 or the screen's available width when that is smaller; the window must lie
    // between min(480, widest) and widest.
    const int widest = std::min(900, w.screen()->availableGeometry().width());
    EXPECT_LE(w.width(), widest);
    EXPECT_GE(w.width(), std::min(480, widest));
    QTreeWidgetItem* row = w.list()->topLevelItem(0);
    EXPECT_EQ(row->text(HistoryWindow::kFileColumn), PathText(deep));
    EXPECT_EQ(
        QTextDocumentFragment::fromHtml(row->toolTip(HistoryWindow::kFileColumn)).toPlainText(),
        PathText(deep));
    EXPECT_EQ(w.list()->textElideMode(), Qt::ElideMiddle);
    const QFontMetrics metrics(w.list()->font());
    // A file column narrower than the path's text shows that the cell is elided rather than
    // widened.
    EXPECT_LT(w.list()->columnWidth(HistoryWindow::kFileColumn),
              metrics.horizontalAdvance(PathText(deep)));
    for (const int column : {HistoryWindow::kTimeColumn, HistoryWindow::kDirectionColumn,
                             HistoryWindow::kInstrumentColumn, HistoryWindow::kOutcomeColumn}) {
        EXPECT_GT(w.list()->columnWidth(column), metrics.horizontalAdvance(row->text(column)))
            << column;
    }
    EXPECT_TRUE(test::SaveGrab(w, "history_window_long_path"));
}

TEST_F(HistoryWindowTest, ShowsItsTextsInGerman) {
    LoadLanguage(std::filesystem::path(WAYLOAD_LANGUAGE_SOURCE_FOLDER) / "deu.lng");
    Journal({{TransferDirection::kDownload, TransferOutcome::kDone, exports / "north.wld"},
             {TransferDirection::kUpload, TransferOutcome::kCancelled, {}}});
    HistoryWindow& w = Shown();
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Übertragungsverlauf"));
    QTreeWidgetItem* header = w.list()->headerItem();
    EXPECT_EQ(QStringList({header->text(0), header->text(1), header->text(2), header->text(3),
                           header->text(4)}),
              QStringList({"Zeit", "Richtung", "Instrument", "Datei", "Ergebnis"}));
    EXPECT_EQ(w.openFolderButton()->text(), QString::fromUtf8("Ordner öffnen"));
    EXPECT_EQ(w.closeButton()->text(), QString::fromUtf8("Schließen"));
    EXPECT_EQ(Column(w, HistoryWindow::kDirectionColumn),
              QStringList({"Zum Instrument", "Vom Instrument"}));
    EXPECT_EQ(Column(w, HistoryWindow::kOutcomeColumn), QStringList({"Abgebrochen", "Erledigt"}));
    EXPECT_TRUE(test::SaveGrab(w, "history_window_german"));
}

// The button, Enter and a double click open the current row's folder; a row without a file has
// none to open, and the button is off there.
TEST_F(HistoryWindowTest, OpensTheFolderOfTheCurrentRowsFile) {
    // The folder exists, so opening it goes to the opener rather than to the message of
    // TellsAFolderThatCouldNotBeOpened.
    std::filesystem::create_directories(exports);
    Journal({{TransferDirection::kUpload, TransferOutcome::kCancelled, {}},
             {TransferDirection::kDownload, TransferOutcome::kDone, exports / "north.wld"}});
    HistoryWindow& w = Shown();
    QTreeWidget& list = *w.list();
    EXPECT_TRUE(w.openFolderButton()->isEnabled());
    QTest::mouseClick(w.openFolderButton(), Qt::LeftButton);
    // The opener gets the folder that holds the file, not the file itself.
    EXPECT_EQ(opened, std::vector<std::filesystem::path>({exports}));

    QTest::keyClick(&list, Qt::Key_Return);
    QTest::keyClick(&list, Qt::Key_Enter, Qt::KeypadModifier);
    // Return and keypad Enter each open once more: 1 plus 2 makes 3.
    EXPECT_EQ(opened.size(), 3u);
    // A double click comes after a click, as from a mouse.
    const QPoint first = list.visualItemRect(list.topLevelItem(0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, first);
    // The single click opens nothing and the double click one more, making 4.
    EXPECT_EQ(opened.size(), 4u);
    EXPECT_TRUE(w.isVisible());

    // Down moves to the older, cancelled upload with no file, so Return, the click and the double
    // click below leave the count at 4.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentItem(), list.topLevelItem(1));
    EXPECT_FALSE(w.openFolderButton()->isEnabled());
    QTest::keyClick(&list, Qt::Key_Return);
    const QPoint second = list.visualItemRect(list.topLevelItem(1)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(opened.size(), 4u);
    EXPECT_TRUE(w.isVisible());
}

// A folder that is gone is not handed to the desktop; one the desktop does not open is told
// the same way.
TEST_F(HistoryWindowTest, TellsAFolderThatCouldNotBeOpened) {
    // First round: the folder is missing, the opener is never called, and the message comes
    // anyway. Second round: the folder exists but the opener fails after one call, and the same
    // message comes.
    struct Case {
        bool folderThere;
        bool openerSucceeds;
        size_t opened;
    };
    for (const Case& c : {Case{false, true, 0}, Case{true, false, 1}}) {
        SCOPED_TRACE(c.folderThere);
        const std::filesystem::path gone = folder / "gone";
        // Removing state empties the journal, so each round lists only its own entry; window.reset
        // ends the round's window before the next Shown.
        std::filesystem::remove_all(folder / "state");
        std::filesystem::remove_all(gone);
        if (c.folderThere) {
            std::filesystem::create_directories(gone);
        }
        opened.clear();
        openerSucceeds = c.openerSucceeds;
        Journal({{TransferDirection::kDownload, TransferOutcome::kDone, gone / "north.wld"}});
        HistoryWindow& w = Shown();
        QString told;
        // The handler is set up before the click that brings the box; it records the text and
        // accepts the box so the click can return.
        test::WhenModal<QMessageBox>([&](QMessageBox& box) {
            told = box.text();
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            box.accept();
        });
        QTest::mouseClick(w.openFolderButton(), Qt::LeftButton);
        EXPECT_EQ(told, "The folder " + PathText(gone) + " could not be opened.");
        EXPECT_EQ(opened.size(), c.opened);
        EXPECT_TRUE(w.isVisible());
        window.reset();
    }
}

// No Journal call: the journal file is never written.
TEST_F(HistoryWindowTest, AnEmptyJournalSaysSoInPlaceOfTheRows) {
    HistoryWindow& w = Shown();
    EXPECT_TRUE(w.notice()->isVisible());
    EXPECT_EQ(w.notice()->text(), "No transfers have been recorded yet.");
    EXPECT_FALSE(w.list()->isVisible());
    EXPECT_FALSE(w.openFolderButton()->isEnabled());
    // With the list hidden, focus goes to Close.
    EXPECT_EQ(QApplication::focusWidget(), w.closeButton());
    EXPECT_TRUE(test::SaveGrab(w, "history_window_empty"));
}

// A journal file that cannot be read (here a folder in its place) gives its reason: in place of
// the rows when there are none, above the other file's rows when there are.
TEST_F(HistoryWindowTest, AJournalThatCannotBeReadTellsWhy) {
    // With false the current journal file is a folder, so there are no rows; with true one entry
    // is written first and the older file becomes a folder, so one row shows under the notice.
    for (const bool olderUnreadable : {false, true}) {
        SCOPED_TRACE(olderUnreadable);
        std::filesystem::remove_all(journal.folder());
        if (olderUnreadable) {
            Journal({{TransferDirection::kDownload, TransferOutcome::kDone, exports / "a.wld"}});
            std::filesystem::create_directories(journal.olderFile());
        } else {
            std::filesystem::create_directories(journal.file());
        }
        HistoryWindow& w = Shown();
        EXPECT_TRUE(w.notice()->isVisible());
        EXPECT_FALSE(w.notice()->text().isEmpty());
        EXPECT_NE(w.notice()->text(), "No transfers have been recorded yet.");
        EXPECT_EQ(w.list()->isVisible(), olderUnreadable);
        EXPECT_EQ(w.list()->topLevelItemCount(), olderUnreadable ? 1 : 0);
        window.reset();
    }
}

// Its keyboard: Tab goes from the list to Open folder to Close and round; Escape closes, and so
// does Enter on Close.
TEST_F(HistoryWindowTest, TheKeyboardAloneGoesRoundAndCloses) {
    std::filesystem::create_directories(exports);
    Journal({{TransferDirection::kDownload, TransferOutcome::kDone, exports / "north.wld"}});
    // The first round closes with Escape from the list, the second goes back to Close with Backtab
    // and presses Return.
    for (const Qt::Key closing : {Qt::Key_Escape, Qt::Key_Return}) {
        HistoryWindow& w = Shown();
        ASSERT_EQ(QApplication::focusWidget(), w.list());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w.openFolderButton());
        // Space presses the focused Open folder button, opening the folder once.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(opened.size(), 1u);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w.closeButton());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w.list());
        if (closing == Qt::Key_Return) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            EXPECT_EQ(QApplication::focusWidget(), w.closeButton());
        }
        QTest::keyClick(QApplication::focusWidget(), closing);
        EXPECT_FALSE(w.isVisible());
        // Escape and Close both end the dialog as rejected.
        EXPECT_EQ(w.result(), QDialog::Rejected);
        // Cleared so the second round again expects one opening.
        opened.clear();
        window.reset();
    }
}

}  // namespace
}  // namespace wl
