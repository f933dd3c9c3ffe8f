#include "transfer/safe_removal.h"

#include "common/format.h"
#include "common/utf16.h"
#include "locale/drive_texts.h"
#include "transfer/drive_requests.h"
#include "transfer/transfer_messages.h"

namespace wl {

bool RemoveAnalyzerSafely(ITransferUi& ui, IDriveService& service, const RemovalTarget& target,
                          const std::u16string& shownName, bool askToRetry) {
    const DriveTexts& texts = DriveTextTable();
    for (;;) {
        const AwaitedAnswer answer = AwaitDriveRequest(ui, service, service.StartRemoval(target),
                                                       texts.RemovingSafely, kRemovalLimitMs);
        if (!answer.timedOut && answer.result.outcome == DriveRequestOutcome::kDone) {
            ShowClosing(ui, texts.CanUnplugNow, MessageIcon::kInformation);
            return true;
        }
        const bool busy = !answer.timedOut && answer.result.outcome == DriveRequestOutcome::kBusy;
        const std::u16string whatFailed = busy ? Format(texts.DriveBusyFmt, {shownName})
                                               : Format(texts.RemovalFailedFmt, {shownName});
        if (busy && askToRetry) {
            std::u16string question = whatFailed;
            if (!answer.result.detail.empty()) {
                question += u"\r\n" + Utf8ToUtf16(answer.result.detail);
            }
            if (AskYesNo(ui, question + u"\r\n" + texts.TryAgainQuestion)) {
                continue;
            }
            return false;
        }
        ShowDriveFailure(ui, whatFailed, shownName,
                         DriveFailureReason(answer, kRemovalLimitMs, true));
        return false;
    }
}

std::filesystem::path AnalyzerMountPoint(const DetectedInstrument& analyzer) {
    if (analyzer.volume) {
        return analyzer.volume->root;
    }
    // The TKA analyzer's folder lies one level below its drive's root.
    return analyzer.kind == kInstrumentAnalyzerTKA ? analyzer.drivePath.parent_path()
                                                   : analyzer.drivePath;
}

SafeRemovalOffer::SafeRemovalOffer(ITransferUi& ui, IDriveService* service,
                                   const DetectedInstrument& analyzer, RemovalOffer offer)
    : ForwardingUi(ui),
      service_(service),
      mountPoint_(AnalyzerMountPoint(analyzer)),
      offer_(offer) {}

bool SafeRemovalOffer::RemovableNow() {
    if (service_->CanRemove(mountPoint_)) {
        return true;
    }
    if (offer_ != RemovalOffer::kAlways ||
        service_->Status().state == DriveServiceState::kUnavailable) {
        return false;
    }
    // Asked for by a script: a drive the transfer itself mounted a moment ago may not be in the
    // service's snapshot yet, which follows the system's notices.
    Clock& clock = inner().ProgressClock();
    const uint32_t start = clock.TickCount();
    while (clock.TickCount() - start < kSnapshotCatchUpMs) {
        clock.Sleep(50);
        if (service_->CanRemove(mountPoint_)) {
            return true;
        }
    }
    return false;
}

MessageAnswer SafeRemovalOffer::ShowMessage(const Message& message) {
    // Only the closing message of a transfer that did what it was asked, or stopped as asked:
    // after an error the operator first reads what went wrong.
    const bool closing = message.buttons == MessageButtons::kOk &&
                         message.icon == MessageIcon::kInformation && !offered_;
    // Asked when the message is shown: the drive may have gone during the transfer.
    if (!closing || service_ == nullptr || !RemovableNow()) {
        return inner().ShowMessage(message);
    }
    offered_ = true;
    const std::u16string shownName = PathToUtf16(mountPoint_);
    const RemovalTarget target{mountPoint_, {}};
    if (offer_ == RemovalOffer::kAlways) {
        inner().ShowMessage(message);
        removed_ = RemoveAnalyzerSafely(inner(), *service_, target, shownName);
        return MessageAnswer::kOk;
    }
    Message offer = message;
    offer.text += u"\r\n\r\n" + DriveTextTable().RemoveSafelyQuestion;
    offer.icon = MessageIcon::kQuestion;
    offer.buttons = MessageButtons::kYesNo;
    if (inner().ShowMessage(offer) == MessageAnswer::kYes) {
        removed_ = RemoveAnalyzerSafely(inner(), *service_, target, shownName, true);
    }
    return MessageAnswer::kOk;
}

}  // namespace wl
