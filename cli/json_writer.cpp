/*
 * Turns UTF-16 text and numbers into JSON text, and builds one-line objects by appending to a
 * single string. JsonString converts to UTF-8 and escapes byte by byte, and JsonNumber rounds and
 * trims a double. Each field method of JsonObject goes through Key, which adds the comma and the
 * quoted key before the value is appended. Fields therefore come out in call order, and Written
 * only adds the closing brace.
 */
#include "cli/json_writer.h"

#include <charconv>
#include <cmath>

#include "common/utf16.h"

namespace wl::cli {

std::string JsonString(std::u16string_view text) {
    // The display conversion never makes invalid UTF-8: what cannot be converted is U+FFFD.
    const std::string bytes = Utf16ToUtf8(text);
    std::string json = "\"";
    json.reserve(bytes.size() + 2);
    // Escaping byte by byte is enough here: every byte of a multi-byte UTF-8 sequence is 0x80 or
    // above, so none of them matches a case or the control range, and each is copied unchanged.
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                json += "\\\"";
                break;
            case '\\':
                json += "\\\\";
                break;
            case '\b':
                json += "\\b";
                break;
            case '\f':
                json += "\\f";
                break;
            case '\n':
                json += "\\n";
                break;
            case '\r':
                json += "\\r";
                break;
            case '\t':
                json += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    json += "\\u00";
                    json += kHex[byte >> 4];
                    json += kHex[byte & 0xF];
                } else {
                    json += c;
                }
        }
    }
    json += '"';
    return json;
}

std::string JsonNumber(double value, int decimals) {
    if (!std::isfinite(value)) {
        return "null";
    }
    // The value is rounded before it is formatted. With decimals 1, -0.04 scales to -0.4 and
    // rounds to -0, which the next test turns into plain 0.
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (rounded == 0) {
        rounded = 0;  // no "-0"
    }
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
    std::string number(buffer, written.ptr);
    // "12.50" reads "12.5", "3.0" reads "3".
    if (number.find('.') != std::string::npos) {
        // Trimming runs only when a point is present, so the zeros of an integer such as 100 are
        // kept.
        number.erase(number.find_last_not_of('0') + 1);
        if (number.back() == '.') {
            number.pop_back();
        }
    }
    return number;
}

JsonObject& JsonObject::Key(std::string_view key) {
    // A body longer than the bare "{" already holds a field, so this one needs a comma first.
    if (body_.size() > 1) {
        body_ += ',';
    }
    body_ += JsonString(AsciiToUtf16(key));
    body_ += ':';
    return *this;
}

JsonObject& JsonObject::Text(std::string_view key, std::u16string_view value) {
    Key(key).body_ += JsonString(value);
    return *this;
}

JsonObject& JsonObject::Integer(std::string_view key, uint64_t value) {
    Key(key).body_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::Integer(std::string_view key, std::optional<uint64_t> value) {
    Key(key).body_ += value ? std::to_string(*value) : "null";
    return *this;
}

JsonObject& JsonObject::Number(std::string_view key, double value, int decimals) {
    Key(key).body_ += JsonNumber(value, decimals);
    return *this;
}

JsonObject& JsonObject::Number(std::string_view key, std::optional<double> value, int decimals) {
    Key(key).body_ += value ? JsonNumber(*value, decimals) : "null";
    return *this;
}

JsonObject& JsonObject::Raw(std::string_view key, std::string_view json) {
    Key(key).body_ += json;
    return *this;
}

}  // namespace wl::cli
