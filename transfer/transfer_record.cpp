#include "transfer/transfer_record.h"

#include <exception>
#include <utility>

namespace wl {

TransferRecord::TransferRecord(ITransferUi& ui, TransferDirection direction) : ForwardingUi(ui) {
    report_.direction = direction;
}

void TransferRecord::AddItem(ItemReport item) {
    if (item.outcome == TransferOutcome::kDone) {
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
    // A message that asks nothing ends the transfer: it is the closing one.
    if (message.buttons == MessageButtons::kOk) {
        report_.closingText = message.text;
    }
    return inner().ShowMessage(message);
}

TransferOutcome RunRecorded(ITransferUi& ui, TransferDirection direction,
                            const std::function<TransferOutcome(TransferRecord&)>& transfer) {
    TransferRecord record(ui, direction);
    Clock& clock = ui.ProgressClock();
    const uint32_t start = clock.TickCount();
    const auto end = [&](TransferOutcome outcome) {
        record.report().outcome = outcome;
        record.report().seconds = static_cast<double>(clock.TickCount() - start) / 1000.0;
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
