/*
 * Runs two copies of a separate journal-writing program at once against one journal folder, then
 * reads the journal file back and checks that every line decodes and that each writer's numbered
 * entries arrive whole and in order. The writer's path comes from the JOURNAL_WRITER build
 * definition, and its arguments are the folder, a writer name and a count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/utf16.h"
#include "journal/transfer_journal.h"
#include "tests/journal/concurrent_runs.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

// Each program's lines stay whole and in its own order, whatever the other does meanwhile.
TEST(JournalConcurrency, TwoProgramsAppendingAtOnceNeverInterleaveALine) {
    constexpr int kEach = 1000;
    test::TempFolder folder;
    const std::string journalFolder = PathToUtf8(folder / "journal");
    // Both writers are started before either is waited on, so their appends overlap in time rather
    // than running one after the other.
    const std::vector<int> codes =
        test::RunTogether({{JOURNAL_WRITER, journalFolder, "a", std::to_string(kEach)},
                           {JOURNAL_WRITER, journalFolder, "b", std::to_string(kEach)}});
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));

    const TransferJournal journal(folder / "journal");
    const std::string bytes = test::ReadFile(journal.file());
    // Exactly 2000 line breaks: a lost append or one split by the other writer's bytes would
    // change this count.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2 * kEach);
    std::map<std::string, int> lastOf;  // each writer's last number seen
    size_t decoded = 0;
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = bytes.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the last line has no break";
        const std::optional<JournalEntry> entry =
            DecodeJournalLine(std::string_view(bytes).substr(start, end - start));
        ASSERT_TRUE(entry) << bytes.substr(start, end - start);
        ++decoded;
        // Each entry's first item is named writer-number, such as "a-17", and is split at the
        // first dash; lastOf starts at 0 for an unseen writer, so numbers must run 1, 2, 3 and so
        // on without a gap.
        const std::string name = Utf16ToUtf8(entry->report.items.at(0).name);
        const std::string writer = name.substr(0, name.find('-'));
        const int number = std::stoi(name.substr(name.find('-') + 1));
        EXPECT_EQ(number, lastOf[writer] + 1) << name;
        lastOf[writer] = number;
        start = end + 1;
    }
    EXPECT_EQ(decoded, 2u * kEach);
    EXPECT_EQ(lastOf, (std::map<std::string, int>{{"a", kEach}, {"b", kEach}}));
}

}  // namespace
}  // namespace wl
