#pragma once
// A Ui that stands between a transfer and the Ui it was given and passes everything on: the base
// of the layers that watch or add to a transfer's dialogue (its record, the offer to remove the
// analyzer's drive).

#include "transfer/transfer_ui.h"

namespace wl {

class ForwardingUi : public ITransferUi {
  public:
    explicit ForwardingUi(ITransferUi& ui) : ui_(ui) {}

    std::optional<std::filesystem::path> ChooseFileToOpen(const FileFilter& filter) override {
        return ui_.ChooseFileToOpen(filter);
    }
    std::optional<std::filesystem::path> ChooseFileToSave(const FileFilter& filter) override {
        return ui_.ChooseFileToSave(filter);
    }
    MessageAnswer ShowMessage(const Message& message) override { return ui_.ShowMessage(message); }
    bool SelectRoutes(std::vector<RouteEntry>& entries) override {
        return ui_.SelectRoutes(entries);
    }
    std::unique_ptr<IProgressStrip> OpenProgress() override { return ui_.OpenProgress(); }
    Clock& ProgressClock() override { return ui_.ProgressClock(); }
    void NoteSilentFailure(const std::u16string& reason) override { ui_.NoteSilentFailure(reason); }
    std::u16string KeepReport(const TransferReport& report) override {
        return ui_.KeepReport(report);
    }
    void TransferEnded(const TransferReport& report) override { ui_.TransferEnded(report); }

  protected:
    ITransferUi& inner() { return ui_; }

  private:
    ITransferUi& ui_;
};

}  // namespace wl
