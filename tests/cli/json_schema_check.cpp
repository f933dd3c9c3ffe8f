/*
 * Checks a JSON value against a schema by walking both together. Check recurses into object
 * properties and array items, extends a slash-separated path as it goes so each message names its
 * place, and appends to one shared vector instead of stopping at the first problem.
 * SchemaInDocument finds a schema by scanning Markdown text for fenced json blocks and parsing
 * each one until its "$id" matches. A test first takes the schema from the document, then passes
 * it with the value to SchemaViolations.
 */
#include "tests/cli/json_schema_check.h"

#include "tests/support/temp_folder.h"

namespace wl::test {
namespace {

// "integer" accepts only integer-typed JSON numbers, while "number" accepts integers and floats
// alike: 3 passes both, 3.5 passes only "number". A type name not listed here yields false.
bool HasType(const nlohmann::json& value, const std::string& type) {
    if (type == "object") {
        return value.is_object();
    }
    if (type == "array") {
        return value.is_array();
    }
    if (type == "string") {
        return value.is_string();
    }
    if (type == "integer") {
        return value.is_number_integer();
    }
    if (type == "number") {
        return value.is_number();
    }
    if (type == "boolean") {
        return value.is_boolean();
    }
    return type == "null" && value.is_null();
}

void Check(const nlohmann::json& schema, const nlohmann::json& value, const std::string& where,
           std::vector<std::string>& violations) {
    // The root path stays empty so that children build "/items/0" with one slash each; "/" is only
    // how the root is shown in messages.
    const std::string at = where.empty() ? "/" : where;
    if (schema.contains("type")) {
        const nlohmann::json& type = schema["type"];
        bool allowed = false;
        // A single type name is wrapped in a one-element array so both forms share the loop; a
        // list such as ["string","null"] lets a value through when any entry matches.
        for (const auto& name : type.is_array() ? type : nlohmann::json::array({type})) {
            allowed = allowed || HasType(value, name.get<std::string>());
        }
        if (!allowed) {
            violations.push_back(at + ": not " + type.dump());
            // Nothing else is checked on a value of the wrong type, so one mismatch gives one
            // message and no follow-on violations from the other keywords.
            return;
        }
    }
    if (schema.contains("enum")) {
        const nlohmann::json& values = schema["enum"];
        if (std::find(values.begin(), values.end(), value) == values.end()) {
            violations.push_back(at + ": " + value.dump() + " not one of " + values.dump());
        }
    }
    // Both bounds are compared as doubles and are inclusive: a value equal to the minimum or
    // maximum passes.
    if (value.is_number()) {
        if (schema.contains("minimum") && value.get<double>() < schema["minimum"].get<double>()) {
            violations.push_back(at + ": below the minimum");
        }
        if (schema.contains("maximum") && value.get<double>() > schema["maximum"].get<double>()) {
            violations.push_back(at + ": above the maximum");
        }
    }
    if (value.is_object()) {
        // A missing "required" acts as an empty list, and each absent name is reported on its own
        // line.
        for (const auto& name : schema.value("required", nlohmann::json::array())) {
            if (!value.contains(name.get<std::string>())) {
                violations.push_back(at + ": lacks " + name.dump());
            }
        }
        const nlohmann::json properties = schema.value("properties", nlohmann::json::object());
        // The value's own fields drive the loop, so a schema property the value lacks is only
        // caught through "required".
        for (const auto& [name, field] : value.items()) {
            if (properties.contains(name)) {
                Check(properties[name], field, where + "/" + name, violations);
            } else if (schema.value("additionalProperties", true) == false) {
                violations.push_back(at + ": has no field \"" + name + "\" in its schema");
            }
        }
    }
    if (value.is_array() && schema.contains("items")) {
        for (size_t i = 0; i < value.size(); ++i) {
            // "items" is one schema applied to every element, and the index joins the path, as in
            // "/items/2".
            Check(schema["items"], value[i], where + "/" + std::to_string(i), violations);
        }
    }
}

}  // namespace

std::vector<std::string> SchemaViolations(const nlohmann::json& schema,
                                          const nlohmann::json& value) {
    std::vector<std::string> violations;
    Check(schema, value, "", violations);
    return violations;
}

nlohmann::json SchemaInDocument(const std::filesystem::path& document, const std::string& id) {
    const std::string text = ReadFile(document);
    static const std::string kOpen = "```json\n";
    for (size_t start = text.find(kOpen); start != std::string::npos;
         start = text.find(kOpen, start)) {
        start += kOpen.size();
        const size_t end = text.find("```", start);
        // A block with no closing fence ends the search, and the function returns null.
        if (end == std::string::npos) {
            break;
        }
        const nlohmann::json block =
            nlohmann::json::parse(text.substr(start, end - start), nullptr, false);
        if (block.is_object() && block.value("$id", "") == id) {
            return block;
        }
        // The next search for an opening fence starts at this block's closing fence.
        start = end;
    }
    return nullptr;
}

}  // namespace wl::test
