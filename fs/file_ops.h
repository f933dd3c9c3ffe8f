#pragma once
// The file and folder operations the rest of the program shares. Plain functions without state:
// they answer with a truth value and show nothing. Paths are native. What these operations create
// gets, on Linux, what the user's umask leaves of 0777 (folders) and 0666 (files), as with any
// program; on Windows a descriptor that gives everyone full access. Private work files and
// folders are the user's alone (0600 and 0700) on both.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_file.h"

namespace wl {

// What a listed entry is. A link to a file is a file: it is packed as the file it leads to.
// Whatever is neither file nor folder is listed too, so that the packer can name it instead of
// losing it in silence.
enum class EntryKind { kFile, kFolder, kLinkToFolder, kBrokenLink, kFifo, kSocket, kDevice };

// One element of a recursive listing: the full path, 0 for a file (or anything else that is not
// a folder) and 1 for a folder, and what it is.
struct TreeEntry {
    std::filesystem::path path;
    int32_t folder = 0;
    EntryKind kind = EntryKind::kFile;
};

// The first folder of a tree that could not be listed, and the system's error code.
struct ListingFailure {
    std::filesystem::path folder;
    int error = 0;
};

// True when anything (file, folder, other entry, even a dangling link) is at the path.
bool PathExists(const std::filesystem::path& path);

// What is at a path, a link not followed: nothing (or nothing that can be asked), a symbolic link
// (on Windows any reparse point, such as a junction), a folder, or something else.
enum class PathKind { kNothing, kLink, kFolder, kOther };
PathKind KindAt(const std::filesystem::path& path);

// The size of the file at `path`, links followed; -1 when it is no file or cannot be asked.
int64_t FileSizeAt(const std::filesystem::path& path);

// `name` may hold the wildcards * and ? in its last component: true when the first entry that
// matches exists and is not a folder.
bool FileExists(const std::filesystem::path& name);

// Windows-style mask match: * and ?, letter case ignored, "*.*" matches every name.
bool MatchesMask(std::string_view name, std::string_view mask);

// Names of the files of `folder` matching `mask`, in the directory's own order; true when at
// least one entry of any kind matched.
bool ListFiles(const std::filesystem::path& folder, std::string_view mask,
               std::vector<std::filesystem::path>& names);

// Names of the subfolders of `folder`; true when the folder could be listed.
bool ListSubfolders(const std::filesystem::path& folder, std::vector<std::filesystem::path>& names);

// Lists the whole tree below `folder`: the files of a folder first (with the links and special
// files among them), then each subfolder followed directly by its own listing. No link is
// descended into. Each entry goes to `visit` as it is found, so the listing itself holds only
// the folders still to be listed. False when a folder of the tree could not be listed; `failure`
// then names the first such folder.
bool ListTree(const std::filesystem::path& folder,
              const std::function<void(const TreeEntry&)>& visit,
              ListingFailure* failure = nullptr);
// The same, appended to `entries`.
bool ListTree(const std::filesystem::path& folder, std::vector<TreeEntry>& entries,
              ListingFailure* failure = nullptr);

// Creates one folder; false when it could not be made or already exists.
bool CreateFolder(const std::filesystem::path& path);

// Creates the folder and each missing parent, outermost first; true when every level exists
// afterwards. "/" alone (or an empty path) is refused.
bool CreateFolderPath(const std::filesystem::path& path);

// True when a file exists at the path afterwards; an existing file is left untouched. A new
// file gets the usual rights (see above), or with FileAccess::kOwnerOnly its owner's alone.
bool CreateEmptyFile(const std::filesystem::path& path, FileAccess access = FileAccess::kEveryone);

// The user's own temporary folder: $TMPDIR if set, else /tmp/wayload-UID (mode 0700, checked to be
// a real folder owned by the user); on Windows GetTempPathW's, with its backslash. Empty when no
// such folder can be had.
std::filesystem::path GetTempFolderPath();

// Creates a new folder that only the user may enter (0700; on Windows a protected list holding the
// user alone): false unless it was made here and is a real folder owned by the user afterwards.
// For work files in a folder other users may share.
bool CreatePrivateFolder(const std::filesystem::path& path);

// True when `inner` is `outer` or lies below it, symbolic links resolved.
bool LiesWithin(const std::filesystem::path& inner, const std::filesystem::path& outer);

// Reads a whole file of at most `largestAccepted` bytes; an empty file is refused. On failure
// `error` holds the reason, naming the file as `shownAs`, or by its path when that is empty (a
// file in a work folder is named by what the user knows).
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& data, uint32_t& length,
                   std::u16string& error, int32_t largestAccepted,
                   std::u16string_view shownAs = {});

// Replaces the file with `length` bytes of `data`, an empty file for 0. On failure `error` holds
// the reason, naming the file as ReadWholeFile does.
bool WriteWholeFile(const std::filesystem::path& path, const void* data, uint32_t length,
                    std::u16string& error, FileAccess access = FileAccess::kEveryone,
                    std::u16string_view shownAs = {});

// Deletes a file or a whole tree without following a symbolic link out of it.
bool DeleteTree(const std::filesystem::path& path);

// Gives a file or folder a new path on the same file system in one step.
bool RenameEntry(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes a folder only when it is empty.
bool RemoveEmptyFolder(const std::filesystem::path& path);

// Why the last of these operations that failed did so, for a message: "13 : The disk is full.
// (No space left on device)". Read it right after the failure.
std::u16string LastFailureReason();

// The folder a file lies in: its parent, or "." for a bare name.
std::filesystem::path FolderOf(const std::filesystem::path& file);

// Splits a path into folder (with its trailing separator), name and extension (with its dot).
bool SplitPath(const std::filesystem::path& path, std::filesystem::path& folder,
               std::u16string& name, std::u16string& extension);

// Splits a text at any of `separators`, trimming blanks and separators from each piece.
bool SplitTokens(std::u16string_view text, std::u16string_view separators,
                 std::vector<std::u16string>& pieces);

// True when `name` can become one folder or file name: not empty, not "." or "..", no separator
// ('/' or '\'), no NUL, and representable on disk; on Windows also within Windows' naming rules
// (no drive or stream colon, no device name; see windows_names.h).
bool IsPlainName(std::u16string_view name);

}  // namespace wl
