/*
 * Checks the journal's one-line JSON form of a transfer entry. Encoding then decoding must keep
 * every field; the line must have the documented field names and layout; text that is not valid
 * UTF-16 is replaced rather than rejected; and optional fields may be absent or empty. Broken,
 * torn, mistyped, out-of-range or deeply nested lines decode to nothing. SampleEntry supplies the
 * fixed entry whose encoded form the layout test and the torn-line cases start from.
 */
#include "journal/journal_entry.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "common/utf16.h"
#include "tests/journal/sample_entry.h"

namespace wl {
namespace {

// Compares field by field rather than as a whole, so a failure names the field that differs; the
// item counts are asserted equal first so the loop never indexes past the shorter list.
void ExpectSameEntry(const JournalEntry& got, const JournalEntry& want) {
    EXPECT_EQ(got.time.unixMillis, want.time.unixMillis);
    EXPECT_EQ(got.time.offsetMinutes, want.time.offsetMinutes);
    const TransferReport& a = got.report;
    const TransferReport& b = want.report;
    EXPECT_EQ(a.direction, b.direction);
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.instrument.kind, b.instrument.kind);
    EXPECT_EQ(a.instrument.model, b.instrument.model);
    EXPECT_EQ(a.instrument.name, b.instrument.name);
    EXPECT_EQ(a.instrument.label, b.instrument.label);
    EXPECT_EQ(a.instrument.converter, b.instrument.converter);
    EXPECT_EQ(a.file, b.file);
    ASSERT_EQ(a.items.size(), b.items.size());
    for (size_t i = 0; i < a.items.size(); ++i) {
        EXPECT_EQ(a.items[i].name, b.items[i].name);
        EXPECT_EQ(a.items[i].kind, b.items[i].kind);
        EXPECT_EQ(a.items[i].bytes, b.items[i].bytes);
        EXPECT_EQ(a.items[i].outcome, b.items[i].outcome);
        EXPECT_EQ(a.items[i].reason, b.items[i].reason);
        EXPECT_EQ(a.items[i].fingerprint, b.items[i].fingerprint);
    }
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(a.seconds, b.seconds);
    EXPECT_EQ(a.closingText, b.closingText);
}

TEST(JournalLine, KeepsEveryFieldOfEveryDirectionAndOutcome) {
    for (const TransferDirection direction :
         {TransferDirection::kDownload, TransferDirection::kUpload}) {
        for (const TransferOutcome outcome :
             {TransferOutcome::kDone, TransferOutcome::kCancelled, TransferOutcome::kRefused,
              TransferOutcome::kFailed}) {
            // The name mixes a dash, umlauts and a circled digit, so non-ASCII text must survive
            // the round trip in every combination of direction and outcome.
            JournalEntry entry = test::SampleEntry(u"Pumpe Süd – Lager ①");
            entry.report.direction = direction;
            entry.report.outcome = outcome;
            entry.report.instrument = {"serial", "Pellix S", u"T7300-IV", u"", "USB <-> Serial"};
            entry.report.file = Utf8ToPath("/home/opérateur/Übersicht/路线.rdx");
            // The reason and closing text carry CR LF, quotes and a backslash, all of which must
            // be escaped for the entry to stay on a single line.
            entry.report.items.push_back(
                {u"Zweite Route", 1, 0, outcome, u"Die Route war schon da.\r\nSie blieb.", ""});
            entry.report.closingText = u"Fertig.\r\nZwei Zeilen, \"zitiert\" und \\ getrennt.";
            // The largest uint64 value, 2^64 - 1, which a reader that holds numbers as double
            // would round.
            entry.report.bytes = 18446744073709551615u;
            // 0.125 is exact in binary, so an exact comparison after the round trip is meaningful.
            entry.report.seconds = 0.125;
            const std::string line = EncodeJournalLine(entry);
            // No raw line break may remain, since the journal holds one entry per line.
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
            EXPECT_EQ(line.find('\r'), std::string::npos) << line;
            const std::optional<JournalEntry> decoded = DecodeJournalLine(line);
            ASSERT_TRUE(decoded) << line;
            ExpectSameEntry(*decoded, entry);
        }
    }
}

TEST(JournalLine, IsTheDocumentedJsonObject) {
    const std::string line = EncodeJournalLine(test::SampleEntry());
    // rfind starting at 0 can only match at position 0, so this checks that the line begins with
    // these fields in this order; the time is written in UTC with milliseconds and the local
    // offset beside it.
    EXPECT_EQ(line.rfind(R"({"time":"2026-12-14T13:03:05.123Z","offset":"+01:00",)"
                         R"("direction":"download","outcome":"done",)",
                         0),
              0u)
        << line;
    // These fields are only looked for somewhere in the line, so their order among themselves is
    // not pinned.
    for (const char* field :
         {R"("instrument":{"kind":"analyzer","model":"TKB","name":"TKBMax","label":"TKB_0001"})",
          R"("file":"/home/op/exports/plant.rdx")",
          R"("items":[{"name":"Route A","kind":2,"bytes":4096,"outcome":"done",)"
          R"("fingerprint":"5f3a0c9e2b7d41aa"}])",
          R"("bytes":4096,"seconds":1.5,"closing":"1 data set was exported."})"}) {
        EXPECT_NE(line.find(field), std::string::npos) << field << "\n" << line;
    }
}

TEST(JournalLine, ReplacesWhatIsNoTextInsteadOfFailing) {
    // A lone high surrogate 0xD800 and, below, a lone low surrogate 0xDC00 have no UTF-8 form;
    // each comes back as U+FFFD.
    JournalEntry entry = test::SampleEntry(std::u16string(u"Lone ") + char16_t(0xD800) + u" half");
    entry.report.closingText = std::u16string(1, char16_t(0xDC00));
    // NaN has no JSON form; it decodes as 0.
    entry.report.seconds = std::numeric_limits<double>::quiet_NaN();
    const std::optional<JournalEntry> decoded = DecodeJournalLine(EncodeJournalLine(entry));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->report.items.at(0).name, u"Lone \uFFFD half");
    EXPECT_EQ(decoded->report.closingText, u"\uFFFD");
    EXPECT_EQ(decoded->report.seconds, 0.0);
}

TEST(JournalLine, ReadsEmptyFieldsLeftOutOrWritten) {
    // Only the four fields every entry carries; everything else takes its empty default, and
    // "-05:30" reads as -330 minutes.
    const std::optional<JournalEntry> bare = DecodeJournalLine(
        R"({"time":"2026-12-14T13:03:05.123Z","offset":"-05:30","direction":"upload",)"
        R"("outcome":"cancelled"})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->time.offsetMinutes, -330);
    EXPECT_EQ(bare->report.direction, TransferDirection::kUpload);
    EXPECT_EQ(bare->report.outcome, TransferOutcome::kCancelled);
    EXPECT_TRUE(bare->report.file.empty());
    EXPECT_TRUE(bare->report.items.empty());
    // Empty strings written out, an item with only empty fields, and an unknown field holding an
    // array are all accepted.
    const std::optional<JournalEntry> written = DecodeJournalLine(
        R"({"time":"2026-12-14T13:03:05.123Z","offset":"+00:00","direction":"download",)"
        R"("outcome":"done","file":"","closing":"","instrument":{"name":"","kind":""},)"
        R"("items":[{"name":"","reason":"","fingerprint":""}],"unknown":[1,2]})");
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->report.file.empty());
    ASSERT_EQ(written->report.items.size(), 1u);
    EXPECT_TRUE(written->report.items[0].name.empty());
}

// Each parameter is one line that must fail to decode.
class MalformedLines : public ::testing::TestWithParam<std::string> {};

TEST_P(MalformedLines, DecodeToNothing) {
    EXPECT_FALSE(DecodeJournalLine(GetParam()));
}

// Adds one field to an otherwise valid line of the four required fields, so a failure can only
// come from that field.
std::string WithField(const std::string& field) {
    return R"({"time":"2026-12-14T13:03:05.123Z","offset":"+01:00","direction":"download",)"
           R"("outcome":"done",)" +
           field + "}";
}

// Built once at static initialisation from SampleEntry, then cut short or extended below to make
// torn and doubled lines.
const std::string kWhole = EncodeJournalLine(test::SampleEntry());

// Cases are non-objects, lines cut short as a power cut would leave them, trailing or doubled
// data, a NUL inside the time, each required field left out, fields of the wrong JSON type,
// numbers out of range (negative bytes, bytes beyond uint64, an item kind of 2^32 or fractional),
// and 100000 nested brackets that must be rejected without deep recursion.
INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedLines,
    ::testing::Values(
        "", " ", "null", "42", R"("text")", "[]", "{}", "not json at all",
        kWhole.substr(0, kWhole.size() / 2),  // torn by a power cut
        kWhole.substr(0, kWhole.size() - 1),  // torn before its last brace
        kWhole + "x", kWhole + kWhole,
        std::string(kWhole).replace(kWhole.find("12-14"), 1, std::string(1, '\0')),
        // Without a field every entry has.
        R"({"offset":"+01:00","direction":"download","outcome":"done"})",
        R"({"time":"2026-12-14T13:03:05.123Z","direction":"download","outcome":"done"})",
        R"({"time":"2026-12-14T13:03:05.123Z","offset":"+01:00","outcome":"done"})",
        R"({"time":"2026-12-14T13:03:05.123Z","offset":"+01:00","direction":"download"})",
        // Fields of a wrong kind or value.
        R"({"time":1797253385123,"offset":"+01:00","direction":"download","outcome":"done"})",
        R"({"time":"yesterday","offset":"+01:00","direction":"download","outcome":"done"})",
        R"({"time":"2026-12-14T13:03:05.123Z","offset":60,"direction":"download","outcome":"done"})",
        R"({"time":"2026-12-14T13:03:05.123Z","offset":"+01:00","direction":"sideways","outcome":"done"})",
        R"({"time":"2026-12-14T13:03:05.123Z","offset":"+01:00","direction":"download","outcome":"maybe"})",
        WithField(R"("file":7)"), WithField(R"("bytes":-1)"), WithField(R"("bytes":"12")"),
        WithField(R"("bytes":1e400)"), WithField(R"("bytes":123456789012345678901234567890)"),
        WithField(R"("seconds":"1.5")"), WithField(R"("closing":["a"])"),
        WithField(R"("instrument":"TKB")"), WithField(R"("instrument":{"name":3})"),
        WithField(R"("items":{})"), WithField(R"("items":[3])"),
        WithField(R"("items":[{"kind":4294967296}])"), WithField(R"("items":[{"kind":1.5}])"),
        WithField(R"("items":[{"outcome":"perhaps"}])"),
        WithField(R"("items":[{"fingerprint":{}}])"),
        // Deep nesting, beyond what a recursive reader would survive.
        std::string(100000, '[') + std::string(100000, ']'),
        WithField(R"("items":)" + std::string(100000, '[') + std::string(100000, ']'))));

// An unknown field is skipped even when nested 100000 deep, and a field after it is still read, so
// bytes comes out as 5; the same nesting inside the known items field is rejected above.
TEST(JournalLine, PassesOverDeepNestingInAFieldItDoesNotKnow) {
    const std::optional<JournalEntry> entry = DecodeJournalLine(WithField(
        R"("later":)" + std::string(100000, '[') + std::string(100000, ']') + R"(,"bytes":5)"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->report.bytes, 5u);
}

}  // namespace
}  // namespace wl
