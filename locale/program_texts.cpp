/*
 * Binds each key of the section "Wayload" to its member of ProgramTexts, with its English default.
 * It also keeps the program's one instance, which LoadLanguage fills from the same file as every
 * other section.
 */
#include "locale/program_texts.h"

namespace wl {

// The order of the keys is the order in which they are bound and loaded.
ProgramTexts::ProgramTexts() : CStrSection(u"Wayload") {
    AddString(u"NoAnalyzerConnected", NoAnalyzerConnected, u"No analyzer is connected.");
    AddString(u"NoMemoryToFinishTransfer", NoMemoryToFinishTransfer,
              u"Not enough memory to finish the transfer.");
    AddString(u"NoMemoryToUnpackRoute", NoMemoryToUnpackRoute,
              u"Not enough memory to unpack this route.");
    AddString(u"ExportInsidePackedFolderFmt", ExportInsidePackedFolderFmt,
              u"The export file cannot be written inside %s, a folder it packs");
    AddString(u"RouteFileInWorkFolderFmt", RouteFileInWorkFolderFmt,
              u"The route file cannot be read from %s, the folder it is unpacked into");
    AddString(u"RouteFileInRouteFolderFmt", RouteFileInRouteFolderFmt,
              u"the route file %s lies in this route's folder");
    AddString(u"OldRouteKeptFmt", OldRouteKeptFmt,
              u"The old route is kept and returns to %s with the next upload or download");
    // ErrCreateFolderFmt and ErrReplaceFolderFmt each take one value, the folder.
    AddString(u"ErrCreateFolderFmt", ErrCreateFolderFmt, u"Can't create folder %s");
    AddString(u"ErrReplaceFolderFmt", ErrReplaceFolderFmt, u"Can't replace folder %s");
    AddString(u"ErrWriteFolderToDeviceFmt", ErrWriteFolderToDeviceFmt,
              u"Can't write folder %s to the device");
    // Takes two values in order: the folder, then what follows the dash.
    AddString(u"ErrListFolderFmt", ErrListFolderFmt, u"Can't list folder %s - %s");
    AddString(u"NoTempFolder", NoTempFolder, u"There is no temporary folder to use.");
    AddString(u"WorkFolderBlocked", WorkFolderBlocked,
              u"Something stands in its place that cannot be removed.");
    AddString(u"ConverterRefusedFmt", ConverterRefusedFmt,
              u"The converter %s is connected but cannot be opened: %s.");
    // ConverterRefusedFmt takes the converter's name, then a reason. The texts after it each say
    // what to do about a converter that cannot be opened.
    AddString(u"ConverterNotAllowed", ConverterNotAllowed,
              u"Install the program's udev rule (60-wayload.rules), which lets the logged-in user "
              u"use it, or join the group \"dialout\" and log in again.");
    AddString(u"ConverterHeld", ConverterHeld, u"Another program holds it: close that program.");
    // Holds ConverterHeld's sentence, followed by the two programs known to take such converters.
    AddString(u"ConverterBusy", ConverterBusy,
              u"Another program holds it: close that program. ModemManager and brltty are known "
              u"to take such converters.");
    // Short: it has one line of the main window, beside the notice that says why and what to do.
    AddString(u"ConverterCannotOpenFmt", ConverterCannotOpenFmt, u"Cannot open converter %s");
    AddString(u"ErrReadRouteFile", ErrReadRouteFile, u"Can't read route file");
    AddString(u"ErrListRouteFolder", ErrListRouteFolder, u"Can't read the analyzer's route folder");
    // AnalyzerGone and AnalyzerWriteProtected take no value; each is a whole sentence.
    AddString(u"AnalyzerGone", AnalyzerGone, u"The analyzer is gone: its drive was removed.");
    AddString(u"AnalyzerWriteProtected", AnalyzerWriteProtected,
              u"The analyzer is write-protected: nothing can be stored in it.");
}

ProgramTexts& ProgramTextTable() {
    // Built with these defaults on the first call. Later calls return the same object, so every
    // LoadFromFile changes what all callers read.
    static ProgramTexts texts;
    return texts;
}

}  // namespace wl
