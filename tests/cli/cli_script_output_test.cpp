// download and upload as a script runs them: the progress as JSON lines and the closing object,
// checked against the schemas written down for scripts' authors; and Ctrl-C typed at a running
// download on its terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/utf16.h"
#include "tests/cli/cli_on_terminal.h"
#include "tests/cli/json_schema_check.h"
#include "tests/cli/run_cli.h"
#include "tests/cli/scoped_environment.h"
#include "tests/support/host.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using wl::test::CliOnTerminal;
using wl::test::Outcome;
using wl::test::ReadFile;
using wl::test::RunCli;
using wl::test::SchemaViolations;
using wl::test::SimProcess;
using wl::test::TempFolder;
using wl::test::WriteFile;

using Strings = std::vector<std::string>;

const fs::path kSchemas = fs::path(WAYLOAD_SOURCE_DIR) / "docs" / "progress-json.md";

// The lines of `text`, without their ends ("\n", or a terminal's "\r\n").
Strings Lines(const std::string& text) {
    Strings lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The progress lines among the lines of stderr, each checked against its schema.
std::vector<json> ProgressLines(const std::string& err) {
    static const json schema = wl::test::SchemaInDocument(kSchemas, "progress-line");
    EXPECT_TRUE(schema.is_object()) << "no progress-line schema in " << kSchemas;
    std::vector<json> lines;
    for (const std::string& line : Lines(err)) {
        const size_t start = line.find('{');  // after the "^C" the terminal echoes
        if (start == std::string::npos) {
            continue;
        }
        const json value = json::parse(line.substr(start), nullptr, false);
        EXPECT_FALSE(value.is_discarded()) << line;
        for (const std::string& violation : SchemaViolations(schema, value)) {
            ADD_FAILURE() << line << "\n" << violation;
        }
        lines.push_back(value);
    }
    return lines;
}

// The closing object: the last line of stdout, checked against its schema.
json ClosingObject(const std::string& out) {
    static const json schema = wl::test::SchemaInDocument(kSchemas, "closing-object");
    EXPECT_TRUE(schema.is_object()) << "no closing-object schema in " << kSchemas;
    const Strings lines = Lines(out);
    if (lines.empty()) {
        ADD_FAILURE() << "nothing on stdout";
        return nullptr;
    }
    const json value = json::parse(lines.back(), nullptr, false);
    if (!value.is_object()) {
        ADD_FAILURE() << "no closing object last on stdout:\n" << out;
        return nullptr;
    }
    for (const std::string& violation : SchemaViolations(schema, value)) {
        ADD_FAILURE() << lines.back() << "\n" << violation;
    }
    return value;
}

Strings ItemNames(const json& closing) {
    Strings names;
    for (const json& item : closing.value("items", json::array())) {
        names.push_back(item.value("name", ""));
    }
    return names;
}

TEST(CliScriptOutput, ADemoDownloadAndUploadTellTheirProgressAndTheirEnd) {
    TempFolder temp;
    const wl::test::ScopedEnvironment data(wl::test::kOnWindows ? "LOCALAPPDATA" : "XDG_DATA_HOME",
                                           wl::PathToUtf8(temp / "data"));
    const Outcome download =
        RunCli(temp.path(), {"--demo", "download", "--progress", "json", "--json", "--select",
                             "Cooling pumps", "Cooling pumps 2026-12-10", "day"});
    ASSERT_EQ(download.exitCode, 0) << download.err;
    const std::vector<json> downloading = ProgressLines(download.err);
    ASSERT_FALSE(downloading.empty());
    // Beside them on stderr only the closing message: a script tells them by their "{".
    EXPECT_EQ(Lines(download.err).size(), downloading.size() + 1) << download.err;
    EXPECT_EQ(Lines(download.err).back(), "Routes saved into 'day.rdx'");
    // Each folder is named while it is packed; before the first, no stage is named yet.
    Strings packed;
    for (const json& line : downloading) {
        if (line["stage"] == "none") {
            EXPECT_TRUE(packed.empty()) << line;
            continue;
        }
        EXPECT_EQ(line["stage"], "packing") << line;
        if (packed.empty() || packed.back() != line["item"]) {
            packed.push_back(line["item"]);
        }
    }
    EXPECT_EQ(packed, (Strings{"Cooling pumps", "Cooling pumps 2026-12-10"}));
    const json downloaded = ClosingObject(download.out);
    EXPECT_EQ(downloaded["outcome"], "done");
    EXPECT_EQ(downloaded["direction"], "download");
    EXPECT_EQ(downloaded["file"], "day.rdx");
    EXPECT_EQ(ItemNames(downloaded), (Strings{"Cooling pumps", "Cooling pumps 2026-12-10"}));
    EXPECT_GT(downloaded["bytes"], 0);
    EXPECT_EQ(downloaded["message"], "Routes saved into 'day.rdx'");
    // The object alone on stdout, for a script to parse as it is.
    EXPECT_EQ(Lines(download.out).size(), 1u) << download.out;

    fs::remove_all(temp / "data/wayload/demo/TKB_DEMO/TKBRoute/Cooling pumps");
    const Outcome upload = RunCli(
        temp.path(), {"--demo", "--yes", "upload", "--progress", "json", "--json", "day.rdx"});
    ASSERT_EQ(upload.exitCode, 0) << upload.err;
    const std::vector<json> uploading = ProgressLines(upload.err);
    ASSERT_FALSE(uploading.empty());
    const auto named = std::find_if(uploading.begin(), uploading.end(),
                                    [](const json& line) { return line["stage"] != "none"; });
    ASSERT_NE(named, uploading.end());
    EXPECT_EQ((*named)["stage"], "unpacking");
    EXPECT_EQ((*named)["item"], "Cooling pumps");
    const json uploaded = ClosingObject(upload.out);
    EXPECT_EQ(uploaded["outcome"], "done");
    EXPECT_EQ(uploaded["direction"], "upload");
    EXPECT_EQ(uploaded["file"], "day.rdx");
    EXPECT_EQ(ItemNames(uploaded), (Strings{"Cooling pumps", "Cooling pumps 2026-12-10"}));
}

TEST(CliScriptOutput, ATransferThatEndsEarlyStillClosesWithItsObject) {
    TempFolder temp;
    WriteFile(temp / "tkb" / "TKBRoute" / "R1" / "a.txt", "alpha");
    WriteFile(temp / "day.rdx", "earlier");
    struct Case {
        const char* what;
        Strings args;
        const char* outcome;
        json file;
        json message;
    };
    const Case cases[] = {
        {"no analyzer there",
         {"download", "--json", "--analyzer", "none", "day"},
         "failed",
         nullptr,
         "none: is not a folder"},
        {"the earlier export kept",
         {"download", "--json", "--no", "--analyzer", "tkb", "day"},
         "cancelled",
         nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunCli(temp.path(), c.args);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
        const json closing = ClosingObject(outcome.out);
        EXPECT_EQ(closing["outcome"], c.outcome);
        EXPECT_EQ(closing["file"], c.file);
        EXPECT_EQ(closing["items"], json::array());
        EXPECT_EQ(closing["message"], c.message);
    }
    EXPECT_EQ(ReadFile(temp / "day.rdx"), "earlier");
}

// A serial download slow enough to be caught reading its data block: the simulator carries the
// bytes at the line's own speed, and is held still while Ctrl-C is typed.
class CliCtrlC : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const auto why = wl::test::SimulatorUnavailable()) {
            GTEST_SKIP() << *why;
        }
        if (wl::test::kOnWindows) {
            GTEST_SKIP() << "no pseudo-terminal to type Ctrl-C on";
        }
        WriteFile(temp / "sim" / "route.bdl", wl::test::RandomBytes(2000, 5));
        WriteFile(temp / "sim" / "data.bdl", wl::test::RandomBytes(600000, 6));
        WriteFile(temp / "x.rvx", "earlier");
        sim.emplace(Strings{"--paced", "--route", (temp / "sim" / "route.bdl").string(), "--data",
                            (temp / "sim" / "data.bdl").string()});
        ASSERT_FALSE(sim->port().empty());
    }

    // The download started on its terminal and caught reading the data block, the simulator
    // held still.
    std::unique_ptr<CliOnTerminal> StartCaught() {
        auto cli = std::make_unique<CliOnTerminal>(
            temp.path(),
            Strings{"--port", sim->port(), "--driver", wl::test::kPortDriver, "--serial", "--yes",
                    "download", "--progress", "json", "--json", "x"});
        EXPECT_TRUE(cli->ok());
        EXPECT_TRUE(cli->WaitFor("\"stage\":\"reading_data\"", 20000));
        sim->Pause();
        return cli;
    }

    // Nothing left of the export: the earlier file as it was, no staged file beside it.
    void ExpectNothingLeft() {
        EXPECT_TRUE(ReadFile(temp / "x.rvx") == "earlier");
        EXPECT_EQ(wl::test::FolderNames(temp.path()), (Strings{".tmp", "sim", "x.rvx"}));
    }

    TempFolder temp;
    std::optional<SimProcess> sim;
};

TEST_F(CliCtrlC, StopsTheDownloadAtItsNextSafePointAndExits130) {
    const auto cli = StartCaught();
    cli->PressCtrlC();
    sim->Resume();
    const Outcome outcome = cli->Finish();
    EXPECT_EQ(outcome.exitCode, 130) << outcome.err;
    const json closing = ClosingObject(outcome.out);
    EXPECT_EQ(closing["outcome"], "cancelled");
    EXPECT_EQ(closing["direction"], "download");
    ExpectNothingLeft();
    // The work folder stands ready for the next download, with no block of this one in it.
    if (fs::exists(temp / ".tmp" / "rvx")) {
        EXPECT_EQ(wl::test::FolderNames(temp / ".tmp" / "rvx"), Strings{});
    }
}

TEST_F(CliCtrlC, ASecondCtrlCEndsTheProgramAtOnce) {
    const auto cli = StartCaught();
    cli->PressCtrlC();
    // Two presses at once are one signal: the second comes once the first was taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cli->PressCtrlC();
    // It ends while the instrument is still held still, without waiting for its next piece.
    const Outcome outcome = cli->Finish();
    sim->Resume();
    EXPECT_EQ(outcome.exitCode, 130) << outcome.err;
    EXPECT_EQ(outcome.out.find('{'), std::string::npos) << "no closing object: " << outcome.out;
    ExpectNothingLeft();
}

}  // namespace

namespace {

// Ctrl-C while the serial instrument erases its memory: stopping now would leave it empty, so the
// question is asked once more on the terminal, and only a Yes stops the upload.
TEST(CliCtrlCWhileErasing, AsksOnceMoreAndStopsOnlyOnAYes) {
    if (const auto why = wl::test::SimulatorUnavailable()) {
        GTEST_SKIP() << *why;
    }
    if (wl::test::kOnWindows) {
        GTEST_SKIP() << "no pseudo-terminal to type Ctrl-C on";
    }
    TempFolder temp;
    const std::string route = wl::test::RandomBytes(9000, 4);
    WriteFile(temp / "Route" / "route.bdl", route);
    ASSERT_EQ(RunCli(temp.path(), {"pack", "--type", "1", "x.rvi", "Route"}).exitCode, 0);
    struct Case {
        const char* answer;
        int exitCode;
        const char* outcome;
        bool stored;
    };
    for (const Case& c : {Case{"n", 0, "done", true}, Case{"y", 130, "cancelled", false}}) {
        SCOPED_TRACE(c.answer);
        const fs::path received = temp / (std::string("received-") + c.answer);
        // Each erase takes the instrument a second: long enough to be caught in it.
        SimProcess sim(
            {"--received", received.string(), "--clr-busy-ms", "1000", "--cld-busy-ms", "1000"});
        ASSERT_FALSE(sim.port().empty());
        CliOnTerminal cli(temp.path(),
                          {"--port", sim.port(), "--driver", wl::test::kPortDriver, "--serial",
                           "upload", "--progress", "json", "--json", "x.rvi"});
        // The questions are asked on the terminal (stderr, with --json); the answers wait there
        // until read. The
        // erase is allowed ahead; the answer to stopping is typed after Ctrl-C, which empties
        // what was typed before it.
        cli.Type("y\n");
        ASSERT_TRUE(cli.WaitFor("\"stage\":\"erasing_", 20000));
        cli.PressCtrlC();
        cli.Type(std::string(c.answer) + "\n");
        const Outcome outcome = cli.Finish();
        // Asked once more, in the words of what stopping would do.
        EXPECT_NE(outcome.err.find("Stopping now leaves it empty"), std::string::npos)
            << outcome.err;
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_EQ(ClosingObject(outcome.out)["outcome"], c.outcome);
        ProgressLines(outcome.err);
        // The simulator writes what it received right after acknowledging the last piece.
        for (int i = 0; i < 50 && c.stored && !fs::exists(received); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(fs::exists(received), c.stored);
        if (c.stored) {
            EXPECT_TRUE(ReadFile(received) == route);
        }
    }
}

}  // namespace

namespace {

// Ctrl-C during an analyzer upload: the route being unpacked is given up with the old one kept
// whole, the routes already stored stay, and the closing message and object list both. The
// upload is caught at its question whether to overwrite the old route, answered Yes after Ctrl-C.
TEST(CliCtrlCDuringAnAnalyzerUpload, KeepsTheRoutesStoredAndTheOldRouteWhole) {
    if (wl::test::kOnWindows) {
        GTEST_SKIP() << "no pseudo-terminal to type Ctrl-C on";
    }
    TempFolder temp;
    for (const char* route : {"R0", "R1", "R2"}) {
        for (const char* file : {"a", "b", "c"}) {
            WriteFile(temp / "source" / route / file, std::string(route) + file);
        }
    }
    ASSERT_EQ(
        RunCli(temp.path(), {"pack", "routes.rdi", "source/R0", "source/R1", "source/R2"}).exitCode,
        0);
    WriteFile(temp / "tkb" / "TKBRoute" / "R1" / "old.txt", "old");
    CliOnTerminal cli(
        temp.path(), {"upload", "--analyzer", "tkb", "--progress", "json", "--json", "routes.rdi"});
    ASSERT_TRUE(cli.WaitFor("Overwrite following route 'R1' in instrument? [y/N] ", 20000));
    cli.PressCtrlC();
    cli.Type("y\n");
    const Outcome outcome = cli.Finish();
    EXPECT_EQ(outcome.exitCode, 130) << outcome.out;
    ProgressLines(outcome.err);
    const json closing = ClosingObject(outcome.out);
    EXPECT_EQ(closing["outcome"], "cancelled");
    ASSERT_EQ(ItemNames(closing), (Strings{"R0", "R1", "R2"}));
    EXPECT_EQ(closing["items"][0]["outcome"], "done");
    EXPECT_EQ(closing["items"][1]["outcome"], "cancelled");
    EXPECT_EQ(closing["items"][2]["outcome"], "cancelled");
    EXPECT_NE(closing["items"][1]["reason"], nullptr);
    // The one closing message says what was stored and what was not.
    const std::string message = closing.value("message", "");
    EXPECT_NE(message.find("R0"), std::string::npos) << message;
    EXPECT_NE(message.find("R1"), std::string::npos) << message;
    EXPECT_EQ(wl::test::FolderNames(temp / "tkb" / "TKBRoute"), (Strings{"R0", "R1"}));
    EXPECT_EQ(wl::test::FolderNames(temp / "tkb" / "TKBRoute" / "R0"), (Strings{"a", "b", "c"}));
    EXPECT_EQ(wl::test::FolderNames(temp / "tkb" / "TKBRoute" / "R1"), Strings{"old.txt"});
    EXPECT_EQ(ReadFile(temp / "tkb" / "TKBRoute" / "R1" / "old.txt"), "old");
}

}  // namespace

namespace {

// Ctrl-C while an analyzer download asks whether to replace the earlier export: the question is
// still answered, then the download stops before it writes anything.
TEST(CliCtrlCDuringAnAnalyzerDownload, LeavesTheEarlierExportAsItWas) {
    if (wl::test::kOnWindows) {
        GTEST_SKIP() << "no pseudo-terminal to type Ctrl-C on";
    }
    TempFolder temp;
    WriteFile(temp / "tkb" / "TKBRoute" / "R1" / "a", wl::test::RandomBytes(100000, 7));
    WriteFile(temp / "day.rdx", "earlier");
    CliOnTerminal cli(temp.path(), {"download", "--analyzer", "tkb", "--json", "day"});
    ASSERT_TRUE(cli.WaitFor("'day.rdx' already exists. Replace it? [y/N] ", 20000));
    cli.PressCtrlC();
    cli.Type("y\n");
    const Outcome outcome = cli.Finish();
    EXPECT_EQ(outcome.exitCode, 130) << outcome.out;
    const json closing = ClosingObject(outcome.out);
    EXPECT_EQ(closing["outcome"], "cancelled");
    EXPECT_EQ(closing["file"], "day.rdx");
    EXPECT_TRUE(ReadFile(temp / "day.rdx") == "earlier");
    EXPECT_EQ(wl::test::FolderNames(temp.path()), (Strings{".tmp", "day.rdx", "tkb"}));
}

}  // namespace
