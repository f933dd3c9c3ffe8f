// wayload-cli download and upload as a user runs them: the real program against analyzer folders
// and the simulated serial instrument, answering questions by flag or on a terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "common/utf16.h"
#include "container/container_file.h"
#include "platform/environment.h"
#include "platform/file_error.h"
#include "tests/cli/run_cli.h"
#include "tests/cli/scoped_environment.h"
#include "tests/support/host.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using wl::test::FolderNames;
using wl::test::kOnWindows;
using wl::test::Outcome;
using wl::test::ReadFile;
using wl::test::RunCli;
using wl::test::ScopedEnvironment;
using wl::test::SimProcess;
using wl::test::TempFolder;
using wl::test::Terminals;
using wl::test::TreeSnapshot;
using wl::test::WriteFile;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The projects of a container as "type name", in their order.
std::vector<std::string> Projects(const fs::path& file) {
    BDL::ContainerFile container;
    if (!container.Open(file)) {
        return {"cannot be opened"};
    }
    std::vector<std::string> projects;
    for (const auto& project : container.GetProjectList().projects) {
        projects.push_back(std::to_string(project->type) + " " + wl::Utf16ToUtf8(project->name));
    }
    return projects;
}

using Strings = std::vector<std::string>;
using Snapshot = std::vector<std::pair<std::string, std::string>>;

class CliTransferTest : public ::testing::Test {
  protected:
    // A TKB analyzer below `root`: routes R1 and R2, measured data D1.
    static void LayOutAnalyzer(const fs::path& root, const fs::path& routes = "TKBRoute",
                               const fs::path& data = "TKBanalyser") {
        WriteFile(root / routes / "R1" / "a.txt", "alpha");
        WriteFile(root / routes / "R1" / "S" / "F", "0123456789");
        WriteFile(root / routes / "R2" / "b.txt", "beta");
        WriteFile(root / data / "D1" / "data.bin", wl::test::RandomBytes(20000, 1));
    }

    // routes.rdi holding the routes of the analyzer laid out below "source".
    void PackRoutes() {
        ASSERT_EQ(
            RunCli(temp.path(), {"pack", "routes.rdi", "source/TKBRoute/R1", "source/TKBRoute/R2"})
                .exitCode,
            0);
    }

    TempFolder temp;
};

TEST_F(CliTransferTest, DownloadPacksTheSelectedAnalyzerFolders) {
    LayOutAnalyzer(temp / "tkb");
    LayOutAnalyzer(temp / "tka" / "TKA", "route", "analyzer");
    struct Case {
        Strings args;
        std::string written;  // the export file, with the extension the chooser adds
        Strings projects;
    };
    const Case cases[] = {
        {{"--analyzer", "tkb", "--select", "R1", "D1", "out.rdx"}, "out.rdx", {"1 R1", "2 D1"}},
        // By itself the selection ticks the routes.
        {{"--analyzer", "tkb", "day"}, "day.rdx", {"1 R1", "1 R2"}},
        {{"--analyzer", "tka", "--model", "TKA", "--select", "D1", "R1", "a.rdx"},
         "a.rdx",
         {"1 R1", "2 D1"}},
        {{"--analyzer", "tkb", "--model", "TKC", "--select", "D1", "c.rdx"}, "c.rdx", {"2 D1"}},
    };
    for (const Case& c : cases) {
        Strings args = c.args;
        args.insert(args.begin(), "download");
        // A journal of its own: the folders another case exported would be noted on stderr.
        const ScopedEnvironment state(kOnWindows ? "LOCALAPPDATA" : "XDG_STATE_HOME",
                                      (temp / ("state-" + c.written)).string());
        const Outcome outcome = RunCli(temp.path(), args);
        EXPECT_EQ(outcome.exitCode, 0) << c.written << outcome.err;
        EXPECT_EQ(outcome.out, "Routes saved into '" + c.written + "'\n");
        EXPECT_EQ(outcome.err, "");  // not a terminal: no progress line
        EXPECT_EQ(Projects(temp / c.written), c.projects) << c.written;
    }

    // The folders themselves travel: unpacked again they equal the analyzer's.
    ASSERT_EQ(RunCli(temp.path(), {"extract", "a.rdx", "back"}).exitCode, 0);
    EXPECT_EQ(TreeSnapshot(temp / "back" / "R1"),
              TreeSnapshot(temp / "tka" / "TKA" / "route" / "R1"));
    EXPECT_EQ(TreeSnapshot(temp / "back" / "D1"),
              TreeSnapshot(temp / "tka" / "TKA" / "analyzer" / "D1"));
}

TEST_F(CliTransferTest, UploadStoresTheRoutesInAFreshAnalyzer) {
    LayOutAnalyzer(temp / "source");
    PackRoutes();
    fs::create_directory(temp / "fresh");
    // The chooser adds ".rdi" to a name without an extension.
    const Outcome outcome =
        RunCli(temp.path(), {"upload", "--analyzer", "fresh", "--yes", "routes"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "Following routes were uploaded into instrument : \nR1\nR2\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(FolderNames(temp / "fresh"), Strings{"TKBRoute"});
    EXPECT_EQ(TreeSnapshot(temp / "fresh" / "TKBRoute"),
              TreeSnapshot(temp / "source" / "TKBRoute"));
}

// An existing route is replaced only after a Yes: from --yes or typed on the terminal. Anything
// else, the end of input, or no terminal to ask on keep it, and the upload counts as refused.
TEST_F(CliTransferTest, AnExistingRouteIsReplacedOnlyAfterAYes) {
    LayOutAnalyzer(temp / "source");
    PackRoutes();
    const std::string question = "Overwrite following route 'R1' in instrument? [y/N] ";
    const Snapshot old = {{"old.txt", "old"}};
    struct Case {
        std::string what;
        Strings flags;
        std::optional<std::string> typed;
        bool replaced;
        std::string shownAnswer;  // what follows the question on stdout
    };
    const Case cases[] = {
        {"--yes", {"--yes"}, std::nullopt, true, "y\n"},
        {"--no", {"--no"}, std::nullopt, false, "n\n"},
        // stdout is no terminal here: it records the answer typed, as it does the flags'.
        {"typed y", {}, "y\n", true, "y\n"},
        {"typed Yes", {}, " Yes \n", true, " Yes \n"},
        {"typed n", {}, "n\n", false, "n\n"},
        {"typed maybe", {}, "maybe\n", false, "maybe\n"},
        {"end of input", {}, "\x04", false, "\n"},
        {"no terminal", {}, std::nullopt, false, "n\n"},
    };
    for (const Case& c : cases) {
        if (kOnWindows && c.typed) {
            continue;  // typed on a pseudo-terminal, which only Linux has
        }
        fs::remove_all(temp / "analyzer");
        WriteFile(temp / "analyzer" / "TKBRoute" / "R1" / "old.txt", "old");
        Strings args = {"upload", "--analyzer", "analyzer"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back("routes.rdi");
        const Outcome outcome = RunCli(temp.path(), args, {c.typed, false, std::nullopt});

        EXPECT_EQ(outcome.out.rfind(question + c.shownAnswer, 0), 0u) << c.what << outcome.out;
        EXPECT_EQ(FolderNames(temp / "analyzer" / "TKBRoute"), (Strings{"R1", "R2"})) << c.what;
        EXPECT_EQ(TreeSnapshot(temp / "analyzer" / "TKBRoute" / "R2"),
                  TreeSnapshot(temp / "source" / "TKBRoute" / "R2"))
            << c.what;
        const Snapshot r1 = TreeSnapshot(temp / "analyzer" / "TKBRoute" / "R1");
        if (c.replaced) {
            EXPECT_EQ(outcome.exitCode, 0) << c.what << outcome.err;
            EXPECT_EQ(r1, TreeSnapshot(temp / "source" / "TKBRoute" / "R1")) << c.what;
            EXPECT_EQ(outcome.err, "") << c.what;
        } else {
            EXPECT_EQ(outcome.exitCode, 1) << c.what;
            EXPECT_EQ(r1, old) << c.what;
            EXPECT_TRUE(Contains(outcome.out,
                                 "Following routes were NOT uploaded into instrument : \nR1\n"))
                << c.what << outcome.out;
            EXPECT_TRUE(Contains(outcome.err, "wayload-cli: upload: not every route was stored\n"))
                << c.what << outcome.err;
        }
        EXPECT_EQ(Contains(outcome.err, "no terminal to ask on: answered No"),
                  c.what == "no terminal")
            << c.what << outcome.err;
    }
}

// The save chooser asks before it replaces an earlier export; a No cancels the download.
TEST_F(CliTransferTest, AnEarlierExportIsReplacedOnlyAfterAYes) {
    LayOutAnalyzer(temp / "tkb");
    struct Case {
        Strings flags;
        std::optional<std::string> typed;
        bool replaced;
    };
    const Case cases[] = {
        {{"--no"}, std::nullopt, false},
        {{}, std::nullopt, false},
        {{}, "y\n", true},
    };
    for (const Case& c : cases) {
        if (kOnWindows && c.typed) {
            continue;  // typed on a pseudo-terminal, which only Linux has
        }
        WriteFile(temp / "out.rdx", "earlier");
        Strings args = {"download", "--analyzer", "tkb"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back("out.rdx");
        const Outcome outcome = RunCli(temp.path(), args, {c.typed, false, std::nullopt});
        const std::string question = "'out.rdx' already exists. Replace it? [y/N] ";
        EXPECT_EQ(outcome.out.rfind(question, 0), 0u) << outcome.out;
        if (c.replaced) {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
            EXPECT_EQ(Projects(temp / "out.rdx"), (Strings{"1 R1", "1 R2"}));
        } else {
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_EQ(ReadFile(temp / "out.rdx"), "earlier");
            EXPECT_TRUE(Contains(outcome.err, "wayload-cli: download: cancelled\n")) << outcome.err;
        }
    }
}

TEST_F(CliTransferTest, FailuresAreToldOnStderrAndExitOne) {
    LayOutAnalyzer(temp / "tkb");
    fs::create_directory(temp / "empty");
    WriteFile(temp / "plain-file", "x");
    WriteFile(temp / "plain-file.rdi", "x");
    struct Case {
        Strings args;
        std::string told;  // all of stderr
    };
    const Case cases[] = {
        {{"upload", "--analyzer", "tkb", "--yes", "missing"},
         "wayload-cli: missing.rdi: No such file or directory\n"},
        {{"upload", "--analyzer", "tkb", "--yes", "tkb.rdx"},
         "wayload-cli: tkb.rdx: is not a file\n"},
        // The window's error box, in one line.
        {{"upload", "--analyzer", "tkb", "--yes", "plain-file.rdi"},
         "wayload-cli: plain-file.rdi: Not a container file: shorter than its 8-byte trailer\n"},
        {{"download", "--analyzer", "empty", "x.rdx"}, "No routes(s) were selected!!\n"},
        {{"download", "--analyzer", "tkb", "--select", "R1", "Nope", "R3", "x.rdx"},
         "wayload-cli: --select: the instrument has no folder 'Nope', 'R3'\n"},
        {{"download", "--analyzer", "plain-file", "x.rdx"},
         "wayload-cli: plain-file: is not a folder\n"},
        {{"download", "--analyzer", "tkb", "--select", "R1", "tkb"},
         "wayload-cli: tkb.rdx: is a folder\n"},
        {{"--port", (temp / "no-such-port").string(), "--driver", wl::test::kPortDriver, "--serial",
          "download", "x.rvx"},
         "no instrument connected\n"},
    };
    fs::create_directory(temp / "tkb.rdx");
    const Snapshot before = TreeSnapshot(temp / "tkb");
    for (const Case& c : cases) {
        const Outcome outcome = RunCli(temp.path(), c.args);
        EXPECT_EQ(outcome.exitCode, 1) << c.told;
        EXPECT_EQ(outcome.err, c.told);
        EXPECT_EQ(outcome.out, "");
        EXPECT_FALSE(fs::exists(temp / "x.rdx"));
        EXPECT_EQ(TreeSnapshot(temp / "tkb"), before);
    }

    // Command lines that cannot be read.
    const Strings usage[] = {
        {"--yes", "--no", "upload", "x.rdi"},
        {"--model", "TKA", "upload", "x.rdi"},
        {"--analyzer", "tkb", "--model", "TKZ", "upload", "x.rdi"},
        {"--analyzer", "tkb", "--serial", "upload", "x.rdi"},
    };
    for (const Strings& args : usage) {
        EXPECT_EQ(RunCli(temp.path(), args).exitCode, 2) << args[0] << " " << args[1];
    }
}

TEST_F(CliTransferTest, ProgressLineOnlyOnATerminal) {
    if (kOnWindows) {
        GTEST_SKIP() << "stderr is made a terminal with a pseudo-terminal, which only Linux has";
    }
    LayOutAnalyzer(temp / "tkb");
    const Outcome shown =
        RunCli(temp.path(), {"download", "--analyzer", "tkb", "--select", "R1", "D1", "out.rdx"},
               {std::nullopt, true, std::nullopt});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_EQ(shown.out, "Routes saved into 'out.rdx'\n");
    // One line, redrawn in place, naming the folder being packed; cleared at the end.
    EXPECT_EQ(shown.err.rfind("\r\033[KDownloading out.rdx   0% R1", 0), 0u) << shown.err;
    EXPECT_TRUE(Contains(shown.err, "% D1")) << shown.err;
    // The strip's composed line: the folder and its amount.
    EXPECT_TRUE(Contains(shown.err, "% D1: ") && Contains(shown.err, " of 20.0 KB")) << shown.err;
    EXPECT_EQ(shown.err.find('\n'), std::string::npos) << shown.err;
    EXPECT_EQ(shown.err.substr(shown.err.size() - 4), "\r\033[K");
}

// Command lines as a scripter writes them: every option of a command anywhere on its line and
// in its --help, older lines with the options before the command, the demo for detect too,
// unknown commands named, conflicting options refused wherever they stand, and the progress line
// naming the file with the extension the chooser adds.
TEST_F(CliTransferTest, CommandLinesAsAScripterWritesThem) {
    LayOutAnalyzer(temp / "tkb");
    LayOutAnalyzer(temp / "source");
    PackRoutes();
    fs::create_directory(temp / "fresh");
    WriteFile(temp / "Route" / "route.bdl", wl::test::RandomBytes(3000, 9));
    ASSERT_EQ(RunCli(temp.path(), {"pack", "--type", "1", "serial.rvi", "Route"}).exitCode, 0);
    // The demo analyzer is laid out in the test's folder: the child inherits the data folder.
    const ScopedEnvironment dataFolder(kOnWindows ? "LOCALAPPDATA" : "XDG_DATA_HOME",
                                       wl::PathToUtf8(temp / "data"));
    // Wine names the folder by a drive of its own: there the label alone is compared.
    const std::string demoDrive =
        kOnWindows ? std::string("TKB_DEMO")
                   : wl::PathToUtf8(temp / "data" / "wayload" / "demo" / "TKB_DEMO" / "");
    const std::string commands =
        "the commands are pack, list, extract, verify, detect, download, upload";
    const std::string transferOptions[] = {"--yes",    "--no",       "--demo",
                                           "--serial", "--analyzer", "--model",
                                           "--port",   "--driver",   "--trace"};
    struct Case {
        Strings args;
        int exitCode;
        Strings outHas;
        Strings errHas;
        // What stdout must not hold.
        std::string outLacks = {};
        std::vector<std::pair<std::string, std::string>> environment = {};
        bool stderrTerminal = false;
        bool linuxOnly = false;
    };
    const Strings downloadOptions = [&] {
        Strings options(std::begin(transferOptions), std::end(transferOptions));
        options.push_back("--select");
        return options;
    }();
    const Case cases[] = {
        // Each command's --help lists every option it takes.
        {{"download", "--help"}, 0, downloadOptions, {}},
        {{"upload", "--help"},
         0,
         Strings(std::begin(transferOptions), std::end(transferOptions)),
         {},
         "--select"},
        {{"detect", "--help"},
         0,
         {"--demo", "--serial", "--port", "--driver", "--trace"},
         {},
         "--yes"},
        // The demo before or after the command.
        {{"detect", "--demo"}, 0, {"\tTKBMax\t", demoDrive}, {}},
        {{"--demo", "detect"}, 0, {"\tTKBMax\t", demoDrive}, {}},
        {{"detect", "--demo", "--serial"}, 0, {"3\tPellix S\n"}, {}, "TKB"},
        // Options anywhere on the line, before and after the file.
        {{"download", "day", "--analyzer", "tkb", "--select", "R1"},
         0,
         {"Routes saved into 'day.rdx'\n"},
         {}},
        {{"--analyzer", "fresh", "upload", "routes", "--yes"},
         0,
         {"Following routes were uploaded into instrument : \nR1\nR2\n"},
         {}},
        // The progress line names the file the chooser made of the name given.
        {{"download", "--analyzer", "tkb", "--select", "R1", "x"},
         0,
         {},
         {"\r\033[KDownloading x.rdx "},
         "",
         {},
         true,
         true},
        {{"--demo", "--serial", "download", "y"},
         0,
         {},
         {"Downloading y.rvx "},
         "",
         {},
         true,
         true},
        {{"--demo", "--serial", "--yes", "upload", "serial"},
         0,
         {},
         {"Uploading serial.rvi "},
         "",
         {},
         true,
         true},
        // Unknown commands are named, with the commands there are.
        {{"frobnicate"}, 2, {}, {"wayload-cli: unknown command 'frobnicate'; " + commands}},
        {{"--yes", "--port", "COM3", "frobnicate", "x"},
         2,
         {},
         {"wayload-cli: unknown command 'frobnicate'; " + commands}},
        {{}, 2, {}, {"wayload-cli: a command is needed: pack, list"}},
        // Options that exclude each other, wherever they stand.
        {{"--yes", "upload", "--no", "routes"},
         2,
         {},
         {"wayload-cli: --yes and --no exclude each other\n"}},
        {{"upload", "--analyzer", "tkb", "routes", "--demo"},
         2,
         {},
         {"wayload-cli: --analyzer and --demo exclude each other\n"}},
        {{"download", "--model", "TKA", "x"}, 2, {}, {"wayload-cli: --model needs --analyzer\n"}},
        // libftdi1 cannot open a port by its path: refused, not served by the tty driver.
        {{"detect", "--driver", "libftdi", "--port", "/dev/null"},
         2,
         {},
         {"wayload-cli: --driver libftdi with --port: the libftdi driver finds converters by "
          "their USB description"},
         "",
         {},
         false,
         true},
        {{"--serial", "download", "x"},
         2,
         {},
         {"wayload-cli: WAYLOAD_DRIVER=libftdi with WAYLOAD_PORT: "},
         "",
         {{"WAYLOAD_DRIVER", "libftdi"}, {"WAYLOAD_PORT", "T7310=/dev/null"}},
         false,
         true},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) {
            line += arg + " ";
        }
        SCOPED_TRACE(line);
        if (kOnWindows && c.linuxOnly) {
            continue;  // a terminal for stderr, or the libftdi driver: Linux's alone
        }
        std::vector<std::unique_ptr<ScopedEnvironment>> environment;
        for (const auto& [name, value] : c.environment) {
            environment.push_back(std::make_unique<ScopedEnvironment>(name, value));
        }
        Terminals terminals;
        terminals.stderrTerminal = c.stderrTerminal;
        const Outcome outcome = RunCli(temp.path(), c.args, terminals);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        for (const std::string& part : c.outHas) {
            EXPECT_TRUE(Contains(outcome.out, part)) << part << "\n" << outcome.out;
        }
        for (const std::string& part : c.errHas) {
            EXPECT_TRUE(Contains(outcome.err, part)) << part << "\n" << outcome.err;
        }
        if (!c.outLacks.empty()) {
            EXPECT_FALSE(Contains(outcome.out, c.outLacks)) << outcome.out;
        }
    }
    EXPECT_EQ(Projects(temp / "day.rdx"), Strings{"1 R1"});
    EXPECT_EQ(FolderNames(temp / "fresh" / "TKBRoute"), (Strings{"R1", "R2"}));
}

// The command line reaching the simulated instrument on its terminal, followed by `args`.
Strings SerialLine(const SimProcess& sim, const Strings& args) {
    Strings line = {"--port", sim.port(), "--driver", wl::test::kPortDriver, "--serial"};
    line.insert(line.end(), args.begin(), args.end());
    return line;
}

TEST_F(CliTransferTest, SerialDownloadPacksTheInstrumentsBlocksAsOneRoute) {
    if (const auto why = wl::test::SimulatorUnavailable()) {
        GTEST_SKIP() << *why;
    }
    struct Case {
        const char* what;
        std::string route;
        std::string data;
    };
    const Case cases[] = {
        {"both blocks", wl::test::RandomBytes(5000, 2), wl::test::RandomBytes(30000, 3)},
        {"no measured data yet", wl::test::RandomBytes(5000, 2), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(temp / "sim" / "route.bdl", c.route);
        WriteFile(temp / "sim" / "data.bdl", c.data);
        SimProcess sim({"--route", (temp / "sim" / "route.bdl").string(), "--data",
                        (temp / "sim" / "data.bdl").string()});
        ASSERT_FALSE(sim.port().empty());

        fs::remove(temp / "x.rvx");
        const Outcome download = RunCli(temp.path(), SerialLine(sim, {"download", "x"}));
        ASSERT_EQ(download.exitCode, 0) << download.err;
        EXPECT_EQ(download.out, "Routes saved into 'x.rvx'\n");
        EXPECT_EQ(download.err, "");
        EXPECT_EQ(Projects(temp / "x.rvx"), Strings{"1 Route"});
        fs::remove_all(temp / "back");
        ASSERT_EQ(RunCli(temp.path(), {"extract", "x.rvx", "back"}).exitCode, 0);
        EXPECT_TRUE(TreeSnapshot(temp / "back" / "Route") ==
                    (Snapshot{{"data.bdl", c.data}, {"route.bdl", c.route}}));
    }
}

TEST_F(CliTransferTest, SerialUploadSendsTheRouteOnlyAfterTheEraseIsAllowed) {
    if (const auto why = wl::test::SimulatorUnavailable()) {
        GTEST_SKIP() << *why;
    }
    const fs::path received = temp / "received.bdl";
    // Erasing answers at once, so the upload does not wait the instrument's erase time.
    SimProcess sim({"--received", received.string(), "--clr-busy-ms", "0", "--cld-busy-ms", "0"});
    ASSERT_FALSE(sim.port().empty());
    const std::string route = wl::test::RandomBytes(9000, 4);
    WriteFile(temp / "Route" / "route.bdl", route);
    ASSERT_EQ(RunCli(temp.path(), {"pack", "--type", "1", "x.rvi", "Route"}).exitCode, 0);
    const std::string question = "Instrument memory will be erased !\nContinue? [y/N] ";

    const Outcome declined = RunCli(temp.path(), SerialLine(sim, {"--no", "upload", "x"}));
    EXPECT_EQ(declined.exitCode, 1);
    EXPECT_EQ(declined.out, question + "n\n");
    EXPECT_EQ(declined.err, "wayload-cli: upload: cancelled\n");

    const Outcome uploaded = RunCli(temp.path(), SerialLine(sim, {"--yes", "upload", "x.rvi"}));
    EXPECT_EQ(uploaded.exitCode, 0) << uploaded.err;
    EXPECT_EQ(uploaded.out, question + "y\nRoute 'Route' was uploaded into instrument\n");
    EXPECT_EQ(uploaded.err, "");
    // The simulator writes what it received right after acknowledging the last piece.
    for (int i = 0; i < 50 && !fs::exists(received); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(ReadFile(received) == route);
}

// A Gresa (its converter "T7310", 1 500 000 baud) on a pseudo-terminal: named with its description
// it is taken for itself; a bare path is tried for every model's row from the first, where it
// answers as a Pellix S.
TEST_F(CliTransferTest, AnExplicitPortWithItsDescriptionTellsTheModelApart) {
    if (const auto why = wl::test::SimulatorUnavailable()) {
        GTEST_SKIP() << *why;
    }
    WriteFile(temp / "sim" / "route.bdl", wl::test::RandomBytes(3000, 5));
    WriteFile(temp / "sim" / "data.bdl", wl::test::RandomBytes(7000, 6));
    const fs::path received = temp / "received.bdl";
    SimProcess sim({"--description", "T7310", "--route", (temp / "sim" / "route.bdl").string(),
                    "--data", (temp / "sim" / "data.bdl").string(), "--received", received.string(),
                    "--clr-busy-ms", "0", "--cld-busy-ms", "0"});
    ASSERT_FALSE(sim.port().empty());
    const std::string gresa = "T7310=" + sim.port();

    struct Case {
        std::string port;
        std::string project;
    };
    for (const Case& c : {Case{gresa, "5 Route"}, Case{sim.port(), "1 Route"}}) {
        SCOPED_TRACE(c.port);
        fs::remove(temp / "x.rvx");
        const Outcome download =
            RunCli(temp.path(), {"--port", c.port, "--serial", "--trace", "download", "x"});
        ASSERT_EQ(download.exitCode, 0) << download.err;
        EXPECT_EQ(Projects(temp / "x.rvx"), Strings{c.project});
    }

    // A Pellix route is refused after the hand-shake, before anything is erased.
    WriteFile(temp / "Pellix" / "route.bdl", wl::test::RandomBytes(2000, 7));
    ASSERT_EQ(RunCli(temp.path(), {"pack", "--type", "1", "pellix.rvi", "Pellix"}).exitCode, 0);
    const Outcome refused = RunCli(
        temp.path(), {"--port", gresa, "--serial", "--trace", "--yes", "upload", "pellix.rvi"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(Contains(refused.err, "Can't store Pellix route into Gresa instrument"))
        << refused.err;
    EXPECT_TRUE(Contains(refused.err, "T7310: FTDI::SendCommand OK [COM;]")) << refused.err;
    EXPECT_FALSE(Contains(refused.err, "[CLR;]")) << refused.err;
    EXPECT_FALSE(Contains(refused.err, "[CLD;]")) << refused.err;

    // A Gresa route goes in.
    const std::string route = wl::test::RandomBytes(6000, 8);
    WriteFile(temp / "Gresa" / "route.bdl", route);
    ASSERT_EQ(RunCli(temp.path(), {"pack", "--type", "5", "gresa.rvi", "Gresa"}).exitCode, 0);
    const Outcome uploaded =
        RunCli(temp.path(), {"--port", gresa, "--serial", "--yes", "upload", "gresa.rvi"});
    EXPECT_EQ(uploaded.exitCode, 0) << uploaded.err;
    for (int i = 0; i < 50 && !fs::exists(received); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(ReadFile(received) == route);
}

TEST_F(CliTransferTest, APortSettingThatCannotBeReadIsAUsageError) {
    const Outcome typo =
        RunCli(temp.path(), {"--port", "T7301=/dev/pts/1", "--serial", "download", "x"});
    EXPECT_EQ(typo.exitCode, 2);
    EXPECT_EQ(typo.err,
              "wayload-cli: --port: \"T7301\" is no converter description of the instruments "
              "(T7300-III, T7300-IV, T7300-EX, T7310)\n");
    EXPECT_FALSE(fs::exists(temp / "x.rvx"));
}

}  // namespace

namespace {

TEST(CliDemo, DownloadsFromTheDemoAnalyzerAndStoresRoutesBackIntoIt) {
    TempFolder temp;
    // The child inherits the data folder, so the demo analyzer is laid out in the test's folder:
    // on Windows the local application-data folder.
    const char* dataFolder = kOnWindows ? "LOCALAPPDATA" : "XDG_DATA_HOME";
    const std::optional<std::string> previous = wl::EnvironmentValue(dataFolder);
    wl::test::SetEnvironment(dataFolder, wl::PathToUtf8(temp / "data"));
    const Outcome download = RunCli(temp.path(), {"--demo", "download", "--select", "Cooling pumps",
                                                  "Cooling pumps 2026-12-10", "day"});
    EXPECT_EQ(download.exitCode, 0) << download.err;
    EXPECT_EQ(download.out, "Routes saved into 'day.rdx'\n");
    EXPECT_EQ(Projects(temp / "day.rdx"),
              (Strings{"1 Cooling pumps", "2 Cooling pumps 2026-12-10"}));

    const fs::path demoRoutes = temp / "data/wayload/demo/TKB_DEMO/TKBRoute";
    fs::remove_all(demoRoutes / "Cooling pumps");
    const Outcome upload = RunCli(temp.path(), {"--demo", "--yes", "upload", "day.rdx"});
    if (previous) {
        wl::test::SetEnvironment(dataFolder, *previous);
    } else {
        wl::test::UnsetEnvironment(dataFolder);
    }
    EXPECT_EQ(upload.exitCode, 0) << upload.err;
    EXPECT_EQ(ReadFile(demoRoutes / "Cooling pumps/route.dat"), "ROUTE Cooling pumps\nPOINTS 2\n");
}

// The demo's serial instrument lives in the program itself: it needs no converter driver, so it
// serves on every platform, Windows included, where no driver of a real converter is built yet.
TEST(CliDemo, TheSimulatedSerialInstrumentGivesItsBlocksAndTakesARoute) {
    TempFolder temp;
    const Outcome download = RunCli(temp.path(), {"--demo", "--serial", "download", "day"});
    EXPECT_EQ(download.exitCode, 0) << download.err;
    EXPECT_EQ(download.out, "Routes saved into 'day.rvx'\n");
    EXPECT_EQ(Projects(temp / "day.rvx"), Strings{"1 Route"});
    ASSERT_EQ(RunCli(temp.path(), {"extract", "day.rvx", "back"}).exitCode, 0);
    EXPECT_EQ(FolderNames(temp / "back" / "Route"), (Strings{"data.bdl", "route.bdl"}));
    EXPECT_EQ(ReadFile(temp / "back" / "Route" / "route.bdl").rfind("DEMO ROUTE BLOCK\n", 0), 0u);

    const Outcome upload =
        RunCli(temp.path(), {"--demo", "--serial", "--yes", "upload", "day.rvx"});
    EXPECT_EQ(upload.exitCode, 0) << upload.err;
    EXPECT_EQ(upload.out,
              "Instrument memory will be erased !\nContinue? [y/N] y\n"
              "Route 'Route' was uploaded into instrument\n");
}

}  // namespace
