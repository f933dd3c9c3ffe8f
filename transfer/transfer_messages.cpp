/*
 * Shows the transfers' message boxes through ITransferUi::ShowMessage. Errors carry the table's
 * Error caption, while questions and closing messages carry the product title. Every box built
 * here is OK-only except the Yes/No question, and FileErrorText turns a FileError into the text
 * shown.
 */
#include "transfer/transfer_messages.h"

#include "common/format.h"
#include "common/utf16.h"
#include "locale/string_table.h"

namespace wl {

void ShowError(ITransferUi& ui, const std::u16string& text) {
    ui.ShowMessage({text, StringTable().Error, MessageIcon::kError, MessageButtons::kOk, true});
}

void ShowError(ITransferUi& ui, const std::u16string& text, const std::u16string& subject,
               const std::u16string& reason) {
    // The extra field is the one-line "subject: reason" summary given for scripts.
    ui.ShowMessage({text, StringTable().Error, MessageIcon::kError, MessageButtons::kOk, true,
                    subject + u": " + reason});
}

void ShowClosing(ITransferUi& ui, const std::u16string& text, MessageIcon icon) {
    ui.ShowMessage({text, StringTable().AppTitle, icon, MessageButtons::kOk, true});
}

bool AskYesNo(ITransferUi& ui, const std::u16string& text) {
    const Message question{text, StringTable().AppTitle, MessageIcon::kQuestion,
                           MessageButtons::kYesNo, true};
    // Any answer other than Yes, including a closed box, counts as No.
    return ui.ShowMessage(question) == MessageAnswer::kYes;
}

std::u16string FileErrorText(const FileError& error, const std::u16string* shownAs) {
    // The file line is the error's own path unless `shownAs` replaces it.
    return Format("%s\r\n%s", {FileErrorCauseText(static_cast<int>(error.cause())),
                               shownAs != nullptr ? *shownAs : PathToUtf16(error.path())});
}

}  // namespace wl
