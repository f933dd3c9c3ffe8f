// wayload: the window program.
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/demo_instruments.h"
#include "app/system_instruments.h"
#include "fs/file_ops.h"
#include "journal/journaling_ui.h"
#include "journal/transfer_journal.h"
#include "locale/program_folder.h"
#include "locale/settings_file.h"
#include "platform/clock.h"
#include "platform/program_file_version.h"
#include "platform/program_version.h"
#include "qt/default_colormap.h"
#include "qt/main_window.h"
#include "qt/painting_clock.h"
#include "qt/qt_transfer_ui.h"
#include "sim/demo_analyzer.h"
#include "transfer/transfer_sequences.h"

namespace {

std::unique_ptr<wl::IInstrumentSources> ChooseInstruments(bool demo, bool serial,
                                                          wl::Clock& clock) {
    if (!demo) {
        // The serial link follows the settings wayload-cli has: WAYLOAD_DRIVER and WAYLOAD_PORT.
        const wl::SerialSettings settings = wl::SerialSettingsFromEnvironment();
        if (!settings.portSettingError.empty()) {
            // The window has no place for it before it opens; the converters are then looked up
            // as if the setting were not there.
            std::fprintf(stderr, "wayload: WAYLOAD_PORT: %s; it is not used\n",
                         settings.portSettingError.c_str());
        }
        if (const std::string error = wl::DriverChoiceError(settings); !error.empty()) {
            std::fprintf(stderr,
                         "wayload: WAYLOAD_DRIVER=libftdi with WAYLOAD_PORT: %s; the ports "
                         "are not used\n",
                         error.c_str());
        }
        return std::make_unique<wl::SystemInstruments>(settings, clock);
    }
    return std::make_unique<wl::DemoInstruments>(
        serial ? wl::DemoInstrument::kSerial : wl::DemoInstrument::kAnalyzer, wl::DemoDataFolder(),
        clock);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("wayload"));
    QApplication::setApplicationVersion(QString::fromLatin1(wl::kProgramVersion));
    // Before the first window: a message box over the main window would otherwise stay black.
    new wl::DefaultColormapForWindows(&application);
    // Wayland compositors match the window to its menu entry, and so to its name and icon, by this.
    QGuiApplication::setDesktopFileName(QStringLiteral(WAYLOAD_APP_ID));
    using namespace wl;

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Routes to portable measuring instruments and their data back."));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Work with a simulated TKB analyzer (a folder in the user's data folder) "
                       "instead of real instruments."));
    const QCommandLineOption serial(
        QStringLiteral("serial"),
        QStringLiteral("With --demo: a simulated serial instrument instead of the analyzer."));
    options.addOption(demo);
    options.addOption(serial);
    options.process(application);

    // The windows keep painting while the serial link waits during a transfer.
    PaintingClock clock;
    const auto instruments = ChooseInstruments(options.isSet(demo), options.isSet(serial), clock);
    const std::filesystem::path settingsFile = SettingsFilePath();
    QtTransferUi ui(nullptr, clock, settingsFile);
    // Every transfer from the window goes to the journal, whose history the window shows.
    TransferJournal journal(DefaultJournalFolder());
    JournalingUi journalingUi(ui, journal);
    TransferSequences transfers(journalingUi, instruments->instrument(), GetTempFolderPath(),
                                instruments->driveService());
    CWayloadDlg window(instruments->serial(), instruments->drives(), transfers,
                       LanguageSetup{FindLanguageFolder(), settingsFile, ProgramFileVersion()},
                       instruments->driveService());
    ui.SetOwner(&window);
    window.SetJournal(&journal);
    window.Run();
    return 0;
}
