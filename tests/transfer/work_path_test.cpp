// The transfers' messages name what the user knows (the route file chosen, the route's own place
// on the analyzer, the route's and the item's name inside the route file), never the program's
// work folders below the drive or in the temporary folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/utf16.h"
#include "container/container_file.h"
#include "tests/sim/sim_bench.h"
#include "tests/support/temp_folder.h"
#include "tests/transfer/analyzer_test_support.h"
#include "tests/transfer/fake_ui.h"
#include "transfer/analyzer_upload.h"
#include "transfer/serial_download.h"
#include "transfer/serial_upload.h"

namespace wl {
namespace {

namespace fs = std::filesystem;

std::string Shown(const fs::path& path) {
    return Utf16ToUtf8(PathToUtf16(path));
}

class WorkPathTest : public testing::Test {
  protected:
    WorkPathTest() { fs::create_directories(drive / "TKBRoute"); }

    // A route file of one project "R1" holding "route.dat"; with its first image spoilt when
    // `damaged` (the zlib stream's header, just past the image's own 68-byte header).
    fs::path RouteFile(bool damaged) {
        const fs::path file = folder / "routes.rdi";
        const fs::path source = folder / "src";
        test::WriteFile(source / "route.dat", std::string(3000, 'r'));
        test::PackOneProject(file, source, u"R1", 1);
        if (damaged) {
            std::string bytes = test::ReadFile(file);
            bytes.replace(68, 4, "\xff\xff\xff\xff");
            test::WriteFile(file, bytes);
        }
        return file;
    }

    static SimulatedInstrumentConfig Pellix() {
        SimulatedInstrumentConfig config;
        config.usbDescription = "T7300-IV";
        config.versionText = "V2.10";
        return config;
    }

    test::TempFolder folder;
    fs::path drive = folder / "drive";
    fs::path temp = folder / "tmp";
    DetectedInstrument tkb{kInstrumentAnalyzerTKB, drive};
};

TEST_F(WorkPathTest, MessagesNameWhatTheUserKnows) {
    struct Case {
        const char* name;
        std::function<void(test::FakeUi&)> run;
        std::vector<std::string> named;  // each of these is in the message
    };
    const Case cases[] = {
        {"analyzer upload of a damaged image",
         [&](test::FakeUi& ui) {
             ui.files = {RouteFile(true)};
             UploadToAnalyzer(ui, tkb);
         },
         {"R1 : Err decompress file 'R1\\route.dat' ",
          " - in the route file " + Shown(folder / "routes.rdi")}},
        {"analyzer upload whose work folder cannot be made",
         [&](test::FakeUi& ui) {
             ui.files = {RouteFile(false)};
             test::WriteFile(drive / ".wayload-upload", "in the way");
             UploadToAnalyzer(ui, tkb);
         },
         // Found out before anything is asked or stored, and told by the analyzer's own folders.
         {"Can't create folder " + Shown(drive / "TKBRoute") + "\r\n" + Shown(drive) + "\r\n"}},
        {"serial upload of a damaged image",
         [&](test::FakeUi& ui) {
             test::SimBench bench(Pellix());
             ui.files = {RouteFile(true)};
             ui.answers = {MessageAnswer::kYes};
             UploadToSerialInstrument(ui, bench.pc, temp);
         },
         {"Can't create route file\r\nErr decompress file 'R1\\route.dat' ",
          " - in the route file " + Shown(folder / "routes.rdi")}},
        {"serial upload without a work folder",
         [&](test::FakeUi& ui) {
             test::SimBench bench(Pellix());
             fs::remove(temp);
             test::WriteFile(temp, "a file where the temporary folder should be");
             ui.files = {RouteFile(false)};
             UploadToSerialInstrument(ui, bench.pc, temp);
         },
         {"Can't create temp. directory\r\n3 : All or part of the path is invalid."}},
        {"serial download without a work folder",
         [&](test::FakeUi& ui) {
             test::SimBench bench(Pellix());
             fs::remove(temp);
             test::WriteFile(temp, "a file where the temporary folder should be");
             ui.files = {folder / "day.rvx"};
             DownloadFromSerialInstrument(ui, bench.pc, temp);
         },
         {"Can't create temp. directory\r\n3 : All or part of the path is invalid."}},
    };
    for (const Case& c : cases) {
        fs::remove_all(drive / ".wayload-upload");
        fs::remove_all(temp);
        fs::create_directories(temp);
        test::FakeUi ui;
        c.run(ui);
        ASSERT_FALSE(ui.shown.empty()) << c.name;
        const std::string told = ui.Texts().back();
        for (const std::string& part : c.named) {
            EXPECT_NE(told.find(part), std::string::npos) << c.name << "\n" << told;
        }
        for (const std::string& work : {std::string(".wayload-upload"), Shown(temp)}) {
            EXPECT_EQ(told.find(work), std::string::npos) << c.name << "\n" << told;
        }
    }
}

}  // namespace
}  // namespace wl
