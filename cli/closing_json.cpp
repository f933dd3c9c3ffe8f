/*
 * Turns a TransferReport into the closing JSON object: each item is written as its own object, and
 * these are joined by commas into an array text that the closing object embeds raw beside outcome,
 * direction, file, bytes, seconds and message. Empty texts become null, and the message's "\r\n"
 * breaks become "\n".
 */
#include "cli/closing_json.h"

#include "cli/json_writer.h"
#include "common/utf16.h"

namespace wl::cli {
namespace {

// "text" or null: a script tests for null rather than for an empty text.
std::string TextOrNull(std::u16string_view text) {
    return text.empty() ? "null" : JsonString(text);
}

// A message's lines are joined by "\r\n" for the window; a script gets them joined by "\n".
std::u16string WithLineFeeds(std::u16string_view text) {
    std::u16string joined;
    // Copies up to each "\r\n" and then adds '\n'. At the last piece, find gives npos and substr
    // takes the rest, so u"a\r\nb" becomes u"a\nb".
    for (size_t start = 0;;) {
        const size_t end = text.find(u"\r\n", start);
        joined += text.substr(start, end - start);
        if (end == std::u16string_view::npos) {
            return joined;
        }
        joined += u'\n';
        start = end + 2;
    }
}

}  // namespace

const char* OutcomeName(TransferOutcome outcome) {
    switch (outcome) {
        case TransferOutcome::kDone:
            return "done";
        case TransferOutcome::kRefused:
            return "refused";
        case TransferOutcome::kCancelled:
            return "cancelled";
        case TransferOutcome::kFailed:
            // kFailed, and any value not listed here, falls through to "failed".
            break;
    }
    return "failed";
}

std::string ClosingJson(const TransferReport& report) {
    std::string items = "[";
    for (const ItemReport& item : report.items) {
        JsonObject entry;
        entry.Text("name", item.name)
            .Integer("kind", static_cast<uint64_t>(item.kind < 0 ? 0 : item.kind))
            .Integer("bytes", item.bytes)
            .Text("outcome", AsciiToUtf16(OutcomeName(item.outcome)))
            .Raw("reason", TextOrNull(item.reason));
        // No comma goes before the first entry, because the text then holds only "[".
        items += (items.size() > 1 ? "," : "") + entry.Written();
    }
    items += "]";
    JsonObject closing;
    closing.Text("outcome", AsciiToUtf16(OutcomeName(report.outcome)))
        .Text("direction",
              report.direction == TransferDirection::kDownload ? u"download" : u"upload")
        .Raw("file", TextOrNull(PathToUtf16(report.file)))
        .Raw("items", items)
        .Integer("bytes", report.bytes)
        .Number("seconds", report.seconds, 3)
        .Raw("message", TextOrNull(WithLineFeeds(report.closingText)));
    return closing.Written();
}

}  // namespace wl::cli
