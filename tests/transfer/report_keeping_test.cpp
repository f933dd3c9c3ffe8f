// A transfer's report is complete and kept before its closing message is shown, and a report
// that could not be kept is told in that message, once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/utf16.h"
#include "tests/support/host.h"
#include "tests/support/temp_folder.h"
#include "tests/transfer/analyzer_test_support.h"
#include "tests/transfer/fake_ui.h"
#include "transfer/analyzer_download.h"
#include "transfer/analyzer_upload.h"
#include "transfer/data_set_fingerprint.h"
#include "transfer/transfer_record.h"

namespace wl {
namespace {

using testing::HasSubstr;

// The drive holds one route, R1, under TKBRoute and one data set, D1, under TKBanalyser; the label
// is set so reports can be checked for it.
class ReportKeepingTest : public testing::Test {
  protected:
    ReportKeepingTest() {
        test::WriteFile(drive / "TKBRoute/R1/route.dat", "route");
        test::WriteFile(drive / "TKBanalyser/D1/P1.csv", "1;2;3\n");
        tkb.label = "TKB_0001";
    }

    // Counts occurrences, resuming one character after each match, so overlaps count: "aa" occurs
    // twice in "aaa".
    size_t Count(const std::u16string& text, const std::u16string& part) const {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::u16string::npos;
             at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }

    test::TempFolder folder;
    std::filesystem::path drive = folder / "drive";
    std::filesystem::path exportFile = folder / "pc/day.rdx";
    DetectedInstrument tkb{kInstrumentAnalyzerTKB, drive};
    test::FakeUi ui;
};

// messagesBefore of 0 shows the report was kept before any message appeared. Its items run route
// first, then data set, each fingerprinted from its drive folder. The note "journal full" is added
// once, after a blank line, to the closing text the report kept.
TEST_F(ReportKeepingTest, TheWholeReportIsKeptBeforeTheClosingMessage) {
    std::filesystem::create_directories(exportFile.parent_path());
    ui.files.push_back(exportFile);
    ui.select = [](std::vector<RouteEntry>&) { return true; };  // routes and data alike
    ui.keepNote = u"journal full";
    ASSERT_EQ(DownloadFromAnalyzer(ui, tkb), TransferOutcome::kDone);

    ASSERT_EQ(ui.kept.size(), 1u);
    EXPECT_EQ(ui.kept[0].messagesBefore, 0u);
    const TransferReport& report = ui.kept[0].report;
    EXPECT_EQ(report.outcome, TransferOutcome::kDone);
    EXPECT_EQ(report.file, exportFile);
    EXPECT_EQ(report.instrument.kind, "analyzer");
    EXPECT_EQ(report.instrument.model, "TKB");
    EXPECT_EQ(report.instrument.name, u"TKBMax");
    EXPECT_EQ(report.instrument.label, u"TKB_0001");
    ASSERT_EQ(report.items.size(), 2u);
    EXPECT_EQ(report.items[0].fingerprint, DataSetFingerprint(drive / "TKBRoute/R1"));
    EXPECT_EQ(report.items[1].fingerprint, DataSetFingerprint(drive / "TKBanalyser/D1"));
    EXPECT_NE(report.items[0].fingerprint, report.items[1].fingerprint);
    // The closing text is kept as the transfer wrote it, and shown with the note, once.
    ASSERT_EQ(ui.shown.size(), 1u);
    const std::u16string& shown = ui.shown[0].message.text;
    EXPECT_EQ(shown, report.closingText + u"\r\n\r\njournal full");
    EXPECT_EQ(Count(shown, u"journal full"), 1u);
    EXPECT_FALSE(ui.shown[0].progressOpen);
    ASSERT_EQ(ui.ended.size(), 1u);
    EXPECT_EQ(ui.ended[0].closingText, report.closingText);
}

TEST_F(ReportKeepingTest, AnEndingWithoutClosingMessageHandsTheNoteOn) {
    // Cancelling the chooser ends the upload with kCancelled and no message, so the note from
    // keeping the report goes to NoteSilentFailure instead.
    ui.files.push_back(std::nullopt);
    ui.keepNote = u"journal full";
    EXPECT_EQ(UploadToAnalyzer(ui, tkb), TransferOutcome::kCancelled);
    ASSERT_EQ(ui.kept.size(), 1u);
    EXPECT_EQ(ui.kept[0].report.outcome, TransferOutcome::kCancelled);
    EXPECT_EQ(ui.kept[0].report.instrument.label, u"TKB_0001");
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_EQ(ui.silentFailures, std::vector<std::u16string>{u"journal full"});
}

TEST_F(ReportKeepingTest, AReportKeptWellAddsNothing) {
    std::filesystem::create_directories(exportFile.parent_path());
    // keepNote stays empty here, so the shown text is exactly the kept closing text and no silent
    // failure is noted.
    ui.files.push_back(exportFile);
    ASSERT_EQ(DownloadFromAnalyzer(ui, tkb), TransferOutcome::kDone);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].message.text, ui.kept.at(0).report.closingText);
    EXPECT_THAT(Utf16ToUtf8(ui.shown[0].message.text), HasSubstr("day.rdx"));
    EXPECT_TRUE(ui.silentFailures.empty());
}

// Within RunRecorded, only the last message shown counts as the closing one. The earlier message
// appears unchanged and the note is added only to the last.
TEST(ReportKeeping, AMessageBeforeTheClosingOneIsShownNotLost) {
    test::FakeUi ui;
    ui.keepNote = u"note";
    RunRecorded(ui, TransferDirection::kUpload, [](TransferRecord& record) {
        record.ShowMessage({u"first", u"", MessageIcon::kInformation, MessageButtons::kOk, true});
        record.ShowMessage({u"last", u"", MessageIcon::kInformation, MessageButtons::kOk, true});
        return TransferOutcome::kDone;
    });
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].message.text, u"first");
    EXPECT_EQ(ui.shown[1].message.text, u"last\r\n\r\nnote");
    EXPECT_EQ(ui.kept.at(0).report.closingText, u"last");
    // The report was kept after the first message and before the last, so messagesBefore is 1.
    EXPECT_EQ(ui.kept.at(0).messagesBefore, 1u);
}

}  // namespace
}  // namespace wl
