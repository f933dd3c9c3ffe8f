/*
 * TransferRecord wraps a transfer's Ui, forwarding calls to the inner one while recording the
 * chosen file, each item and the bytes of finished ones. It holds back OK-only messages so that
 * the last one is shown only after the transfer returns. RunRecorded runs a transfer through such
 * a record and times it. It hands the report to the Ui, shows the closing message with the Ui's
 * note or notes the silent failure instead, then signals the end, on a throw too.
 */
#include "transfer/transfer_record.h"

#include <exception>
#include <utility>

namespace wl {

TransferRecord::TransferRecord(ITransferUi& ui, TransferDirection direction) : ForwardingUi(ui) {
    report_.direction = direction;
}

void TransferRecord::AddItem(ItemReport item) {
    if (item.outcome == TransferOutcome::kDone) {
        // Failed or cancelled items are listed but add no bytes.
        report_.bytes += item.bytes;
    }
    report_.items.push_back(std::move(item));
}

std::optional<std::filesystem::path> TransferRecord::ChooseFileToOpen(const FileFilter& filter) {
    auto file = inner().ChooseFileToOpen(filter);
    if (file) {
        report_.file = *file;
    }
    return file;
}

std::optional<std::filesystem::path> TransferRecord::ChooseFileToSave(const FileFilter& filter) {
    auto file = inner().ChooseFileToSave(filter);
    if (file) {
        report_.file = *file;
    }
    return file;
}

MessageAnswer TransferRecord::ShowMessage(const Message& message) {
    // A message that asks nothing ends the transfer: it is the closing one, shown once the
    // transfer has returned. An OK box has no other answer.
    if (message.buttons == MessageButtons::kOk) {
        // Only the last such message closes: one held before it is shown now, never lost.
        if (closing_) {
            // A closing message already held is shown now, so that only the newest stays held.
            inner().ShowMessage(*closing_);
        }
        report_.closingText = message.text;
        closing_ = message;
        return MessageAnswer::kOk;
    }
    return inner().ShowMessage(message);
}

std::optional<Message> TransferRecord::TakeClosing(const std::u16string& note) {
    // Taking the message empties the holder, so a second call returns nothing.
    std::optional<Message> closing = std::move(closing_);
    closing_.reset();
    if (closing && !note.empty()) {
        // The note follows the text after a blank line, and the one-line summary gets it in
        // parentheses only when the summary exists.
        closing->text += u"\r\n\r\n" + note;
        if (!closing->line.empty()) {
            closing->line += u" (" + note + u")";
        }
    }
    return closing;
}

TransferOutcome RunRecorded(ITransferUi& ui, TransferDirection direction,
                            const std::function<TransferOutcome(TransferRecord&)>& transfer) {
    TransferRecord record(ui, direction);
    Clock& clock = ui.ProgressClock();
    const uint32_t start = clock.TickCount();
    const auto end = [&](TransferOutcome outcome) {
        record.report().outcome = outcome;
        // The duration comes from the Ui's clock ticks, and unsigned subtraction keeps it right
        // across a wrap.
        record.report().seconds = static_cast<double>(clock.TickCount() - start) / 1000.0;
        const std::u16string note = ui.KeepReport(record.report());
        if (std::optional<Message> closing = record.TakeClosing(note)) {
            ui.ShowMessage(*closing);
        } else if (!note.empty()) {
            ui.NoteSilentFailure(note);
        }
        ui.TransferEnded(record.report());
    };
    try {
        const TransferOutcome outcome = transfer(record);
        end(outcome);
        return outcome;
    } catch (...) {
        end(TransferOutcome::kFailed);
        throw;
    }
}

}  // namespace wl
