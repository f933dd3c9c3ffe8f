/*
 * Tests DetectInstrument over fake serial and drive probes, and the text ConverterRefusalText
 * builds. Detection asks the serial probe first and lists drives only when no serial instrument
 * answers. Among the drives the first whose label names an analyzer wins, and its kind decides the
 * folder written to drivePath, together with the volume it was found on. When nothing matches, the
 * kind becomes none and drivePath keeps what it held. The refusal text is checked for each cause
 * against the system's own error words with their trailing full stops trimmed.
 */
#include "app/instrument_detection.h"

#include <gtest/gtest.h>

#include "common/utf16.h"
#include "platform/file_error.h"
#include "tests/app/fake_mounts.h"

namespace wl {
namespace {

struct LabelCase {
    const char* label;
    int32_t kind;
    const char* drivePath;  // empty: unchanged
};

TEST(DetectInstrument, KindAndFolderForEachLabel) {
    // A label counts only when it starts with TKA_, TKB_ or TKC_ in capitals; whatever follows the
    // underscore, nothing or spaces included, does not matter. Only TKA adds its own TKA subfolder
    // to the drive root.
    const LabelCase cases[] = {
        {"TKB_0417", kInstrumentAnalyzerTKB, "/media/u/E/"},
        {"TKA_X", kInstrumentAnalyzerTKA, "/media/u/E/TKA"},
        {"TKC_", kInstrumentAnalyzerTKC, "/media/u/E/"},
        {"TKC_long label", kInstrumentAnalyzerTKC, "/media/u/E/"},
        {"tkb_0417", kInstrumentNone, ""},
        {"TKB", kInstrumentNone, ""},
        {"TKB0417", kInstrumentNone, ""},
        {"Tkb_0417", kInstrumentNone, ""},
        {"TKD_1", kInstrumentNone, ""},
        {" TKB_1", kInstrumentNone, ""},
        {"", kInstrumentNone, ""},
    };
    for (const LabelCase& c : cases) {
        test::FakeSerialProbe serial;
        test::FakeDriveLister drives;
        // The unlabelled root is listed first, so each case also shows that a drive without an
        // analyzer label is passed over.
        drives.drives = {{"/", ""}, {"/media/u/E/", c.label}};
        DetectedInstrument state;
        // Seeded so that a label that does not match can be seen to leave drivePath untouched.
        state.drivePath = "/old/";
        EXPECT_EQ(DetectInstrument(serial, drives, state), c.kind != kInstrumentNone) << c.label;
        EXPECT_EQ(state.kind, c.kind) << c.label;
        EXPECT_EQ(state.drivePath, *c.drivePath ? c.drivePath : "/old/") << c.label;
    }
}

TEST(DetectInstrument, TheSerialInstrumentIsAskedFirstAndHidesAnalyzers) {
    test::FakeSerialProbe serial;
    serial.connected = true;
    test::FakeDriveLister drives;
    drives.drives = {{"/media/u/E/", "TKB_0417"}};
    DetectedInstrument state;
    state.drivePath = "/old/";
    EXPECT_TRUE(DetectInstrument(serial, drives, state));
    EXPECT_EQ(state.kind, kInstrumentSerial);
    EXPECT_EQ(state.drivePath, "/old/");
    // The drive lister is never asked once the serial instrument answers.
    EXPECT_EQ(serial.calls, 1);
    EXPECT_EQ(drives.calls, 0);
}

TEST(DetectInstrument, TheFirstDriveInListOrderWins) {
    struct OrderCase {
        std::vector<DriveInfo> drives;
        int32_t kind;
        const char* drivePath;
    };
    // Each case puts a different analyzer first, and a plain stick ahead of them, to show position
    // in the list decides, not kind.
    const OrderCase cases[] = {
        {{{"/media/u/E/", "TKC_1"}, {"/media/u/F/", "TKB_2"}},
         kInstrumentAnalyzerTKC,
         "/media/u/E/"},
        {{{"/media/u/E/", "stick"}, {"/media/u/F/", "TKB_2"}, {"/media/u/G/", "TKA_3"}},
         kInstrumentAnalyzerTKB,
         "/media/u/F/"},
        {{{"/media/u/A/", "TKA_1"}, {"/media/u/B/", "TKC_2"}},
         kInstrumentAnalyzerTKA,
         "/media/u/A/TKA"},
    };
    for (const OrderCase& c : cases) {
        test::FakeSerialProbe serial;
        test::FakeDriveLister drives;
        drives.drives = c.drives;
        DetectedInstrument state;
        EXPECT_TRUE(DetectInstrument(serial, drives, state));
        EXPECT_EQ(state.kind, c.kind);
        EXPECT_EQ(state.drivePath, c.drivePath);
    }
}

TEST(DetectInstrument, AfterUnpluggingKindIsNoneAndTheFolderStays) {
    test::FakeSerialProbe serial;
    test::FakeDriveLister drives;
    drives.drives = {{"/media/u/E/", "TKB_0417"}};
    DetectedInstrument state;
    ASSERT_TRUE(DetectInstrument(serial, drives, state));
    // Only the unlabelled root is left, as after the analyzer is pulled out; the folder found
    // before stays for later use.
    drives.drives = {{"/", ""}};
    EXPECT_FALSE(DetectInstrument(serial, drives, state));
    EXPECT_EQ(state.kind, kInstrumentNone);
    EXPECT_EQ(state.drivePath, "/media/u/E/");
}

// The transfers hold on to the file system the analyzer was found on; a drive the lister knows no
// device of leaves nothing to hold on to, not the last analyzer's.
TEST(DetectInstrument, KeepsTheFileSystemTheAnalyzerWasFoundOn) {
    test::FakeSerialProbe serial;
    test::FakeDriveLister drives;
    // An identity reported with the drive is kept in state.volume together with its root.
    drives.drives = {{"/media/u/E/", "TKA_0417", VolumeIdentity{8, 17}}};
    DetectedInstrument state;
    ASSERT_TRUE(DetectInstrument(serial, drives, state));
    ASSERT_TRUE(state.volume.has_value());
    EXPECT_EQ(state.volume->root, "/media/u/E/");
    EXPECT_EQ(state.volume->identity, (VolumeIdentity{8, 17}));
    // A drive with no identity clears state.volume instead of keeping the previous analyzer's.
    drives.drives = {{"/media/u/F/", "TKB_1", std::nullopt}};
    ASSERT_TRUE(DetectInstrument(serial, drives, state));
    EXPECT_FALSE(state.volume.has_value());
}

TEST(DetectInstrument, NoDrivesIsNoInstrument) {
    test::FakeSerialProbe serial;
    test::FakeDriveLister drives;
    DetectedInstrument state;
    // Seeded with an analyzer kind to show that an empty drive list resets it to none.
    state.kind = kInstrumentAnalyzerTKC;
    EXPECT_FALSE(DetectInstrument(serial, drives, state));
    EXPECT_EQ(state.kind, kInstrumentNone);
    EXPECT_TRUE(state.drivePath.empty());
}

// The device, the system's own words for its error (one full stop, whichever system words it) and
// the remedy the cause calls for.
TEST(ConverterRefusalText, TellsTheDeviceTheSystemsWordsAndTheRemedyOfTheCause) {
    const int error = 5;  // EIO on Linux, ERROR_ACCESS_DENIED on Windows: words either way
    std::string words = Utf16ToUtf8(SystemErrorWords(error));
    // Any trailing full stops are trimmed so the expected text adds exactly one, whether the
    // system's words end in one or not.
    while (!words.empty() && words.back() == '.') {
        words.pop_back();
    }
    struct Case {
        RefusalCause cause;
        std::string remedy;
    };
    // Each cause adds its own remedy line after the system's words; Other adds none.
    const Case cases[] = {
        {RefusalCause::Other, ""},
        {RefusalCause::NotAllowed,
         "\r\nInstall the program's udev rule (60-wayload.rules), which lets the logged-in user "
         "use it, or join the group \"dialout\" and log in again."},
        {RefusalCause::HeldByProgram, "\r\nAnother program holds it: close that program."},
        {RefusalCause::HeldByProgramOrService,
         "\r\nAnother program holds it: close that program. ModemManager and brltty are known "
         "to take such converters."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            Utf16ToUtf8(ConverterRefusalText({"COM5", c.cause, error})),
            "The converter COM5 is connected but cannot be opened: " + words + "." + c.remedy);
    }
}

}  // namespace
}  // namespace wl
