#pragma once
// The transfers' Ui in the window program: Qt's file dialogs, message boxes, the route selection
// dialog and the progress strip, each owned by the main window.

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <utility>

#include "platform/clock.h"
#include "transfer/transfer_ui.h"

namespace wl {

class QtTransferUi : public ITransferUi {
  public:
    // `settingsFile` keeps the folder each kind of file was last chosen in; without one the
    // choosers open in the home folder.
    QtTransferUi(QWidget* owner, Clock& clock, std::filesystem::path settingsFile = {})
        : owner_(owner), clock_(clock), settingsFile_(std::move(settingsFile)) {}

    // The window the dialogs belong to, once it exists.
    void SetOwner(QWidget* owner) { owner_ = owner; }

    std::optional<std::filesystem::path> ChooseFileToOpen(const FileFilter& filter) override;
    std::optional<std::filesystem::path> ChooseFileToSave(const FileFilter& filter) override;
    MessageAnswer ShowMessage(const Message& message) override;
    bool SelectRoutes(std::vector<RouteEntry>& entries) override;
    std::unique_ptr<IProgressStrip> OpenProgress() override;
    Clock& ProgressClock() override { return clock_; }
    // The window offers what it could list and passes over the rest, as it always has.
    void NoteSilentFailure(const std::u16string&) override {}

  private:
    std::optional<std::filesystem::path> Choose(const FileFilter& filter, bool save);

    QPointer<QWidget> owner_;
    Clock& clock_;
    std::filesystem::path settingsFile_;
};

}  // namespace wl
