/*
 * Binds each key of the section "Journal" to its member of JournalTexts, with its English default.
 * It also keeps the one instance that LoadLanguage fills and that the journal code reads through
 * JournalTextTable().
 */
#include "locale/journal_texts.h"

namespace wl {

// The order of the keys is the order in which they are bound and loaded.
JournalTexts::JournalTexts() : CStrSection(u"Journal") {
    AddString(u"HistoryMenu", HistoryMenu, u"History");
    AddString(u"HistoryTitle", HistoryTitle, u"Transfer history");
    AddString(u"ColumnTime", ColumnTime, u"Time");
    AddString(u"ColumnDirection", ColumnDirection, u"Direction");
    AddString(u"ColumnInstrument", ColumnInstrument, u"Instrument");
    AddString(u"ColumnFile", ColumnFile, u"File");
    AddString(u"ColumnOutcome", ColumnOutcome, u"Outcome");
    AddString(u"OpenFolder", OpenFolder, u"Open folder");
    AddString(u"Close", Close, u"Close");
    AddString(u"NoTransfersYet", NoTransfersYet, u"No transfers have been recorded yet.");
    AddString(u"FolderNotOpenedFmt", FolderNotOpenedFmt, u"The folder %s could not be opened.");
    AddString(u"FromInstrument", FromInstrument, u"From the instrument");
    AddString(u"ToInstrument", ToInstrument, u"To the instrument");
    AddString(u"OutcomeDone", OutcomeDone, u"Done");
    AddString(u"OutcomeCancelled", OutcomeCancelled, u"Cancelled");
    AddString(u"OutcomeRefused", OutcomeRefused, u"Partly refused");
    AddString(u"OutcomeFailed", OutcomeFailed, u"Failed");
    AddString(u"ColumnExported", ColumnExported, u"Exported before");
    // The values fill the %s in order: here the local time, then the file's name. In
    // ExportedBeforeFmt they are the folder, the time, then the file's path.
    AddString(u"ExportedFmt", ExportedFmt, u"%s into %s");
    AddString(u"ExportedBeforeFmt", ExportedBeforeFmt, u"%s was exported on %s into %s");
    // JournalingUi puts this text, with the reason Append gave, before the closing message's own
    // note, on a line of its own.
    AddString(u"JournalNotKeptFmt", JournalNotKeptFmt,
              u"The transfer journal could not be kept: %s");
    // A reason rather than a sentence: it starts in lower case and fills the %s of
    // JournalNotKeptFmt when the journal has no folder.
    AddString(u"NoJournalFolder", NoJournalFolder,
              u"there is no folder to keep it in (no home folder is set).");
}

JournalTexts& JournalTextTable() {
    static JournalTexts texts;
    return texts;
}

}  // namespace wl
