#pragma once
// The report of one transfer, kept while it runs and told to its Ui when it ends. The record
// stands between the transfer and the Ui it was given, so that the closing message shown is the
// one recorded. The closing message waits until the transfer has returned: the report, complete
// by then, is kept first, and a failure to keep it is told in that message.

#include <functional>
#include <memory>

#include "transfer/forwarding_ui.h"
#include "transfer/transfer_report.h"

namespace wl {

class TransferRecord : public ForwardingUi {
  public:
    TransferRecord(ITransferUi& ui, TransferDirection direction);

    TransferReport& report() { return report_; }
    // Adds an item with its outcome; its bytes count as moved when it was.
    void AddItem(ItemReport item);

    std::optional<std::filesystem::path> ChooseFileToOpen(const FileFilter& filter) override;
    std::optional<std::filesystem::path> ChooseFileToSave(const FileFilter& filter) override;
    MessageAnswer ShowMessage(const Message& message) override;

    // The closing message held back, with `note` added to it; nothing when there was none.
    std::optional<Message> TakeClosing(const std::u16string& note);

  private:
    TransferReport report_;
    std::optional<Message> closing_;
};

// Runs `transfer` with a record of it, and tells `ui` the report when it ends, however it ends.
TransferOutcome RunRecorded(ITransferUi& ui, TransferDirection direction,
                            const std::function<TransferOutcome(TransferRecord&)>& transfer);

}  // namespace wl
