// Transfers through the journaling Ui: each kept in a real journal, the route selection marking
// the folders a completed download exported before, and a journal that cannot be kept told once
// without failing the transfer.

#include "journal/journaling_ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/utf16.h"
#include "tests/support/host.h"
#include "tests/support/temp_folder.h"
#include "tests/transfer/fake_ui.h"
#include "transfer/analyzer_download.h"

namespace wl {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// 2026-12-14 13:03:05 UTC, in Berlin's winter.
constexpr WallTime kNow{1797253385000, 60};

class JournalingUiTest : public testing::Test {
  protected:
    JournalingUiTest() {
        test::WriteFile(drive / "TKBRoute/R1/route.dat", "route");
        for (const char* set : {"D1", "D2", "D3"}) {
            test::WriteFile(drive / "TKBanalyser" / set / "P1.csv", std::string("data of ") + set);
        }
        fs::create_directories(folder / "pc");
    }

    // A download of the folders named, into `file`; the offered rows are kept in `ui.offered`.
    TransferOutcome Download(TransferJournal& journal, const std::vector<std::u16string>& names,
                             const std::optional<fs::path>& file) {
        ui = test::FakeUi();
        ui.files.push_back(file);
        ui.select = [names](std::vector<RouteEntry>& entries) {
            std::erase_if(entries, [&](const RouteEntry& entry) {
                return std::find(names.begin(), names.end(), entry.name) == names.end();
            });
            return true;
        };
        JournalingUi journaling(ui, journal, [] { return kNow; });
        return DownloadFromAnalyzer(journaling, tkb);
    }

    // The mark of each offered row by name: "when|file", or "-" for none.
    std::vector<std::string> Marks() const {
        std::vector<std::string> marks;
        for (const RouteEntry& entry : ui.offered) {
            marks.push_back(Utf16ToUtf8(entry.name) + " " +
                            (entry.exported ? Utf16ToUtf8(entry.exported->when) + "|" +
                                                  entry.exported->file.filename().string()
                                            : std::string("-")));
        }
        return marks;
    }

    test::TempFolder folder;
    fs::path drive = folder / "drive";
    DetectedInstrument tkb{kInstrumentAnalyzerTKB, drive};
    test::FakeUi ui;
};

TEST_F(JournalingUiTest, MarksWhatWasExportedUnlessItChangedSince) {
    TransferJournal journal(folder / "state/wayload");
    ASSERT_EQ(Download(journal, {u"D1", u"D2"}, folder / "pc/monday.rdx"), TransferOutcome::kDone);
    EXPECT_THAT(Marks(), testing::ElementsAre("R1 -", "D1 -", "D2 -", "D3 -"));
    // A download that never wrote its file marks nothing.
    ASSERT_EQ(Download(journal, {u"D3"}, std::nullopt), TransferOutcome::kCancelled);
    // D2 measured again since: one of its files has another time.
    const fs::path measured = drive / "TKBanalyser/D2/P1.csv";
    fs::last_write_time(measured, fs::last_write_time(measured) + std::chrono::seconds(5));

    ASSERT_EQ(Download(journal, {u"D1"}, folder / "pc/tuesday.rdx"), TransferOutcome::kDone);
    EXPECT_THAT(Marks(),
                testing::ElementsAre("R1 -", "D1 2026-12-14 14:03|monday.rdx", "D2 -", "D3 -"));
    const std::vector<JournalEntry> entries = journal.ReadAll();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].report.outcome, TransferOutcome::kCancelled);
    EXPECT_EQ(entries[2].report.file, folder / "pc/tuesday.rdx");
    EXPECT_EQ(entries[2].time.unixMillis, kNow.unixMillis);
    // The latest export of a set is the one shown.
    ASSERT_EQ(Download(journal, {}, std::nullopt), TransferOutcome::kFailed);
    EXPECT_THAT(Marks(), testing::Contains("D1 2026-12-14 14:03|tuesday.rdx"));
}

TEST_F(JournalingUiTest, AJournalThatCannotBeKeptIsToldOnceAndTheTransferIsStillDone) {
    // A file stands where the journal's folder would be made.
    test::WriteFile(folder / "state", "not a folder");
    TransferJournal journal(folder / "state/wayload");
    const fs::path exported = folder / "pc/day.rdx";
    ASSERT_EQ(Download(journal, {u"R1", u"D1"}, exported), TransferOutcome::kDone);
    EXPECT_TRUE(fs::exists(exported));
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::string text = Utf16ToUtf8(ui.shown[0].message.text);
    EXPECT_THAT(text, HasSubstr("day.rdx"));
    const std::string note = "The transfer journal could not be kept: ";
    ASSERT_THAT(text, HasSubstr(note));
    EXPECT_EQ(text.find(note), text.rfind(note));
    EXPECT_GT(text.size(), text.find(note) + note.size()) << "the reason follows";
    EXPECT_EQ(ui.shown[0].message.icon, MessageIcon::kInformation);
}

}  // namespace
}  // namespace wl
