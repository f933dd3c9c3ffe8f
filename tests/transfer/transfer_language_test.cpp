// The transfers' messages in the language loaded: the string table's texts and the program's own
// beside them come from the same language file.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "common/utf16.h"
#include "container/container_file.h"
#include "locale/language.h"
#include "tests/support/system_errors.h"
#include "tests/support/temp_folder.h"
#include "tests/transfer/fake_ui.h"
#include "transfer/analyzer_download.h"
#include "transfer/analyzer_upload.h"
#include "transfer/transfer_sequences.h"

namespace wl {
namespace {

class GermanTransferTest : public testing::Test {
  protected:
    GermanTransferTest() {
        EXPECT_EQ(LoadLanguage(std::filesystem::path(WAYLOAD_LANGUAGE_SOURCE_FOLDER) / "deu.lng"),
                  u"de");
        test::WriteFile(drive / "TKBRoute/R1/route.dat", "route R1");
    }
    // The texts are the program's one set: leave them as the next test expects them.
    ~GermanTransferTest() override { LoadLanguage(folder / "none.lng"); }

    std::string Shown(const std::filesystem::path& path) const {
        return Utf16ToUtf8(PathToUtf16(path));
    }

    test::TempFolder folder;
    std::filesystem::path drive = folder / "drive/";
    DetectedInstrument tkb{kInstrumentAnalyzerTKB, drive};
};

TEST_F(GermanTransferTest, ErrorsAreShownInGermanUnderFehler) {
    struct Case {
        const char* name;
        std::function<void(test::FakeUi&)> run;
        std::string text;
    };
    const std::filesystem::path inside = drive / "TKBRoute/R1/day.rdx";
    const Case cases[] = {
        {"analyzer gone after the chooser",
         [&](test::FakeUi& ui) {
             DetectedInstrument live = tkb;
             ui.files = {folder / "routes.rdi"};
             ui.onChoose = [&] { live.kind = kInstrumentNone; };
             UploadToAnalyzer(ui, live);
         },
         "Instrument anschlie\xc3\x9f"
         "en...\r\nEs ist kein Analysator angeschlossen."},
        {"memory ran out",
         [](test::FakeUi& ui) {
             RunWithinMemory(ui, []() -> TransferOutcome { throw std::bad_alloc(); });
         },
         "Nicht genug Speicher, um die \xc3\x9c"
         "bertragung abzuschlie\xc3\x9f"
         "en."},
        {"export inside a folder it packs",
         [&](test::FakeUi& ui) {
             ui.files = {inside};
             DownloadFromAnalyzer(ui, tkb);
         },
         "Routendatei kann nicht erstellt werden\r\n" + Shown(inside) +
             "\r\nDie Exportdatei kann nicht in " + Shown(drive / "TKBRoute" / "R1") +
             " geschrieben werden, einem Ordner, den sie packt"},
    };
    for (const Case& c : cases) {
        test::FakeUi ui;
        c.run(ui);
        ASSERT_EQ(ui.shown.size(), 1u) << c.name;
        EXPECT_EQ(ui.Texts()[0], c.text) << c.name;
        EXPECT_EQ(ui.shown[0].message.caption, u"Fehler") << c.name;
    }
}

TEST_F(GermanTransferTest, FileErrorsAreToldWithGermanReasons) {
    // A route file of one route "R2", whose work folder on the analyzer cannot be made.
    const std::filesystem::path routeFile = folder / "routes.rdi";
    test::WriteFile(folder / "src/route.dat", "route R2");
    BDL::ContainerFile container;
    ASSERT_TRUE(container.Create(routeFile));
    std::u16string error;
    ASSERT_NE(container.AddFolder(u"R2", 1, folder / "src", nullptr, 0, 100, error), nullptr);
    int cause = 0;
    ASSERT_TRUE(container.Finish(cause));
    ASSERT_TRUE(container.Close());
    test::WriteFile(drive / ".wayload-upload", "in the way");

    test::FakeUi ui;
    ui.files = {routeFile};
    EXPECT_EQ(UploadToAnalyzer(ui, tkb), TransferOutcome::kFailed);
    ASSERT_EQ(ui.shown.size(), 1u);
    // Found out before any route is stored, so nothing is asked and nothing is listed. The cause
    // of a folder made where a file stands is the platform's own (EEXIST; ERROR_ALREADY_EXISTS).
    const std::string reason = test::Reason(test::kOnWindows ? 183 : 17);
    EXPECT_NE(reason.find("(Die Datei existiert bereits)"), std::string::npos) << reason;
    EXPECT_EQ(ui.Texts()[0], "Ordner " + Shown(drive / "TKBRoute") +
                                 " kann nicht erstellt werden\r\n" + Shown(drive) + "\r\n" +
                                 reason);
}

}  // namespace
}  // namespace wl
