/*
 * Binds each key of the section "Drives" to its member of DriveTexts, with the English text the
 * member holds until a language file is loaded. It also keeps the program's one instance, which
 * LoadLanguage fills through DriveTextTable(); a key the file lacks or refuses keeps the default
 * given here.
 */
#include "locale/drive_texts.h"

namespace wl {

// The order of the keys is the order in which they are bound and loaded.
DriveTexts::DriveTexts() : CStrSection(u"Drives") {
    AddString(u"OptionsMenu", OptionsMenu, u"Options");
    AddString(u"MountWhenPluggedIn", MountWhenPluggedIn, u"Mount analyzers when plugged in");
    // Each key ending in Fmt holds one placeholder: %s here and in the other Fmt texts, %d in
    // NoAnswerFmt. A translation keeps it, because the value is filled in where the text is shown.
    AddString(u"MountingFmt", MountingFmt, u"Mounting the analyzer %s");
    AddString(u"MountFailedFmt", MountFailedFmt, u"The analyzer %s could not be mounted.");
    AddString(u"RemoveSafelyQuestion", RemoveSafelyQuestion,
              u"Remove the analyzer safely now, so that it can be unplugged?");
    AddString(u"RemovingSafely", RemovingSafely,
              u"Removing the analyzer safely: writing what is left and unmounting it");
    AddString(u"CanUnplugNow", CanUnplugNow, u"The analyzer can be unplugged now.");
    AddString(u"RemovalFailedFmt", RemovalFailedFmt,
              u"The analyzer %s could not be removed safely.");
    AddString(u"DriveBusyFmt", DriveBusyFmt,
              u"The analyzer %s is in use and cannot be removed safely.");
    AddString(u"CloseWhatUsesIt", CloseWhatUsesIt, u"Close what uses it, then try again.");
    // Holds CloseWhatUsesIt's sentence again, followed by what Yes and No do.
    AddString(u"TryAgainQuestion", TryAgainQuestion,
              u"Close what uses it, then answer Yes to try again. No leaves the analyzer "
              u"mounted: do not unplug it yet.");
    AddString(u"DriveGone", DriveGone,
              u"The analyzer is gone: it was unplugged or removed already.");
    AddString(u"NotAllowed", NotAllowed,
              u"The system does not allow you to mount or remove drives (polkit refused).");
    AddString(u"NotAllowedRemedy", NotAllowedRemedy,
              u"An administrator can allow it to the operators' group with the polkit rule "
              u"that the manual page wayload(1) gives.");
    AddString(u"ServiceUnavailableFmt", ServiceUnavailableFmt,
              u"The desktop's drive service (UDisks2) cannot be reached: %s");
    // The %d is a whole number of seconds, as the "s" after it shows.
    AddString(u"NoAnswerFmt", NoAnswerFmt, u"The drive service did not answer within %d s.");
    AddString(u"DoNotUnplugYet", DoNotUnplugYet, u"Do not unplug the analyzer yet.");
}

DriveTexts& DriveTextTable() {
    // A function-local static: it is built with these defaults on the first call. Every later call
    // returns the same object, and every LoadFromFile fills that object.
    static DriveTexts texts;
    return texts;
}

}  // namespace wl
