#pragma once
// The texts of the progress strip and of a transfer that was stopped, with their built-in English
// defaults, in a section of their own, "Progress".

#include <string>

#include "locale/string_section.h"

namespace wl {

class ProgressTexts : public CStrSection {
  public:
    ProgressTexts();

    // The stages: the route or data set and the amount ("12.4 of 80.0 MB").
    std::u16string PackingFmt;
    std::u16string UnpackingFmt;
    std::u16string Connecting;
    // With the instrument's longest time for the step, in seconds.
    std::u16string ErasingRoutesFmt;
    std::u16string ErasingDataFmt;
    std::u16string SendingRouteFmt;
    std::u16string ReadingRouteFmt;
    std::u16string ReadingDataFmt;
    // Amounts: done of total, each a number with its unit.
    std::u16string AmountFmt;
    std::u16string BytesFmt;
    std::u16string KilobytesFmt;
    std::u16string MegabytesFmt;
    std::u16string GigabytesFmt;
    std::u16string DecimalSeparator;
    // The time left for the whole transfer, after the stage's line.
    std::u16string SecondsLeftFmt;
    std::u16string MinutesLeftFmt;
    std::u16string HoursLeftFmt;
    std::u16string LineWithTimeLeftFmt;
    // The strip's button.
    std::u16string BtnCancel;
    std::u16string BtnStopLeavesEmpty;
    std::u16string StopLeavesInstrumentEmpty;
    // The one message of a transfer that was stopped, and what was kept.
    std::u16string DownloadCancelledFmt;
    std::u16string UploadCancelled;
    std::u16string RouteCancelledOldKept;
    std::u16string RouteCancelledNotStored;
    std::u16string SerialUploadCancelled;
    std::u16string SerialUploadStoppedEmpty;
};

// The program's one set of these texts, built with its defaults on first use.
ProgressTexts& ProgressTextTable();

}  // namespace wl
