/*
 * Registers command-line options with CLI11. AddPaths collects UTF-8 texts as paths, and
 * AddInstrumentFlags adds the groups of options that a bit mask selects, all writing into one
 * InstrumentFlags. Because the program and a command may both add the same flags into the same
 * InstrumentFlags, FlagConflict judges the combined values once parsing has filled them, wherever
 * on the line each was given.
 */
#include "cli/command_line_options.h"

#include "instrument/driver_choice.h"

namespace wl::cli {

CLI::Option* AddPaths(CLI::App& app, const std::string& name,
                      std::vector<std::filesystem::path>& paths, const std::string& description) {
    return app.add_option_function<std::vector<std::string>>(
        name,
        [&paths](const std::vector<std::string>& texts) {
            // Cleared first, so that the given texts replace the paths held before, such as
            // defaults, rather than being added to them.
            paths.clear();
            for (const std::string& text : texts) {
                paths.push_back(Utf8ToPath(text));
            }
        },
        description);
}

void AddInstrumentFlags(CLI::App& app, InstrumentFlags& flags, unsigned sets) {
    const std::string linkGroup = "Serial converter";
    const std::string transferGroup = "Instrument";
    if ((sets & kLinkFlags) != 0) {
        app.add_option("--port", flags.port,
                       "Where the serial converters are: DESCRIPTION=PATH (the converter of that "
                       "USB description), or a bare PATH; several separated by commas (overrides "
                       "WAYLOAD_PORT)")
            ->type_name("PORTS")
            ->group(linkGroup);
        // The --driver help lists the names that DriverNames gives, separated by commas, and the
        // same list bounds the accepted values through IsMember.
        std::string driverNames;
        for (const std::string& name : DriverNames()) {
            driverNames += (driverNames.empty() ? "" : ", ") + name;
        }
        app.add_option("--driver", flags.driverName,
                       "Converter driver: " + driverNames + " (overrides WAYLOAD_DRIVER)")
            ->check(CLI::IsMember(DriverNames()))
            ->group(linkGroup);
        app.add_flag("--trace", flags.trace, "Write the serial link's trace lines to stderr")
            ->group(linkGroup);
    }
    if ((sets & kFindFlags) != 0) {
        app.add_flag("--demo", flags.demo,
                     "Work with the demo's simulated TKB analyzer (a folder labelled TKB_DEMO in "
                     "the user's data folder), or with --serial its simulated serial instrument")
            ->group(transferGroup);
        app.add_flag("--serial", flags.serialOnly,
                     "Look only for the serial instrument, not for analyzer drives")
            ->group(transferGroup);
    }
    if ((sets & kAnalyzerFlags) != 0) {
        // Added through AddPath with an optional path, so analyzerRoot stays empty unless
        // --analyzer is given; FlagConflict tests it that way.
        AddPath(app, "--analyzer", flags.analyzerRoot,
                "Take ROOT as a connected analyzer's drive root instead of detecting one")
            ->type_name("ROOT")
            ->group(transferGroup);
        // Only TKA, TKB or TKC is accepted. modelName stays empty when --model is absent, which
        // lets FlagConflict require --analyzer with it.
        app.add_option("--model", flags.modelName, "The model of the --analyzer (default: TKB)")
            ->check(CLI::IsMember({"TKA", "TKB", "TKC"}))
            ->group(transferGroup);
    }
    if ((sets & kAnswerFlags) != 0) {
        app.add_flag("--yes", flags.answerYes, "Answer Yes to every question")
            ->group(transferGroup);
        app.add_flag("--no", flags.answerNo, "Answer No to every question")->group(transferGroup);
    }
}

std::string FlagConflict(const InstrumentFlags& flags) {
    // The checks run in this order and only the first conflict found is returned: for example,
    // --yes --no --demo --analyzer X reports only the --yes/--no clash.
    if (flags.answerYes && flags.answerNo) {
        return "--yes and --no exclude each other";
    }
    if (flags.analyzerRoot && flags.demo) {
        return "--analyzer and --demo exclude each other";
    }
    if (flags.analyzerRoot && flags.serialOnly) {
        return "--analyzer and --serial exclude each other";
    }
    if (flags.modelName && !flags.analyzerRoot) {
        return "--model needs --analyzer";
    }
    return {};
}

}  // namespace wl::cli
