// wayload-cli: the headless companion of the window program. It packs folders into container
// files, lists, extracts and verifies them, and runs the window's transfers.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <map>
#include <new>

#include "cli/command_line_options.h"
#include "cli/commands.h"
#include "common/utf16.h"
#include "container/ordered_work.h"
#include "instrument/trace.h"
#include "platform/console.h"
#include "platform/program_version.h"

namespace {

// "pack, list, extract, verify, detect, download, upload"
std::string CommandNames(const CLI::App& app) {
    std::string names;
    // An empty filter returns every subcommand, in the order they were added.
    for (const CLI::App* command : app.get_subcommands({})) {
        names += (names.empty() ? "" : ", ") + command->get_name();
    }
    return names;
}

int UsageError(const std::string& text) {
    std::fprintf(stderr, "wayload-cli: %s\n", text.c_str());
    // Usage errors exit with 2, the same code the parse errors below turn into.
    return 2;
}

int Run(const std::vector<std::string>& arguments) {
    using namespace wl::cli;
    CLI::App app(
        "Wayload's companion for the terminal: route and export containers, and the transfers.",
        "wayload-cli");
    app.set_version_flag("--version", std::string("wayload-cli ") + wl::kProgramVersion);

    InstrumentFlags flags;
    // The top-level app takes every instrument flag, and each command that reaches the instrument
    // takes the ones it uses. All of them write into the one flags value read further down.
    const unsigned everyFlag = kLinkFlags | kFindFlags | kAnalyzerFlags | kAnswerFlags;
    AddInstrumentFlags(app, flags, everyFlag);

    // How many files pack, extract and verify work on at once.
    unsigned jobs = wl::DefaultJobs();
    // One jobs value serves pack, extract and verify: the lambda binds the same variable to each
    // command's --jobs, and the value reaches whichever Run function is called.
    const auto addJobs = [&](CLI::App* command) {
        command
            ->add_option("--jobs", jobs,
                         "Files to work on at once: 1 works on one after the other (default: one "
                         "per core)")
            ->check(CLI::PositiveNumber)
            ->capture_default_str();
    };

    // Each command's options bind to locals of their own; after parsing, only the values of the
    // command that was parsed are read.
    int packType = 1;
    std::filesystem::path packOut;
    std::vector<std::filesystem::path> packFolders;
    CLI::App* pack = app.add_subcommand(
        "pack", "Pack each FOLDER as one project named after it into the container OUT.");
    pack->add_option("--type", packType, "Project type of every folder")->capture_default_str();
    AddPath(*pack, "OUT", packOut, "Container file to write")->required();
    AddPaths(*pack, "FOLDER", packFolders, "Folders to pack, in this order")->required();
    addJobs(pack);

    bool listJson = false;
    std::filesystem::path listFile;
    CLI::App* list = app.add_subcommand(
        "list", "List the projects of a container: type, name, items and packed bytes.");
    list->add_flag("--json", listJson, "Print one JSON document with every item");
    AddPath(*list, "FILE", listFile, "Container file")->required();

    // Left empty when --type is not given, and RunExtract then receives std::nullopt rather than a
    // type.
    std::optional<int> extractType;
    std::filesystem::path extractFile;
    std::filesystem::path extractDestination;
    CLI::App* extract =
        app.add_subcommand("extract", "Extract every project into DEST/<project name>.");
    extract->add_option("--type", extractType, "Extract only the projects of this type");
    AddPath(*extract, "FILE", extractFile, "Container file")->required();
    AddPath(*extract, "DEST", extractDestination, "Destination folder")->required();
    addJobs(extract);

    std::filesystem::path verifyFile;
    CLI::App* verify = app.add_subcommand(
        "verify", "Restore every image of a container in memory and check its size.");
    AddPath(*verify, "FILE", verifyFile, "Container file")->required();
    addJobs(verify);

    CLI::App* detect = app.add_subcommand(
        "detect", "Look once for a connected instrument, as the window does on every tick.");
    AddInstrumentFlags(*detect, flags, kLinkFlags | kFindFlags);

    // How download and upload tell their progress and their end to a script.
    std::string progressName = "line";
    bool closingJson = false;
    // The lambda binds progressName and closingJson on each command it is given, so download and
    // upload fill the same two values. IsMember lets only line and json through.
    const auto addScriptOutput = [&](CLI::App* command) {
        command
            ->add_option("--progress", progressName,
                         "The progress on stderr: line (drawn on a terminal) or json (one JSON "
                         "object per line, terminal or not)")
            ->check(CLI::IsMember({"line", "json"}))
            ->capture_default_str()
            ->group("Output");
        command
            ->add_flag("--json", closingJson,
                       "Print one JSON object on stdout at the end: the outcome, the file, each "
                       "route or data set, the bytes and the seconds")
            ->group("Output");
    };

    std::filesystem::path downloadOut;
    std::vector<std::string> selectNames;
    CLI::App* download = app.add_subcommand(
        "download", "Move routes and measured data from the instrument into the export file OUT.");
    AddInstrumentFlags(*download, flags, everyFlag);
    // Kept as an Option pointer so that later code can tell whether --select was given at all.
    CLI::Option* select =
        download
            ->add_option("--select", selectNames,
                         "Tick exactly these folders of the analyzer (default: its routes)")
            ->type_name("NAME")
            ->group("Instrument");
    AddPath(*download, "OUT", downloadOut, "Export file to write")->required();
    addScriptOutput(download);

    bool eject = false;
    // --eject is bound on download and upload to the same eject value.
    const auto addEject = [&](CLI::App* command) {
        command
            ->add_flag("--eject", eject,
                       "Remove the analyzer's drive safely after the transfer (flushed, unmounted "
                       "and powered off), so that it can be unplugged")
            ->group("Instrument");
    };
    addEject(download);

    std::filesystem::path uploadIn;
    CLI::App* upload =
        app.add_subcommand("upload", "Store the routes of the route file IN in the instrument.");
    AddInstrumentFlags(*upload, flags, everyFlag);
    AddPath(*upload, "IN", uploadIn, "Route file to read")->required();
    addScriptOutput(upload);
    addEject(upload);

    CLI::App* ejectCommand = app.add_subcommand(
        "eject",
        "Remove the analyzer found safely (flushed, unmounted and powered off), so that it can be "
        "unplugged.");
    AddInstrumentFlags(*ejectCommand, flags, kAnalyzerFlags);

    bool historyJson = false;
    std::string historySince;
    std::string historyFile;
    CLI::App* history = app.add_subcommand(
        "history", "List the transfers the journal holds, newest last: one line each.");
    history->add_flag("--json", historyJson, "Print the journal's records, one JSON object a line");
    history
        ->add_option("--since", historySince,
                     "Only transfers from DATE on: YYYY-MM-DD, or an ISO 8601 time")
        ->type_name("DATE");
    // Its pointer tells whether --file was given, which an empty historyFile alone cannot.
    CLI::Option* historyFileOption =
        history->add_option("--file", historyFile, "Only transfers of this export or route file")
            ->type_name("PATH");

    // A word that is no command is left over rather than refused, so that it can be named.
    app.allow_extras();

    // CLI11's parse takes argc and argv. The pointers stay valid while arguments lives, which
    // covers the whole parse.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& error) {
        // Help and version are successes; every other parse error is a usage error.
        return app.exit(error) == 0 ? kExitSuccess : 2;
    }
    // Copied before the checks below: these are the words CLI11 matched to no option or command.
    const std::vector<std::string> extras = app.remaining();
    if (app.get_subcommands().empty()) {
        // The first word that is not empty and does not start with '-' is taken as the mistyped
        // command, for example "packk" in "packk out.rdx".
        const auto word = std::find_if(extras.begin(), extras.end(), [](const std::string& text) {
            return !text.empty() && text.front() != '-';
        });
        if (word != extras.end()) {
            return UsageError("unknown command '" + *word + "'; the commands are " +
                              CommandNames(app) + " (--help tells more)");
        }
        // Only options were left, or nothing at all.
        return UsageError("a command is needed: " + CommandNames(app) + " (--help tells more)");
    }
    if (!extras.empty()) {
        // A command was found, but some words fit none of its options; they are shown joined by
        // single spaces.
        return UsageError("not understood: " + [&] {
            std::string joined;
            for (const std::string& extra : extras) {
                joined += (joined.empty() ? "" : " ") + extra;
            }
            return joined;
        }() + " (--help tells more)");
    }
    // An empty text from FlagConflict means the flags given go together.
    if (const std::string conflict = FlagConflict(flags); !conflict.empty()) {
        return UsageError(conflict);
    }

    // How the serial converter is reached; the environment gives the defaults.
    wl::SerialSettings serial = wl::SerialSettingsFromEnvironment();
    // --port replaces the ports from the environment and clears their error, so a bad WAYLOAD_PORT
    // no longer matters once --port is given.
    if (!flags.port.empty()) {
        wl::PortSetting setting = wl::ParsePortSetting(flags.port);
        if (!setting.error.empty()) {
            return UsageError("--port: " + setting.error);
        }
        serial.ports = std::move(setting.ports);
        serial.portSettingError.clear();
    }
    if (!flags.driverName.empty()) {
        serial.driver = *wl::ParseDriverKind(flags.driverName);
    }
    // Tracing is switched on before any Run function is called.
    if (flags.trace) {
        wl::EnableTrace();
    }

    // Only the commands that reach for the serial link read the port setting.
    const bool usesSerialLink = detect->parsed() || download->parsed() || upload->parsed();
    if (usesSerialLink && !serial.portSettingError.empty()) {
        return UsageError("WAYLOAD_PORT: " + serial.portSettingError);
    }
    // The driver choice is checked for every command but refused only for the serial ones. The
    // message names each setting by where it came from, the flag or the environment variable.
    if (const std::string error = wl::DriverChoiceError(serial); usesSerialLink && !error.empty()) {
        const std::string driver =
            flags.driverName.empty() ? "WAYLOAD_DRIVER=libftdi" : "--driver libftdi";
        const std::string ports = flags.port.empty() ? "WAYLOAD_PORT" : "--port";
        return UsageError(driver + " with " + ports + ": " + error);
    }
    TransferOptions transfer;
    transfer.analyzerRoot = flags.analyzerRoot;
    transfer.serialOnly = flags.serialOnly;
    transfer.demo = flags.demo;
    // detect returns before the model, the answers and the output settings are filled in; it gets
    // only what is set above.
    if (detect->parsed()) {
        return RunDetect(serial, transfer);
    }
    const std::map<std::string, int32_t> models = {{"TKA", wl::kInstrumentAnalyzerTKA},
                                                   {"TKB", wl::kInstrumentAnalyzerTKB},
                                                   {"TKC", wl::kInstrumentAnalyzerTKC}};
    // Without a model name the analyzer kind is TKB; at() accepts only the three names in the map.
    transfer.analyzerKind = models.at(flags.modelName.value_or("TKB"));
    // eject gets the analyzer root, serial-only, demo and the model, but none of the settings
    // below.
    if (ejectCommand->parsed()) {
        return RunEject(transfer);
    }
    // answerYes is checked first, so it decides if both are set; with neither, questions are
    // asked.
    transfer.questions = flags.answerYes  ? QuestionPolicy::kAnswerYes
                         : flags.answerNo ? QuestionPolicy::kAnswerNo
                                          : QuestionPolicy::kAsk;
    // select stays unset unless --select was given, which leaves the analyzer's routes as the
    // default.
    if (*select) {
        transfer.select = selectNames;
    }
    transfer.progress = progressName == "json" ? ProgressFormat::kJson : ProgressFormat::kLine;
    transfer.closingJson = closingJson;
    transfer.eject = eject;
    if (download->parsed()) {
        return RunDownload(serial, transfer, downloadOut);
    }
    if (upload->parsed()) {
        return RunUpload(serial, transfer, uploadIn);
    }
    if (history->parsed()) {
        // file stays empty unless --file was given; only then is the UTF-8 text turned into a
        // path.
        HistoryOptions options{historyJson, historySince, std::nullopt};
        if (*historyFileOption) {
            options.file = wl::Utf8ToPath(historyFile);
        }
        return RunHistory(options);
    }
    // The order of these tests is the order of precedence should more than one command be parsed.
    if (pack->parsed()) {
        return RunPack(packOut, packFolders, packType, jobs);
    }
    if (list->parsed()) {
        return RunList(listFile, listJson);
    }
    if (extract->parsed()) {
        return RunExtract(extractFile, extractDestination, extractType, jobs);
    }
    // Reached once a command was parsed and it was none of those tested above, which leaves
    // verify.
    return RunVerify(verifyFile, jobs);
}

}  // namespace

int main(int argc, char** argv) {
    // The console is prepared before the arguments are read as UTF-8 and before anything is
    // printed.
    wl::PrepareConsole();
    try {
        // Only std::bad_alloc is caught here; any other exception leaves main.
        return Run(wl::Utf8Arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        // What the command staged is gone by now (unwinding removed it); say so in one line.
        std::fputs("wayload-cli: not enough memory to finish\n", stderr);
        return wl::cli::kExitFailure;
    }
}
