// wayload-cli: the headless companion of the window program. It packs folders into container
// files, lists, extracts and verifies them, and runs the window's transfers.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <new>

#include "cli/commands.h"
#include "common/utf16.h"
#include "container/ordered_work.h"
#include "instrument/trace.h"
#include "platform/console.h"
#include "platform/program_version.h"

namespace {

// Paths on the command line are UTF-8 texts made paths by Utf8ToPath: CLI11 itself would convert
// them through the system's code page on Windows. `Path` is a path or an optional one.
template <typename Path>
CLI::Option* AddPath(CLI::App& app, const std::string& name, Path& path,
                     const std::string& description) {
    return app.add_option_function<std::string>(
        name, [&path](const std::string& text) { path = wl::Utf8ToPath(text); }, description);
}

CLI::Option* AddPaths(CLI::App& app, const std::string& name,
                      std::vector<std::filesystem::path>& paths, const std::string& description) {
    return app.add_option_function<std::vector<std::string>>(
        name,
        [&paths](const std::vector<std::string>& texts) {
            paths.clear();
            for (const std::string& text : texts) {
                paths.push_back(wl::Utf8ToPath(text));
            }
        },
        description);
}

int Run(const std::vector<std::string>& arguments) {
    using namespace wl::cli;
    CLI::App app(
        "Wayload's companion for the terminal: route and export containers, and the transfers.",
        "wayload-cli");
    app.set_version_flag("--version", std::string("wayload-cli ") + wl::kProgramVersion);
    app.require_subcommand(1);

    // How the serial converter is reached; the environment gives the defaults.
    wl::SerialSettings serial = wl::SerialSettingsFromEnvironment();
    std::string driverName;
    std::string port;
    bool trace = false;
    app.add_option("--port", port,
                   "Where the serial converters are: DESCRIPTION=PATH (the converter of that USB "
                   "description), or a bare PATH; several separated by commas (overrides "
                   "WAYLOAD_PORT)")
        ->type_name("PORTS");
    std::string driverNames;
    for (const std::string& name : wl::DriverNames()) {
        driverNames += (driverNames.empty() ? "" : ", ") + name;
    }
    app.add_option("--driver", driverName, "Converter driver: " + driverNames)
        ->check(CLI::IsMember(wl::DriverNames()));
    app.add_flag("--trace", trace, "Write the serial link's trace lines to stderr");

    // Which instrument download and upload work with, and who answers their questions.
    TransferOptions transfer;
    std::string modelName = "TKB";
    bool answerYes = false;
    bool answerNo = false;
    const std::string transferGroup = "Download and upload";
    CLI::Option* analyzer =
        AddPath(app, "--analyzer", transfer.analyzerRoot,
                "Take ROOT as a connected analyzer's drive root instead of detecting one")
            ->type_name("ROOT")
            ->group(transferGroup);
    app.add_option("--model", modelName, "The model of the --analyzer")
        ->check(CLI::IsMember({"TKA", "TKB", "TKC"}))
        ->needs(analyzer)
        ->capture_default_str()
        ->group(transferGroup);
    app.add_flag("--demo", transfer.demo,
                 "Work with the demo's simulated TKB analyzer (a folder labelled TKB_DEMO in the "
                 "user's data folder), or with --serial its simulated serial instrument")
        ->excludes(analyzer)
        ->group(transferGroup);
    app.add_flag("--serial", transfer.serialOnly,
                 "Look only for the serial instrument, not for analyzer drives")
        ->excludes(analyzer)
        ->group(transferGroup);
    CLI::Option* yes =
        app.add_flag("--yes", answerYes, "Answer Yes to every question")->group(transferGroup);
    app.add_flag("--no", answerNo, "Answer No to every question")
        ->excludes(yes)
        ->group(transferGroup);

    // How many files pack, extract and verify work on at once.
    unsigned jobs = wl::DefaultJobs();
    const auto addJobs = [&](CLI::App* command) {
        command
            ->add_option("--jobs", jobs,
                         "Files to work on at once: 1 works on one after the other (default: one "
                         "per core)")
            ->check(CLI::PositiveNumber)
            ->capture_default_str();
    };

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

    std::filesystem::path downloadOut;
    std::vector<std::string> selectNames;
    CLI::App* download = app.add_subcommand(
        "download", "Move routes and measured data from the instrument into the export file OUT.");
    // The instrument options may also follow the command's name.
    download->fallthrough();
    CLI::Option* select =
        download
            ->add_option("--select", selectNames,
                         "Tick exactly these folders of the analyzer (default: its routes)")
            ->type_name("NAME");
    AddPath(*download, "OUT", downloadOut, "Export file to write")->required();

    std::filesystem::path uploadIn;
    CLI::App* upload =
        app.add_subcommand("upload", "Store the routes of the route file IN in the instrument.");
    upload->fallthrough();
    AddPath(*upload, "IN", uploadIn, "Route file to read")->required();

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

    if (!port.empty()) {
        wl::PortSetting setting = wl::ParsePortSetting(port);
        if (!setting.error.empty()) {
            std::fprintf(stderr, "wayload-cli: --port: %s\n", setting.error.c_str());
            return 2;
        }
        serial.ports = std::move(setting.ports);
        serial.portSettingError.clear();
    }
    if (!driverName.empty()) {
        serial.driver = *wl::ParseDriverKind(driverName);
    }
    if (trace) {
        wl::EnableTrace();
    }

    // Only the commands that reach for the serial link read the port setting.
    const bool usesSerialLink = detect->parsed() || download->parsed() || upload->parsed();
    if (usesSerialLink && !serial.portSettingError.empty()) {
        std::fprintf(stderr, "wayload-cli: WAYLOAD_PORT: %s\n", serial.portSettingError.c_str());
        return 2;
    }
    if (detect->parsed()) {
        return RunDetect(serial);
    }
    const std::map<std::string, int32_t> models = {{"TKA", wl::kInstrumentAnalyzerTKA},
                                                   {"TKB", wl::kInstrumentAnalyzerTKB},
                                                   {"TKC", wl::kInstrumentAnalyzerTKC}};
    transfer.analyzerKind = models.at(modelName);
    transfer.questions = answerYes  ? QuestionPolicy::kAnswerYes
                         : answerNo ? QuestionPolicy::kAnswerNo
                                    : QuestionPolicy::kAsk;
    if (*select) {
        transfer.select = selectNames;
    }
    if (download->parsed()) {
        return RunDownload(serial, transfer, downloadOut);
    }
    if (upload->parsed()) {
        return RunUpload(serial, transfer, uploadIn);
    }
    if (pack->parsed()) {
        return RunPack(packOut, packFolders, packType, jobs);
    }
    if (list->parsed()) {
        return RunList(listFile, listJson);
    }
    if (extract->parsed()) {
        return RunExtract(extractFile, extractDestination, extractType, jobs);
    }
    return RunVerify(verifyFile, jobs);
}

}  // namespace

int main(int argc, char** argv) {
    wl::PrepareConsole();
    try {
        return Run(wl::Utf8Arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        // What the command staged is gone by now (unwinding removed it); say so in one line.
        std::fputs("wayload-cli: not enough memory to finish\n", stderr);
        return wl::cli::kExitFailure;
    }
}
