#pragma once
// The texts of mounting an analyzer's drive and of removing it safely, with their built-in English
// defaults, in a section of their own, "Drives".

#include <string>

#include "locale/string_section.h"

namespace wl {

class DriveTexts : public CStrSection {
  public:
    DriveTexts();

    // The window's option, in a menu of its own.
    std::u16string OptionsMenu;
    std::u16string MountWhenPluggedIn;
    // Mounting, with the file system's label.
    std::u16string MountingFmt;
    std::u16string MountFailedFmt;
    // The closing message's offer, and the removal.
    std::u16string RemoveSafelyQuestion;
    std::u16string RemovingSafely;
    std::u16string CanUnplugNow;
    std::u16string RemovalFailedFmt;
    std::u16string DriveBusyFmt;
    std::u16string CloseWhatUsesIt;
    std::u16string TryAgainQuestion;
    std::u16string DriveGone;
    // Refusals of the service, and the remedy for an operator who is not allowed.
    std::u16string NotAllowed;
    std::u16string NotAllowedRemedy;
    std::u16string ServiceUnavailableFmt;
    std::u16string NoAnswerFmt;
    std::u16string DoNotUnplugYet;
};

// The program's one set of these texts, built with its defaults on first use.
DriveTexts& DriveTextTable();

}  // namespace wl
