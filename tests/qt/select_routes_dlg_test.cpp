// The route selection dialog driven as a user would: clicks on the header's and the rows' check
// boxes, then OK, Cancel or Escape.

#include "qt/select_routes_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <vector>

#include "qt/dialog_units.h"
#include "tests/qt/grab_folder.h"

namespace wl {
namespace {

// Builds an entry of the route kind, which the dialog ticks when it opens and labels "Route" in
// the third column.
RouteEntry Route(const char16_t* name, const char16_t* path) {
    return {name, path, kRouteKindRoute};
}
// Builds an entry of the analyzer kind, which opens unticked and is labelled "Analyzer".
RouteEntry Analyzer(const char16_t* name, const char16_t* path) {
    return {name, path, kRouteKindAnalyzer};
}

// Reads column 0 of every row as a tick: only Qt::Checked counts as true, so any other state reads
// as false.
std::vector<bool> Ticks(const CSelectRoutesDlg& dialog) {
    std::vector<bool> ticks;
    for (int row = 0; row < dialog.list()->rowCount(); ++row) {
        ticks.push_back(dialog.list()->item(row, 0)->checkState() == Qt::Checked);
    }
    return ticks;
}

// Collects one column's text row by row, so a whole column can be compared in one expectation.
QStringList Column(const CSelectRoutesDlg& dialog, int column) {
    QStringList texts;
    for (int row = 0; row < dialog.list()->rowCount(); ++row) {
        texts.append(dialog.list()->item(row, column)->text());
    }
    return texts;
}

// Clicks the middle of header section 0 in the header viewport's coordinates;
// sectionViewportPosition already allows for horizontal scrolling, so the click lands on the
// section wherever it has moved.
void ClickHeaderCheckBox(CSelectRoutesDlg& dialog) {
    CheckBoxHeader& header = *dialog.header();
    const QPoint centre(header.sectionViewportPosition(0) + header.sectionSize(0) / 2,
                        header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, centre);
}

// visualItemRect gives the cell in the viewport's coordinates, so the click goes to the viewport
// and not to the table widget itself.
void ClickRowCheckBox(CSelectRoutesDlg& dialog, int row) {
    QTableWidget& list = *dialog.list();
    const QPoint centre = list.visualItemRect(list.item(row, 0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre);
}

// The dialog keeps a reference to the caller's vector and writes the accepted selection back into
// it, so the vector must outlive this object.
struct ShownDialog {
    explicit ShownDialog(std::vector<RouteEntry>& routes) : dialog(routes) {
        // Shows the dialog and waits until it is exposed, so that geometry checks and synthetic
        // clicks act on a laid-out window.
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    CSelectRoutesDlg dialog;
};

// Mixes both named kinds with an entry of kind 9, which is neither; that entry opens unticked and
// gets an empty kind column.
const std::vector<RouteEntry> kMixed = {Route(u"North hall", u"/r/north"),
                                        Analyzer(u"Data 0417", u"/d/0417"),
                                        Route(u"Pumps", u"/r/pumps"),
                                        {u"Other", u"/o", 9}};

TEST(SelectRoutesDlg, OpensWithRoutesTickedUnderAnAllColumn) {
    std::vector<RouteEntry> routes = kMixed;
    ShownDialog shown(routes);
    CSelectRoutesDlg& dialog = shown.dialog;
    EXPECT_EQ(dialog.windowTitle(), "Select Routes");
    const DialogUnits units(dialog.font());
    // Sizes are given in dialog units converted through the dialog's font, so the expectations
    // hold for any font the platform uses.
    EXPECT_EQ(dialog.size(), units.Rect(0, 0, 205, 190).size());
    EXPECT_EQ(dialog.list()->geometry(), units.Rect(7, 7, 191, 156));
    EXPECT_EQ(dialog.okButton()->geometry(), units.Rect(47, 169, 50, 14));
    EXPECT_EQ(dialog.cancelButton()->geometry(), units.Rect(104, 169, 50, 14));
    EXPECT_TRUE(dialog.okButton()->isDefault());
    EXPECT_EQ(dialog.okButton()->text(), "OK");
    EXPECT_EQ(dialog.cancelButton()->text(), "Cancel");

    QTableWidget& list = *dialog.list();
    // Without folders exported before, no column for them.
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.horizontalHeaderItem(1)->text(), "All");
    EXPECT_EQ(list.horizontalHeaderItem(0)->text(), "");
    EXPECT_EQ(list.horizontalHeaderItem(2)->text(), "");
    // Column 0 stays at 25 px, and what is left after 55 px is split 2:1 with integer division;
    // for example, a list 400 px wide gives 345 / 3 = 115, so column 1 is 230 and column 2 is 115.
    EXPECT_EQ(list.columnWidth(0), 25);
    EXPECT_EQ(list.columnWidth(1), (list.width() - 55) / 3 * 2);
    EXPECT_EQ(list.columnWidth(2), (list.width() - 55) / 3);

    EXPECT_EQ(Column(dialog, 1), QStringList({"North hall", "Data 0417", "Pumps", "Other"}));
    EXPECT_EQ(Column(dialog, 2), QStringList({"Route", "Analyzer", "Route", ""}));
    EXPECT_EQ(Ticks(dialog), std::vector<bool>({true, false, true, false}));
    // The header's box is on only when every row is ticked, and two rows here are not.
    EXPECT_FALSE(dialog.header()->isChecked());
    // Building the dialog must leave no header echo waiting to be consumed.
    EXPECT_FALSE(RouteSelection::echoPending());
}

// Names that do not fit their column: each is shown whole in its tooltip (literally, whatever it
// holds), and the dialog can be enlarged, the columns following the width rule.
TEST(SelectRoutesDlg, LongNamesShowWholeInTooltipsAndTheDialogGrows) {
    // Names too long for their column, plus one holding markup characters, to check that the
    // tooltip escapes them.
    std::vector<RouteEntry> routes = {Analyzer(u"North hall fans 2026-12-09", u"/d/9"),
                                      Analyzer(u"North hall fans 2026-12-10", u"/d/10"),
                                      Route(u"<b>x</b> & y", u"/r/x")};
    ShownDialog shown(routes);
    CSelectRoutesDlg& dialog = shown.dialog;
    QTableWidget& list = *dialog.list();
    for (int row = 0; row < list.rowCount(); ++row) {
        const QString name = list.item(row, 1)->text();
        // Rich text with the name escaped: it shows the characters as they are.
        EXPECT_EQ(QTextDocumentFragment::fromHtml(list.item(row, 1)->toolTip()).toPlainText(),
                  name);
    }
    EXPECT_EQ(list.item(2, 1)->text(), "<b>x</b> & y");

    // The buttons keep the template's margins on either side, give or take a pixel.
    const auto marginsApart = [&] {
        // This is the right margin beside Cancel minus the left margin beside OK; if it stays the
        // same after a resize, the pair of buttons stays centred.
        return (dialog.width() - dialog.cancelButton()->geometry().right()) -
               dialog.okButton()->geometry().left();
    };
    const int apartBefore = marginsApart();
    const QSize before = dialog.size();
    dialog.resize(before.width() + 300, before.height() + 100);
    // Lets the resize events be handled before the widths are read.
    QTest::qWait(1);
    // The list keeps 7 dialog units on each side, 14 in all, matching its rect at x 7 and width
    // 191 in a 205-unit dialog.
    EXPECT_EQ(list.width(), dialog.width() - DialogUnits(dialog.font()).X(14));
    EXPECT_EQ(list.columnWidth(1), (list.width() - 55) / 3 * 2);
    EXPECT_EQ(list.columnWidth(2), (list.width() - 55) / 3);
    // Once the dialog is 300 px wider, the 2:1 rule makes the name column wide enough for the
    // longest name.
    EXPECT_GT(list.columnWidth(1),
              QFontMetrics(list.font()).horizontalAdvance("North hall fans 2026-12-09"));
    EXPECT_EQ(dialog.okButton()->geometry().bottom(), dialog.cancelButton()->geometry().bottom());
    EXPECT_NEAR(marginsApart(), apartBefore, 1);
    EXPECT_TRUE(test::SaveGrab(dialog, "select_routes_enlarged"));
}

// When every row is of one kind, that kind alone decides both the ticks and the header's box.
TEST(SelectRoutesDlg, HeaderStartsFromTheRowsOfOneKind) {
    struct KindCase {
        std::vector<RouteEntry> routes;
        bool ticked;
    };
    const KindCase cases[] = {
        {{Analyzer(u"D1", u"/d1"), Analyzer(u"D2", u"/d2")}, false},
        {{Route(u"R1", u"/r1"), Route(u"R2", u"/r2")}, true},
    };
    for (const KindCase& c : cases) {
        std::vector<RouteEntry> routes = c.routes;
        CSelectRoutesDlg dialog(routes);
        // For example, two analyzers give {false, false} and the header off, and two routes give
        // {true, true} and the header on.
        EXPECT_EQ(Ticks(dialog), std::vector<bool>(c.routes.size(), c.ticked));
        EXPECT_EQ(dialog.header()->isChecked(), c.ticked);
    }
}

TEST(SelectRoutesDlg, HeaderClicksTickAndUntickEveryRow) {
    std::vector<RouteEntry> routes = kMixed;
    ShownDialog shown(routes);
    CSelectRoutesDlg& dialog = shown.dialog;

    // The header starts off here, so the first click ticks all four rows, the kind-9 row included.
    ClickHeaderCheckBox(dialog);
    EXPECT_EQ(Ticks(dialog), std::vector<bool>(4, true));
    EXPECT_TRUE(dialog.header()->isChecked());

    ClickHeaderCheckBox(dialog);
    EXPECT_EQ(Ticks(dialog), std::vector<bool>(4, false));
    EXPECT_FALSE(dialog.header()->isChecked());

    // Unticking a row while the header is already off writes the header back unchanged; its
    // report must still clear the echo flag, or the next click on the header would be lost.
    ClickHeaderCheckBox(dialog);
    // The header's box went off at the first untick, and the second untick writes that same off
    // state again.
    ClickRowCheckBox(dialog, 0);
    ClickRowCheckBox(dialog, 1);
    EXPECT_EQ(Ticks(dialog), std::vector<bool>({false, false, true, true}));
    EXPECT_FALSE(RouteSelection::echoPending());
    // The header is off, so this click ticks every row again instead of being swallowed as an
    // echo.
    ClickHeaderCheckBox(dialog);
    EXPECT_EQ(Ticks(dialog), std::vector<bool>(4, true));
    EXPECT_TRUE(dialog.header()->isChecked());
}

// The header follows the rows: unticking one row turns it off, and ticking that row again turns it
// back on.
TEST(SelectRoutesDlg, RowClicksSwitchTheHeader) {
    std::vector<RouteEntry> routes = {Route(u"R1", u"/r1"), Route(u"R2", u"/r2")};
    ShownDialog shown(routes);
    CSelectRoutesDlg& dialog = shown.dialog;
    ASSERT_TRUE(dialog.header()->isChecked());

    ClickRowCheckBox(dialog, 1);
    EXPECT_EQ(Ticks(dialog), std::vector<bool>({true, false}));
    EXPECT_FALSE(dialog.header()->isChecked());
    ClickRowCheckBox(dialog, 1);
    EXPECT_EQ(Ticks(dialog), std::vector<bool>({true, true}));
    EXPECT_TRUE(dialog.header()->isChecked());
}

TEST(SelectRoutesDlg, OkKeepsTheTickedEntriesInTheirOrder) {
    std::vector<RouteEntry> routes = kMixed;
    CSelectRoutesDlg dialog(routes);
    // The clicks are queued with a zero timer so that they run inside the modal loop started by
    // exec().
    QTimer::singleShot(0, &dialog, [&] {
        ClickRowCheckBox(dialog, 0);
        ClickRowCheckBox(dialog, 3);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // Row 0 is unticked and row 3 ticked, leaving rows 2 and 3; the vector is rewritten in place,
    // keeping the list's order and each entry's kind, including 9.
    EXPECT_EQ(routes,
              (std::vector<RouteEntry>{Route(u"Pumps", u"/r/pumps"), {u"Other", u"/o", 9}}));
}

TEST(SelectRoutesDlg, OkDropsTheFirstOfTwoEntriesAlike) {
    // Both entries share a name and a kind and differ only in path; the expectation fixes which
    // one is kept after row 1 is unticked.
    std::vector<RouteEntry> routes = {Route(u"Same", u"/first"), Route(u"Same", u"/second")};
    ShownDialog shown(routes);
    ClickRowCheckBox(shown.dialog, 1);
    QTest::mouseClick(shown.dialog.okButton(), Qt::LeftButton);
    // No exec() here: clicking OK on a dialog that is only shown still sets its result.
    EXPECT_EQ(shown.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(routes, std::vector<RouteEntry>({Route(u"Same", u"/second")}));
}

TEST(SelectRoutesDlg, CancelEscapeAndTheCloseBoxLeaveTheList) {
    enum class Leave { Cancel, Escape, Close };
    for (const Leave leave : {Leave::Cancel, Leave::Escape, Leave::Close}) {
        std::vector<RouteEntry> routes = kMixed;
        CSelectRoutesDlg dialog(routes);
        QTimer::singleShot(0, &dialog, [&] {
            // Two header clicks untick every row, so if a rejected dialog wrote back its ticks,
            // routes would no longer equal kMixed.
            ClickHeaderCheckBox(dialog);
            ClickHeaderCheckBox(dialog);
            EXPECT_EQ(Ticks(dialog), std::vector<bool>(4, false));
            switch (leave) {
                case Leave::Cancel:
                    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
                    break;
                case Leave::Escape:
                    // Escape goes to the list, which has the focus, and must reach the dialog as a
                    // rejection.
                    QTest::keyClick(dialog.list(), Qt::Key_Escape);
                    break;
                case Leave::Close:
                    dialog.close();
                    break;
            }
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected) << static_cast<int>(leave);
        EXPECT_EQ(routes, kMixed) << static_cast<int>(leave);
    }
}

// With no rows, no row is unticked, so the header's box starts on, and OK leaves the vector empty.
TEST(SelectRoutesDlg, OkOnAnEmptyListLeavesItEmpty) {
    std::vector<RouteEntry> routes;
    ShownDialog shown(routes);
    EXPECT_EQ(shown.dialog.list()->rowCount(), 0);
    EXPECT_TRUE(shown.dialog.header()->isChecked());
    QTest::mouseClick(shown.dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(shown.dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(routes.empty());
}

TEST(SelectRoutesDlg, PictureWithRoutesAndDataFolders) {
    std::vector<RouteEntry> routes = {
        Route(u"North hall fans", u"/r/1"), Route(u"Cooling pumps", u"/r/2"),
        Analyzer(u"TKB 0417 data", u"/d/1"), Route(u"Compressor line B", u"/r/3"),
        Analyzer(u"TKA survey", u"/d/2")};
    ShownDialog shown(routes);
    // The header ticks all five rows, then row 1 is unticked, giving the ticks the picture is
    // taken with.
    ClickHeaderCheckBox(shown.dialog);
    ClickRowCheckBox(shown.dialog, 1);
    ASSERT_EQ(Ticks(shown.dialog), std::vector<bool>({true, false, true, true, true}));
    EXPECT_TRUE(test::SaveGrab(shown.dialog, "route_dialog"));
}

// The keyboard alone: the dialog opens in the list on its first row, marked as current; Space
// ticks the current row whatever cell is current, the arrow keys move the row, Tab and Shift+Tab
// go round the header's box, the list, OK and Cancel, Space switches the header's box, and Enter
// ends with OK.
TEST(SelectRoutesDlg, TheKeyboardAloneTicksRowsAndTheHeaderAndEndsWithOk) {
    std::vector<RouteEntry> routes = kMixed;
    CSelectRoutesDlg dialog(routes);
    // The keys run inside exec() through a zero timer, so they are handled by the modal dialog as
    // a user's would be.
    QTimer::singleShot(0, &dialog, [&] {
        QTableWidget& list = *dialog.list();
        // The dialog's own focus: exec() on this platform leaves the window inactive.
        ASSERT_EQ(dialog.focusWidget(), &list);
        EXPECT_EQ(list.currentRow(), 0);
        EXPECT_TRUE(list.selectionModel()->isRowSelected(0, {}));
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            QWidget* focus;
            std::vector<bool> ticks;
        };
        CheckBoxHeader* header = dialog.header();
        // Each step sends one key to whatever has the focus, then checks where the focus went and
        // the ticks; the first Space turns {true, false, true, false} into {false, false, true,
        // false} by unticking row 0, the current row.
        const Step steps[] = {
            {Qt::Key_Space, {}, &list, {false, false, true, false}},
            {Qt::Key_Down, {}, &list, {false, false, true, false}},
            {Qt::Key_Space, {}, &list, {false, true, true, false}},
            {Qt::Key_Left, {}, &list, {false, true, true, false}},  // onto the check box cell
            {Qt::Key_Space, {}, &list, {false, false, true, false}},
            {Qt::Key_Right, {}, &list, {false, false, true, false}},
            {Qt::Key_Right, {}, &list, {false, false, true, false}},  // onto the kind cell
            {Qt::Key_Space, {}, &list, {false, true, true, false}},
            {Qt::Key_Tab, {}, dialog.okButton(), {false, true, true, false}},
            {Qt::Key_Tab, {}, dialog.cancelButton(), {false, true, true, false}},
            {Qt::Key_Backtab, Qt::ShiftModifier, dialog.okButton(), {false, true, true, false}},
            {Qt::Key_Backtab, Qt::ShiftModifier, &list, {false, true, true, false}},
            {Qt::Key_Backtab, Qt::ShiftModifier, header, {false, true, true, false}},
            {Qt::Key_Space, {}, header, {true, true, true, true}},
            {Qt::Key_Space, {}, header, {false, false, false, false}},
            {Qt::Key_Tab, {}, &list, {false, false, false, false}},
            {Qt::Key_Space, {}, &list, {false, true, false, false}},
            {Qt::Key_Up, {}, &list, {false, true, false, false}},
            {Qt::Key_Space, {}, &list, {true, true, false, false}},
        };
        for (const Step& step : steps) {
            // The key goes to the focus widget looked up afresh, so each step acts wherever the
            // previous one left the focus.
            QTest::keyClick(dialog.focusWidget(), step.key, step.modifiers);
            EXPECT_EQ(dialog.focusWidget(), step.focus) << step.key;
            EXPECT_EQ(Ticks(dialog), step.ticks) << step.key;
            // The current row is the selected one: plainly marked across the whole row.
            EXPECT_EQ(list.selectionModel()->selectedRows().size(), 1);
            EXPECT_TRUE(list.selectionModel()->isRowSelected(list.currentRow(), {}));
        }
        EXPECT_FALSE(header->isChecked());
        EXPECT_TRUE(test::SaveGrab(dialog, "route_dialog_keyboard"));
        // Return on the list triggers OK, the default button, so the two rows ticked at the end, 0
        // and 1, are what come back.
        QTest::keyClick(&list, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(routes, (std::vector<RouteEntry>{Route(u"North hall", u"/r/north"),
                                               Analyzer(u"Data 0417", u"/d/0417")}));
}

// The header's box shows a focus frame while the keyboard is on it.
TEST(SelectRoutesDlg, TheHeaderShowsWhenItHasTheFocus) {
    std::vector<RouteEntry> routes = kMixed;
    ShownDialog shown(routes);
    // The window must be active, otherwise setFocus would not give the header the keyboard and no
    // focus frame would be drawn.
    shown.dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.dialog));
    CheckBoxHeader& header = *shown.dialog.header();
    const QRect section(header.sectionViewportPosition(0), 0, header.sectionSize(0),
                        header.height());
    // Only header section 0 is compared, so changes elsewhere in the header cannot affect the
    // result.
    const QImage before = header.viewport()->grab().toImage().copy(section);
    header.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(header.hasFocus());
    const QImage focused = header.viewport()->grab().toImage().copy(section);
    EXPECT_NE(focused, before);
    // CheckBoxRect is given in viewport coordinates; shifting it by the section's corner matches
    // the cropped images, whose origin is that corner.
    const QRect box = header.CheckBoxRect(section).translated(-section.topLeft());
    // The box itself is drawn as before; only its surroundings change.
    EXPECT_EQ(focused.copy(box), before.copy(box));
}

// Check boxes larger than the usual ones (a large font and screen resolution): the check box
// column, the rows and the header grow to hold them whole.
class LargeCheckBoxes : public QProxyStyle {
  public:
    // Fusion is the base style, so only the two indicator metrics differ from a known style.
    LargeCheckBoxes() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        // Check boxes of 26 px each way; every other metric comes from Fusion unchanged.
        if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) {
            return 26;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

TEST(SelectRoutesDlg, LargeCheckBoxesAndFontsAreNotCut) {
    // The style name and font are saved so that later tests run with the usual ones again.
    const QString usualStyle = QApplication::style()->name();
    const QFont usualFont = QApplication::font();
    // The application takes ownership of the style object.
    QApplication::setStyle(new LargeCheckBoxes);
    QFont large = usualFont;
    large.setPixelSize(22);
    QApplication::setFont(large);
    {
        std::vector<RouteEntry> routes = kMixed;
        ShownDialog shown(routes);
        CSelectRoutesDlg& dialog = shown.dialog;
        QTableWidget& list = *dialog.list();
        // Column 0 holds the 26 px box plus 10 px of room, instead of staying at 25.
        EXPECT_GE(list.columnWidth(0), 26 + 10);
        EXPECT_EQ(dialog.checkColumnWidth(), list.columnWidth(0));
        // This is the same 2:1 rule with column 0's actual width in place of 25: with column 0 at
        // 25, 25 + 30 gives the usual 55.
        EXPECT_EQ(list.columnWidth(1), (list.width() - list.columnWidth(0) - 30) / 3 * 2);
        for (int row = 0; row < list.rowCount(); ++row) {
            // Every row must be at least the box plus 4 px and at least one line of the large
            // font.
            EXPECT_GE(list.rowHeight(row), 26 + 4) << row;
            EXPECT_GE(list.rowHeight(row), list.fontMetrics().height()) << row;
        }
        EXPECT_GE(dialog.header()->height(), 26 + 4);
        EXPECT_GE(dialog.header()->height(), dialog.header()->fontMetrics().height());
        for (const QPushButton* button : {dialog.okButton(), dialog.cancelButton()}) {
            // The buttons must hold one line of text plus 4 px, and their whole label.
            EXPECT_GE(button->height(), button->fontMetrics().height() + 4);
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
        }
        EXPECT_TRUE(test::SaveGrab(dialog, "route_dialog_large"));
    }
    // Restored after the block, in the reverse order of setting.
    QApplication::setFont(usualFont);
    QApplication::setStyle(usualStyle);
}

// Folders the journal holds from a completed download: a fourth column says when and into which
// file, the file's whole path in its tooltip. The three columns keep the widths they have without
// it, the dialog grows by the new one, and the ticks are those of any selection.
TEST(SelectRoutesDlg, FoldersExportedBeforeShowWhenAndWhereInAFourthColumn) {
    // Spaces and angle brackets in the file name check that the tooltip escapes the path.
    const std::filesystem::path file = "/home/op/exports/north hall <fans>.wld";
    std::vector<RouteEntry> routes = kMixed;
    // Only the analyzer row carries a mark, so the other rows must show an empty cell with no
    // tooltip.
    routes[1].exported = ExportMark{u"2026-12-14 14:03", file};
    ShownDialog shown(routes);
    CSelectRoutesDlg& dialog = shown.dialog;
    QTableWidget& list = *dialog.list();
    ASSERT_EQ(list.columnCount(), 4);
    EXPECT_EQ(list.horizontalHeaderItem(3)->text(), "Exported before");
    EXPECT_EQ(Column(dialog, 3),
              QStringList({"", "2026-12-14 14:03 into north hall <fans>.wld", "", ""}));
    EXPECT_EQ(QTextDocumentFragment::fromHtml(list.item(1, 3)->toolTip()).toPlainText(),
              "/home/op/exports/north hall <fans>.wld");
    EXPECT_TRUE(list.item(0, 3)->toolTip().isEmpty());

    const DialogUnits units(dialog.font());
    // The fourth column is wide enough for its longest text.
    const int marks = dialog.exportedColumnWidth();
    EXPECT_GE(marks, QFontMetrics(list.font()).horizontalAdvance(list.item(1, 3)->text()));
    EXPECT_EQ(list.columnWidth(3), marks);
    // The dialog and the list each grow by exactly that width, so the rest of the layout is
    // unchanged.
    EXPECT_EQ(dialog.size(), units.Rect(0, 0, 205, 190).size() + QSize(marks, 0));
    EXPECT_EQ(list.width(), units.X(191) + marks);
    EXPECT_EQ(list.columnWidth(0), 25);
    // The 2:1 split is taken from the list's width without the mark column, units.X(191), so
    // columns 1 and 2 keep their usual widths.
    EXPECT_EQ(list.columnWidth(1), (units.X(191) - 55) / 3 * 2);
    EXPECT_EQ(list.columnWidth(2), (units.X(191) - 55) / 3);

    EXPECT_EQ(Ticks(dialog), std::vector<bool>({true, false, true, false}));
    EXPECT_FALSE(dialog.header()->isChecked());
    EXPECT_TRUE(test::SaveGrab(dialog, "route_dialog_exported_before"));
    // Ticking the marked analyzer row gives rows 0, 1 and 2; row 3, of kind 9, stays unticked, so
    // three entries come back.
    ClickRowCheckBox(dialog, 1);
    dialog.accept();
    EXPECT_EQ(routes.size(), 3u);
    // The accepted entry keeps its export mark unchanged.
    EXPECT_EQ(routes[1].exported, (ExportMark{u"2026-12-14 14:03", file}));
}

}  // namespace
}  // namespace wl
