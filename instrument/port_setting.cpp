/*
 * Reads the comma-separated port setting into assignments, trimming each entry, description and
 * path, and checking each description against the model table. Any error returns an empty port
 * list with a message; the message for an unknown description lists the table's descriptions.
 * EntryServes later decides whether a parsed entry may be opened for a wanted description.
 */
#include "instrument/port_setting.h"

#include <algorithm>

#include "instrument/t7300_instrument.h"

namespace wl {
namespace {

// Only spaces and tabs are removed; "  /dev/ttyUSB0\t" becomes "/dev/ttyUSB0".
std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The text between double quotes; built by appending, which GCC's optimiser does not mistake for
// overlapping copies as it does "\"" + std::string(...).
std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

}  // namespace

bool IsModelDescription(std::string_view description) {
    return std::any_of(
        std::begin(kInstrumentModels), std::end(kInstrumentModels),
        [&](const InstrumentModel& row) { return description == row.usbDescription; });
}

std::string ModelDescriptions() {
    std::string list;
    const auto begin = std::begin(kInstrumentModels);
    for (auto row = begin; row != std::end(kInstrumentModels); ++row) {
        const std::string_view description = row->usbDescription;
        // A description already met in an earlier row is skipped, so rows sharing one description
        // list it once, at its first place.
        if (std::none_of(begin, row, [&](const InstrumentModel& earlier) {
                return description == earlier.usbDescription;
            })) {
            list += list.empty() ? "" : ", ";
            list += description;
        }
    }
    return list;
}

PortSetting ParsePortSetting(std::string_view text) {
    PortSetting setting;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view entry = Trimmed(text.substr(0, comma));
        // Without a further comma the rest becomes empty and the loop ends, so a trailing comma or
        // ",," adds no entry.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (entry.empty()) {
            continue;
        }
        // The split is at the first '=', so "T7310=/dev/a=b" gives the path "/dev/a=b".
        const size_t equals = entry.find('=');
        if (equals == std::string_view::npos) {
            setting.ports.push_back({std::nullopt, std::string(entry)});
            continue;
        }
        const std::string_view description = Trimmed(entry.substr(0, equals));
        const std::string_view path = Trimmed(entry.substr(equals + 1));
        if (description.empty()) {
            // Returning here discards the entries already read.
            return {{}, Quoted(entry) + " names no converter before \"=\""};
        }
        if (!IsModelDescription(description)) {
            return {{},
                    Quoted(description) + " is no converter description of the instruments (" +
                        ModelDescriptions() + ")"};
        }
        if (path.empty()) {
            return {{}, Quoted(entry) + " names no device after \"=\""};
        }
        setting.ports.push_back({std::string(description), std::string(path)});
    }
    return setting;
}

bool EntryServes(const PortAssignment& entry, const std::optional<std::string>& usbProduct,
                 const std::string& description) {
    if (entry.description) {
        return *entry.description == description;
    }
    // A bare path with no USB product string serves any description.
    return !usbProduct || *usbProduct == description;
}

}  // namespace wl
