#pragma once
// The explicit port setting (--port, WAYLOAD_PORT): where converters are, when the user says so
// instead of letting them be looked up by their USB description. Entries are separated by commas;
// each is "DESCRIPTION=PATH" (the converter of that USB description is at PATH) or a bare PATH
// (whatever converter the device turns out to be). Only the text is read here: what a path names
// is the drivers' business, so the same setting serves device paths and COM ports alike.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wl {

struct PortAssignment {
    // The USB description of the converter at `path`; none for a bare path.
    std::optional<std::string> description;
    std::string path;
    bool operator==(const PortAssignment&) const = default;
};

struct PortSetting {
    std::vector<PortAssignment> ports;
    // Why the text could not be read; empty when it could. Nothing of a text with an error is
    // kept: a half-read setting would send the walk to ports the user did not mean.
    std::string error;
};

// Whether `description` is a converter description of the model table ("T7310"), letter case
// and all.
bool IsModelDescription(std::string_view description);
// "T7300-III, T7300-IV, T7300-EX, T7310": each description of the model table once, in its order.
std::string ModelDescriptions();

// Blanks around entries, descriptions and paths are dropped, and so are empty entries. A
// description must be one the model table knows, with its letter case.
PortSetting ParsePortSetting(std::string_view text);

// Whether the converter at an entry's path may be opened for `description`: an entry assigned a
// description serves that description alone (the user's word counts over what the device says of
// itself); a bare path serves the USB product string of the device behind it, or every
// description when it has none (a pseudo-terminal, an on-board port).
bool EntryServes(const PortAssignment& entry, const std::optional<std::string>& usbProduct,
                 const std::string& description);

}  // namespace wl
