#include "container/sd_structure.h"

#include <algorithm>
#include <charconv>

#include "container/canonical_text.h"

namespace wl {
namespace {

// The field table the current thread's first record of a class is filling; null otherwise.
thread_local ISDFieldTable* tableBeingDeclared = nullptr;

// Undoes a declaration that did not finish (memory ran out), so that the next record starts over.
class DeclarationScope {
  public:
    explicit DeclarationScope(ISDFieldTable& table) : table_(table) { tableBeingDeclared = &table; }
    DeclarationScope(const DeclarationScope&) = delete;
    DeclarationScope& operator=(const DeclarationScope&) = delete;
    ~DeclarationScope() {
        tableBeingDeclared = nullptr;
        if (!finished_) {
            table_.fields.clear();
        }
    }
    void Finish() { finished_ = true; }

  private:
    ISDFieldTable& table_;
    bool finished_ = false;
};

template <typename Int>
void IntegerToText(Int value, TextOut& out) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.text.append(digits, end);
}

void StringToText(const void* member, TextOut& out) {
    const auto& value = *static_cast<const std::u16string*>(member);
    if (value.find_first_of(u"<>") == std::u16string::npos) {
        out.text.append(value);
    } else {
        out.text.append(EscapeValue(value));
    }
}

void StringFromText(void* member, std::u16string_view text) {
    *static_cast<std::u16string*>(member) = UnescapeValue(text);
}

void Int32ToText(const void* member, TextOut& out) {
    IntegerToText(*static_cast<const int32_t*>(member), out);
}

void Int32FromText(void* member, std::u16string_view text) {
    *static_cast<int32_t*>(member) = ParseInt32(text);
}

void Int64ToText(const void* member, TextOut& out) {
    IntegerToText(*static_cast<const int64_t*>(member), out);
}

void Int64FromText(void* member, std::u16string_view text) {
    *static_cast<int64_t*>(member) = ParseInt64(text);
}

// A value field in canonical form is its text up to the closing tag; the field's own from-text
// converter reads it, as the general reader would.
template <FromTextConverter fromText>
bool ValueReadCanonical(void* member, CanonicalTextReader& in) {
    thread_local std::u16string value;
    if (!in.TakeValue(value)) {
        return false;
    }
    fromText(member, value);
    return true;
}

}  // namespace

ISDStructure::ISDStructure(std::u16string_view tagName, ISDFieldTable& table) : table_(&table) {
    // The class's own name, set by its first record; it never changes.
    std::call_once(table.named, [&] { table.tagName = tagName; });
}

void ISDStructure::Declare() {
    bool declaredHere = false;
    // The first record of its class fills the table; records made meanwhile on other threads
    // wait for it.
    std::call_once(table_->declared, [&] {
        DeclarationScope scope(*table_);
        DeclareFields();
        scope.Finish();
        declaredHere = true;
    });
    if (!declaredHere) {
        DeclareFields();
    }
}

void ISDStructure::AddField(std::u16string_view name, const void* member, ToTextConverter toText,
                            FromTextConverter fromText, CanonicalValueReader readCanonical) {
    if (tableBeingDeclared != table_) {
        return;  // the class's table is complete: only the default was set
    }
    const std::ptrdiff_t offset =
        static_cast<const char*>(member) - reinterpret_cast<const char*>(this);
    table_->fields.push_back({std::u16string(name), offset, toText, fromText, readCanonical});
}

void ISDStructure::AddField(std::u16string_view name, std::u16string& member) {
    AddField(name, &member, &StringToText, &StringFromText, &ValueReadCanonical<StringFromText>);
}

void ISDStructure::AddField(std::u16string_view name, int32_t& member) {
    AddField(name, &member, &Int32ToText, &Int32FromText, &ValueReadCanonical<Int32FromText>);
}

void ISDStructure::AddField(std::u16string_view name, int64_t& member) {
    AddField(name, &member, &Int64ToText, &Int64FromText, &ValueReadCanonical<Int64FromText>);
}

std::u16string ISDStructure::ToText() const {
    TextOut out;
    AppendText(out);
    return std::move(out.text);
}

void ISDStructure::AppendText(TextOut& out) const {
    out.text.append(u"<").append(table_->tagName).append(u">");
    for (const ISDField& field : table_->fields) {
        out.text.append(u"<").append(field.name).append(u">");
        field.toText(Member(field), out);
        out.text.append(u"</").append(field.name).append(u">\n");
    }
    out.text.append(u"</").append(table_->tagName).append(u">\n");
}

void ISDStructure::FromText(std::u16string_view text) {
    // Line feeds are dropped; a text that has none is read where it stands.
    std::u16string flatCopy;
    std::u16string_view flat = text;
    if (text.find(u'\n') != std::u16string_view::npos) {
        flatCopy.reserve(text.size());
        std::copy_if(text.begin(), text.end(), std::back_inserter(flatCopy),
                     [](char16_t c) { return c != u'\n'; });
        flat = flatCopy;
    }

    const std::u16string opening = u"<" + table_->tagName + u">";
    const std::u16string closing = u"</" + table_->tagName + u">";
    const size_t open = flat.find(opening);
    const int64_t close = FindLast(flat, closing);
    if (open == std::u16string_view::npos || close < 0) {
        return;
    }
    const size_t contentStart = open + opening.size();
    const size_t contentEnd = std::max(contentStart, static_cast<size_t>(close));
    ReadContent(flat.substr(contentStart, contentEnd - contentStart));
}

void ISDStructure::ReadContent(std::u16string_view content) {
    std::vector<TaggedElement> elements;
    SplitElements(content, elements);  // the elements before a failure are used all the same
    for (const ISDField& field : table_->fields) {
        const auto match =
            std::find_if(elements.begin(), elements.end(),
                         [&](const TaggedElement& e) { return e.tag == field.name; });
        if (match != elements.end()) {
            field.fromText(Member(field), match->content);
        }
    }
}

bool ISDStructure::ReadCanonical(CanonicalTextReader& in) {
    if (!in.Open(table_->tagName)) {
        return false;
    }
    for (const ISDField& field : table_->fields) {
        if (!in.Open(field.name) || !field.readCanonical(Member(field), in) || !in.Close()) {
            return false;
        }
    }
    return in.Close();
}

bool ISDStructure::SeesRecord(CanonicalTextReader& in, const std::u16string& tagName) {
    return in.Sees(tagName);
}

}  // namespace wl
