// wayload-cli's file operations as an operator runs them: pack and extract, and the download and
// upload of a folder laid out as a TKB analyzer (routes below TKBRoute, measured data below
// TKBanalyser).

#include <algorithm>
#include <optional>

#include "tests/faults/fault_checks.h"
#include "tests/faults/fault_fixtures.h"
#include "tests/faults/operations.h"
#include "tests/faults/program_runner.h"
#include "tests/support/temp_folder.h"

namespace wl::faults {

namespace fs = std::filesystem;

namespace {

// Project types in the expected exports: pack and extract put both folders in as routes, while the
// analyzer download expects D1, taken from TKBanalyser, as data.
constexpr int32_t kRouteType = 1;
constexpr int32_t kDataType = 2;

// What an earlier export in the target's place holds: a real container of other data.
std::string EarlierExport(const fs::path& reference) {
    // The target starts as a valid container of one project "Old", so a failed run can be checked
    // byte for byte against it.
    return PackedContainer(reference, {{u"Old", kRouteType, OtherRouteTree()}});
}

// The trees every CLI operation packs or compares with, made once.
struct Trees {
    Tree route = RouteTree();
    Tree data = DataTree();
};

// Trees is a base, not a member, so route and data are built before the class's own members, whose
// initializers (sources_ here) read them.
class Pack : public Operation, Trees {
  public:
    explicit Pack(const fs::path& reference) : earlier_(EarlierExport(reference / "earlier")) {}

    std::string Name() const override { return "pack"; }

    void LayOut(const fs::path& fixture) const override {
        // Lays out src/R1 and src/D1 to pack, and the earlier export sitting where the new one is
        // to go.
        WriteTree(fixture / "src", sources_);
        test::WriteFile(fixture / "out" / "OUT.rdx", earlier_);
    }

    RunResult Run(const fs::path& fixture, const fs::path& scratch,
                  const Fault& fault) const override {
        // Packs the same src/R1 and src/D1 that LayOut wrote into out/OUT.rdx, under the fault
        // given.
        return RunCliWithFault(fixture, scratch, {"pack", "out/OUT.rdx", "src/R1", "src/D1"},
                               fault);
    }

    void Check(const fs::path& fixture, const fs::path& scratch, const RunResult& result,
               Problems& problems) const override {
        // The sources must be untouched whatever happened; CheckExportTarget then expects either
        // the complete export or the earlier bytes.
        CheckTree(fixture / "src", sources_, "the packed folders were changed", problems);
        CheckExportTarget(fixture / "out" / "OUT.rdx", earlier_,
                          {{kRouteType, "R1", route}, {kRouteType, "D1", data}}, result, scratch,
                          problems);
    }

  private:
    std::string earlier_;
    Tree sources_ = Merged({Below("R1", route), Below("D1", data)});
};

class Extract : public Operation, Trees {
    static constexpr const char* kEarlierAlpha = "an earlier, longer alpha";

  public:
    // The container holds R1 and D1, both typed as routes, built once and written into every
    // fixture.
    explicit Extract(const fs::path& reference)
        : container_(PackedContainer(reference / "extract",
                                     {{u"R1", kRouteType, route}, {u"D1", kRouteType, data}})) {}

    std::string Name() const override { return "extract"; }

    // DEST already holds one of the packed files, with other content.
    void LayOut(const fs::path& fixture) const override {
        test::WriteFile(fixture / "in" / "IN.rdx", container_);
        // DEST's R1/a.txt starts with this text, which the check later accepts as the old content
        // after a failure.
        test::WriteFile(fixture / "dest" / "R1" / "a.txt", kEarlierAlpha);
    }

    RunResult Run(const fs::path& fixture, const fs::path& scratch,
                  const Fault& fault) const override {
        return RunCliWithFault(fixture, scratch, {"extract", "in/IN.rdx", "dest"}, fault);
    }

    void Check(const fs::path& fixture, const fs::path&, const RunResult& result,
               Problems& problems) const override {
        CheckFileBytes(fixture / "in" / "IN.rdx", container_, "the container read was changed",
                       problems);
        // On success the earlier a.txt must have been replaced and nothing else left in DEST.
        if (result.succeeded) {
            CheckTree(fixture / "dest", packed_, "DEST does not hold exactly the packed trees",
                      problems);
            return;
        }
        // With the drive gone a staged file cannot be removed again, so leftovers are only checked
        // while it is there.
        if (!result.driveGone) {
            CheckNoPartFiles(fixture / "dest", problems);
        }
        // The file that was there before keeps its content until the new one is complete.
        const Tree dest = ReadTree(fixture / "dest");
        // After a failure R1/a.txt must still exist and hold either its old text or its complete
        // packed content; anything else, partial or missing, is one problem.
        const auto earlier = std::find_if(
            dest.begin(), dest.end(), [](const auto& entry) { return entry.first == "R1/a.txt"; });
        const auto packed = std::find_if(packed_.begin(), packed_.end(), [](const auto& entry) {
            return entry.first == "R1/a.txt";
        });
        // The end check comes first, so earlier->second is read only when the file was found.
        if (earlier == dest.end() ||
            (earlier->second != kEarlierAlpha && earlier->second != packed->second)) {
            problems.push_back({"a file DEST held before is neither its old nor its new content",
                                earlier == dest.end() ? "it is gone" : earlier->second});
        }
    }

  private:
    std::string container_;
    Tree packed_ = Merged({Below("R1", route), Below("D1", data)});
};

class AnalyzerDownload : public Operation, Trees {
  public:
    explicit AnalyzerDownload(const fs::path& reference)
        : earlier_(EarlierExport(reference / "earlier")) {}

    std::string Name() const override { return "analyzer download"; }

    void LayOut(const fs::path& fixture) const override {
        WriteTree(fixture / "drive", drive_);
        test::WriteFile(fixture / "out" / "OUT.rdx", earlier_);
    }

    RunResult Run(const fs::path& fixture, const fs::path& scratch,
                  const Fault& fault) const override {
        // Only R1 and D1 are selected; R2 stays on the drive and must not appear in the export.
        return RunCliWithFault(
            fixture, scratch,
            {"--analyzer", "drive", "--yes", "download", "--select", "R1", "D1", "out/OUT.rdx"},
            fault);
    }

    void Check(const fs::path& fixture, const fs::path& scratch, const RunResult& result,
               Problems& problems) const override {
        // A download only reads the drive, which must stay exactly as laid out.
        CheckTree(fixture / "drive", drive_, "the analyzer's drive was changed", problems);
        CheckExportTarget(fixture / "out" / "OUT.rdx", earlier_,
                          {{kRouteType, "R1", route}, {kDataType, "D1", data}}, result, scratch,
                          problems);
    }

  private:
    std::string earlier_;
    // R2 is an extra route on the drive that the download leaves unselected.
    Tree drive_ = Merged({Below("TKBRoute/R1", route), Below("TKBRoute/R2", AddedRouteTree()),
                          Below("TKBanalyser/D1", data)});
};

// The folder `route` of the drive's tree; nothing when it has no such folder.
std::optional<Tree> RouteOn(const Tree& drive, const std::string& route) {
    // Only an entry with exactly that path marked as a folder counts; a file of the same name
    // gives nothing.
    for (const auto& [path, content] : drive) {
        if (path == route && content == kFolder) {
            return Part(drive, route);
        }
    }
    return std::nullopt;
}

class AnalyzerUpload : public Operation, Trees {
  public:
    // Members initialize in declaration order, so newRoute_ and addedRoute_ are built before
    // routeFile_ packs them.
    explicit AnalyzerUpload(const fs::path& reference)
        : routeFile_(PackedContainer(reference / "upload", {{u"RA", kRouteType, newRoute_},
                                                            {u"RB", kRouteType, addedRoute_}})) {}

    std::string Name() const override { return "analyzer upload"; }

    // RA is there with other content and a file the new RA lacks; RB is new.
    void LayOut(const fs::path& fixture) const override {
        WriteTree(fixture / "drive", before_);
        test::WriteFile(fixture / "in" / "IN.rdi", routeFile_);
    }

    RunResult Run(const fs::path& fixture, const fs::path& scratch,
                  const Fault& fault) const override {
        return RunCliWithFault(fixture, scratch,
                               {"--analyzer", "drive", "--yes", "upload", "in/IN.rdi"}, fault);
    }

    void Check(const fs::path& fixture, const fs::path& scratch, const RunResult& result,
               Problems& problems) const override {
        CheckFileBytes(fixture / "in" / "IN.rdi", routeFile_, "the route file read was changed",
                       problems);
        // A route gone from its place (both renames failed, the drive pulled out between them)
        // is told with where it returns.
        if (!RouteOn(ReadTree(fixture / "drive"), "TKBRoute/RA") &&
            result.errorText.find("The old route is kept and returns to") == std::string::npos) {
            problems.push_back({"route RA is gone from its place without a word of where it is",
                                result.errorText});
        }
        // A failed deletion may leave the upload's work folder behind, beside the route folder
        // where nothing offers it; the next download (or upload) must put everything right.
        if (fs::exists(fixture / "drive" / ".wayload-upload")) {
            const RunResult next =
                RunCliWithFault(fixture, scratch,
                                {"--analyzer", "drive", "--yes", "download", "--select", "RC", "--",
                                 (scratch / "next.rdx").string()},
                                Fault{});
            if (!next.succeeded) {
                problems.push_back({"the next download fails after a left-over work folder",
                                    next.ending + ": " + next.errorText});
            }
        }
        if (result.succeeded) {
            // On success RA is the new route (the file only the old RA had is gone), RB is added,
            // and RC and D1 are untouched.
            CheckTree(fixture / "drive", after_,
                      "the analyzer does not hold exactly the uploaded routes", problems);
            return;
        }
        const Tree drive = ReadTree(fixture / "drive");
        // After a failure each route is whole: RA its old or new content, RB absent or its new
        // content.
        CheckRoute(drive, "RA", oldRoute_, problems);
        CheckRoute(drive, "RB", std::nullopt, problems);
        // Whatever failed, the upload leaves nothing of its own on the drive.
        const Tree rest = Without(Without(drive, "TKBRoute/RA"), "TKBRoute/RB");
        const Tree restBefore = Without(before_, "TKBRoute/RA");
        if (rest != restBefore) {
            problems.push_back(
                {"something hidden or extra is left on the drive", Difference(restBefore, rest)});
        }
    }

  private:
    // A route is either its complete old content (nothing, for a new route) or the new one.
    void CheckRoute(const Tree& drive, const std::string& name, const std::optional<Tree>& old,
                    Problems& problems) const {
        // Comparing the optionals covers both cases: a new route that is still absent equals a
        // nullopt old, and an untouched route equals its old tree.
        const std::optional<Tree> now = RouteOn(drive, "TKBRoute/" + name);
        // Any name other than RA is checked against the added route.
        const Tree& uploaded = name == "RA" ? newRoute_ : addedRoute_;
        if (now == old || now == uploaded) {
            return;
        }
        const std::string rule = "route " + name + " is neither its old nor its new content";
        if (!now) {
            problems.push_back({rule, "it is gone"});
            return;
        }
        // The report gives the difference to both allowed contents, so a half-written route shows
        // what is missing from each.
        const std::string toOld = old ? Difference(*old, *now) : "it was not there before";
        const std::string toNew = Difference(uploaded, *now);
        problems.push_back({rule, "against the old: " + toOld + "; against the new: " + toNew});
    }

    Tree oldRoute_ = OldRouteTree();
    Tree newRoute_ = NewRouteTree();
    Tree addedRoute_ = AddedRouteTree();
    std::string routeFile_;
    // Before the upload: the old RA, an unrelated RC and measured data D1.
    Tree before_ = Merged({Below("TKBRoute/RA", oldRoute_), Below("TKBRoute/RC", OtherRouteTree()),
                           Below("TKBanalyser/D1", data)});
    Tree after_ = Merged({Below("TKBRoute/RA", newRoute_), Below("TKBRoute/RB", addedRoute_),
                          Below("TKBRoute/RC", OtherRouteTree()), Below("TKBanalyser/D1", data)});
};

}  // namespace

// Each factory builds its operation's reference containers below `reference` at construction and
// hands it out as an Operation.
std::unique_ptr<Operation> MakePack(const fs::path& reference) {
    return std::make_unique<Pack>(reference);
}

std::unique_ptr<Operation> MakeExtract(const fs::path& reference) {
    return std::make_unique<Extract>(reference);
}

std::unique_ptr<Operation> MakeAnalyzerDownload(const fs::path& reference) {
    return std::make_unique<AnalyzerDownload>(reference);
}

std::unique_ptr<Operation> MakeAnalyzerUpload(const fs::path& reference) {
    return std::make_unique<AnalyzerUpload>(reference);
}

}  // namespace wl::faults
