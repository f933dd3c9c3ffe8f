#pragma once
// A small writer of one-line JSON objects for wayload-cli's script output (the progress lines and
// the closing object). Texts come from instruments and files and may hold anything: they are
// written as well-formed UTF-8 with every character JSON forbids escaped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wl::cli {

// `text` as a JSON string, quotes included: quote, backslash and control characters escaped,
// everything else UTF-8; a lone surrogate becomes U+FFFD, so the bytes are always valid UTF-8.
std::string JsonString(std::u16string_view text);

// `value` as a JSON number, at most `decimals` places after the point (trailing zeros left
// out); null for a value JSON cannot hold (infinite, not a number).
std::string JsonNumber(double value, int decimals);

// One JSON object, its fields in the order added.
class JsonObject {
  public:
    JsonObject& Text(std::string_view key, std::u16string_view value);
    JsonObject& Integer(std::string_view key, uint64_t value);
    // Null while `value` is nothing.
    JsonObject& Integer(std::string_view key, std::optional<uint64_t> value);
    JsonObject& Number(std::string_view key, double value, int decimals);
    JsonObject& Number(std::string_view key, std::optional<double> value, int decimals);
    // `json`: a value already written (an array, another object).
    JsonObject& Raw(std::string_view key, std::string_view json);

    // The object's text, "{...}", without a line break.
    std::string Written() const { return body_ + "}"; }

  private:
    JsonObject& Key(std::string_view key);

    std::string body_ = "{";
};

}  // namespace wl::cli
