#include "container/container_file.h"

#include <limits>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/file_texts.h"
#include "common/format.h"
#include "common/utf16.h"
#include "container/folder_packer.h"
#include "container/image_stream.h"
#include "container/item_names.h"
#include "container/ordered_restore.h"
#include "container/ordered_work.h"
#include "container/table_text.h"
#include "fs/file_ops.h"
#include "fs/staged_file.h"
#include "platform/file_error.h"

namespace BDL {

using wl::FileTextTable;
using wl::Format;
using wl::PathToUtf16;

namespace {

std::u16string SystemErrorText(int error) {
    return wl::SystemErrorWords(error);
}

using NativeText = std::filesystem::path::string_type;

// The part of a listed path below the packed folder.
std::filesystem::path RelativeToFolder(const std::filesystem::path& entry,
                                       const NativeText& folderText) {
    const NativeText& text = entry.native();
    if (text.size() > folderText.size() && text.compare(0, folderText.size(), folderText) == 0) {
        const bool separated = folderText.back() == '/' ||
                               folderText.back() == std::filesystem::path::preferred_separator;
        const size_t skip = folderText.size() + (separated ? 0 : 1);
        return std::filesystem::path(text.substr(skip));
    }
    return entry.lexically_relative(folderText);
}

// True unless a folder on the way from `destination` down `relative` is a symbolic link, which
// could lead a write out of the destination. Real folders seen are remembered.
bool NoLinkOnTheWay(const std::filesystem::path& destination, const std::filesystem::path& relative,
                    std::unordered_set<NativeText>& realFolders) {
    std::filesystem::path prefix;
    for (const auto& component : relative) {
        prefix /= component;
        if (realFolders.contains(prefix.native())) {
            continue;
        }
        const wl::PathKind kind = wl::KindAt(destination / prefix);
        if (kind == wl::PathKind::kNothing) {
            return true;  // the rest does not exist yet and will be made as real folders
        }
        if (kind == wl::PathKind::kLink) {
            return false;
        }
        if (kind != wl::PathKind::kFolder) {
            return true;  // creating below a file fails on its own
        }
        realFolders.insert(prefix.native());
    }
    return true;
}

// Every name of the project's files and folders is checked to be a path below the destination
// before anything is written. The names are looked at where they are, not copied.
bool CheckItemNames(const Project& project, std::u16string& error) {
    std::unordered_set<std::u16string_view> folders;
    std::unordered_set<std::u16string_view> files;
    for (const auto& item : project.items) {
        if (item->type == ProjectItem::kFile || item->type == ProjectItem::kDirectory) {
            if (!wl::RelativePathFromItemName(item->name)) {
                error = Format(FileTextTable().InvalidItemNameFmt, {item->name});
                return false;
            }
            auto& seen = item->type == ProjectItem::kFile ? files : folders;
            if (!seen.insert(item->name).second) {
                error = Format(FileTextTable().RepeatedItemNameFmt, {item->name});
                return false;
            }
        }
    }
    return true;
}

// Where an item of the project goes below the destination; nothing for an item of unknown kind.
std::filesystem::path RelativePathOf(const ProjectItem& item) {
    if (item.type == ProjectItem::kFile || item.type == ProjectItem::kDirectory) {
        return *wl::RelativePathFromItemName(item.name);  // checked by CheckItemNames
    }
    return {};
}

// "Can't add file %s - REASON": the system's text, then why.
std::u16string WithReason(const std::u16string& text, const std::u16string& reason) {
    return text + u" - " + reason;
}

std::u16string EntryError(const std::u16string& entry, bool folder, const std::u16string& reason) {
    const wl::FileTexts& texts = FileTextTable();
    const std::u16string& format = folder ? texts.CantAddDirectoryFmt : texts.CantAddFileFmt;
    return WithReason(Format(format, {entry}), reason);
}

// Why an entry of a packed tree cannot be packed; empty for files and folders. Nothing is
// skipped in silence: measured data must never go missing without a word.
std::u16string UnpackableReason(wl::EntryKind kind) {
    switch (kind) {
        case wl::EntryKind::kFile:
        case wl::EntryKind::kFolder:
            return {};
        case wl::EntryKind::kLinkToFolder:
            return FileTextTable().LinkToFolder;
        case wl::EntryKind::kBrokenLink:
            return FileTextTable().BrokenLink;
        case wl::EntryKind::kFifo:
            return FileTextTable().IsFifo;
        case wl::EntryKind::kSocket:
            return FileTextTable().IsSocket;
        case wl::EntryKind::kDevice:
            return FileTextTable().IsDevice;
    }
    return {};
}

std::u16string CreatingError(const std::u16string& target, const std::u16string& reason) {
    return WithReason(Format(FileTextTable().ErrCreatingFileFmt, {target}), reason);
}

// "R1\\route.dat": a stored item name begins with its separator.
std::u16string ImageName(const Project& project, const ProjectItem& item) {
    return item.name.starts_with(u'\\') ? project.name + item.name
                                        : project.name + u'\\' + item.name;
}

}  // namespace

ContainerFile::ContainerFile() : list_(std::make_unique<ProjectList>()), jobs_(wl::DefaultJobs()) {}

ContainerFile::~ContainerFile() = default;

bool ContainerFile::Create(const std::filesystem::path& path) {
    int error = 0;
    if (!file_.CreateForWriting(path, error)) {
        lastError_ = SystemErrorText(error).substr(0, 1023);
        return false;
    }
    if (workFolder_.empty()) {
        workFolder_ = wl::FolderOf(path);
    }
    return true;
}

wl::ImageCompressor& ContainerFile::Compressor() {
    if (!compressor_) {
        compressor_ = std::make_unique<wl::ImageCompressor>();
    }
    return *compressor_;
}

wl::ImageRestorer& ContainerFile::Restorer() {
    if (!restorer_) {
        restorer_ = std::make_unique<wl::ImageRestorer>();
    }
    return *restorer_;
}

Project* ContainerFile::AddFolder(const std::u16string& name, int32_t type,
                                  const std::filesystem::path& folder, wl::I_InfoWnd* progress,
                                  double from, double to, std::u16string& error) {
    for (const auto& existing : list_->projects) {
        if (existing->name == name && existing->type == type) {
            error = Format(FileTextTable().ProjectExistsFmt, {type, name});
            return nullptr;
        }
    }
    // Only what comes back as it went in is packed: a name the table of contents cannot keep
    // is refused before anything of the project is written.
    const std::u16string nameFlaw = wl::ProjectNameFlaw(name);
    if (!nameFlaw.empty()) {
        error = WithReason(Format(FileTextTable().CantAddDirectoryFmt, {Shown(folder)}), nameFlaw);
        return nullptr;
    }
    std::unique_ptr<Project> project = ListProject(name, type, folder, error);
    if (!project) {
        return nullptr;
    }
    std::filesystem::path failed;
    std::u16string reason;
    wl::FolderPacker packer(file_, jobs_, Compressor(), workFolder_, kLargestFile);
    if (!packer.Pack(*project, folder, progress, from, to, failed, reason)) {
        error = WithReason(Format(FileTextTable().CantAddFileFmt, {Shown(failed)}), reason);
        return nullptr;
    }
    Project* added = project.get();
    list_->projects.Append(std::move(project));
    return added;
}

std::unique_ptr<Project> ContainerFile::ListProject(const std::u16string& name, int32_t type,
                                                    const std::filesystem::path& folder,
                                                    std::u16string& error) {
    auto project = std::make_unique<Project>();
    project->name = name;
    project->type = type;
    // Every entry is looked at before anything is written. The first that cannot be packed is
    // told once the listing is complete, since a folder that cannot be listed is told first.
    const NativeText folderText = folder.native();
    std::u16string flaw;
    wl::ListingFailure unlisted;
    const auto visit = [&](const wl::TreeEntry& entry) {
        if (!flaw.empty()) {
            return;
        }
        std::u16string reason;
        const auto itemName =
            wl::ItemNameFromRelativePath(RelativeToFolder(entry.path, folderText), reason);
        if (!itemName) {
            flaw = EntryError(Shown(entry.path), entry.folder != 0, reason);
            return;
        }
        reason = UnpackableReason(entry.kind);
        if (!reason.empty()) {
            flaw = EntryError(Shown(entry.path), entry.folder != 0, reason);
            return;
        }
        auto item = std::make_unique<ProjectItem>();
        item->name = std::u16string(*itemName);  // no spare room: a name is held for long
        item->type = entry.folder != 0 ? ProjectItem::kDirectory : ProjectItem::kFile;
        project->items.Append(std::move(item));
    };
    if (!wl::ListTree(folder, visit, &unlisted)) {
        error = WithReason(Format(FileTextTable().ErrEnumeratingDirFmt, {Shown(unlisted.folder)}),
                           wl::FileErrorReason(unlisted.error));
        return nullptr;
    }
    if (!flaw.empty()) {
        error = std::move(flaw);
        return nullptr;
    }
    return project;
}

bool ContainerFile::Finish(int& cause) {
    cause = 0;
    try {
        const int64_t tableOffset = file_.SeekToEnd();
        // Written record by record, a piece at a time: the table is never whole in memory.
        wl::TableTextWriter table(file_);
        list_->AppendText(table);
        table.Finish();
        uint8_t trailer[kTrailerSize];
        for (size_t i = 0; i < kTrailerSize; ++i) {
            trailer[i] = static_cast<uint8_t>(static_cast<uint64_t>(tableOffset) >> (8 * i));
        }
        file_.Write(trailer, sizeof trailer);
        return true;
    } catch (const wl::FileError& failure) {
        cause = static_cast<int>(failure.cause());
        return false;
    } catch (const std::bad_alloc&) {
        throw;  // told as such by the caller, never as a write error without a cause
    } catch (const std::exception&) {
        return false;
    }
}

bool ContainerFile::Close(int* cause) {
    try {
        file_.Close();
        return true;
    } catch (const wl::FileError& failure) {
        if (cause != nullptr) {
            *cause = static_cast<int>(failure.cause());
        }
        return false;
    }
}

std::u16string ContainerFile::Shown(const std::filesystem::path& path) const {
    if (shownFolder_.empty()) {
        return PathToUtf16(path);
    }
    const std::filesystem::path below = path.lexically_relative(shownFolder_);
    if (below.empty() || *below.begin() == "..") {
        return PathToUtf16(path);
    }
    return PathToUtf16(below == "." ? shownAs_ : shownAs_ / below);
}

bool ContainerFile::Open(const std::filesystem::path& path) {
    path_ = path;
    list_ = std::make_unique<ProjectList>();
    tableOffset_ = 0;
    lastError_.clear();
    int openError = 0;
    if (!file_.OpenForReading(path, openError)) {
        lastError_ = SystemErrorText(openError);
        return false;
    }
    try {
        const int64_t length = file_.Length();
        if (length < kTrailerSize) {
            lastError_ = FileTextTable().NotContainerShort;
            return false;
        }
        file_.SeekTo(length - kTrailerSize);
        uint8_t trailer[kTrailerSize];
        if (file_.Read(trailer, kTrailerSize) != kTrailerSize) {
            lastError_ = FileTextTable().NotContainerTrailer;
            return false;
        }
        uint64_t tableOffset = 0;
        for (size_t i = 0; i < kTrailerSize; ++i) {
            tableOffset |= static_cast<uint64_t>(trailer[i]) << (8 * i);
        }
        if (tableOffset > static_cast<uint64_t>(length - kTrailerSize)) {
            lastError_ = FileTextTable().NotContainerTableOutside;
            return false;
        }
        const int64_t tableBytes = length - kTrailerSize - static_cast<int64_t>(tableOffset);
        if (!wl::ReadTable(file_, static_cast<int64_t>(tableOffset), tableBytes, *list_)) {
            lastError_ = FileTextTable().NotContainerTableUnreadable;
            return false;
        }
        if (list_->ver > 1) {
            lastError_ = Format(FileTextTable().ContainerVersionFmt, {list_->ver});
            return false;
        }
        tableOffset_ = static_cast<int64_t>(tableOffset);
        return true;
    } catch (const wl::FileError& failure) {
        lastError_ = SystemErrorText(failure.error());
        return false;
    } catch (const std::bad_alloc&) {
        lastError_ = FileTextTable().NoMemoryForTable;
        return false;
    }
}

bool ContainerFile::RestoreItem(const ProjectItem& item, const std::u16string& shownPath,
                                wl::ByteFile* sink, bool exactSize, wl::ImageRestorer& restorer,
                                std::u16string& error) const {
    const wl::FileTexts& texts = FileTextTable();
    if (item.compSize < 0) {
        error = Format(texts.ErrAllocatingCompMemFmt, {shownPath, item.compSize});
        return false;
    }
    if (item.size < 0) {
        error = Format(texts.ErrAllocatingMemFmt, {shownPath, item.size});
        return false;
    }
    // The image must lie within the images, before the table of contents.
    if (item.compSize > std::numeric_limits<uint32_t>::max() || item.pos < 0 ||
        item.pos > tableOffset_ || item.compSize > tableOffset_ - item.pos) {
        error = Format(texts.ErrReadingFileFmt, {shownPath, item.compSize});
        return false;
    }
    int64_t produced = 0;
    switch (restorer.Restore(file_, item.pos, item.compSize, item.size, sink, produced)) {
        case wl::ImageRestorer::Outcome::ShortRead:
            error = Format(texts.ErrReadingFileFmt, {shownPath, item.compSize});
            return false;
        case wl::ImageRestorer::Outcome::Corrupt:
            error = Format(texts.ErrDecompressFileFmt, {shownPath, item.compSize, item.size});
            return false;
        case wl::ImageRestorer::Outcome::Restored:
            break;
    }
    if (exactSize && produced != item.size) {
        error = Format(texts.RestoresToFmt, {shownPath, produced, item.size});
        return false;
    }
    return true;
}

bool ContainerFile::ExtractProject(const Project& project, const std::filesystem::path& destination,
                                   wl::I_InfoWnd* progress, double from, double to,
                                   std::u16string& error, wl::FileAccess access) {
    const size_t n = static_cast<size_t>(project.items.Count());
    if (n == 0) {
        return true;
    }
    if (!CheckItemNames(project, error)) {
        return false;
    }
    // The container itself may lie in the destination (its own project unpacked beside it): it
    // is never emptied or written over.
    const wl::FileIdentity container = file_.Identity();
    std::unordered_set<NativeText> realFolders;
    wl::RestoreSteps steps;
    // Folders are made, and the way to each file checked, in item order on this thread; so a
    // folder is there before any file below it is written.
    steps.prepare = [&](size_t i, bool& restore, std::filesystem::path& target,
                        std::u16string& failure) {
        const ProjectItem& item = *project.items.Get(static_cast<int64_t>(i));
        const std::filesystem::path relative = RelativePathOf(item);
        target = destination / relative;
        if (item.type == ProjectItem::kDirectory) {
            const bool safe = NoLinkOnTheWay(destination, relative, realFolders);
            if (!safe || !wl::CreateFolderPath(target)) {
                const int code = wl::LastSystemError();
                failure =
                    WithReason(Format(FileTextTable().ErrCreatingDirectoryFmt, {Shown(target)}),
                               safe ? wl::FileErrorReason(code) : FileTextTable().LinkOnTheWay);
                return false;
            }
            std::filesystem::path prefix;
            for (const auto& component : relative) {
                prefix /= component;
                realFolders.insert(prefix.native());
            }
            return true;
        }
        if (item.type == ProjectItem::kFile) {
            if (!NoLinkOnTheWay(destination, relative.parent_path(), realFolders)) {
                failure = CreatingError(Shown(target), FileTextTable().LinkOnTheWay);
                return false;
            }
            restore = true;
            return true;
        }
        failure = Format(FileTextTable().UnknownItemTypeFmt, {item.type, Shown(target)});
        return false;
    };
    steps.size = [&](size_t i) {
        const ProjectItem& item = *project.items.Get(static_cast<int64_t>(i));
        return item.type == ProjectItem::kFile && item.size > 0 ? static_cast<uint64_t>(item.size)
                                                                : uint64_t{0};
    };
    steps.restore = [&](size_t i, const std::filesystem::path& target, wl::ImageRestorer& restorer,
                        std::u16string& failure) {
        const ProjectItem& item = *project.items.Get(static_cast<int64_t>(i));
        // Unpacked into a work folder, a damaged image is named where the user can find it:
        // by the project's and the item's name, in the file opened.
        const std::u16string imageName =
            shownFolder_.empty() ? std::u16string() : ImageName(project, item);
        return RestoreFile(item, imageName, target, container, access, restorer, failure);
    };
    return wl::RestoreInOrder(n, jobs_, Restorer(), steps, progress, from, to, error);
}

bool ContainerFile::RestoreFile(const ProjectItem& item, const std::u16string& imageName,
                                const std::filesystem::path& target,
                                const wl::FileIdentity& container, wl::FileAccess access,
                                wl::ImageRestorer& restorer, std::u16string& error) const {
    const auto restore = [&](wl::ByteFile* sink) {
        if (imageName.empty()) {
            return RestoreItem(item, PathToUtf16(target), sink, false, restorer, error);
        }
        if (RestoreItem(item, imageName, sink, false, restorer, error)) {
            return true;
        }
        error = WithReason(error, Format(FileTextTable().InRouteFileFmt, {PathToUtf16(path_)}));
        return false;
    };
    wl::ByteFile output;
    int createError = 0;
    if (!output.OpenForWriting(target, createError, wl::ByteFile::Links::Refuse, access)) {
        error = CreatingError(Shown(target), wl::FileErrorReason(createError));
        return false;
    }
    if (output.Identity() == container) {
        error = CreatingError(Shown(target), FileTextTable().ContainerBeingRead);
        return false;
    }
    if (output.Length() == 0) {
        // A new (or empty) file: nothing there can be lost, so it is written in place.
        if (!restore(&output)) {
            return false;
        }
        output.Close();
        return true;
    }
    // An earlier file of that name keeps its content until the new one is complete. The caller
    // brings everything onto the device at once.
    output.Close();
    wl::StagedFile staged(target, wl::StagedFile::Flush::kByCaller);
    if (!staged.ok() || !output.CreateForWriting(staged.path(), createError)) {
        error = CreatingError(Shown(target),
                              staged.ok() ? wl::FileErrorReason(createError) : staged.error());
        return false;
    }
    if (!restore(&output)) {
        return false;
    }
    output.Close();
    if (!staged.Commit()) {
        error = CreatingError(Shown(target), staged.error());
        return false;
    }
    return true;
}

bool ContainerFile::VerifyProject(const Project& project, wl::I_InfoWnd* progress, double from,
                                  double to, std::u16string& error) {
    if (!CheckItemNames(project, error)) {
        return false;
    }
    wl::RestoreSteps steps;
    steps.prepare = [&](size_t i, bool& restore, std::filesystem::path&, std::u16string& failure) {
        const ProjectItem& item = *project.items.Get(static_cast<int64_t>(i));
        if (item.type == ProjectItem::kFile) {
            restore = true;
        } else if (item.type != ProjectItem::kDirectory) {
            failure = Format(FileTextTable().UnknownItemTypeFmt, {item.type, item.name});
            return false;
        }
        return true;
    };
    steps.restore = [&](size_t i, const std::filesystem::path&, wl::ImageRestorer& restorer,
                        std::u16string& failure) {
        const ProjectItem& item = *project.items.Get(static_cast<int64_t>(i));
        return RestoreItem(item, item.name, nullptr, true, restorer, failure);
    };
    return wl::RestoreInOrder(static_cast<size_t>(project.items.Count()), jobs_, Restorer(), steps,
                              progress, from, to, error);
}

}  // namespace BDL
