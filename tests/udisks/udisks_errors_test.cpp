/*
 * Tests how D-Bus error names and messages map to drive request outcomes, the checks for
 * not-mounted and already-mounted errors, and the text built for an error. Each mapping case is
 * checked on its own, and the failing name and message are printed with it.
 */
#include <gtest/gtest.h>

#include "platform/udisks_errors_linux.h"

namespace wl {
namespace {

TEST(UdisksErrors, EachErrorStandsForAnOutcome) {
    struct Case {
        const char* name;
        const char* message;
        DriveRequestOutcome outcome;
    };
    // The message matters for some names. UDisks2.Error.Failed with "target is busy" is expected
    // to give kBusy, while Failed with "wrong fs type" gives kFailed. NotMounted on its own maps
    // to kFailed.
    const Case cases[] = {
        {"org.freedesktop.UDisks2.Error.NotAuthorized", "", DriveRequestOutcome::kNotAuthorized},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", "",
         DriveRequestOutcome::kNotAuthorized},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", "",
         DriveRequestOutcome::kNotAuthorized},
        {"org.freedesktop.DBus.Error.AccessDenied", "", DriveRequestOutcome::kNotAuthorized},
        {"org.freedesktop.UDisks2.Error.DeviceBusy", "Error unmounting /dev/loop0: target is busy",
         DriveRequestOutcome::kBusy},
        {"org.freedesktop.UDisks2.Error.Failed", "Error unmounting /dev/sdb1: target is busy",
         DriveRequestOutcome::kBusy},
        {"org.freedesktop.DBus.Error.UnknownObject", "", DriveRequestOutcome::kGone},
        {"org.freedesktop.DBus.Error.UnknownMethod", "No such interface",
         DriveRequestOutcome::kGone},
        {"org.freedesktop.DBus.Error.ServiceUnknown", "", DriveRequestOutcome::kUnavailable},
        {"org.freedesktop.DBus.Error.Spawn.ChildExited", "", DriveRequestOutcome::kUnavailable},
        {"org.freedesktop.DBus.Error.NoReply", "", DriveRequestOutcome::kUnavailable},
        {"org.freedesktop.DBus.Error.Timeout", "", DriveRequestOutcome::kUnavailable},
        {"org.freedesktop.UDisks2.Error.Failed", "Error mounting: wrong fs type",
         DriveRequestOutcome::kFailed},
        {"org.freedesktop.UDisks2.Error.NotMounted", "", DriveRequestOutcome::kFailed},
    };
    for (const Case& c : cases) {
        // The name and message are streamed with each failure, so a wrong case can be told apart
        // from the others in the table.
        EXPECT_EQ(OutcomeOfBusError(c.name, c.message), c.outcome) << c.name << " " << c.message;
    }
}

TEST(UdisksErrors, MountStatesAreToldApart) {
    // Each check must accept only its own error name and reject the opposite one.
    EXPECT_TRUE(IsNotMountedError("org.freedesktop.UDisks2.Error.NotMounted"));
    EXPECT_FALSE(IsNotMountedError("org.freedesktop.UDisks2.Error.AlreadyMounted"));
    EXPECT_TRUE(IsAlreadyMountedError("org.freedesktop.UDisks2.Error.AlreadyMounted"));
    EXPECT_FALSE(IsAlreadyMountedError("org.freedesktop.UDisks2.Error.NotMounted"));
}

TEST(UdisksErrors, WordsCarryTheMessageAndTheName) {
    // The error text is the message followed by the name in parentheses. With an empty message,
    // the text is the name alone, with no parentheses.
    EXPECT_EQ(ErrorWords("org.freedesktop.UDisks2.Error.Failed", "Error mounting: bad"),
              "Error mounting: bad (org.freedesktop.UDisks2.Error.Failed)");
    EXPECT_EQ(ErrorWords("org.freedesktop.UDisks2.Error.Failed", ""),
              "org.freedesktop.UDisks2.Error.Failed");
}

}  // namespace
}  // namespace wl
