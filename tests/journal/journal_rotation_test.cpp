/*
 * Checks that TransferJournal, given a byte limit, starts a fresh current file when the next line
 * would not fit, keeps just one older file, and that ReadAll returns the older file's entries
 * before the current ones. Every name is two digits long, so all lines have the same length and
 * each file size is a whole multiple of kLineBytes.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/utf16.h"
#include "journal/transfer_journal.h"
#include "tests/journal/sample_entry.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

// Two-digit names, so that every line is as long as the others.
std::u16string Numbered(int number) {
    // Pads one digit with a zero: 7 becomes "07", 12 stays "12".
    return Utf8ToUtf16((number < 10 ? "0" : "") + std::to_string(number));
}

// Names from first to last, both included.
std::vector<std::u16string> NumberedRange(int first, int last) {
    std::vector<std::u16string> names;
    for (int number = first; number <= last; ++number) {
        names.push_back(Numbered(number));
    }
    return names;
}

// The names directly in the folder; a set makes the comparison independent of directory order.
std::set<std::string> FileNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Bytes of one line including its break, the same for every name from "01" to "99".
const uint64_t kLineBytes = EncodeJournalLine(test::SampleEntry(Numbered(1))).size() + 1;

TEST(JournalRotation, KeepsOneOlderFileAndLosesNothingAtTheBoundary) {
    test::TempFolder folder;
    // Three lines fit; the fourth begins a new file.
    TransferJournal journal(folder.path(), 3 * kLineBytes);
    for (int number = 1; number <= 10; ++number) {
        ASSERT_EQ(journal.Append(test::SampleEntry(Numbered(number))), std::nullopt);
        // With a limit of three lines, the count in the current file cycles 1, 2, 3; number 5
        // gives (4 % 3) + 1 = 2.
        const int inCurrent = (number - 1) % 3 + 1;
        EXPECT_EQ(std::filesystem::file_size(journal.file()), inCurrent * kLineBytes) << number;
        // Before the boundary and after it, every entry since the older file began.
        const int first = number <= 3 ? 1 : number - inCurrent - 2;
        // ReadAll spans the older and the current file: at number 7, inCurrent is 1 and first is 7
        // - 1 - 2 = 4, so 04 to 06 come from the older file and 07 from the current one, while 01
        // to 03 were dropped at the second rotation.
        EXPECT_EQ(test::FirstItemNames(journal.ReadAll()), NumberedRange(first, number)) << number;
    }
    // Only the current file, one older file and the lock are present; no second older file is
    // kept.
    EXPECT_EQ(FileNames(folder.path()),
              (std::set<std::string>{"transfers.jsonl", "transfers.1.jsonl", "transfers.lock"}));
    EXPECT_EQ(test::FirstItemNames(journal.ReadAll()), NumberedRange(7, 10));
}

// With a limit of half a line, every line is still written, and each Append after the first
// rotates: after 3 the older file holds 02 and the current one 03, so 01 is gone.
TEST(JournalRotation, WritesALineLargerThanTheLimitIntoAFileOfItsOwn) {
    test::TempFolder folder;
    TransferJournal journal(folder.path(), kLineBytes / 2);
    for (int number = 1; number <= 3; ++number) {
        ASSERT_EQ(journal.Append(test::SampleEntry(Numbered(number))), std::nullopt);
        EXPECT_EQ(std::filesystem::file_size(journal.file()), kLineBytes);
    }
    EXPECT_EQ(test::FirstItemNames(journal.ReadAll()), NumberedRange(2, 3));
}

}  // namespace
}  // namespace wl
