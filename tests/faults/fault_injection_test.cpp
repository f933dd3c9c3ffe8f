// Every file call of the data paths fails once, as a full disk (ENOSPC) and as a failing device
// (EIO), and from each call on, as a drive pulled out. Each time the operation must either end with
// a complete, correct result or say why it failed, naming the cause, and leave every earlier
// export, analyzer route and anything else as it was. All runs of an operation are made; those that
// break a rule are reported together.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "tests/faults/operations.h"
#include "tests/support/temp_folder.h"

namespace wl::faults {
namespace {

namespace fs = std::filesystem;

struct OperationCase {
    const char* name;
    std::unique_ptr<Operation> (*make)(const fs::path& reference);
};

const OperationCase kOperations[] = {
    {"Pack", MakePack},
    {"Extract", MakeExtract},
    {"AnalyzerDownload", MakeAnalyzerDownload},
    {"AnalyzerUpload", MakeAnalyzerUpload},
    {"SerialDownload", MakeSerialDownload},
    {"SerialUpload", MakeSerialUpload},
};

struct KindCase {
    const char* name;
    FaultKind kind;
};

const KindCase kKinds[] = {
    {"FullDisk", FaultKind::kFullDisk},
    {"FailingDevice", FaultKind::kFailingDevice},
    {"DrivePulledOut", FaultKind::kDrivePulledOut},
};

void PrintTo(const OperationCase& operation, std::ostream* out) {
    *out << operation.name;
}

void PrintTo(const KindCase& kind, std::ostream* out) {
    *out << kind.name;
}

// One test per operation and kind of fault, so that the sweeps run side by side.
class FaultSweep : public testing::TestWithParam<std::tuple<OperationCase, KindCase>> {};

TEST_P(FaultSweep, EveryFailingCallKeepsTheDataAndIsToldWithItsCause) {
    const auto& [operationCase, kindCase] = GetParam();
    const test::TempFolder reference;
    const std::unique_ptr<Operation> operation = operationCase.make(reference.path());
    const SweepReport report = Sweep(*operation, kindCase.kind);

    RecordProperty("calls", static_cast<int>(report.calls));
    RecordProperty("runs", report.runs);
    RecordProperty("violating_runs", report.violatingRuns);
    ASSERT_GT(report.calls, 0) << "the shim counted no call: it is not interposing";
    if (report.violatingRuns > 0) {
        ADD_FAILURE() << Describe(operation->Name() + ", " + kindCase.name, report);
    } else {
        std::printf("%s, %s: %ld calls, %d runs, none broke a rule, %.2f s\n",
                    operation->Name().c_str(), kindCase.name, report.calls, report.runs,
                    report.time.count());
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultSweep,
                         testing::Combine(testing::ValuesIn(kOperations),
                                          testing::ValuesIn(kKinds)),
                         [](const testing::TestParamInfo<FaultSweep::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace wl::faults
