/*
 * Parses Linux mountinfo text into mount entries. ParseMountTable splits each line into
 * space-separated fields and finds the "-" separator after the optional fields. It decodes octal
 * escapes in the mount point and in the field two after the separator, and reads the major:minor
 * device number. It keeps one entry per mount point, returned in mount-point order.
 * ReadMountInfoText only loads the file's bytes for it.
 */
#include "app/mount_table.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace wl {

namespace {

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// Runs of spaces give no empty fields, so "a  b" splits into two fields.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        if (end > start) {
            fields.push_back(line.substr(start, end - start));
        }
        start = end + 1;
    }
    return fields;
}

// "8:17" as a device number; nothing for anything else.
std::optional<VolumeIdentity> ParseMajorMinor(std::string_view field) {
    // Both halves must be non-empty decimal digits that fit in uint64_t; "8:", ":17" or "8:17x"
    // give nothing.
    const size_t colon = field.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const auto number = [](std::string_view digits, uint64_t& value) {
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size() && !digits.empty();
    };
    VolumeIdentity identity;
    if (!number(field.substr(0, colon), identity.major) ||
        !number(field.substr(colon + 1), identity.minor)) {
        return std::nullopt;
    }
    return identity;
}

}  // namespace

std::string DecodeMountEscapes(std::string_view field) {
    std::string decoded;
    decoded.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash followed by three octal digits is one byte, so "my\040disk" becomes "my
        // disk". A backslash without three octal digits after it is kept as it is.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) &&
            IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
            // Three octal digits can reach 511; the mask keeps the low byte, so "\777" gives 255.
            int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            decoded.push_back(static_cast<char>(value & 0xFF));
            i += 3;
        } else {
            decoded.push_back(field[i]);
        }
    }
    return decoded;
}

std::vector<MountEntry> ParseMountTable(std::string_view mountinfoText) {
    // Keyed by mount point so a later mount over the same point replaces the hidden one.
    std::map<std::string, MountEntry> mountByPoint;
    size_t start = 0;
    while (start < mountinfoText.size()) {
        size_t end = mountinfoText.find('\n', start);
        if (end == std::string_view::npos) {
            end = mountinfoText.size();
        }
        const std::vector<std::string_view> fields =
            SplitFields(mountinfoText.substr(start, end - start));
        start = end + 1;
        // id, parent, major:minor, root, mount point, options, optional fields..., "-", type,
        // source, super options.
        if (fields.size() < 9) {
            continue;
        }
        // The search starts at the seventh field, past the six fixed ones, so a mount point or
        // option equal to "-" is not taken for the separator. At least the type and the source
        // must follow the separator; a line without one gives distance 0 and is skipped.
        const auto separator = std::find(fields.begin() + 6, fields.end(), std::string_view("-"));
        if (std::distance(separator, fields.end()) < 3) {
            continue;
        }
        std::string mountPoint = DecodeMountEscapes(fields[4]);
        // Only absolute mount points are kept.
        if (mountPoint.empty() || mountPoint.front() != '/') {
            continue;
        }
        MountEntry entry{mountPoint, DecodeMountEscapes(*(separator + 2)),
                         ParseMajorMinor(fields[2])};
        mountByPoint[std::move(mountPoint)] = std::move(entry);
    }
    std::vector<MountEntry> mounts;
    mounts.reserve(mountByPoint.size());
    // std::map iterates in byte order of the decoded mount point, e.g. "/" before "/media" before
    // "/mnt".
    for (auto& [mountPoint, entry] : mountByPoint) {
        mounts.push_back(std::move(entry));
    }
    return mounts;
}

bool ReadMountInfoText(const std::filesystem::path& mountinfo, std::string& text) {
    // Binary mode reads the bytes unchanged; a file that cannot be opened returns false and leaves
    // text untouched.
    std::ifstream in(mountinfo, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    text = std::move(content).str();
    return true;
}

}  // namespace wl
