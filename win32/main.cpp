// wayload.exe: the window program on Windows.
#include <windows.h>
// After windows.h, whose types they use.
#include <commctrl.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "app/demo_instruments.h"
#include "app/system_instruments.h"
#include "common/utf16.h"
#include "fs/file_ops.h"
#include "instrument/driver_choice.h"
#include "journal/journaling_ui.h"
#include "journal/transfer_journal.h"
#include "locale/program_folder.h"
#include "locale/settings_file.h"
#include "platform/program_file_version.h"
#include "platform/program_version.h"
#include "sim/demo_analyzer.h"
#include "transfer/transfer_sequences.h"
#include "win32/gdiplus_session.h"
#include "win32/main_window.h"
#include "win32/painting_clock.h"
#include "win32/wide_text.h"
#include "win32/win32_transfer_ui.h"

namespace {

constexpr const char16_t* kProgramName = u"wayload";

struct Options {
    bool demo = false;
    bool serial = false;
    bool help = false;
    bool version = false;
    std::u16string unknown;  // the first option not understood
};

Options ParseOptions(int argc, wchar_t** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::u16string option = wl::FromWide(argv[i]);
        if (option == u"--demo") {
            options.demo = true;
        } else if (option == u"--serial") {
            options.serial = true;
        } else if (option == u"--help" || option == u"-h" || option == u"/?") {
            options.help = true;
        } else if (option == u"--version" || option == u"-v") {
            options.version = true;
        } else if (options.unknown.empty()) {
            options.unknown = option;
        }
    }
    return options;
}

// A window program has no console to write to: what a console program would print is shown in
// a box.
void Tell(const std::u16string& text, UINT icon) {
    ::MessageBoxW(nullptr, wl::Wide(text), wl::Wide(std::u16string(kProgramName)), MB_OK | icon);
}

std::u16string Usage() {
    return u"Usage: wayload [--demo [--serial]]\r\n\r\n"
           u"Routes to portable measuring instruments and their data back.\r\n\r\n"
           u"--demo\tWork with a simulated TKB analyzer (a folder in the user's data folder) "
           u"instead of real instruments.\r\n"
           u"--serial\tWith --demo: a simulated serial instrument instead of the analyzer.\r\n"
           u"--help\tShow this help.\r\n"
           u"--version\tShow the program's version.";
}

std::unique_ptr<wl::IInstrumentSources> ChooseInstruments(const Options& options,
                                                          wl::Clock& clock) {
    if (!options.demo) {
        // The serial link follows the settings wayload-cli has: WAYLOAD_DRIVER and WAYLOAD_PORT.
        const wl::SerialSettings settings = wl::SerialSettingsFromEnvironment();
        if (!settings.portSettingError.empty()) {
            // The converters are then looked up as if the setting were not there.
            Tell(u"WAYLOAD_PORT: " + wl::Utf8ToUtf16(settings.portSettingError) +
                     u"; it is not used.",
                 MB_ICONWARNING);
        }
        if (const std::string error = wl::DriverChoiceError(settings); !error.empty()) {
            Tell(u"WAYLOAD_DRIVER with WAYLOAD_PORT: " + wl::Utf8ToUtf16(error) +
                     u"; the ports are not used.",
                 MB_ICONWARNING);
        }
        return std::make_unique<wl::SystemInstruments>(settings, clock);
    }
    return std::make_unique<wl::DemoInstruments>(
        options.serial ? wl::DemoInstrument::kSerial : wl::DemoInstrument::kAnalyzer,
        wl::DemoDataFolder(), clock);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace wl;
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    const Options options = argv != nullptr ? ParseOptions(argc, argv) : Options{};
    if (argv != nullptr) {
        ::LocalFree(argv);
    }
    if (!options.unknown.empty()) {
        Tell(u"Unknown option: " + options.unknown + u"\r\n\r\n" + Usage(), MB_ICONERROR);
        return 2;
    }
    if (options.help) {
        Tell(Usage(), MB_ICONINFORMATION);
        return 0;
    }
    if (options.version) {
        Tell(std::u16string(kProgramName) + u" " + AsciiToUtf16(kProgramVersion),
             MB_ICONINFORMATION);
        return 0;
    }

    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    // The list views with their headers, and the standard controls the templates use.
    controls.dwICC =
        ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);
    const GdiplusSession pictures;

    // The windows keep painting while the serial link waits during a transfer.
    PaintingClock clock;
    const auto instruments = ChooseInstruments(options, clock);
    const std::filesystem::path settingsFile = SettingsFilePath();
    Win32TransferUi ui(nullptr, clock, settingsFile);
    // Every transfer is kept in the journal (%LOCALAPPDATA%\wayload), which the route selection
    // and the history window read.
    TransferJournal journal(DefaultJournalFolder());
    JournalingUi journalingUi(ui, journal);
    // The closing message of an analyzer transfer offers to remove the drive safely.
    TransferSequences transfers(journalingUi, instruments->instrument(), GetTempFolderPath(),
                                instruments->driveService());
    CWayloadDlg window(instruments->serial(), instruments->drives(), transfers,
                       LanguageSetup{FindLanguageFolder(), settingsFile, ProgramFileVersion()},
                       journal);
    if (!window.Create()) {
        Tell(u"The main window cannot be created.", MB_ICONERROR);
        return 1;
    }
    ui.SetOwner(window.hwnd());
    window.RunMessageLoop();
    return 0;
}
