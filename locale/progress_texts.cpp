/*
 * Binds each progress and cancellation text to its key in the "Progress" section, with the English
 * text used until a language file gives another, and hands out the one shared instance. The
 * constructor does all the binding, so a text exists as soon as the table does.
 */
#include "locale/progress_texts.h"

namespace wl {

// The order of the keys is the order in which they are bound and loaded.
ProgressTexts::ProgressTexts() : CStrSection(u"Progress") {
    // Two %s: the route or data set first, then the amount built from AmountFmt and a unit text,
    // as in "ROUTE1: 12.4 of 80.0 MB".
    AddString(u"PackingFmt", PackingFmt, u"%s: %s");
    AddString(u"UnpackingFmt", UnpackingFmt, u"%s: %s");
    AddString(u"Connecting", Connecting, u"Connecting to the instrument");
    // The %d is a whole number of seconds, the instrument's longest time for erasing.
    AddString(u"ErasingRoutesFmt", ErasingRoutesFmt,
              u"Erasing the routes in the instrument (up to %d s)");
    AddString(u"ErasingDataFmt", ErasingDataFmt,
              u"Erasing the data in the instrument (up to %d s)");
    AddString(u"SendingRouteFmt", SendingRouteFmt, u"Sending the route %s: %s");
    AddString(u"ReadingRouteFmt", ReadingRouteFmt, u"Reading the route block: %s");
    AddString(u"ReadingDataFmt", ReadingDataFmt, u"Reading the data block: %s");
    // The done part first, then the total; each %s is already a number joined to its unit text,
    // such as "12.4 MB".
    AddString(u"AmountFmt", AmountFmt, u"%s of %s");
    AddString(u"BytesFmt", BytesFmt, u"%s bytes");
    AddString(u"KilobytesFmt", KilobytesFmt, u"%s KB");
    AddString(u"MegabytesFmt", MegabytesFmt, u"%s MB");
    AddString(u"GigabytesFmt", GigabytesFmt, u"%s GB");
    // Placed between the whole and the fraction of an amount, so that a language can show "12,4"
    // in place of "12.4".
    AddString(u"DecimalSeparator", DecimalSeparator, u".");
    AddString(u"SecondsLeftFmt", SecondsLeftFmt, u"about %d s left");
    AddString(u"MinutesLeftFmt", MinutesLeftFmt, u"about %d min left");
    // Two numbers in this order: hours, then minutes, as in "about 1 h 5 min left".
    AddString(u"HoursLeftFmt", HoursLeftFmt, u"about %d h %d min left");
    // The stage's line first, then one of the time-left texts.
    AddString(u"LineWithTimeLeftFmt", LineWithTimeLeftFmt, u"%s - %s");
    AddString(u"BtnCancel", BtnCancel, u"Cancel");
    AddString(u"BtnStopLeavesEmpty", BtnStopLeavesEmpty, u"Stop (leaves instrument empty)");
    // The "\r\n" splits the warning from the question into two lines of the message.
    AddString(u"StopLeavesInstrumentEmpty", StopLeavesInstrumentEmpty,
              u"The instrument is being written. Stopping now leaves it empty: its routes and "
              u"data are erased and the new route is not stored.\r\nStop anyway?");
    AddString(u"DownloadCancelledFmt", DownloadCancelledFmt,
              u"The download was cancelled. Nothing was written to '%s'.");
    AddString(u"UploadCancelled", UploadCancelled, u"The upload was cancelled.");
    AddString(u"RouteCancelledOldKept", RouteCancelledOldKept,
              u"cancelled, the route in the instrument is kept as it was");
    AddString(u"RouteCancelledNotStored", RouteCancelledNotStored, u"cancelled, not stored");
    AddString(u"SerialUploadCancelled", SerialUploadCancelled,
              u"The upload was cancelled. Nothing in the instrument was changed.");
    AddString(u"SerialUploadStoppedEmpty", SerialUploadStoppedEmpty,
              u"The upload was stopped. The instrument's routes and data are erased, and the "
              u"route was not stored.");
}

// A function-local static is built on the first call, and C++ makes that first construction happen
// once even when threads race. Every later call returns the same object.
ProgressTexts& ProgressTextTable() {
    static ProgressTexts texts;
    return texts;
}

}  // namespace wl
