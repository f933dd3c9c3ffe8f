/*
 * Turns journal entries into the history list's display rows by walking them backwards and putting
 * each field through the locale's text tables. Instruments are named in one of two shapes: an
 * analyzer joins its name and label, while any other kind shows its model and converter, with a
 * fixed name standing in for a blank model.
 */
#include "journal/history_rows.h"

#include "common/utf16.h"
#include "journal/journal_time.h"
#include "locale/journal_texts.h"
#include "locale/string_table.h"

namespace wl {
namespace {

std::u16string OutcomeText(TransferOutcome outcome) {
    const JournalTexts& texts = JournalTextTable();
    switch (outcome) {
        case TransferOutcome::kDone:
            return texts.OutcomeDone;
        case TransferOutcome::kCancelled:
            return texts.OutcomeCancelled;
        case TransferOutcome::kRefused:
            return texts.OutcomeRefused;
        case TransferOutcome::kFailed:
            return texts.OutcomeFailed;
    }
    // Reached only for a value outside the four cases above; the row then shows an empty outcome.
    return {};
}

}  // namespace

std::u16string HistoryInstrumentText(const InstrumentReport& instrument) {
    if (instrument.kind == "analyzer") {
        std::u16string text = instrument.name;
        if (!instrument.label.empty()) {
            // The space goes in only between two parts: a label alone gives "TKB_0001", while a
            // name and a label give "TKBMax TKB_0001".
            text += (text.empty() ? u"" : u" ") + instrument.label;
        }
        return text;
    }
    std::u16string text =
        instrument.model.empty() ? StringTable().InstrPellix : Utf8ToUtf16(instrument.model);
    if (!instrument.converter.empty()) {
        text += u" (" + Utf8ToUtf16(instrument.converter) + u")";
    }
    return text;
}

std::vector<HistoryRow> HistoryRows(const std::vector<JournalEntry>& entries) {
    const JournalTexts& texts = JournalTextTable();
    std::vector<HistoryRow> rows;
    rows.reserve(entries.size());
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const TransferReport& report = entry->report;
        HistoryRow row;
        row.time = Utf8ToUtf16(LocalText(entry->time));
        row.direction = report.direction == TransferDirection::kDownload ? texts.FromInstrument
                                                                         : texts.ToInstrument;
        row.instrument = HistoryInstrumentText(report.instrument);
        // A report without a file leaves both file and folder empty; for /data/run.tkb the folder
        // is /data.
        if (!report.file.empty()) {
            row.file = PathToUtf16(report.file);
            row.folder = report.file.parent_path();
        }
        row.outcome = OutcomeText(report.outcome);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace wl
