/*
 * Checks how TransferJournal reads back its entries from the current file and the older one. Each
 * parameter case writes raw bytes to one or both files, and ReadAll must return only the whole
 * entries, in order, with its error text cleared. Torn, blank, malformed and oversized lines are
 * skipped. Further tests cover reading where no journal exists yet, an unreadable older file
 * beside a readable current one, and appending after a torn last line. The last test checks the
 * folders and file that Append creates and, off Windows, their owner-only permissions.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/utf16.h"
#include "journal/transfer_journal.h"
#include "tests/journal/sample_entry.h"
#include "tests/support/host.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

// One whole journal line for an entry whose first item has the given name, ending in the line
// break that separates entries.
std::string Line(const std::u16string& name) {
    return EncodeJournalLine(test::SampleEntry(name)) + "\n";
}

// One parameter set: the bytes for each file and the first-item names ReadAll must yield from
// them.
struct ReadingCase {
    const char* what;
    std::string older;  // the older file's bytes; not written when empty
    std::string current;
    std::vector<std::u16string> names;  // the first items' names, in the order read
};

// gtest picks up this PrintTo to show a failing case by its description rather than by its bytes,
// which can run to megabytes.
void PrintTo(const ReadingCase& c, std::ostream* out) {
    *out << c.what;
}

class JournalReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(JournalReading, ReadsTheWholeEntriesInOrder) {
    const ReadingCase& c = GetParam();
    test::TempFolder folder;
    const TransferJournal journal(folder.path());
    // The older file is written only for non-empty bytes, so most cases read with no older file at
    // all.
    if (!c.older.empty()) {
        test::WriteFile(journal.olderFile(), c.older);
    }
    test::WriteFile(journal.file(), c.current);
    // The error starts non-empty so that the check below proves ReadAll clears it on success
    // rather than leaving it as it was.
    std::u16string error = u"not cleared";
    EXPECT_EQ(test::FirstItemNames(journal.ReadAll(&error)), c.names) << c.what;
    EXPECT_EQ(error, u"") << c.what;
}

// Half of a line with no break, as a write cut off midway would leave: for a 201-byte line,
// substr(0, 100) keeps 100 bytes.
std::string Torn(const std::u16string& name) {
    const std::string line = Line(name);
    return line.substr(0, line.size() / 2);
}

// The two huge cases differ in shape: a 6 MiB line holding only a time field is dropped, while a
// well-formed entry whose item name is 3 MiB long is returned whole.
INSTANTIATE_TEST_SUITE_P(
    Files, JournalReading,
    ::testing::Values(
        ReadingCase{"an empty file", "", "", {}},
        ReadingCase{"a torn last line", "", Line(u"1") + Line(u"2") + Torn(u"3"), {u"1", u"2"}},
        ReadingCase{"a last line without its break",
                    "",
                    Line(u"1") + Line(u"2").substr(0, Line(u"2").size() - 1),
                    {u"1", u"2"}},
        ReadingCase{"no JSON between good lines",
                    "",
                    Line(u"1") + "}{ garbage\n" + Line(u"2"),
                    {u"1", u"2"}},
        ReadingCase{"a torn line in the middle",
                    "",
                    Line(u"1") + Torn(u"x") + "\n" + Line(u"2"),
                    {u"1", u"2"}},
        ReadingCase{
            "a huge line between good ones",
            "",
            Line(u"1") + "{\"time\":\"" + std::string(6 * 1024 * 1024, 'x') + "\"}\n" + Line(u"2"),
            {u"1", u"2"}},
        ReadingCase{"a huge entry between good ones",
                    "",
                    Line(u"1") + Line(Utf8ToUtf16(std::string(3 * 1024 * 1024, 'h'))) + Line(u"2"),
                    {u"1", Utf8ToUtf16(std::string(3 * 1024 * 1024, 'h')), u"2"}},
        ReadingCase{"a line of a wrong shape",
                    "",
                    Line(u"1") + "[1,2,3]\n{\"time\":5}\n" + Line(u"2"),
                    {u"1", u"2"}},
        ReadingCase{"blank lines", "", "\n\n" + Line(u"1") + "\r\n\n" + Line(u"2"), {u"1", u"2"}},
        ReadingCase{"CRLF line breaks",
                    "",
                    EncodeJournalLine(test::SampleEntry(u"1")) + "\r\n" +
                        EncodeJournalLine(test::SampleEntry(u"2")) + "\r\n",
                    {u"1", u"2"}},
        ReadingCase{"the older file's entries first",
                    Line(u"1") + Line(u"2"),
                    Line(u"3"),
                    {u"1", u"2", u"3"}},
        ReadingCase{"a torn line at the older file's end",
                    Line(u"1") + Torn(u"x"),
                    Line(u"2"),
                    {u"1", u"2"}}),
    [](const ::testing::TestParamInfo<ReadingCase>& info) {
        // gtest parameter names may hold only letters, digits and underscores, so "a torn last
        // line" becomes "a_torn_last_line".
        std::string name;
        for (const char c : std::string(info.param.what)) {
            // The cast keeps std::isalnum from receiving a negative char value, for which its
            // behaviour is undefined.
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// Neither a folder that was never made nor an empty folder yields entries or an error, and the
// final check shows reading created nothing, not even the "never" folder.
TEST(JournalReading, FindsNothingWhereNoJournalIsYet) {
    test::TempFolder folder;
    std::u16string error;
    EXPECT_TRUE(TransferJournal(folder / "never" / "made").ReadAll(&error).empty());
    EXPECT_TRUE(TransferJournal(folder.path()).ReadAll(&error).empty());
    EXPECT_EQ(error, u"");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "reading made a file";
}

// The older file's place is taken by a folder; the current file's entry is still returned, and the
// error names the older file's path.
TEST(JournalReading, NamesAFileItCannotReadAndStillReadsTheOther) {
    test::TempFolder folder;
    const TransferJournal journal(folder.path());
    std::filesystem::create_directory(journal.olderFile());  // a folder where the file should be
    test::WriteFile(journal.file(), Line(u"1"));
    std::u16string error;
    EXPECT_EQ(test::FirstItemNames(journal.ReadAll(&error)), std::vector<std::u16string>{u"1"});
    EXPECT_NE(error.find(PathToUtf16(journal.olderFile())), std::u16string::npos)
        << Utf16ToUtf8(error);
}

// The exact bytes show the torn fragment stays in the file and Append adds a single break before
// the first new line only, so the second entry is not glued onto it.
TEST(JournalAppending, KeepsTheNewEntryWholeAfterATornLastLine) {
    test::TempFolder folder;
    TransferJournal journal(folder.path());
    test::WriteFile(journal.file(), Line(u"1") + Torn(u"torn"));
    ASSERT_EQ(journal.Append(test::SampleEntry(u"2")), std::nullopt);
    ASSERT_EQ(journal.Append(test::SampleEntry(u"3")), std::nullopt);
    EXPECT_EQ(test::FirstItemNames(journal.ReadAll()),
              (std::vector<std::u16string>{u"1", u"2", u"3"}));
    EXPECT_EQ(test::ReadFile(journal.file()),
              Line(u"1") + Torn(u"torn") + "\n" + Line(u"2") + Line(u"3"));
}

// Append creates both missing folder levels and the file; the permissions are masked to the
// permission bits before they are compared.
TEST(JournalAppending, StartsTheFolderAndFileAndKeepsThemTheUsers) {
    test::TempFolder folder;
    TransferJournal journal(folder / "state" / "wayload");
    ASSERT_EQ(journal.Append(test::SampleEntry(u"1")), std::nullopt);
    EXPECT_EQ(test::ReadFile(journal.file()), Line(u"1"));
    // The POSIX permission bits are checked only off Windows: each folder made is rwx for its
    // owner alone, the file read and write for its owner alone.
    if (!test::kOnWindows) {
        for (const std::filesystem::path& made : {folder / "state", journal.folder()}) {
            EXPECT_EQ(std::filesystem::status(made).permissions() & std::filesystem::perms::mask,
                      std::filesystem::perms::owner_all)
                << made;
        }
        EXPECT_EQ(
            std::filesystem::status(journal.file()).permissions() & std::filesystem::perms::mask,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

}  // namespace
}  // namespace wl
