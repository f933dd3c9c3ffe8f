// The rules of the route selection: ticks at opening, the header check box, the echo of its
// writes, and what OK leaves in the caller's list.

#include "transfer/route_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wl {
namespace {

// Builds an entry of kind kRouteKindRoute; the path defaults to empty so tests that only look at
// name and kind can leave it out.
RouteEntry Route(const char16_t* name, const char16_t* path = u"") {
    return {name, path, kRouteKindRoute};
}
RouteEntry Analyzer(const char16_t* name, const char16_t* path = u"") {
    return {name, path, kRouteKindAnalyzer};
}

// Reads isTicked for rows 0 to rowCount() - 1 in order, so a whole selection can be compared with
// one expected vector.
std::vector<bool> Ticks(const RouteSelection& selection) {
    std::vector<bool> ticks;
    for (size_t row = 0; row < selection.rowCount(); ++row) {
        ticks.push_back(selection.isTicked(row));
    }
    return ticks;
}

// Each case gives the entries, their ticks right after construction, and the header once
// OnRowsInserted has run; the ticks are set by the constructor, and the header follows them only
// afterwards.
TEST(RouteSelection, OpensWithRoutesTickedAndTheHeaderFollowingTheRows) {
    struct OpenCase {
        std::vector<RouteEntry> routes;
        std::vector<bool> ticks;
        bool header;
    };
    // Only kRouteKindRoute entries start ticked, so analyzers and the entry of kind 7 start
    // unticked and turn the header off; an empty list has no unticked row and keeps it on.
    const OpenCase cases[] = {
        {{Analyzer(u"A1"), Analyzer(u"A2")}, {false, false}, false},
        {{Route(u"R1"), Route(u"R2")}, {true, true}, true},
        {{Route(u"R1"), Analyzer(u"A1"), {u"X", u"", 7}}, {true, false, false}, false},
        {{}, {}, true},
    };
    for (const OpenCase& c : cases) {
        // A copy, because the selection works on the caller's list, which Accept changes in place.
        std::vector<RouteEntry> routes = c.routes;
        RouteSelection selection(routes);
        EXPECT_TRUE(selection.headerOn());
        EXPECT_EQ(Ticks(selection), c.ticks);
        selection.OnRowsInserted();
        EXPECT_EQ(selection.headerOn(), c.header);
        // echoPending is static; with no control attached nothing is written back, so no echo is
        // expected to be pending.
        EXPECT_FALSE(RouteSelection::echoPending());
    }
}

TEST(RouteSelection, KindCellShowsRouteOrAnalyzerOnly) {
    EXPECT_EQ(KindText(kRouteKindRoute), u"Route");
    EXPECT_EQ(KindText(kRouteKindAnalyzer), u"Analyzer");
    EXPECT_EQ(KindText(0), u"");
    EXPECT_EQ(KindText(3), u"");
    EXPECT_EQ(KindText(-1), u"");
}

TEST(RouteSelection, HeaderTicksOrUnticksEveryRow) {
    std::vector<RouteEntry> routes = {Route(u"R1"), Analyzer(u"A1"), Route(u"R2")};
    RouteSelection selection(routes);
    selection.OnRowsInserted();
    ASSERT_FALSE(selection.headerOn());

    selection.OnHeaderChanged(true);
    EXPECT_EQ(Ticks(selection), std::vector<bool>({true, true, true}));
    EXPECT_TRUE(selection.headerOn());

    selection.OnHeaderChanged(false);
    EXPECT_EQ(Ticks(selection), std::vector<bool>({false, false, false}));
    EXPECT_FALSE(selection.headerOn());
    EXPECT_FALSE(RouteSelection::echoPending());
}

TEST(RouteSelection, OneUntickedRowSwitchesTheHeaderOff) {
    std::vector<RouteEntry> routes = {Route(u"R1"), Route(u"R2"), Route(u"R3")};
    RouteSelection selection(routes);
    selection.OnRowsInserted();
    ASSERT_TRUE(selection.headerOn());

    // Unticking one of three ticked rows turns the header off; ticking it again leaves every row
    // ticked, so the header comes back on.
    selection.OnItemChanged(1, false);
    EXPECT_FALSE(selection.headerOn());
    EXPECT_EQ(Ticks(selection), std::vector<bool>({true, false, true}));
    selection.OnItemChanged(1, true);
    EXPECT_TRUE(selection.headerOn());
    EXPECT_EQ(Ticks(selection), std::vector<bool>({true, true, true}));
}

// A control that records what it is told and reports only the writes a test lets through, to
// see the echo flag at work.
class RecordingControl : public RouteListControl {
  public:
    // Records the write, then reports it back as an item change, the way a list control reports a
    // changed check box.
    void WriteTick(size_t row, bool ticked) override {
        ticks.push_back({row, ticked});
        if (selection != nullptr) {
            selection->OnItemChanged(row, ticked);
        }
    }
    // Records the write and reports it back only while reportsHeader is set, so a test can leave a
    // header write unanswered.
    void WriteHeaderCheck(bool on) override {
        headers.push_back(on);
        if (selection != nullptr && reportsHeader) {
            selection->OnHeaderChanged(on);
        }
    }

    // Null until the test wires it after construction; until then writes are recorded but not
    // reported.
    RouteSelection* selection = nullptr;
    bool reportsHeader = true;
    std::vector<std::pair<size_t, bool>> ticks;
    std::vector<bool> headers;
};

TEST(RouteSelection, TheHeaderWrittenBackIsNotTakenForAClick) {
    std::vector<RouteEntry> routes = {Route(u"R1"), Analyzer(u"A1"), Analyzer(u"A2")};
    RecordingControl control;
    RouteSelection selection(routes, &control);
    control.selection = &selection;
    // With R1 ticked and two analyzers unticked, the header is written off once; the opening ticks
    // are never written through WriteTick.
    selection.OnRowsInserted();
    // That header write is reported back through OnHeaderChanged(false). Taken for a click, it
    // would untick R1 and record a tick write, which the empty tick record below rules out.
    EXPECT_EQ(control.headers, std::vector<bool>({false}));
    EXPECT_TRUE(control.ticks.empty());

    // Ticking everything writes only the rows that differ; the header is rewritten after each.
    selection.OnHeaderChanged(true);
    // Row 0 is already ticked, so only rows 1 and 2 are written; each echoed tick goes through
    // OnItemChanged, which rewrites the header: still off after row 1, on after row 2.
    EXPECT_EQ(control.ticks, (std::vector<std::pair<size_t, bool>>{{1, true}, {2, true}}));
    EXPECT_EQ(control.headers, std::vector<bool>({false, false, true}));
    EXPECT_FALSE(RouteSelection::echoPending());
}

TEST(RouteSelection, OneEchoFlagServesEverySelection) {
    std::vector<RouteEntry> first = {Route(u"R1")};
    std::vector<RouteEntry> second = {Route(u"R2")};
    RecordingControl silent;
    // The writer's header write at OnRowsInserted is never reported, so its echo stays pending.
    silent.reportsHeader = false;
    RouteSelection writer(first, &silent);
    RouteSelection other(second);
    writer.OnRowsInserted();
    ASSERT_TRUE(RouteSelection::echoPending());

    // The pending echo swallows the other selection's next header report.
    other.OnHeaderChanged(false);
    EXPECT_FALSE(RouteSelection::echoPending());
    // The first report was swallowed and cleared the flag, so R2 stays ticked; only the second
    // report acts.
    EXPECT_EQ(Ticks(other), std::vector<bool>({true}));
    other.OnHeaderChanged(false);
    EXPECT_EQ(Ticks(other), std::vector<bool>({false}));
}

TEST(RouteSelection, OkRemovesTheUntickedEntriesOnly) {
    std::vector<RouteEntry> routes = {Route(u"R1", u"/r1"), Analyzer(u"A1", u"/a1"),
                                      Route(u"R2", u"/r2"), Analyzer(u"A2", u"/a2")};
    RouteSelection selection(routes);
    selection.OnRowsInserted();
    // Row 1 (A1) is ticked and row 2 (R2) unticked, and A2 keeps its opening untick, so Accept
    // removes R2 and A2.
    selection.OnItemChanged(1, true);
    selection.OnItemChanged(2, false);
    selection.Accept();
    EXPECT_EQ(routes, (std::vector<RouteEntry>{Route(u"R1", u"/r1"), Analyzer(u"A1", u"/a1")}));
}

TEST(RouteSelection, OkWithEveryRouteTickedLeavesTheList) {
    const std::vector<RouteEntry> opened = {Route(u"R1", u"/r1"), Route(u"R2", u"/r2")};
    std::vector<RouteEntry> routes = opened;
    RouteSelection selection(routes);
    selection.OnRowsInserted();
    selection.Accept();
    EXPECT_EQ(routes, opened);
}

TEST(RouteSelection, OkRemovesTheFirstOfEntriesAlikeInNameAndKind) {
    // Whichever of the two routes named "Same" is unticked, the first one goes.
    for (const size_t untickedRow : {0u, 2u}) {
        std::vector<RouteEntry> routes = {Route(u"Same", u"/first"), Analyzer(u"Same", u"/data"),
                                          Route(u"Same", u"/second"), Route(u"same", u"/lower")};
        RouteSelection selection(routes);
        selection.OnRowsInserted();
        selection.OnItemChanged(1, true);
        selection.OnItemChanged(untickedRow, false);
        selection.Accept();
        // The expected list is the same whichever row was unticked, so removal does not follow the
        // unticked row.
        EXPECT_EQ(routes,
                  (std::vector<RouteEntry>{Analyzer(u"Same", u"/data"), Route(u"Same", u"/second"),
                                           Route(u"same", u"/lower")}))
            << untickedRow;
    }
}

TEST(RouteSelection, CancelLeavesTheListAndOkOnNothingGivesNothing) {
    const std::vector<RouteEntry> opened = {Route(u"R1"), Analyzer(u"A1")};
    std::vector<RouteEntry> routes = opened;
    {
        // Unticking everything and then destroying the selection without Accept must leave the
        // caller's list as it was.
        RouteSelection selection(routes);
        selection.OnRowsInserted();
        selection.OnHeaderChanged(false);
    }  // cancelled: closed without Accept
    EXPECT_EQ(routes, opened);

    std::vector<RouteEntry> none;
    RouteSelection empty(none);
    empty.OnRowsInserted();
    empty.Accept();
    EXPECT_TRUE(none.empty());
}

TEST(RouteColumns, SplitsTheWidthTwoToOneAfterTheCheckBoxes) {
    struct WidthCase {
        int listWidth;
        int name;
        int kind;
    };
    // The cases fit kind = (listWidth - 55) / 3 with C++ division toward zero, and name = twice
    // kind: 287 gives 232 / 3 = 77 and 154, 58 gives 1 and 2, 54 gives -1 / 3 = 0, and 50 gives -5
    // / 3 = -1 and -2. Narrow lists are expected to get negative widths.
    const WidthCase cases[] = {
        {287, 154, 77}, {600, 362, 181}, {57, 0, 0},   {58, 2, 1},
        {55, 0, 0},     {54, 0, 0},      {50, -2, -1}, {0, -36, -18},
    };
    for (const WidthCase& c : cases) {
        const auto columns = RouteColumns(c.listWidth);
        EXPECT_EQ(columns[0].width, 25) << c.listWidth;
        EXPECT_EQ(columns[1].width, c.name) << c.listWidth;
        EXPECT_EQ(columns[2].width, c.kind) << c.listWidth;
    }
    // A wider check box column, for a large font, is taken from the names and kinds.
    const WidthCase wide[] = {{287, 140, 70}, {70, -4, -2}, {600, 348, 174}};
    for (const WidthCase& c : wide) {
        // With a 46-wide check box the cases fit 76 in place of 55: 287 gives 211 / 3 = 70 and
        // 140, and 70 gives -6 / 3 = -2 and -4.
        const auto columns = RouteColumns(c.listWidth, 46);
        EXPECT_EQ(columns[0].width, 46) << c.listWidth;
        EXPECT_EQ(columns[1].width, c.name) << c.listWidth;
        EXPECT_EQ(columns[2].width, c.kind) << c.listWidth;
    }
    const auto columns = RouteColumns(287);
    EXPECT_EQ(columns[0].title, u"");
    EXPECT_EQ(columns[1].title, u"All");
    EXPECT_EQ(columns[2].title, u"");
}

}  // namespace
}  // namespace wl
