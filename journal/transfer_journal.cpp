// The journal file: appended under the folder's lock, rotated past its size, read back whole.
// A journal that cannot be kept never stops a transfer: every failure is a reason, never an
// exception.

#include "journal/transfer_journal.h"

#include <string_view>
#include <utility>

#include "common/file_texts.h"
#include "common/format.h"
#include "common/utf16.h"
#include "fs/file_ops.h"
#include "fs/locked_append.h"
#include "locale/journal_texts.h"
#include "platform/file_error.h"
#include "platform/user_folders.h"

namespace wl {
namespace {

constexpr const char* kFileName = "transfers.jsonl";
constexpr const char* kOlderFileName = "transfers.1.jsonl";
constexpr const char* kLockFileName = "transfers.lock";

// "Cant write data into file /x/transfers.jsonl - 28 (No space left on device)": the project's
// words for file errors, with the system's own after the code.
std::u16string Reason(const std::u16string& format, const std::filesystem::path& path, int code) {
    return Format(format, {PathToUtf16(path), code}) + u" (" + SystemErrorWords(code) + u")";
}

// The folder's format has no code of its own: it goes after, as the file texts show it.
std::u16string FolderReason(const std::filesystem::path& folder, int code) {
    return Format(FileTextTable().ErrCreatingDirectoryFmt, {PathToUtf16(folder)}) + u" - " +
           Format(u"%d", {code}) + u" (" + SystemErrorWords(code) + u")";
}

// The lines of one file's bytes, each decoded; a "\r" before the line break is passed over (a
// file copied through an editor), and a last line without a break is read like the others: it
// is skipped only when it is not a whole entry.
void DecodeLines(std::string_view bytes, std::vector<JournalEntry>& entries) {
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        if (std::optional<JournalEntry> entry = DecodeJournalLine(line)) {
            entries.push_back(std::move(*entry));
        }
    }
}

// A file that does not exist holds no entries, and is no error.
void ReadFileEntries(const std::filesystem::path& file, std::vector<JournalEntry>& entries,
                     std::u16string* error) {
    const int64_t size = FileSizeAt(file);
    if (size == 0 || (size < 0 && !PathExists(file))) {
        return;
    }
    std::vector<uint8_t> data;
    uint32_t length = 0;
    std::u16string reason;
    if (!ReadWholeFile(file, data, length, reason, INT32_MAX)) {
        if (error != nullptr && error->empty()) {
            *error = std::move(reason);
        }
        return;
    }
    DecodeLines(std::string_view(reinterpret_cast<const char*>(data.data()), length), entries);
}

}  // namespace

TransferJournal::TransferJournal(std::filesystem::path folder, uint64_t rotateBytes)
    : folder_(std::move(folder)), rotateBytes_(rotateBytes) {}

std::filesystem::path TransferJournal::file() const {
    return folder_ / kFileName;
}

std::filesystem::path TransferJournal::olderFile() const {
    return folder_ / kOlderFileName;
}

std::optional<std::u16string> TransferJournal::Append(const JournalEntry& entry) {
    const FileTexts& texts = FileTextTable();
    if (folder_.empty()) {
        return JournalTextTable().NoJournalFolder;
    }
    if (const int code = CreateOwnFolderPath(folder_); code != 0) {
        return FolderReason(folder_, code);
    }
    // Held until the line is on the device: another program's line, and a rotation, wait.
    const std::filesystem::path lockFile = folder_ / kLockFileName;
    const FileLock lock(lockFile);
    if (lock.error() != 0) {
        return Reason(texts.CantOpenFileFmt, lockFile, lock.error());
    }
    const std::string line = EncodeJournalLine(entry);
    const int64_t size = FileSizeAt(file());
    if (size > 0 && static_cast<uint64_t>(size) + line.size() + 1 > rotateBytes_) {
        if (const int code = ReplaceFileDurably(file(), olderFile()); code != 0) {
            return Reason(texts.CantWriteFileFmt, olderFile(), code);
        }
    }
    if (const int code = AppendLine(file(), line); code != 0) {
        return Reason(texts.CantWriteFileFmt, file(), code);
    }
    return std::nullopt;
}

std::vector<JournalEntry> TransferJournal::ReadAll(std::u16string* error) const {
    if (error != nullptr) {
        error->clear();
    }
    std::vector<JournalEntry> entries;
    // Under the lock no rotation comes between the two files. Reading makes nothing: without a
    // lock file nothing was appended yet, and a folder the user may read but not write gives no
    // lock, and is read all the same.
    const std::filesystem::path lockFile = folder_ / kLockFileName;
    std::optional<FileLock> lock;
    if (PathExists(lockFile)) {
        lock.emplace(lockFile);
    }
    ReadFileEntries(olderFile(), entries, error);
    ReadFileEntries(file(), entries, error);
    return entries;
}

std::filesystem::path DefaultJournalFolder() {
    const std::filesystem::path state = UserStateFolder();
    return state.empty() ? state : state / "wayload";
}

}  // namespace wl
