// wayload-cli keeps every transfer in the user's journal, lists it with `history`, and notes the
// analyzer folders a download exported before.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/cli/run_cli.h"
#include "tests/cli/scoped_environment.h"
#include "tests/support/host.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using wl::test::RunCli;
using wl::test::TempFolder;
using wl::test::WriteFile;

// std::getline drops each '\n' and keeps a last line that has none, without adding an empty entry
// after a trailing '\n'. So "" gives no lines and "a\nb\n" gives two, which lets the tests count
// records by counting lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each test starts from a fresh temp folder that holds an analyzer tree "tkb" with one route
// folder R1 and one data folder D1. The state variable points the CLI's state directory into the
// same folder, so the journal is written under temp/state.
class CliHistoryTest : public testing::Test {
  protected:
    CliHistoryTest() {
        WriteFile(temp / "tkb/TKBRoute/R1/a.txt", "alpha");
        // "measured" is 8 bytes, the size the JSON record of D1 is checked for below.
        WriteFile(temp / "tkb/TKBanalyser/D1/data.bin", "measured");
    }

    TempFolder temp;
    // This member is declared after temp, so temp is built first and its path is ready when the
    // variable's value is formed.
    wl::test::ScopedEnvironment state{wl::test::kOnWindows ? "LOCALAPPDATA" : "XDG_STATE_HOME",
                                      (temp / "state").string()};
};

TEST_F(CliHistoryTest, ListsTransfersNewestLastAndNarrowsThem) {
    // Before any transfer there is no journal yet, and history prints nothing and exits 0 rather
    // than failing.
    wl::test::Outcome empty = RunCli(temp.path(), {"history"});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out, "");

    // The first download names both folders with --select, so the second download, which selects
    // nothing, finds both in the journal.
    ASSERT_EQ(
        RunCli(temp.path(), {"download", "--analyzer", "tkb", "--select", "R1", "D1", "first.rdx"})
            .exitCode,
        0);
    // Without --select the folders exported before are noted, ticked or not.
    const wl::test::Outcome second =
        RunCli(temp.path(), {"download", "--analyzer", "tkb", "second"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    for (const char* name : {"R1", "D1"}) {
        EXPECT_TRUE(Contains(second.err, std::string("wayload-cli: ") + name + " was exported on "))
            << second.err;
    }
    EXPECT_TRUE(Contains(second.err, (temp / "first.rdx").string())) << second.err;
    // The journal is kept as JSON lines in a file under the state directory.
    EXPECT_TRUE(fs::exists(temp / "state/wayload/transfers.jsonl"));

    const wl::test::Outcome listed = RunCli(temp.path(), {"history"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const std::vector<std::string> lines = Lines(listed.out);
    ASSERT_EQ(lines.size(), 2u) << listed.out;
    EXPECT_TRUE(Contains(lines[0], "  download  done  TKBMax")) << lines[0];
    EXPECT_TRUE(Contains(lines[0], (temp / "first.rdx").string())) << lines[0];
    EXPECT_TRUE(Contains(lines[1], (temp / "second.rdx").string())) << lines[1];

    const wl::test::Outcome json = RunCli(temp.path(), {"history", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::vector<std::string> records = Lines(json.out);
    ASSERT_EQ(records.size(), 2u);
    // Items keep the order they were selected in, so index 1 is D1, with the 8 bytes of data.bin.
    const nlohmann::json first = nlohmann::json::parse(records[0]);
    EXPECT_EQ(first["direction"], "download");
    EXPECT_EQ(first["outcome"], "done");
    ASSERT_EQ(first["items"].size(), 2u);
    EXPECT_EQ(first["items"][1]["name"], "D1");
    EXPECT_EQ(first["items"][1]["bytes"], 8);
    EXPECT_TRUE(first["items"][1]["fingerprint"].get<std::string>().starts_with("fnv1a64:"));

    struct Case {
        std::vector<std::string> arguments;
        size_t lines;
    };
    // --file matches a bare name taken from the working folder as well as a full path. --since
    // takes a date or a date-time with a zone. Combined filters must all hold, so only second.rdx
    // passes both in the fifth case.
    const Case cases[] = {
        {{"history", "--file", "first.rdx"}, 1},
        {{"history", "--file", (temp / "second.rdx").string()}, 1},
        {{"history", "--file", "other.rdx"}, 0},
        {{"history", "--since", "2000-01-01"}, 2},
        {{"history", "--since", "2000-01-01T00:00Z", "--file", "second.rdx"}, 1},
        {{"history", "--since", "2999-01-01"}, 0},
    };
    for (const Case& c : cases) {
        const wl::test::Outcome narrowed = RunCli(temp.path(), c.arguments);
        EXPECT_EQ(narrowed.exitCode, 0) << narrowed.err;
        // The last argument is streamed so that a failing case can be told apart from the others.
        EXPECT_EQ(Lines(narrowed.out).size(), c.lines) << c.arguments.back();
    }
    // A --since that is not a date is a usage error, exit code 2, and the message quotes the value
    // given.
    const wl::test::Outcome bad = RunCli(temp.path(), {"history", "--since", "yesterday"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(Contains(bad.err, "--since: 'yesterday'")) << bad.err;
}

// A regular file sits where the state folder would be created, so the journal cannot be written.
// The download must still exit 0 and leave its own output behind, which shows that journal
// failures are reported but never turn a finished transfer into a failed one.
TEST_F(CliHistoryTest, AJournalThatCannotBeKeptLeavesTheTransferDone) {
    WriteFile(temp / "state", "a file where the state folder should be");
    const wl::test::Outcome done =
        RunCli(temp.path(), {"download", "--analyzer", "tkb", "--select", "D1", "day.rdx"});
    EXPECT_EQ(done.exitCode, 0) << done.err;
    EXPECT_TRUE(fs::exists(temp / "day.rdx"));
    const std::string note = "The transfer journal could not be kept: ";
    const std::string said = done.out + done.err;
    ASSERT_TRUE(Contains(said, note)) << said;
    // The first and last positions being equal means the note is said exactly once, on stdout and
    // stderr taken together.
    EXPECT_EQ(said.find(note), said.rfind(note));
}

}  // namespace
