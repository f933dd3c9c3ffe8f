/*
 * Waits for the drive service's answer to one request while a progress strip shows what is being
 * done, then turns a failed answer into the lines told to the user. AwaitDriveRequest gives either
 * the service's result or a timeout. DriveFailureReason builds the reason text from that.
 * ShowDriveFailure shows it in one error box and gives a script the same lines joined into one.
 */
#include "transfer/drive_requests.h"

#include "common/format.h"
#include "common/utf16.h"
#include "locale/drive_texts.h"
#include "transfer/transfer_messages.h"

namespace wl {
namespace {

// Often enough that the answer is taken at once, seldom enough to cost nothing.
constexpr uint32_t kPollMs = 20;

}  // namespace

AwaitedAnswer AwaitDriveRequest(ITransferUi& ui, IDriveService& service, uint64_t ticket,
                                const std::u16string& text, uint32_t limitMs) {
    Clock& clock = ui.ProgressClock();
    std::unique_ptr<IProgressStrip> strip = ui.OpenProgress();
    ProgressState state;
    state.text = text;
    strip->ShowState(state);
    const uint32_t start = clock.TickCount();
    for (;;) {
        // The answer is checked before the time limit, so an answer that arrives just as the limit
        // runs out still counts.
        if (std::optional<DriveRequestResult> answer = service.Answer(ticket)) {
            return {std::move(*answer), false};
        }
        if (clock.TickCount() - start >= limitMs) {
            // A timeout carries kFailed with an empty detail, so DriveFailureReason must look at
            // timedOut first and not at the outcome.
            return {{DriveRequestOutcome::kFailed, {}, {}, false}, true};
        }
        // The service cannot be stopped half-way: a press of Cancel is taken and let go, so it
        // does not stop the next strip.
        strip->TakeCancelRequest();
        clock.Sleep(kPollMs);
    }
}

std::u16string DriveFailureReason(const AwaitedAnswer& answer, uint32_t limitMs, bool removal) {
    const DriveTexts& texts = DriveTextTable();
    const DriveRequestResult& result = answer.result;
    std::u16string reason;
    if (answer.timedOut) {
        // Whole seconds, rounded down: kMountLimitMs of 310000 is told as 310 seconds.
        reason = Format(texts.NoAnswerFmt, {static_cast<int>(limitMs / 1000)});
    } else {
        switch (result.outcome) {
            case DriveRequestOutcome::kGone:
                // Nothing is left to unplug, so nothing more to say.
                return texts.DriveGone;
            case DriveRequestOutcome::kNotAuthorized:
                reason = texts.NotAllowed + u"\r\n" + texts.NotAllowedRemedy;
                break;
            case DriveRequestOutcome::kUnavailable:
                reason = Format(texts.ServiceUnavailableFmt, {Utf8ToUtf16(result.detail)});
                break;
            case DriveRequestOutcome::kBusy:
                reason = Utf8ToUtf16(result.detail);
                // The line break is added only after a non-empty detail, so the reason never
                // starts with an empty line.
                reason += (reason.empty() ? u"" : u"\r\n") + texts.CloseWhatUsesIt;
                break;
            case DriveRequestOutcome::kFailed:
            // These outcomes tell only the service's detail, which may be empty; the removal note
            // below may then be the only line.
            case DriveRequestOutcome::kDone:
                reason = Utf8ToUtf16(result.detail);
                break;
        }
    }
    if (removal) {
        reason += (reason.empty() ? u"" : u"\r\n") + texts.DoNotUnplugYet;
    }
    return reason;
}

void ShowDriveFailure(ITransferUi& ui, const std::u16string& whatFailed,
                      const std::u16string& subject, const std::u16string& reason) {
    std::u16string oneLine;
    // The loop joins the reason's lines with single spaces: "a\r\nb" becomes "a b". When no break
    // is left, find returns npos and substr takes the rest.
    for (size_t start = 0;;) {
        const size_t end = reason.find(u"\r\n", start);
        oneLine += reason.substr(start, end - start);
        if (end == std::u16string::npos) {
            break;
        }
        oneLine += u' ';
        start = end + 2;
    }
    ShowError(ui, whatFailed + u"\r\n" + reason, subject, oneLine);
}

}  // namespace wl
