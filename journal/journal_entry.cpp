// The journal's line format. The file may have been cut short by a power cut or edited by hand,
// so decoding checks every field's type and never lets an exception out.

#include "journal/journal_entry.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "common/utf16.h"
#include "journal/journal_time.h"

namespace wl {
namespace {

// Ordered: the fields stay in the order written, time first, for a person reading the file.
using Json = nlohmann::ordered_json;

constexpr std::array<std::pair<TransferOutcome, const char*>, 4> kOutcomes = {{
    {TransferOutcome::kDone, "done"},
    {TransferOutcome::kCancelled, "cancelled"},
    {TransferOutcome::kRefused, "refused"},
    {TransferOutcome::kFailed, "failed"},
}};

constexpr std::array<std::pair<TransferDirection, const char*>, 2> kDirections = {{
    {TransferDirection::kDownload, "download"},
    {TransferDirection::kUpload, "upload"},
}};

template <typename Value, size_t N>
const char* NameOf(const std::array<std::pair<Value, const char*>, N>& names, Value value) {
    for (const auto& [known, name] : names) {
        if (known == value) {
            return name;
        }
    }
    return names[0].second;
}

template <typename Value, size_t N>
std::optional<Value> ValueOf(const std::array<std::pair<Value, const char*>, N>& names,
                             const Json& name) {
    if (name.is_string()) {
        for (const auto& [value, known] : names) {
            if (name.get_ref<const std::string&>() == known) {
                return value;
            }
        }
    }
    return std::nullopt;
}

// Empty texts are left out: a reader takes a missing field as empty.
void PutText(Json& object, const char* key, std::u16string_view text) {
    if (!text.empty()) {
        object[key] = Utf16ToUtf8(text);
    }
}

void PutBytes(Json& object, const char* key, const std::string& bytes) {
    if (!bytes.empty()) {
        object[key] = bytes;
    }
}

Json InstrumentObject(const InstrumentReport& instrument) {
    Json object = Json::object();
    PutBytes(object, "kind", instrument.kind);
    PutBytes(object, "model", instrument.model);
    PutText(object, "name", instrument.name);
    PutText(object, "label", instrument.label);
    PutBytes(object, "converter", instrument.converter);
    return object;
}

Json ItemObject(const ItemReport& item) {
    Json object = Json::object();
    PutText(object, "name", item.name);
    object["kind"] = item.kind;
    object["bytes"] = item.bytes;
    object["outcome"] = NameOf(kOutcomes, item.outcome);
    PutText(object, "reason", item.reason);
    PutBytes(object, "fingerprint", item.fingerprint);
    return object;
}

// The readers below answer false when a field is there with the wrong type; a missing field
// leaves the value as it was.

const Json* Field(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

bool GetBytes(const Json& object, const char* key, std::string& value) {
    const Json* field = Field(object, key);
    if (field == nullptr) {
        return true;
    }
    if (!field->is_string()) {
        return false;
    }
    value = field->get_ref<const std::string&>();
    return true;
}

bool GetText(const Json& object, const char* key, std::u16string& value) {
    std::string bytes;
    if (!GetBytes(object, key, bytes)) {
        return false;
    }
    value = Utf8ToUtf16(bytes);
    return true;
}

bool GetUnsigned(const Json& object, const char* key, uint64_t& value) {
    const Json* field = Field(object, key);
    if (field == nullptr) {
        return true;
    }
    if (!field->is_number_unsigned()) {
        return false;
    }
    value = field->get<uint64_t>();
    return true;
}

bool GetInt32(const Json& object, const char* key, int32_t& value) {
    const Json* field = Field(object, key);
    if (field == nullptr) {
        return true;
    }
    if (!field->is_number_integer()) {
        return false;
    }
    // A negative number is kept as signed, a positive one as unsigned: both are checked.
    if (field->is_number_unsigned()) {
        const uint64_t number = field->get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return false;
        }
        value = static_cast<int32_t>(number);
        return true;
    }
    const int64_t number = field->get<int64_t>();
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    value = static_cast<int32_t>(number);
    return true;
}

bool GetSeconds(const Json& object, const char* key, double& value) {
    const Json* field = Field(object, key);
    if (field == nullptr) {
        return true;
    }
    if (!field->is_number()) {
        return false;
    }
    value = field->get<double>();
    return true;
}

bool ReadInstrument(const Json& object, InstrumentReport& instrument) {
    return object.is_object() && GetBytes(object, "kind", instrument.kind) &&
           GetBytes(object, "model", instrument.model) &&
           GetText(object, "name", instrument.name) && GetText(object, "label", instrument.label) &&
           GetBytes(object, "converter", instrument.converter);
}

bool ReadItem(const Json& object, ItemReport& item) {
    if (!object.is_object() || !GetText(object, "name", item.name) ||
        !GetInt32(object, "kind", item.kind) || !GetUnsigned(object, "bytes", item.bytes) ||
        !GetText(object, "reason", item.reason) ||
        !GetBytes(object, "fingerprint", item.fingerprint)) {
        return false;
    }
    if (const Json* outcome = Field(object, "outcome"); outcome != nullptr) {
        const std::optional<TransferOutcome> value = ValueOf(kOutcomes, *outcome);
        if (!value) {
            return false;
        }
        item.outcome = *value;
    }
    return true;
}

std::optional<JournalEntry> ReadEntry(const Json& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const Json* time = Field(object, "time");
    const Json* offset = Field(object, "offset");
    const Json* direction = Field(object, "direction");
    const Json* outcome = Field(object, "outcome");
    if (time == nullptr || offset == nullptr || direction == nullptr || outcome == nullptr ||
        !time->is_string() || !offset->is_string()) {
        return std::nullopt;
    }
    JournalEntry entry;
    const std::optional<WallTime> when = ParseJournalTime(time->get_ref<const std::string&>(),
                                                          offset->get_ref<const std::string&>());
    const std::optional<TransferDirection> way = ValueOf(kDirections, *direction);
    const std::optional<TransferOutcome> end = ValueOf(kOutcomes, *outcome);
    if (!when || !way || !end) {
        return std::nullopt;
    }
    entry.time = *when;
    TransferReport& report = entry.report;
    report.direction = *way;
    report.outcome = *end;
    if (const Json* instrument = Field(object, "instrument");
        instrument != nullptr && !ReadInstrument(*instrument, report.instrument)) {
        return std::nullopt;
    }
    std::string file;
    if (!GetBytes(object, "file", file) || !GetUnsigned(object, "bytes", report.bytes) ||
        !GetSeconds(object, "seconds", report.seconds) ||
        !GetText(object, "closing", report.closingText)) {
        return std::nullopt;
    }
    report.file = Utf8ToPath(file);
    if (const Json* items = Field(object, "items"); items != nullptr) {
        if (!items->is_array()) {
            return std::nullopt;
        }
        for (const Json& itemObject : *items) {
            ItemReport item;
            if (!ReadItem(itemObject, item)) {
                return std::nullopt;
            }
            report.items.push_back(std::move(item));
        }
    }
    return entry;
}

}  // namespace

std::string EncodeJournalLine(const JournalEntry& entry) {
    const TransferReport& report = entry.report;
    Json line = Json::object();
    line["time"] = UtcText(entry.time);
    line["offset"] = OffsetText(entry.time.offsetMinutes);
    line["direction"] = NameOf(kDirections, report.direction);
    line["outcome"] = NameOf(kOutcomes, report.outcome);
    line["instrument"] = InstrumentObject(report.instrument);
    PutBytes(line, "file", PathToUtf8(report.file));
    Json items = Json::array();
    for (const ItemReport& item : report.items) {
        items.push_back(ItemObject(item));
    }
    line["items"] = std::move(items);
    line["bytes"] = report.bytes;
    // JSON has no NaN or infinity; a clock that jumped must not make the line unreadable.
    line["seconds"] = std::isfinite(report.seconds) ? report.seconds : 0.0;
    PutText(line, "closing", report.closingText);
    // Bytes that are not UTF-8 (a Linux file name may hold any) become U+FFFD rather than throw;
    // control characters, "\r\n" among them, are escaped, so the line stays one line.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<JournalEntry> DecodeJournalLine(std::string_view line) {
    try {
        // Without exceptions: a line that is not JSON comes back discarded.
        const Json object = Json::parse(line.begin(), line.end(), nullptr, false);
        if (object.is_discarded()) {
            return std::nullopt;
        }
        return ReadEntry(object);
    } catch (const std::exception&) {
        // Nothing in the checks above throws; memory may still run out on a monstrous line.
        return std::nullopt;
    }
}

}  // namespace wl
