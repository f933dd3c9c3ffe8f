#pragma once
// The texts of the layers below the language files: the cause texts of file errors, the words
// for the system's error codes and the formats of whole files, staged files and route files.
// They hold their English defaults until the program loads a language, which fills them through
// the bindings below (section "Files"); the layers that show them only read the members.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace wl {

class FileTexts {
  public:
    struct Binding {
        std::u16string key;
        std::u16string* member;  // a member of this object; not owned
        std::u16string defaultText;
    };

    FileTexts();
    // The bindings point into the object itself, so it is never copied.
    FileTexts(const FileTexts&) = delete;
    FileTexts& operator=(const FileTexts&) = delete;

    static constexpr std::u16string_view kSectionName = u"Files";
    const std::vector<Binding>& bindings() const { return bindings_; }

    // "0 : No error occurred." to "14 : The end of file was reached.", by cause code.
    std::array<std::u16string, 15> FileErrorCauses;
    std::u16string FileErrorCauseUnknownFmt;

    // The system's words for the common error codes.
    std::u16string SysOperationNotPermitted;
    std::u16string SysNoSuchFile;
    std::u16string SysIoError;
    std::u16string SysNoDeviceOrAddress;
    std::u16string SysBadFileHandle;
    std::u16string SysOutOfMemory;
    std::u16string SysPermissionDenied;
    std::u16string SysBusy;
    std::u16string SysExists;
    std::u16string SysCrossDevice;
    std::u16string SysNoDevice;
    std::u16string SysNotAFolder;
    std::u16string SysIsAFolder;
    std::u16string SysInvalidArgument;
    std::u16string SysTooManyOpenFilesInSystem;
    std::u16string SysTooManyOpenFiles;
    std::u16string SysProgramFileBusy;
    std::u16string SysFileTooLarge;
    std::u16string SysNoSpace;
    std::u16string SysReadOnly;
    std::u16string SysTooManyLinks;
    std::u16string SysNameTooLong;
    std::u16string SysNotEmpty;
    std::u16string SysLinkLoop;
    std::u16string SysNoData;
    std::u16string SysQuota;
    std::u16string SysUnknownErrorFmt;

    // Whole files.
    std::u16string CantOpenFileFmt;
    std::u16string CantGetFileSizeFmt;
    std::u16string FileTooBigFmt;
    std::u16string ErrReadingWholeFileFmt;
    std::u16string CantRemoveFileFmt;
    std::u16string CantCreateFileFmt;
    std::u16string CantWriteFileFmt;
    // Staged files.
    std::u16string FileInPlaceUnconfirmedFmt;

    // Route files: packing.
    std::u16string ProjectExistsFmt;
    std::u16string CantAddDirectoryFmt;
    std::u16string CantAddFileFmt;
    std::u16string ErrEnumeratingDirFmt;
    std::u16string LinkToFolder;
    std::u16string BrokenLink;
    std::u16string IsFifo;
    std::u16string IsSocket;
    std::u16string IsDevice;
    std::u16string FileLargerThanFmt;
    std::u16string FileBecameShorter;
    std::u16string FileNotCompressible;
    std::u16string NameHoldsLineFeed;
    std::u16string NameHoldsEscapeFmt;
    std::u16string ProjectNameNotPlain;
    std::u16string NameNotUtf8;
    std::u16string NameHoldsBackslash;
    // Route files: reading and unpacking.
    std::u16string NotContainerShort;
    std::u16string NotContainerTrailer;
    std::u16string NotContainerTableOutside;
    std::u16string NotContainerTableUnreadable;
    std::u16string ContainerVersionFmt;
    std::u16string NoMemoryForTable;
    std::u16string InvalidItemNameFmt;
    std::u16string RepeatedItemNameFmt;
    std::u16string ErrCreatingDirectoryFmt;
    std::u16string ErrCreatingFileFmt;
    std::u16string LinkOnTheWay;
    std::u16string ContainerBeingRead;
    std::u16string ErrAllocatingCompMemFmt;
    std::u16string ErrAllocatingMemFmt;
    std::u16string ErrReadingFileFmt;
    std::u16string ErrDecompressFileFmt;
    std::u16string RestoresToFmt;
    std::u16string UnknownItemTypeFmt;
    std::u16string InRouteFileFmt;

  private:
    void Bind(std::u16string_view key, std::u16string& member, std::u16string_view defaultText);

    std::vector<Binding> bindings_;
};

// The program's one set of these texts, built with its defaults on first use.
FileTexts& FileTextTable();

}  // namespace wl
