// The history window's rows: newest first, each transfer's time, direction, instrument, file and
// outcome in the operator's language.

#include "journal/history_rows.h"

#include <gtest/gtest.h>

#include "common/utf16.h"
#include "locale/language.h"

namespace wl {
namespace {

// Builds an entry for a moment in Unix milliseconds, always with a 60-minute offset, so the
// expected times below are one hour ahead of UTC: 13:03:05 UTC shows as 14:03:05.
JournalEntry Entry(int64_t unixMillis, TransferDirection direction, TransferOutcome outcome,
                   InstrumentReport instrument, std::filesystem::path file) {
    JournalEntry entry;
    entry.time = {unixMillis, 60};
    entry.report.direction = direction;
    entry.report.outcome = outcome;
    entry.report.instrument = std::move(instrument);
    entry.report.file = std::move(file);
    return entry;
}

// Flattens a row into UTF-8 strings with the folder as a generic path, so one vector comparison
// checks all six columns.
std::vector<std::string> Row(const HistoryRow& row) {
    return {Utf16ToUtf8(row.time), Utf16ToUtf8(row.direction), Utf16ToUtf8(row.instrument),
            Utf16ToUtf8(row.file), Utf16ToUtf8(row.outcome),   row.folder.generic_string()};
}

TEST(HistoryRows, NewestFirstInTheOperatorsLanguage) {
    const std::filesystem::path exported = std::filesystem::path("/home/op/exports") / "day.rdx";
    // Entries are oldest first, one minute apart; the rows come back in reverse.
    const std::vector<JournalEntry> entries = {
        Entry(1797253385000, TransferDirection::kDownload, TransferOutcome::kDone,
              {"analyzer", "TKB", u"TKBMax", u"TKB_0001", ""}, exported),
        Entry(1797253445000, TransferDirection::kUpload, TransferOutcome::kRefused,
              {"serial", "Gresa", u"T7310 ML 2.1", u"", "T7310"}, "/home/op/r.rvi"),
        Entry(1797253505000, TransferDirection::kDownload, TransferOutcome::kCancelled,
              {"serial", "", u"", u"", ""}, ""),
    };
    std::vector<HistoryRow> rows = HistoryRows(entries);
    ASSERT_EQ(rows.size(), 3u);
    // The cancelled serial entry gives no model, name or label, yet its row shows Pellix S; with
    // no file, its file and folder columns are empty.
    EXPECT_EQ(Row(rows[0]), (std::vector<std::string>{"2026-12-14 14:05:05", "From the instrument",
                                                      "Pellix S", "", "Cancelled", ""}));
    // The converter follows the model in parentheses, and the folder is the file's parent.
    EXPECT_EQ(Row(rows[1]),
              (std::vector<std::string>{"2026-12-14 14:04:05", "To the instrument", "Gresa (T7310)",
                                        "/home/op/r.rvi", "Partly refused", "/home/op"}));
    // The analyzer's name and label are joined with a space; the file goes through PathToUtf16 so
    // the check holds with the platform's separators.
    EXPECT_EQ(Row(rows[2]), (std::vector<std::string>{
                                "2026-12-14 14:03:05", "From the instrument", "TKBMax TKB_0001",
                                Utf16ToUtf8(PathToUtf16(exported)), "Done", "/home/op/exports"}));
    EXPECT_TRUE(HistoryRows({}).empty());

    // English is loaded back right after the rows are built and before any check, so later tests
    // get English while these rows keep the German words they were made with.
    LoadLanguage(std::filesystem::path(WAYLOAD_LANGUAGE_SOURCE_FOLDER) / "deu.lng");
    rows = HistoryRows(entries);
    LoadLanguage(std::filesystem::path(WAYLOAD_LANGUAGE_SOURCE_FOLDER) / "eng.lng");
    EXPECT_EQ(Utf16ToUtf8(rows[2].direction), "Vom Instrument");
    EXPECT_EQ(Utf16ToUtf8(rows[1].direction), "Zum Instrument");
    EXPECT_EQ(Utf16ToUtf8(rows[1].outcome), "Teilweise abgelehnt");
    EXPECT_EQ(Utf16ToUtf8(rows[0].outcome), "Abgebrochen");
}

}  // namespace
}  // namespace wl
