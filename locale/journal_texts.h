#pragma once
// The texts of the transfer journal: the window's history, the marks of folders exported before,
// and the note when the journal could not be kept; with their built-in English defaults, in a
// section of their own, "Journal".

#include <string>

#include "locale/string_section.h"

namespace wl {

class JournalTexts : public CStrSection {
  public:
    JournalTexts();

    // The menu entry and the window.
    std::u16string HistoryMenu;
    std::u16string HistoryTitle;
    std::u16string ColumnTime;
    std::u16string ColumnDirection;
    std::u16string ColumnInstrument;
    std::u16string ColumnFile;
    std::u16string ColumnOutcome;
    std::u16string OpenFolder;
    std::u16string Close;
    std::u16string NoTransfersYet;
    std::u16string FolderNotOpenedFmt;
    // A row's direction and outcome.
    std::u16string FromInstrument;
    std::u16string ToInstrument;
    std::u16string OutcomeDone;
    std::u16string OutcomeCancelled;
    std::u16string OutcomeRefused;
    std::u16string OutcomeFailed;
    // The route selection's mark, with the local time and the file's name; wayload-cli's note,
    // with the folder's name, the time and the file's path.
    std::u16string ColumnExported;
    std::u16string ExportedFmt;
    std::u16string ExportedBeforeFmt;
    // Added to the closing message, with the reason.
    std::u16string JournalNotKeptFmt;
    std::u16string NoJournalFolder;
};

// The program's one set of these texts, built with its defaults on first use.
JournalTexts& JournalTextTable();

}  // namespace wl
