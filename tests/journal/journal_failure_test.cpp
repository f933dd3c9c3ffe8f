#include <gtest/gtest.h>

#include <string>

#include "common/utf16.h"
#include "journal/transfer_journal.h"
#include "tests/journal/sample_entry.h"
#include "tests/support/system_errors.h"
#include "tests/support/temp_folder.h"

namespace wl {
namespace {

// A regular file where a folder should be stops root as well as anyone.
TEST(JournalFailure, NamesWhyTheFolderCouldNotBeMadeAndThrowsNothing) {
    test::TempFolder folder;
    test::WriteFile(folder / "state", "a file, not a folder");
    TransferJournal journal(folder / "state" / "wayload");
    std::optional<std::u16string> reason;
    EXPECT_NO_THROW(reason = journal.Append(test::SampleEntry()));
    ASSERT_TRUE(reason);
    const std::string text = Utf16ToUtf8(*reason);
    EXPECT_NE(text.find(PathToUtf8(journal.folder())), std::string::npos) << text;
    EXPECT_NE(text.find(test::CodeAndWords(test::kCodes.notAFolder)), std::string::npos) << text;
    std::u16string error;
    EXPECT_TRUE(journal.ReadAll(&error).empty());
}

// The journal's file is a folder: the lock and the folder are fine, the write is not.
TEST(JournalFailure, NamesTheFileItCouldNotWrite) {
    test::TempFolder folder;
    TransferJournal journal(folder.path());
    std::filesystem::create_directory(journal.file());
    const std::optional<std::u16string> reason = journal.Append(test::SampleEntry());
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find(PathToUtf16(journal.file())), std::u16string::npos)
        << Utf16ToUtf8(*reason);
}

}  // namespace
}  // namespace wl
