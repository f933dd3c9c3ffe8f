// What wayload-cli writes for scripts and for a person at a terminal, tested without running it:
// the JSON writer's escaping, the progress lines and their pace, the closing object, the
// progress line cut to the terminal, and the staged files a second Ctrl-C removes.

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/closing_json.h"
#include "cli/json_writer.h"
#include "cli/progress_json.h"
#include "cli/progress_line.h"
#include "platform/abrupt_exit.h"
#include "tests/cli/json_schema_check.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_clock.h"

namespace {

namespace fs = std::filesystem;
using wl::ProgressStage;
using wl::ProgressState;
using wl::cli::JsonString;

TEST(JsonWriter, EscapesWhatJsonForbidsAndKeepsEveryNameValidUtf8) {
    struct Case {
        const char* what;
        std::u16string text;
        std::string json;
    };
    // The NUL is appended on its own because building a u16string from a char16_t pointer stops at
    // the first NUL.
    const Case cases[] = {
        {"plain", u"North hall", R"("North hall")"},
        {"empty", u"", R"("")"},
        {"quote and backslash", u"a\"b\\c", R"("a\"b\\c")"},
        {"short escapes", u"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {"other control characters", std::u16string(u"\x01\x1f\x7f") + u'\0',
         R"("\u0001\u001f\u007f\u0000")"},
        {"a slash stays", u"a/b", R"("a/b")"},
        {"non-ASCII as UTF-8", u"Lüfter Halle 2 – €",
         "\"L\xC3\xBC"
         "fter Halle 2 \xE2\x80\x93 \xE2\x82\xAC\""},
        {"a surrogate pair", u"\U0001F600", "\"\xF0\x9F\x98\x80\""},
        {"a lone high surrogate", std::u16string(1, char16_t(0xD83D)) + u"x", "\"\xEF\xBF\xBDx\""},
        {"a lone low surrogate", std::u16string(1, char16_t(0xDE00)), "\"\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string json = JsonString(c.text);
        EXPECT_EQ(json, c.json);
        // A strict parser reads it back (it refuses invalid UTF-8 and raw control characters).
        EXPECT_TRUE(nlohmann::json::accept(json));
    }
}

// The value is rounded to `decimals` places and trailing zeros are dropped: 12.35 at 3 gives
// "12.35", not "12.350". -0.01 at one place rounds to "0" with no minus sign, and 1e12 is written
// without an exponent. Infinity and NaN, which JSON cannot hold, become null.
TEST(JsonWriter, WritesNumbersAsPlainJsonNumbers) {
    struct Case {
        double value;
        int decimals;
        const char* json;
    };
    const Case cases[] = {
        {0, 1, "0"},
        {100, 1, "100"},
        {12.34, 1, "12.3"},
        {12.35, 3, "12.35"},
        {-0.01, 1, "0"},
        {1e12, 1, "1000000000000"},
        {0.0004, 3, "0"},
        {2.5, 0, "3"},
        {1.0 / 0.0, 1, "null"},
        {0.0 / 0.0, 1, "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wl::cli::JsonNumber(c.value, c.decimals), c.json) << c.value;
    }
}

// What a stream written to holds.
std::string Written(std::FILE* file) {
    // The stream's position is at the end of what was written, so it is rewound before reading it
    // from the start.
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) {
        text += static_cast<char>(c);
    }
    return text;
}

// percent is derived from the byte counts: 250 of 1000 gives 25. A total of 0 gives 0 instead of a
// division by zero.
ProgressState State(ProgressStage stage, uint64_t done, uint64_t total = 1000) {
    ProgressState state;
    state.stage = stage;
    state.item = u"R1";
    state.bytesDone = done;
    state.bytesTotal = total;
    state.percent = total == 0 ? 0 : 100.0 * static_cast<double>(done) / total;
    return state;
}

// Members are built in declaration order, so clock and out exist before lines takes them. SetUp
// stops the test if tmpfile failed, and TearDown closes the stream after each test.
class ProgressJsonLinesTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(out, nullptr); }
    void TearDown() override { std::fclose(out); }

    // The lines told so far, each parsed.
    std::vector<nlohmann::json> Lines() {
        std::vector<nlohmann::json> lines;
        const std::string text = Written(out);
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            lines.push_back(nlohmann::json::parse(text.substr(start, end - start)));
            start = end + 1;
        }
        return lines;
    }

    wl::test::VirtualClock clock;
    std::FILE* out = std::tmpfile();
    wl::cli::ProgressJsonLines lines{clock, out};
};

// seconds_left is written with one decimal, so 12.26 becomes 12.3. A default-constructed state
// comes out with nulls for its unknown total and time.
TEST_F(ProgressJsonLinesTest, TellsEveryFieldOfTheState) {
    ProgressState state = State(ProgressStage::kReadingData, 250, 1000);
    state.item = u"Pumpe \"B\"";
    state.secondsLeft = 12.26;
    state.cancel = wl::CancelMeaning::kLeavesInstrumentEmpty;
    lines.Show(state);
    ProgressState erasing;
    erasing.stage = ProgressStage::kErasingData;
    lines.Show(erasing);
    const auto told = Lines();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], nlohmann::json::parse(
                           R"({"stage":"reading_data","item":"Pumpe \"B\"","bytes_done":250,
                               "bytes_total":1000,"percent":25,"seconds_left":12.3,
                               "cancel":"leaves_instrument_empty"})"));
    // Unknown amounts and times are null, not 0.
    EXPECT_EQ(told[1], nlohmann::json::parse(
                           R"({"stage":"erasing_data","item":"","bytes_done":0,"bytes_total":null,
                               "percent":0,"seconds_left":null,"cancel":"stops"})"));
}

// Fifty updates 20 ms apart span one second. At one line per 100 ms, plus the first line at time 0
// and edges that fall on a boundary, that gives 9 to 11 lines. Later steps check that a new stage
// or Cancel meaning is told at once, that the 600-byte state held back comes out at Finish, and
// that a second Finish adds nothing.
TEST_F(ProgressJsonLinesTest, TellsAtMostTenASecondButEveryTurnAndTheLastState) {
    // Bytes every 20 ms for a second: a line at most every 100 ms.
    lines.Show(State(ProgressStage::kReadingRoute, 0));
    for (uint64_t done = 20; done <= 1000; done += 20) {
        clock.Advance(20);
        lines.Show(State(ProgressStage::kReadingRoute, done));
    }
    const size_t paced = Lines().size();
    EXPECT_GE(paced, 9u);
    EXPECT_LE(paced, 11u);
    // A new stage is told at once, even 1 ms after the last line; so is Cancel's new meaning.
    clock.Advance(1);
    lines.Show(State(ProgressStage::kReadingData, 0));
    clock.Advance(1);
    ProgressState leaving = State(ProgressStage::kReadingData, 0);
    leaving.cancel = wl::CancelMeaning::kLeavesInstrumentEmpty;
    lines.Show(leaving);
    // A state held back is told when the strip closes; nothing new is not told again.
    clock.Advance(1);
    lines.Show(State(ProgressStage::kReadingData, 600));
    lines.Finish();
    lines.Finish();
    const auto told = Lines();
    ASSERT_EQ(told.size(), paced + 3);
    EXPECT_EQ(told[paced]["stage"], "reading_data");
    EXPECT_EQ(told[paced + 1]["cancel"], "leaves_instrument_empty");
    EXPECT_EQ(told[paced + 2]["bytes_done"], 600);
    // The last line of the paced stage was its last state.
    EXPECT_EQ(told[paced - 1]["bytes_done"], 1000);
}

// 10 is told at once and 20 is held back. Then 10 comes again, equal to what was last told, so
// Finish has nothing new and one line remains.
TEST_F(ProgressJsonLinesTest, AStateThatComesBackToTheOneToldIsNotToldAgain) {
    lines.Show(State(ProgressStage::kPacking, 10));
    clock.Advance(10);
    lines.Show(State(ProgressStage::kPacking, 20));
    clock.Advance(10);
    lines.Show(State(ProgressStage::kPacking, 10));
    lines.Finish();
    EXPECT_EQ(Lines().size(), 1u);
}

// A change of item waits for its turn too. R2 is replaced by R3 before its turn comes, so only R1
// and R3 are told.
TEST_F(ProgressJsonLinesTest, ANewRouteWaitsForItsTurnLikeAnyOtherChange) {
    for (const char16_t* route : {u"R1", u"R2", u"R3"}) {
        ProgressState state = State(ProgressStage::kPacking, 0);
        state.item = route;
        lines.Show(state);
        clock.Advance(10);
    }
    lines.Finish();
    const auto told = Lines();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0]["item"], "R1");
    EXPECT_EQ(told[1]["item"], "R3");
}

// An empty reason becomes null, "\r\n" in the closing text becomes "\n", and seconds are rounded
// to three decimals, 2.4567 to 2.457.
TEST(ClosingJson, WritesTheReportWithNullsWhereNothingIsKnown) {
    wl::TransferReport report;
    report.direction = wl::TransferDirection::kUpload;
    report.outcome = wl::TransferOutcome::kCancelled;
    report.file = fs::path("day.rdi");
    report.items = {{u"R1", 1, 5120, wl::TransferOutcome::kDone, u""},
                    {u"R\u00e4", 1, 0, wl::TransferOutcome::kCancelled, u"kept as it was"}};
    report.bytes = 5120;
    report.seconds = 2.4567;
    report.closingText = u"Upload cancelled\r\nR1 stored";
    EXPECT_EQ(nlohmann::json::parse(wl::cli::ClosingJson(report)),
              nlohmann::json::parse(
                  R"({"outcome":"cancelled","direction":"upload","file":"day.rdi",
                      "items":[{"name":"R1","kind":1,"bytes":5120,"outcome":"done","reason":null},
                               {"name":"R\u00e4","kind":1,"bytes":0,"outcome":"cancelled",
                                "reason":"kept as it was"}],
                      "bytes":5120,"seconds":2.457,"message":"Upload cancelled\nR1 stored"})"));

    // A default report gives done, download, no items and zero counts, with null where no file or
    // message exists.
    const wl::TransferReport unbegun;
    EXPECT_EQ(nlohmann::json::parse(wl::cli::ClosingJson(unbegun)),
              nlohmann::json::parse(R"({"outcome":"done","direction":"download","file":null,
                                        "items":[],"bytes":0,"seconds":0,"message":null})"));
}

// A width of 0 means no cut. Otherwise the line keeps at most one character less than the width:
// 28 columns allow 27 characters, so only " R1" of the text fits. At 27 columns, 26 characters
// leave room for just one "ü", and that character stays whole.
TEST(ProgressLineText, IsCutToTheTerminalSoThatItNeverWraps) {
    struct Case {
        const char* what;
        std::string text;
        int columns;
        std::string line;
    };
    const Case cases[] = {
        {"no width known", "R1: 1.0 of 2.0 MB", 0, "Downloading day.rdx  42% R1: 1.0 of 2.0 MB"},
        {"wide enough", "R1", 80, "Downloading day.rdx  42% R1"},
        {"cut, the cursor's column kept free", "R1: 1.0 of 2.0 MB", 28,
         "Downloading day.rdx  42% R1"},
        {"no text", "", 80, "Downloading day.rdx  42%"},
        // Characters count, not bytes, and none is cut in two.
        {"UTF-8 counted by character", "\xC3\xBC\xC3\xBC\xC3\xBC", 27,
         "Downloading day.rdx  42% \xC3\xBC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wl::cli::ProgressLineText("Downloading day.rdx", 42, c.text, c.columns), c.line)
            << c.what;
    }
}

// Only a guard still alive at the call keeps its file on the list. committed.part's guard was
// destroyed first, so that file stays. The finished output out.rdx was never registered and keeps
// its earlier content. staged is reset only after its file is already gone.
TEST(RemovedOnAbruptExit, RemovesTheFilesRegisteredAndOnlyThose) {
    wl::test::TempFolder temp;
    wl::test::WriteFile(temp / "out.rdx.a1b2c3.part", "half");
    wl::test::WriteFile(temp / "committed.part", "whole");
    wl::test::WriteFile(temp / "out.rdx", "earlier");
    auto staged = std::make_unique<wl::RemovedOnAbruptExit>(temp / "out.rdx.a1b2c3.part");
    { const wl::RemovedOnAbruptExit committed(temp / "committed.part"); }
    wl::RemoveFilesOnAbruptExit();
    EXPECT_FALSE(fs::exists(temp / "out.rdx.a1b2c3.part"));
    EXPECT_TRUE(fs::exists(temp / "committed.part"));
    EXPECT_EQ(wl::test::ReadFile(temp / "out.rdx"), "earlier");
    staged.reset();
}

// The checker the end-to-end tests rely on must refuse what the schemas refuse.
TEST(JsonSchemaCheck, RefusesWhatTheWrittenSchemasRefuse) {
    // The schema is taken by name from the docs markdown, the same source the end-to-end checks
    // use.
    const nlohmann::json schema = wl::test::SchemaInDocument(
        fs::path(WAYLOAD_SOURCE_DIR) / "docs" / "progress-json.md", "progress-line");
    ASSERT_TRUE(schema.is_object());
    const nlohmann::json good = nlohmann::json::parse(
        R"({"stage":"packing","item":"R1","bytes_done":1,"bytes_total":null,"percent":1.5,
            "seconds_left":null,"cancel":"stops"})");
    EXPECT_TRUE(wl::test::SchemaViolations(schema, good).empty());
    struct Case {
        const char* field;
        nlohmann::json value;
    };
    // Each case changes one field of a valid object. "extra" shows the schema refuses unknown
    // fields, and the erased seconds_left below shows that a field allowed to be null must still
    // be present.
    const Case bad[] = {
        {"stage", "Packing"},  {"item", nullptr},    {"bytes_done", 1.5},
        {"bytes_done", -1},    {"bytes_total", "1"}, {"percent", 100.5},
        {"seconds_left", "3"}, {"cancel", "maybe"},  {"extra", 1},
    };
    for (const Case& c : bad) {
        nlohmann::json value = good;
        value[c.field] = c.value;
        EXPECT_FALSE(wl::test::SchemaViolations(schema, value).empty()) << c.field;
    }
    nlohmann::json missing = good;
    missing.erase("seconds_left");
    EXPECT_FALSE(wl::test::SchemaViolations(schema, missing).empty());
}

}  // namespace
