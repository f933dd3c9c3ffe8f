#pragma once
// How a transfer talks to the user: file choosers, message boxes, the route selection and the
// progress strip. The window program implements it with dialogs, wayload-cli with flags and the
// terminal, tests with a scripted fake.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "transfer/progress_strip.h"
#include "transfer/route_selection.h"
#include "transfer/transfer_report.h"

namespace wl {

// One file type of a chooser: "Import (*.rdi)" showing "*.rdi", with the extension added to a
// name typed without one.
struct FileFilter {
    std::u16string description;
    std::u16string pattern;
    std::u16string defaultExtension;
};

enum class MessageIcon { kInformation, kQuestion, kError };
enum class MessageButtons { kOk, kYesNo };
enum class MessageAnswer { kOk, kYes, kNo };

struct Message {
    std::u16string text;  // line breaks as "\r\n"
    std::u16string caption;
    MessageIcon icon = MessageIcon::kInformation;
    MessageButtons buttons = MessageButtons::kOk;
    // False for the few boxes shown without the main window as their owner.
    bool owned = true;
    // The same failure told as one line ("FILE: REASON") where a script reads it; empty when the
    // text serves as it is.
    std::u16string line = {};
};

class ITransferUi {
  public:
    virtual ~ITransferUi() = default;

    // An existing file to read; nothing when the user cancels.
    virtual std::optional<std::filesystem::path> ChooseFileToOpen(const FileFilter& filter) = 0;
    // A file to write; the chooser asks before an existing file is overwritten, with No as the
    // default answer there too. Nothing when the user cancels.
    virtual std::optional<std::filesystem::path> ChooseFileToSave(const FileFilter& filter) = 0;
    // A question (Yes and No) has No as its default button: Enter, with no other button
    // focused, and Escape answer No, as does closing the box. Each question a transfer asks is
    // one whose Yes destroys or replaces data (the instrument's memory, a route on the analyzer),
    // so only a deliberate Yes may do that.
    virtual MessageAnswer ShowMessage(const Message& message) = 0;
    // The route selection: true after OK, with only the ticked entries left; false after Cancel,
    // with the entries unchanged.
    virtual bool SelectRoutes(std::vector<RouteEntry>& entries) = 0;
    // The progress strip (empty title and text, centred), open until it is destroyed.
    virtual std::unique_ptr<IProgressStrip> OpenProgress() = 0;
    // The clock the time left is measured by: the program's steady clock, a test's virtual one.
    virtual Clock& ProgressClock() = 0;
    // Why a transfer left something out that the window passes over without a message (an
    // analyzer folder that cannot be listed is not offered). A script must still be told.
    virtual void NoteSilentFailure(const std::u16string& reason) = 0;
    // Keeps the report of a transfer that has ended, before its closing message is shown; the
    // reason when it could not be kept, to be added to that message; empty when it was kept or
    // nothing keeps reports.
    virtual std::u16string KeepReport(const TransferReport& /*report*/) { return {}; }
    // The transfer has ended, in whatever way; called after its closing message.
    virtual void TransferEnded(const TransferReport& /*report*/) {}
};

}  // namespace wl
