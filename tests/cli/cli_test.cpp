// wayload-cli as a user runs it: the real program on real files, its exit code and its output.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/utf16.h"
#include "container/container_file.h"
#include "container/item_names.h"
#include "platform/file_error.h"
#include "tests/cli/cli_host.h"
#include "tests/cli/run_cli.h"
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
using wl::test::TempFolder;
using wl::test::Terminals;
using wl::test::TreeSnapshot;
using wl::test::WriteFile;

using Snapshot = std::vector<std::pair<std::string, std::string>>;

// Returns true only when the text ends in a newline and holds no other one: "x\n" passes, while ""
// (empty), "x" (no final newline) and "a\nb\n" (two newlines) fail. The tests use it to require
// that an error is reported as exactly one line.
bool IsOneLine(const std::string& text) {
    return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1;
}

// Each test starts with a fresh temporary folder holding two trees: R1 with a.txt (5 bytes) and
// S/F (10 bytes), and D1 with one 200,000-byte file. Tests that compare folder listings expect D1
// and R1 to be there.
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(temp / "R1" / "a.txt", "alpha");
        WriteFile(temp / "R1" / "S" / "F", "0123456789");
        WriteFile(temp / "D1" / "data.bin", wl::test::RandomBytes(200000, 1));
    }
    // The folder every RunCli call is given first. Relative arguments such as R1 and out.rdx name
    // entries inside it.
    TempFolder temp;
};

TEST_F(CliTest, PackListExtractVerifyRoundTrip) {
    // "./D1/" has a leading "./" and a trailing slash, yet the project is still named D1, as the
    // JSON check of projects[1] shows.
    Outcome pack = RunCli(temp.path(), {"pack", "out.rdx", "R1", "./D1/"});
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    EXPECT_EQ(pack.err, "");  // not a terminal: quiet
    // The listing proves pack left only out.rdx beside the two trees, with no temporary file.
    EXPECT_EQ(FolderNames(temp.path()), (std::vector<std::string>{"D1", "R1", "out.rdx"}));

    Outcome list = RunCli(temp.path(), {"list", "out.rdx"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // R1 counts three items (a.txt, the folder S and S\F), as the JSON items below confirm.
    EXPECT_EQ(list.out.substr(0, list.out.find('\n')), "1\tR1\t3 items\t167 bytes");
    // One newline-ended line per project, so two in all.
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 2);

    Outcome json = RunCli(temp.path(), {"list", "--json", "out.rdx"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // Written item by item, in exactly the layout of the library's own indented dump.
    EXPECT_EQ(json.out, nlohmann::ordered_json::parse(json.out).dump(2) + "\n");
    // A plain json is enough for the lookups below, where key order no longer matters.
    const auto document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["version"], 1);
    ASSERT_EQ(document["projects"].size(), 2u);
    EXPECT_EQ(document["projects"][1]["name"], "D1");
    const auto& items = document["projects"][0]["items"];
    ASSERT_EQ(items.size(), 3u);
    // Item names use backslash separators with a leading backslash on every platform, so S/F is
    // listed as \S\F.
    EXPECT_EQ(items[2]["name"], "\\S\\F");
    EXPECT_EQ(items[2]["size"], 10);
    // The compressed size of 86 is larger than the 10 raw bytes, so the test pins this exact
    // figure rather than assuming compression shrinks the file.
    EXPECT_EQ(items[2]["compsize"], 86);
    EXPECT_EQ(items[1]["type"], 1);
    EXPECT_EQ(items[0]["pos"], 0);

    // dest/new does not exist yet, so extract must create both levels of the destination.
    Outcome extract = RunCli(temp.path(), {"extract", "out.rdx", "dest/new"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    // Each project becomes a folder of its own name under the destination, with the same tree as
    // its source.
    EXPECT_EQ(TreeSnapshot(temp / "dest" / "new" / "R1"), TreeSnapshot(temp / "R1"));
    EXPECT_EQ(TreeSnapshot(temp / "dest" / "new" / "D1"), TreeSnapshot(temp / "D1"));

    Outcome verify = RunCli(temp.path(), {"verify", "out.rdx"});
    EXPECT_EQ(verify.exitCode, 0) << verify.err;
    // 200015 = 200000 + 5 + 10, the bytes of the three files. The folder S adds a project item but
    // no file.
    EXPECT_EQ(verify.out, "out.rdx: 2 projects, 3 files, 200015 bytes restored\n");
}

// --jobs chooses how many files are worked on at once; nothing else changes.
TEST_F(CliTest, JobsChangeNothingButHowManyFilesAreWorkedOnAtOnce) {
    // A large compressible file and 50 files of 0 to 4,900 bytes give enough work for several jobs
    // to run at once. File 0 is empty.
    WriteFile(temp / "D1" / "sub" / "big.bin", wl::test::CompressibleBytes(3000000, 2));
    for (int i = 0; i < 50; ++i) {
        WriteFile(temp / "D1" / "many" / std::to_string(i), wl::test::RandomBytes(100 * i, i));
    }
    // Holds the container bytes of the first pass (--jobs 1), against which the later passes are
    // compared.
    std::string first;
    for (const char* jobs : {"1", "2", "5"}) {
        SCOPED_TRACE(jobs);
        // Clears the previous pass's output so each extract writes into a destination that does
        // not exist yet.
        fs::remove_all(temp / "dest");
        ASSERT_EQ(RunCli(temp.path(), {"pack", "--jobs", jobs, "out.rdx", "R1", "D1"}).exitCode, 0);
        const std::string bytes = ReadFile(temp / "out.rdx");
        // first is empty only before the first pass, because a successful pack of these trees
        // always writes bytes.
        if (first.empty()) {
            first = bytes;
        }
        // Byte-identical containers mean the layout does not depend on the order in which parallel
        // jobs finish. Using EXPECT_TRUE keeps a failure from printing both multi-megabyte
        // strings.
        EXPECT_TRUE(bytes == first);
        const Outcome verify = RunCli(temp.path(), {"verify", "--jobs", jobs, "out.rdx"});
        EXPECT_EQ(verify.exitCode, 0) << verify.err;
        const Outcome extract = RunCli(temp.path(), {"extract", "--jobs", jobs, "out.rdx", "dest"});
        ASSERT_EQ(extract.exitCode, 0) << extract.err;
        // Only D1 is compared, since it holds the many and large files the jobs split.
        EXPECT_EQ(TreeSnapshot(temp / "dest" / "D1"), TreeSnapshot(temp / "D1"));
    }
    // --jobs 0 is a usage error with exit 2. The out.rdx from the --jobs 5 pass must still match
    // first byte for byte.
    const Outcome none = RunCli(temp.path(), {"pack", "--jobs", "0", "out.rdx", "R1"});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_TRUE(ReadFile(temp / "out.rdx") == first);
}

TEST_F(CliTest, AFailedPackLeavesAnEarlierFileUntouchedAndNoPartialFile) {
    // out.rdx holds "earlier" beforehand, so each failing case can show the file was neither
    // replaced nor truncated.
    WriteFile(temp / "out.rdx", "earlier");
    // A backslash in a name: Linux's alone, as Windows takes it for a separator.
    std::vector<std::string> names = {"D1", "R1", "out.rdx"};
    if (!kOnWindows) {
        WriteFile(temp / "Bad" / "back\\slash", "x");
        // A folder whose own name contains a backslash, which is the item separator inside a
        // container.
        WriteFile(temp / "C\\D" / "f", "x");
        names = {"Bad", "C\\D", "D1", "R1", "out.rdx"};
    }
    struct Case {
        std::vector<std::string> args;
        std::string named;  // what the error line must name
        // Marks cases that rely on the backslash-named trees, which exist only off Windows.
        bool linuxOnly = false;
    };
    // The cases cover, in order: a missing source, a file given as a project, an item name with a
    // backslash, a project name given twice, an output in a missing folder, an output inside a
    // tree being packed, and a project name with a backslash.
    const Case cases[] = {
        {{"pack", "out.rdx", "R1", "missing"}, "missing"},
        {{"pack", "out.rdx", "R1", "R1/a.txt"}, "R1/a.txt"},
        {{"pack", "out.rdx", "R1", "Bad"}, "Can't add file", true},
        {{"pack", "out.rdx", "R1", "R1"}, "Project(1) with name R1 exists already"},
        {{"pack", "nofolder/out.rdx", "R1"}, "nofolder/out.rdx"},
        {{"pack", "R1/S/out.rdx", "D1", "R1"}, "cannot be written inside a folder it packs"},
        // Refused before anything is written: extract could not make a folder of that name.
        {{"pack", "out.rdx", "R1", "C\\D"},
         "Can't add directory C\\D - a project's name must be one plain folder name",
         true},
    };
    for (const Case& c : cases) {
        if (kOnWindows && c.linuxOnly) {
            continue;
        }
        Outcome outcome = RunCli(temp.path(), c.args);
        // Every refusal here exits with 1, kept apart from the usage errors that exit with 2.
        EXPECT_EQ(outcome.exitCode, 1) << c.named;
        EXPECT_TRUE(IsOneLine(outcome.err)) << outcome.err;
        EXPECT_NE(outcome.err.find(c.named), std::string::npos) << outcome.err;
        // Checked after each case, so any case that touched out.rdx fails right there.
        EXPECT_EQ(ReadFile(temp / "out.rdx"), "earlier");
        EXPECT_EQ(FolderNames(temp.path()), names);
    }
}

TEST_F(CliTest, PackTypeAndExtractByType) {
    ASSERT_EQ(RunCli(temp.path(), {"pack", "--type", "1", "routes.rdx", "R1"}).exitCode, 0);
    // Renaming D1 to R1x lets its content go into a second project named R1 while both source
    // trees stay on disk for comparison.
    fs::rename(temp / "D1", temp / "R1x");
    // One container holding R1 twice, as route (type 1) and as data (type 2).
    BDL::ContainerFile container;
    ASSERT_TRUE(container.Create(temp / "both.rdx"));
    std::u16string error;
    // A null return means the folder was not added, with the reason left in error.
    ASSERT_NE(container.AddFolder(u"R1", 1, temp / "R1", nullptr, 0, 50, error), nullptr);
    ASSERT_NE(container.AddFolder(u"R1", 2, temp / "R1x", nullptr, 50, 100, error), nullptr);
    int cause = 0;
    ASSERT_TRUE(container.Finish(cause));
    container.Close();

    // Without --type, both projects would be written to all/R1, so extract refuses and creates no
    // folder at all.
    Outcome both = RunCli(temp.path(), {"extract", "both.rdx", "all"});
    EXPECT_EQ(both.exitCode, 1);
    EXPECT_NE(both.err.find("occurs more than once"), std::string::npos) << both.err;
    EXPECT_FALSE(fs::exists(temp / "all"));

    // --type 2 selects only the second project, whose content is R1x's, extracted under its name
    // R1.
    ASSERT_EQ(RunCli(temp.path(), {"extract", "--type", "2", "both.rdx", "data"}).exitCode, 0);
    EXPECT_EQ(TreeSnapshot(temp / "data" / "R1"), TreeSnapshot(temp / "R1x"));
    Outcome none = RunCli(temp.path(), {"extract", "--type", "5", "both.rdx", "five"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no project of type 5"), std::string::npos);
}

TEST_F(CliTest, DamagedOrForeignFilesAreRefusedWithOneLine) {
    ASSERT_EQ(RunCli(temp.path(), {"pack", "out.rdx", "D1"}).exitCode, 0);
    std::string bytes = ReadFile(temp / "out.rdx");
    // XOR with the non-zero 0x55 always changes the byte at offset 1000, damaging the stored data
    // while the container's structure can still be read.
    bytes[1000] = static_cast<char>(bytes[1000] ^ 0x55);  // inside the image
    WriteFile(temp / "flipped.rdx", bytes);
    // 3,000 random bytes stand for a file that is no container at all.
    WriteFile(temp / "garbage", wl::test::RandomBytes(3000, 3));
    // A project named ".." must not become a folder.
    const std::string table =
        "<ProjectList><Projects><Project><Name>..</Name><Type>1</Type></Project></Projects>"
        "</ProjectList>";
    // Each ASCII character followed by a zero byte is its UTF-16LE form, the encoding the later
    // tests get from Utf16Le.
    std::string escaping;
    for (char c : table) {
        escaping += c;
        escaping += '\0';
    }
    // The table is followed by the same eight zero bytes as the hand-built tables in the later
    // tests.
    WriteFile(temp / "dots.rdx", escaping + std::string(8, '\0'));

    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const Case cases[] = {
        {{"verify", "flipped.rdx"}, "flipped.rdx: Err decompress file '\\data.bin'"},
        {{"extract", "flipped.rdx", "x"}, "flipped.rdx: Err decompress file '"},
        {{"list", "garbage"}, "garbage: Not a container file"},
        {{"verify", "garbage"}, "garbage: Not a container file"},
        {{"list", "missing.rdx"},
         "missing.rdx: " + (kOnWindows ? wl::Utf16ToUtf8(wl::SystemErrorWords(2))
                                       : std::string("No such file or directory"))},
        {{"extract", "dots.rdx", "x"}, "dots.rdx: project name '..' is not one plain folder name"},
    };
    for (const Case& c : cases) {
        Outcome outcome = RunCli(temp.path(), c.args);
        EXPECT_EQ(outcome.exitCode, 1) << c.expected;
        EXPECT_TRUE(IsOneLine(outcome.err)) << outcome.err;
        // rfind(prefix, 0) == 0 holds only when err starts with the prefix: the program name, the
        // file as given, then the cause.
        EXPECT_EQ(outcome.err.rfind("wayload-cli: " + c.expected, 0), 0u) << outcome.err;
    }
    EXPECT_FALSE(fs::exists(temp / "x" / ".." / "x" / "R1"));
}

// Names in any script, on the command line and in the tree: the arguments reach the program as
// UTF-8 on every platform (on Windows read anew as UTF-16), and so do its output lines.
TEST_F(CliTest, NamesInAnyScriptOnTheCommandLineAndInTheTree) {
    // Utf8ToPath turns the UTF-8 literals into paths, so the same names are created on both
    // platforms.
    const fs::path folder = temp / wl::Utf8ToPath("日本");
    WriteFile(folder / wl::Utf8ToPath("測定 ü.dat"), "measured");
    WriteFile(folder / wl::Utf8ToPath("Ordner ß") / "x.csv", "1;2");
    Outcome pack = RunCli(temp.path(), {"pack", "OUT.rdx", "日本"});
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    Outcome list = RunCli(temp.path(), {"list", "OUT.rdx"});
    // The project takes the folder's name. Its three items are the .dat file, the folder and
    // x.csv.
    EXPECT_EQ(list.out.rfind("1\t日本\t3 items\t", 0), 0u) << list.out;
    Outcome extract = RunCli(temp.path(), {"extract", "OUT.rdx", "zurück"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(TreeSnapshot(temp / wl::Utf8ToPath("zurück") / wl::Utf8ToPath("日本")),
              TreeSnapshot(folder));
    Outcome verify = RunCli(temp.path(), {"verify", "OUT.rdx"});
    // 2 files and 11 bytes: "measured" (8) plus "1;2" (3). The folder is not counted as a file.
    EXPECT_EQ(verify.out, "OUT.rdx: 1 projects, 2 files, 11 bytes restored\n");
    // A failure names the path as it was given.
    Outcome missing = RunCli(temp.path(), {"list", "fehlt-ä.rdx"});
    // The failure quotes the non-ASCII path exactly as it was typed.
    EXPECT_EQ(missing.err.rfind("wayload-cli: fehlt-ä.rdx: ", 0), 0u) << missing.err;
}

// A project or an item Windows would read as a device, another drive or a data stream: extracted
// as it stands on Linux, refused on Windows before anything is written.
TEST_F(CliTest, ExtractRefusesOnWindowsWhatWindowsReadsAsAnotherPlace) {
    struct Case {
        const char* what;
        std::u16string project;
        std::u16string item;
        std::string told;  // on Windows
    };
    // Each case pairs a project name and an item name with the line Windows must print for them.
    const Case cases[] = {
        {"device project", u"CON", u"\\f", "project name 'CON' is not one plain folder name"},
        {"device with extension", u"nul.txt", u"\\f",
         "project name 'nul.txt' is not one plain folder name"},
        {"drive in an item", u"P", u"\\sub\\D:x", "Invalid item name '\\sub\\D:x'"},
        {"stream of an item", u"P", u"\\f:stream", "Invalid item name '\\f:stream'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A one-project, one-item table of contents written by hand, because pack never writes
        // names like these.
        const std::u16string table = u"<ProjectList><Projects><Project><Name>" + c.project +
                                     u"</Name><Items><ProjectItem><Name>" + c.item +
                                     u"</Name><Type>1</Type></ProjectItem></Items><Type>1</Type>"
                                     u"</Project></Projects></ProjectList>";
        // Encoded as UTF-16LE and followed by eight zero bytes, as in the ".." case above.
        WriteFile(temp / "odd.rdx", wl::test::Utf16Le(table) + std::string(8, '\0'));
        // Every case starts with no destination folder.
        fs::remove_all(temp / "dest");
        const Outcome outcome = RunCli(temp.path(), {"extract", "odd.rdx", "dest"});
        if (kOnWindows) {
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_EQ(outcome.err, "wayload-cli: odd.rdx: " + c.told + "\n");
            // At most the empty folder of a project whose items were refused.
            if (fs::exists(temp / "dest")) {
                const Snapshot tree = TreeSnapshot(temp / "dest");
                // An empty tree fits the refused project names. {P, <dir>} fits item names refused
                // after P's folder was made.
                EXPECT_TRUE(tree.empty() || tree == (Snapshot{{"P", "<dir>"}}));
            }
        } else {
            EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
            // On Linux the item of type 1 is made as a folder: for example, \sub\D:x becomes
            // dest/P/sub/D:x.
            EXPECT_TRUE(fs::is_directory(temp / "dest" / *wl::Utf16ToPath(c.project) /
                                         *wl::RelativePathFromItemName(c.item)));
        }
    }
}

// A project unpacked beside its own container: the container being read is never emptied.
TEST_F(CliTest, ExtractNeverWritesOverTheContainerItReads) {
    // The packed tree W holds a file named w.rdx, so extracting project W to "." would write
    // W/w.rdx.
    WriteFile(temp / "src" / "W" / "w.rdx", "packed as a file of W");
    ASSERT_EQ(RunCli(temp.path(), {"pack", "w.rdx", "src/W"}).exitCode, 0);
    fs::create_directory(temp / "W");
    // Moving the container to W/w.rdx puts it exactly where extraction of project W's own w.rdx
    // would land.
    fs::rename(temp / "w.rdx", temp / "W" / "w.rdx");
    const std::string container = ReadFile(temp / "W" / "w.rdx");

    Outcome outcome = RunCli(temp.path(), {"extract", "W/w.rdx", "."});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(IsOneLine(outcome.err)) << outcome.err;
    EXPECT_NE(outcome.err.find("w.rdx - it is the container being read"), std::string::npos)
        << outcome.err;
    // The container is unchanged, byte for byte.
    EXPECT_EQ(ReadFile(temp / "W" / "w.rdx"), container);
}

// Memory running out ends every command with one line and exit 1, never an abort, and leaves no
// partial file and an earlier one as it was.
TEST_F(CliTest, MemoryRunningOutIsOneLineAndExitOne) {
    if (kOnWindows) {
        GTEST_SKIP() << "the limit on the program's address space is Linux's setrlimit";
    }
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer reserves far more address space than the limit allows";
#endif
    // A table of contents of 40,000 items with long names, in the form the writer makes: read as
    // it streams in, its records alone take more than the limit leaves room for.
    const std::u16string longName(200, u'd');
    std::u16string table = u"<ProjectList><Ver>1</Ver>\n<Projects><Project><Name>P</Name>\n<Items>";
    for (int i = 0; i < 40000; ++i) {
        table += u"<ProjectItem><Name>\\" + longName + wl::AsciiToUtf16(std::to_string(i)) +
                 u"</Name>\n<Type>1</Type>\n<Size>0</Size>\n<CompSize>0</CompSize>\n<Pos>0</Pos>\n"
                 u"</ProjectItem>\n";
    }
    table += u"</Items>\n<Type>1</Type>\n</Project>\n</Projects>\n</ProjectList>\n";
    WriteFile(temp / "many.rdx", wl::test::Utf16Le(table) + std::string(8, '\0'));
    // And a tree of 20,000 files with long names to pack, a measured-data folder of an analyzer.
    // Its records must outgrow the limit.
    const fs::path many = temp / "drive" / "TKBanalyser" / "Many";
    const std::string longFileName(200, 'f');
    for (int folder = 0; folder < 20; ++folder) {
        const fs::path sub = many / (std::to_string(folder) + longFileName);
        fs::create_directories(sub);
        for (int i = 0; i < 1000; ++i) {
            WriteFile(sub / (std::to_string(i) + longFileName), "");
        }
    }
    // An earlier out.rdx and a TKBRoute tree with one file, so each command can be shown to leave
    // them as they were.
    WriteFile(temp / "out.rdx", "earlier");
    WriteFile(temp / "drive" / "TKBRoute" / "R" / "old.dat", "old");
    const Snapshot routes = TreeSnapshot(temp / "drive" / "TKBRoute");

    const std::vector<std::string> commands[] = {
        {"list", "many.rdx"},
        {"list", "--json", "many.rdx"},
        {"verify", "many.rdx"},
        {"extract", "many.rdx", "X"},
        {"pack", "out.rdx", "drive/TKBanalyser/Many"},
        {"--analyzer", "drive", "--yes", "download", "--select", "Many", "--", "out.rdx"},
        {"--analyzer", "drive", "--yes", "upload", "many.rdx"},
    };
    for (const std::vector<std::string>& command : commands) {
        // The trace names the first two words of each command, e.g. "list --json".
        SCOPED_TRACE(command[0] + " " + command[1]);
        Terminals limited;
        // 24 * 1024 * 1024 = 25,165,824 bytes of address space for the program under test.
        limited.addressSpace = 24 * 1024 * 1024;
        const Outcome outcome = RunCli(temp.path(), command, limited);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(IsOneLine(outcome.err)) << outcome.err;
        EXPECT_NE(outcome.err.find("memory"), std::string::npos) << outcome.err;
        EXPECT_EQ(ReadFile(temp / "out.rdx"), "earlier");
        // The top-level listing is unchanged, so extract to X made no X folder and pack left no
        // partial file.
        EXPECT_EQ(FolderNames(temp.path()),
                  (std::vector<std::string>{"D1", "R1", "drive", "many.rdx", "out.rdx"}));
        // The route tree is unchanged, so upload wrote nothing there before memory ran out.
        EXPECT_EQ(TreeSnapshot(temp / "drive" / "TKBRoute"), routes);
        EXPECT_EQ(FolderNames(temp / "drive"),
                  (std::vector<std::string>{"TKBRoute", "TKBanalyser"}));
    }
}

// A full disk while packing: the cause is named, and no partial file is left.
TEST_F(CliTest, FullDiskIsReportedWithItsCause) {
    if (kOnWindows) {
        GTEST_SKIP() << "a small disk is mounted as a Linux tmpfs";
    }
    fs::create_directory(temp / "small");
    // The 64k disk is far smaller than D1's 200,000 random bytes, so the pack cannot fit.
    if (!wl::test::MountSmallDisk(temp / "small", "64k")) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    Outcome outcome = RunCli(temp.path(), {"pack", "small/out.rdx", "D1"});
    // Read before unmounting, because once unmounted the folder no longer shows what was written
    // to the small disk.
    const bool empty = fs::is_empty(temp / "small");
    wl::test::UnmountSmallDisk(temp / "small");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(IsOneLine(outcome.err)) << outcome.err;
    EXPECT_NE(outcome.err.find("13 : The disk is full."), std::string::npos) << outcome.err;
    // The small disk is empty after the failure, so no partial file was left.
    EXPECT_TRUE(empty);
}

// Looking once for an instrument: the simulated serial instrument on a pseudo-terminal is found
// through --port (or WAYLOAD_PORT); a port with nothing behind it finds no serial instrument.
TEST_F(CliTest, DetectFindsTheSerialInstrumentThroughThePortSetting) {
    if (const auto why = wl::test::SimulatorUnavailable()) {
        GTEST_SKIP() << *why;
    }
    {
        // The enclosing block limits the simulator's lifetime to this first check.
        wl::test::SimProcess sim({"--description", "T7310"});
        ASSERT_FALSE(sim.port().empty());
        // --trace adds the program's attempts to open the port to stderr, which the next checks
        // search.
        Outcome found = RunCli(temp.path(), {"--port", sim.port(), "--trace", "detect"});
        EXPECT_EQ(found.exitCode, 0) << found.err;
        // stdout has one tab-separated line for the instrument found.
        EXPECT_EQ(found.out, "3\tPellix S\n");
        EXPECT_NE(found.err.find("T7300-III: FT_OpenEx (baudrate = 1500000) OK"), std::string::npos)
            << found.err;
    }

    Outcome none = RunCli(temp.path(), {"--port", (temp / "no-such-port").string(), "detect"});
    // Exit 0 here means a real instrument answered on this machine, so the remaining checks cannot
    // hold.
    if (none.exitCode == 0) {
        GTEST_SKIP() << "an analyzer is mounted on this machine: " << none.out;
    }
    EXPECT_EQ(none.exitCode, 1);
    // Finding no instrument is exit 1, with a line on stdout and nothing on stderr.
    EXPECT_EQ(none.out, "no instrument connected\n");
    EXPECT_EQ(none.err, "");
    // Asking for the d2xx driver here is a usage error with exit 2.
    EXPECT_EQ(RunCli(temp.path(), {"--driver", "d2xx", "detect"}).exitCode, 2);
}

// A converter that is there but cannot be opened is told with its device and the remedy, with an
// exit code of its own, not as "no instrument connected".
TEST_F(CliTest, DetectTellsAConverterItCannotOpen) {
    if (kOnWindows) {
        GTEST_SKIP() << "wine lets a second program open a COM port that one holds, and runs "
                        "every program as the same user: no converter can refuse";
    }
    wl::test::RefusingConverter converter;
    ASSERT_TRUE(converter.ok());
    const std::string& port = converter.port();

    struct Case {
        const char* what;
        bool asNobody;
        std::string reason;
        std::string remedy;
    };
    const Case cases[] = {
        {"held by another program", false, "Device or resource busy", "Another program holds it"},
        {"not the user's to open", true, "Permission denied",
         "Install the program's udev rule (60-wayload.rules)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Running as another user needs root, so without root that case is skipped.
        if (c.asNobody && !wl::test::RunningAsRoot()) {
            continue;  // only root can let the program run as someone else
        }
        // Hold is given true for the busy case and false for the permission case.
        ASSERT_TRUE(converter.Hold(!c.asNobody));
        Terminals terminals;
        terminals.asNobody = c.asNobody;
        const Outcome outcome = RunCli(
            temp.path(), {"--port", port, "--driver", wl::test::kPortDriver, "--trace", "detect"},
            terminals);
        // The converter is released before the next case holds it again.
        converter.Release();
        // Exit 3 is kept apart from the 1 that means no instrument was found.
        EXPECT_EQ(outcome.exitCode, 3) << outcome.err;
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(
            outcome.err.find("wayload-cli: The converter " + port +
                             " is connected but cannot be opened: " + c.reason + ".\n" + c.remedy),
            std::string::npos)
            << outcome.err;
        // The trace names the system's error.
        EXPECT_NE(outcome.err.find(port + " cannot be opened: " + c.reason + " (error"),
                  std::string::npos)
            << outcome.err;
    }
}

// An FTDI converter whose USB description is no model's is told with its device, its description
// and the --port that names its model; one the port setting names is not. The converters are laid
// out in a sysfs tree the program sees as /sys.
TEST_F(CliTest, DetectTellsFtdiConvertersOfNoInstrument) {
    if (kOnWindows || !wl::test::RunningAsRoot()) {
        GTEST_SKIP() << "a sysfs tree of the test's is mounted over /sys in a mount namespace, "
                        "which needs root on Linux";
    }
    const fs::path sysfs = temp / "sys";
    // Lays out one USB device folder with idVendor and an optional product file, plus its tty. The
    // tty is linked from class/tty as a symlink, as in a real sysfs tree.
    const auto addConverter = [&](const std::string& tty, const std::string& usbDevice,
                                  const std::string& vendor, const std::string& product) {
        const fs::path device = sysfs / "devices" / "pci0000:00" / "usb1" / usbDevice;
        const fs::path ttyFolder = device / (usbDevice + ":1.0") / tty / "tty" / tty;
        fs::create_directories(ttyFolder);
        WriteFile(device / "idVendor", vendor + "\n");
        if (!product.empty()) {
            WriteFile(device / "product", product + "\n");
        }
        fs::create_directories(sysfs / "class" / "tty");
        fs::create_directory_symlink(ttyFolder, sysfs / "class" / "tty" / tty);
    };
    addConverter("ttyUSB0", "1-1", "0403", "FT232R USB UART");
    addConverter("ttyUSB1", "1-2", "0403", "QEMU USB SERIAL");
    addConverter("ttyUSB2", "1-3", "0403", "T7310");
    // An empty product means no product file is written, which the program reports as "(no USB
    // description)".
    addConverter("ttyUSB3", "1-4", "0403", "");
    // ttyUSB4 has a different idVendor and is never named in any output, as the trace check
    // confirms.
    addConverter("ttyUSB4", "1-5", "067b", "USB-Serial Controller");

    // Builds the exact stderr line expected for one converter that matches no model.
    const auto told = [](const std::string& device, const std::string& description) {
        return "wayload-cli: the FTDI converter " + device + " " + description +
               " is no instrument's; if an instrument is behind it, name its model: --port MODEL=" +
               device + " (MODEL one of T7300-III, T7300-IV, T7300-EX, T7310)\n";
    };
    const std::string plain = told("/dev/ttyUSB0", "(\"FT232R USB UART\")");
    const std::string emulated = told("/dev/ttyUSB1", "(\"QEMU USB SERIAL\")");
    const std::string silent = told("/dev/ttyUSB3", "(no USB description)");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;  // all of stderr, or with --trace its end
    };
    // ttyUSB2's description is a model name, so it is absent from every expected warning. The rest
    // follow in device order 0, 1, 3.
    const Case cases[] = {
        {{"detect", "--serial"}, 1, "no instrument connected\n", plain + emulated + silent},
        {{"detect", "--serial", "--port", "T7300-IV=/dev/ttyUSB1,/dev/ttyUSB3"},
         1,
         "no instrument connected\n",
         plain},
        // Every FTDI converter is traced with its description, an instrument's too.
        {{"--trace", "detect", "--serial"},
         1,
         "no instrument connected\n",
         " FTDI converter /dev/ttyUSB0 (\"FT232R USB UART\")\n"},
        {{"download", "--serial", "x"},
         1,
         "",
         plain + emulated + silent + "no instrument connected\n"},
        // The demo's instruments need no converter, and the machine's are not looked at.
        {{"detect", "--demo", "--serial"}, 0, "3\tPellix S\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        Terminals terminals;
        terminals.sysfs = sysfs;
        const Outcome outcome = RunCli(temp.path(), c.args, terminals);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
        EXPECT_EQ(outcome.out, c.out);
        // With --trace, stderr also holds the trace, so the expected text is searched for rather
        // than matched whole.
        if (c.args.front() == "--trace") {
            EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
            for (const char* traced : {" FTDI converter /dev/ttyUSB1 (\"QEMU USB SERIAL\")\n",
                                       " FTDI converter /dev/ttyUSB2 (\"T7310\")\n",
                                       " FTDI converter /dev/ttyUSB3 (no USB description)\n"}) {
                EXPECT_NE(outcome.err.find(traced), std::string::npos) << outcome.err;
            }
            // The converter with the other idVendor is not traced either.
            EXPECT_EQ(outcome.err.find("ttyUSB4"), std::string::npos) << outcome.err;
            EXPECT_NE(outcome.err.find(plain + emulated + silent), std::string::npos)
                << outcome.err;
        } else {
            EXPECT_EQ(outcome.err, c.err);
        }
    }

    // An instrument found beside a converter of none: told all the same, and the exit is 0.
    if (const auto why = wl::test::SimulatorUnavailable()) {
        GTEST_SKIP() << *why;
    }
    wl::test::SimProcess sim({"--description", "T7310"});
    ASSERT_FALSE(sim.port().empty());
    Terminals terminals;
    terminals.sysfs = sysfs;
    // Only the simulator's port is named, so the three converters that match no model are still
    // warned about.
    const Outcome found = RunCli(temp.path(), {"detect", "--port", sim.port()}, terminals);
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_EQ(found.out, "3\tPellix S\n");
    // The warnings still appear even though an instrument was found and the exit is 0.
    EXPECT_EQ(found.err, plain + emulated + silent);
}

TEST_F(CliTest, HelpVersionAndUsage) {
    Outcome help = RunCli(temp.path(), {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("pack"), std::string::npos);
    Outcome version = RunCli(temp.path(), {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("wayload-cli ", 0), 0u);
    // Running with no arguments, or pack with an output but no project, must fail.
    EXPECT_NE(RunCli(temp.path(), {}).exitCode, 0);
    EXPECT_NE(RunCli(temp.path(), {"pack", "only-out.rdx"}).exitCode, 0);
}

TEST_F(CliTest, ProgressLineOnlyOnATerminal) {
    if (kOnWindows) {
        GTEST_SKIP() << "stderr is made a terminal with a pseudo-terminal, which only Linux has";
    }
    Outcome shown =
        RunCli(temp.path(), {"pack", "out.rdx", "R1", "D1"}, {std::nullopt, true, std::nullopt});
    ASSERT_EQ(shown.exitCode, 0);
    EXPECT_NE(shown.err.find("Packing out.rdx"), std::string::npos) << shown.err;
    // A percentage seen on stderr shows progress was reported while packing, not only at the end.
    EXPECT_NE(shown.err.find("50%"), std::string::npos) << shown.err;
    Outcome extract =
        RunCli(temp.path(), {"extract", "out.rdx", "dest"}, {std::nullopt, true, std::nullopt});
    EXPECT_NE(extract.err.find("Extracting out.rdx"), std::string::npos);
    // Without a terminal the program writes nothing to stderr on success.
    Outcome quiet = RunCli(temp.path(), {"verify", "out.rdx"});
    EXPECT_EQ(quiet.err, "");
}

}  // namespace
