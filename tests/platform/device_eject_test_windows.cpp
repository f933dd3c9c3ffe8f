// What Windows' answers to an eject request mean: the refusals wine never gives, since it ejects
// nothing, each with the outcome and the words the operator is told.

#include <gtest/gtest.h>

#include <string>

#include "platform/device_eject_windows.h"

namespace wl {
namespace {

using O = DriveRequestOutcome;

struct EjectCase {
    const char* name;
    EjectReply reply;
    DriveRequestOutcome outcome;
    // A part of the detail the operator must see; empty for a detail that only must be there.
    std::string detailPart;
};

class EjectAnswerTest : public testing::TestWithParam<EjectCase> {};

TEST_P(EjectAnswerTest, OutcomeAndWhoHoldsTheDrive) {
    const EjectCase& c = GetParam();
    const DriveRequestResult answer = EjectAnswer(c.reply);
    EXPECT_EQ(answer.outcome, c.outcome);
    // Only an accepted eject leaves the drive stopped, and only a refusal has something to say.
    EXPECT_EQ(answer.poweredOff, c.outcome == O::kDone);
    EXPECT_EQ(answer.detail.empty(), c.outcome == O::kDone) << answer.detail;
    EXPECT_NE(answer.detail.find(c.detailPart), std::string::npos) << answer.detail;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, EjectAnswerTest,
    testing::Values(
        EjectCase{"Accepted", {CR_SUCCESS, PNP_VetoTypeUnknown, u""}, O::kDone, ""},
        EjectCase{"HeldByAProgram",
                  {CR_REMOVE_VETOED, PNP_VetoWindowsApp, u"C:\\Tools\\Viewer.exe"},
                  O::kBusy,
                  "held by a program: C:\\Tools\\Viewer.exe"},
        EjectCase{"HeldByOpenFiles",
                  {CR_REMOVE_VETOED, PNP_VetoOutstandingOpen, u"STORAGE\\Volume\\7"},
                  O::kBusy,
                  "STORAGE\\Volume\\7"},
        EjectCase{"HeldByANamelessVeto",
                  {CR_REMOVE_VETOED, PNP_VetoTypeUnknown, u""},
                  O::kBusy,
                  "held by something"},
        // A veto named beside a success still means nothing was ejected.
        EjectCase{"VetoBesideSuccess",
                  {CR_SUCCESS, PNP_VetoWindowsService, u"Indexer"},
                  O::kBusy,
                  "held by a service: Indexer"},
        EjectCase{"UserLacksTheRight",
                  {CR_REMOVE_VETOED, PNP_VetoInsufficientRights, u""},
                  O::kNotAuthorized,
                  ""},
        EjectCase{
            "AccessDenied", {CR_ACCESS_DENIED, PNP_VetoTypeUnknown, u""}, O::kNotAuthorized, ""},
        EjectCase{"AlreadyRemoved",
                  {CR_REMOVE_VETOED, PNP_VetoAlreadyRemoved, u"USB\\VID_1234"},
                  O::kGone,
                  "USB\\VID_1234"},
        EjectCase{
            "DeviceNoLongerThere", {CR_NO_SUCH_DEVNODE, PNP_VetoTypeUnknown, u""}, O::kGone, ""},
        EjectCase{"AnyOtherFailure", {CR_FAILURE, PNP_VetoTypeUnknown, u""}, O::kFailed, ""}),
    [](const testing::TestParamInfo<EjectCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wl
