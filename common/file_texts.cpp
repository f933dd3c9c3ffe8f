/*
 * Holds the file, system and container error texts as named string members of FileTexts. Each Bind
 * gives its member the English default and records the key, the member's address and the default
 * in bindings_. The constructor binds every text in a fixed order, and FileTextTable hands out the
 * one shared instance, built on first use.
 */
#include "common/file_texts.h"

#include "common/format.h"

namespace wl {

// The member gets its default at once, so it is usable even if nothing is ever loaded over it.
// Bind does not look for an earlier binding of the same key: binding a key twice adds a second
// entry. The stored address points into this object, so it stays right only while the object stays
// where it was built.
void FileTexts::Bind(std::u16string_view key, std::u16string& member,
                     std::u16string_view defaultText) {
    member = defaultText;
    bindings_.push_back({std::u16string(key), &member, std::u16string(defaultText)});
}

// The order of the keys is the order in which they are bound and loaded. The English defaults
// are the texts other programs and scripts read: they never change.
FileTexts::FileTexts() {
    // Entry n starts with "n : ", so its position and the code it names agree.
    static constexpr std::u16string_view kCauses[] = {
        u"0 : No error occurred.",
        u"1 : An unspecified error occurred.",
        u"2 : The file couldn't be located.",
        u"3 : All or part of the path is invalid.",
        u"4 : The permitted number of open files was exceeded.",
        u"5 : The file couldn't be accessed.",
        u"6 : There was an attempt to use an invalid file handle.",
        u"7 : The current working directory can't be removed.",
        u"8 : There are no more directory entries.",
        u"9 : There was an error trying to set the file pointer.",
        u"10 : There was a hardware error.",
        u"11 : SHARE.EXE wasn't loaded, or a shared region was locked.",
        u"12 : There was an attempt to lock a region that was already locked.",
        u"13 : The disk is full.",
        u"14 : The end of file was reached.",
    };
    // The table and FileErrorCauses must have the same size, so the loop below cannot index past
    // either; a new cause needs both to grow.
    static_assert(std::size(kCauses) == std::tuple_size_v<decltype(FileErrorCauses)>);
    for (size_t code = 0; code < std::size(kCauses); ++code) {
        // Code 13, for example, is bound under the key "FileErrorCause13" to FileErrorCauses[13],
        // with "13 : The disk is full." as its default.
        Bind(Format("FileErrorCause%d", {code}), FileErrorCauses[code], kCauses[code]);
    }
    // A format with one %d slot, bound after the numbered causes.
    Bind(u"FileErrorCauseUnknownFmt", FileErrorCauseUnknownFmt, u"%d : unknown err");

    // The words of the C library on Linux, which the messages have always shown.
    Bind(u"SysOperationNotPermitted", SysOperationNotPermitted, u"Operation not permitted");
    Bind(u"SysNoSuchFile", SysNoSuchFile, u"No such file or directory");
    Bind(u"SysIoError", SysIoError, u"Input/output error");
    Bind(u"SysNoDeviceOrAddress", SysNoDeviceOrAddress, u"No such device or address");
    Bind(u"SysBadFileHandle", SysBadFileHandle, u"Bad file descriptor");
    Bind(u"SysOutOfMemory", SysOutOfMemory, u"Cannot allocate memory");
    Bind(u"SysPermissionDenied", SysPermissionDenied, u"Permission denied");
    Bind(u"SysBusy", SysBusy, u"Device or resource busy");
    Bind(u"SysExists", SysExists, u"File exists");
    Bind(u"SysCrossDevice", SysCrossDevice, u"Invalid cross-device link");
    Bind(u"SysNoDevice", SysNoDevice, u"No such device");
    Bind(u"SysNotAFolder", SysNotAFolder, u"Not a directory");
    Bind(u"SysIsAFolder", SysIsAFolder, u"Is a directory");
    Bind(u"SysInvalidArgument", SysInvalidArgument, u"Invalid argument");
    Bind(u"SysTooManyOpenFilesInSystem", SysTooManyOpenFilesInSystem,
         u"Too many open files in system");
    Bind(u"SysTooManyOpenFiles", SysTooManyOpenFiles, u"Too many open files");
    Bind(u"SysProgramFileBusy", SysProgramFileBusy, u"Text file busy");
    Bind(u"SysFileTooLarge", SysFileTooLarge, u"File too large");
    Bind(u"SysNoSpace", SysNoSpace, u"No space left on device");
    Bind(u"SysReadOnly", SysReadOnly, u"Read-only file system");
    Bind(u"SysTooManyLinks", SysTooManyLinks, u"Too many links");
    Bind(u"SysNameTooLong", SysNameTooLong, u"File name too long");
    Bind(u"SysNotEmpty", SysNotEmpty, u"Directory not empty");
    Bind(u"SysLinkLoop", SysLinkLoop, u"Too many levels of symbolic links");
    Bind(u"SysNoData", SysNoData, u"No data available");
    Bind(u"SysQuota", SysQuota, u"Disk quota exceeded");
    // A format with one number slot, bound after the named system texts.
    Bind(u"SysUnknownErrorFmt", SysUnknownErrorFmt, u"error %d");

    // Keys ending in Fmt hold format strings: the kind and order of their %s, %d and %lld slots
    // are part of each text. The spelling and spacing of the defaults, such as "Cant" here, are
    // kept exactly as they are.
    Bind(u"CantOpenFileFmt", CantOpenFileFmt, u"Cant open file %s - %d");
    Bind(u"CantGetFileSizeFmt", CantGetFileSizeFmt, u"Cant get file size %s %d");
    Bind(u"FileTooBigFmt", FileTooBigFmt, u"File %s too big (%d, %lld)");
    Bind(u"ErrReadingWholeFileFmt", ErrReadingWholeFileFmt, u"Err reading file %s - %d");
    Bind(u"CantRemoveFileFmt", CantRemoveFileFmt, u"Cant remove file %s - %d");
    Bind(u"CantCreateFileFmt", CantCreateFileFmt, u"Cant create file %s - %d");
    Bind(u"CantWriteFileFmt", CantWriteFileFmt, u"Cant write data into file %s - %d");
    Bind(u"FileInPlaceUnconfirmedFmt", FileInPlaceUnconfirmedFmt,
         u"The file is in place, but the device did not confirm it - %s");

    // Two slots: a number first, then the name.
    Bind(u"ProjectExistsFmt", ProjectExistsFmt, u"Project(%d) with name %s exists already");
    Bind(u"CantAddDirectoryFmt", CantAddDirectoryFmt, u"Can't add directory %s");
    Bind(u"CantAddFileFmt", CantAddFileFmt, u"Can't add file %s");
    Bind(u"ErrEnumeratingDirFmt", ErrEnumeratingDirFmt, u"Err enumerating dir content %s");
    // These texts are lowercase and call the item "it" or "its name", so they read as the rest of
    // a sentence about one item.
    Bind(u"LinkToFolder", LinkToFolder, u"it is a link to a folder, which is not packed");
    Bind(u"BrokenLink", BrokenLink, u"it is a link that leads to no file");
    Bind(u"IsFifo", IsFifo, u"it is a FIFO, not a file");
    Bind(u"IsSocket", IsSocket, u"it is a socket, not a file");
    Bind(u"IsDevice", IsDevice, u"it is a device, not a file");
    Bind(u"FileLargerThanFmt", FileLargerThanFmt, u"it is larger than %lld bytes (%lld bytes)");
    Bind(u"FileBecameShorter", FileBecameShorter, u"the file became shorter while it was packed");
    Bind(u"FileNotCompressible", FileNotCompressible, u"it could not be compressed");
    Bind(u"NameHoldsLineFeed", NameHoldsLineFeed,
         u"its name holds a line feed, which the table of contents cannot keep");
    // The escaped quotes are part of the text and surround the slot.
    Bind(u"NameHoldsEscapeFmt", NameHoldsEscapeFmt,
         u"its name holds the text \"%s\", which the table of contents reads as another "
         u"character");
    Bind(u"ProjectNameNotPlain", ProjectNameNotPlain,
         u"a project's name must be one plain folder name");
    Bind(u"NameNotUtf8", NameNotUtf8, u"its name is not valid UTF-8");
    Bind(u"NameHoldsBackslash", NameHoldsBackslash,
         u"its name holds a backslash, the separator of stored names");

    // Each of these four names a different step of reading the container: the length against the
    // 8-byte trailer, the trailer itself, where the table of contents lies, and whether it can be
    // read.
    Bind(u"NotContainerShort", NotContainerShort,
         u"Not a container file: shorter than its 8-byte trailer");
    Bind(u"NotContainerTrailer", NotContainerTrailer,
         u"Not a container file: its trailer cannot be read");
    Bind(u"NotContainerTableOutside", NotContainerTableOutside,
         u"Not a container file: its table of contents lies outside the file");
    Bind(u"NotContainerTableUnreadable", NotContainerTableUnreadable,
         u"Not a container file: its table of contents cannot be read");
    Bind(u"ContainerVersionFmt", ContainerVersionFmt, u"Container version %d is not supported");
    Bind(u"NoMemoryForTable", NoMemoryForTable, u"Not enough memory for the table of contents");
    Bind(u"InvalidItemNameFmt", InvalidItemNameFmt, u"Invalid item name '%s'");
    Bind(u"RepeatedItemNameFmt", RepeatedItemNameFmt, u"Repeated item name '%s'");
    Bind(u"ErrCreatingDirectoryFmt", ErrCreatingDirectoryFmt, u"Err creating directory %s");
    Bind(u"ErrCreatingFileFmt", ErrCreatingFileFmt, u"Err creating file %s");
    Bind(u"LinkOnTheWay", LinkOnTheWay, u"a folder on its way is a symbolic link");
    Bind(u"ContainerBeingRead", ContainerBeingRead, u"it is the container being read");
    // The trailing blank here and in the next default is part of the text and is kept.
    Bind(u"ErrAllocatingCompMemFmt", ErrAllocatingCompMemFmt, u"Err allocating comp mem '%s' %d ");
    Bind(u"ErrAllocatingMemFmt", ErrAllocatingMemFmt, u"Err allocating mem '%s' %d ");
    Bind(u"ErrReadingFileFmt", ErrReadingFileFmt, u"Err reading file '%s' %d");
    Bind(u"ErrDecompressFileFmt", ErrDecompressFileFmt, u"Err decompress file '%s' %d/%d");
    // Two %lld slots: the restored size comes first, then the expected size.
    Bind(u"RestoresToFmt", RestoresToFmt, u"File '%s' restores to %lld bytes instead of %lld");
    Bind(u"UnknownItemTypeFmt", UnknownItemTypeFmt, u"Unknown item type ? %d %s");
    Bind(u"InRouteFileFmt", InRouteFileFmt, u"in the route file %s");
}

// A function-local static is built once, on the first call, and C++ makes that first construction
// safe against concurrent callers. Every caller shares this object, and it never moves, so the
// addresses stored by Bind stay right for the rest of the program.
FileTexts& FileTextTable() {
    static FileTexts texts;
    return texts;
}

}  // namespace wl
