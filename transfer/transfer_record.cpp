#include "transfer/transfer_record.h"

#include <exception>
#include <utility>

namespace wl {

TransferRecord::TransferRecord(ITransferUi& ui, TransferDirection direction) : ui_(ui) {
    report_.direction = direction;
}

void TransferRecord::AddItem(ItemReport item) {
    if (item.outcome == TransferOutcome::kDone) {
        report_.bytes += item.bytes;
    }
    report_.items.push_back(std::move(item));
}

std::optional<std::filesystem::path> TransferRecord::ChooseFileToOpen(const FileFilter& filter) {
    auto file = ui_.ChooseFileToOpen(filter);
    if (file) {
        report_.file = *file;
    }
    return file;
}

std::optional<std::filesystem::path> TransferRecord::ChooseFileToSave(const FileFilter& filter) {
    auto file = ui_.ChooseFileToSave(filter);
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
    return ui_.ShowMessage(message);
}

bool TransferRecord::SelectRoutes(std::vector<RouteEntry>& entries) {
    return ui_.SelectRoutes(entries);
}

std::unique_ptr<IProgressStrip> TransferRecord::OpenProgress() {
    return ui_.OpenProgress();
}

Clock& TransferRecord::ProgressClock() {
    return ui_.ProgressClock();
}

void TransferRecord::NoteSilentFailure(const std::u16string& reason) {
    ui_.NoteSilentFailure(reason);
}

void TransferRecord::TransferEnded(const TransferReport& report) {
    ui_.TransferEnded(report);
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
