#include "journal/journaling_ui.h"

#include <system_error>
#include <utility>

#include "common/format.h"
#include "journal/export_marks.h"
#include "locale/journal_texts.h"

namespace wl {

JournalingUi::JournalingUi(ITransferUi& ui, TransferJournal& journal, std::function<WallTime()> now)
    : ForwardingUi(ui), journal_(journal), now_(std::move(now)) {}

std::u16string JournalingUi::KeepReport(const TransferReport& report) {
    // The journal names the file wherever it is read from later: a script's chooser answers
    // with a path relative to where it ran.
    JournalEntry entry{now_(), report};
    std::error_code error;
    if (!report.file.empty() && report.file.is_relative()) {
        const std::filesystem::path absolute = std::filesystem::absolute(report.file, error);
        if (!error) {
            entry.report.file = absolute.lexically_normal();
        }
    }
    const std::optional<std::u16string> failure = journal_.Append(entry);
    std::u16string note = ForwardingUi::KeepReport(report);
    if (failure) {
        note = Format(JournalTextTable().JournalNotKeptFmt, {*failure}) +
               (note.empty() ? u"" : u"\r\n" + note);
    }
    return note;
}

bool JournalingUi::SelectRoutes(std::vector<RouteEntry>& entries) {
    // Read afresh each time: another program may have exported meanwhile. A journal that cannot
    // be read marks nothing; the selection itself is unchanged by it.
    ExportMarks(journal_.ReadAll()).MarkEntries(entries);
    return ForwardingUi::SelectRoutes(entries);
}

}  // namespace wl
