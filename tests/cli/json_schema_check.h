#pragma once
// Checks a JSON value against the schemas written down for wayload-cli's script output
// (docs/progress-json.md). It knows the part of JSON Schema those schemas use: type (one or a
// list), enum, properties, required, additionalProperties false, items, minimum and maximum.

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace wl::test {

// What in `value` the schema does not allow, one line each ("/items/0/kind: not integer");
// nothing when it is allowed.
std::vector<std::string> SchemaViolations(const nlohmann::json& schema,
                                          const nlohmann::json& value);

// The schema of `id` ("$id") among the ```json blocks of a Markdown document; null when none.
nlohmann::json SchemaInDocument(const std::filesystem::path& document, const std::string& id);

}  // namespace wl::test
