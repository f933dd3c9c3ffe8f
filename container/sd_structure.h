#pragma once
// Serialisable records. A record class declares its members, each under a tag and with a pair of
// converters; one generic writer turns any record into tagged text and one generic reader fills
// any record back from it. Records live on the heap and are handed around by pointer.
//
// The field table belongs to the record class, not to each record: it is built by the first
// record of the class and shared by all the others, and it finds each member at its offset within
// the record. A record then costs little more than its members, which matters for a table of
// contents of a million items.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "container/tagged_text.h"

namespace wl {

class ISDStructure;
class CanonicalTextReader;

// Where written text goes. Text is appended to `text`; between the records of a list the writer
// calls RecordWritten, where a sink that writes in pieces takes what has gathered.
class TextOut {
  public:
    virtual ~TextOut() = default;
    virtual void RecordWritten() {}

    std::u16string text;
};

// Converters of one member: to text (appended to the output) and from text; and the reader of the
// member's value in canonical form (see CanonicalTextReader).
using ToTextConverter = void (*)(const void* member, TextOut& out);
using FromTextConverter = void (*)(void* member, std::u16string_view text);
using CanonicalValueReader = bool (*)(void* member, CanonicalTextReader& in);

struct ISDField {
    std::u16string name;
    // Where the member lies, in bytes from the start of its record.
    std::ptrdiff_t offset;
    ToTextConverter toText;
    FromTextConverter fromText;
    CanonicalValueReader readCanonical;
};

// The tag name and fields of one record class, declared once by the first record made.
struct ISDFieldTable {
    std::u16string tagName;
    std::vector<ISDField> fields;
    std::once_flag named;
    std::once_flag declared;
};

// The one field table of the record class `Record`.
template <typename Record>
ISDFieldTable& FieldTableOf() {
    static ISDFieldTable table;
    return table;
}

// The owning list of records of one class T.
template <typename T>
class ISDItemVect {
  public:
    ISDItemVect() = default;
    ISDItemVect(const ISDItemVect&) = delete;
    ISDItemVect& operator=(const ISDItemVect&) = delete;
    virtual ~ISDItemVect() = default;

    // Takes ownership of `item`.
    void Append(std::unique_ptr<T> item) { items_.push_back(std::move(item)); }
    // Null for an index outside 0 .. count - 1.
    T* Get(int64_t index) const {
        return index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
    }
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    void Clear() {
        items_.clear();
        items_.shrink_to_fit();
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    std::vector<std::unique_ptr<T>> items_;
};

class ISDStructure {
  public:
    ISDStructure(const ISDStructure&) = delete;
    ISDStructure& operator=(const ISDStructure&) = delete;
    virtual ~ISDStructure() = default;

    const std::u16string& GetName() const { return table_->tagName; }

    // "<tag>" + one "<field>value</field>\n" per field in declaration order + "</tag>\n".
    std::u16string ToText() const;
    void AppendText(TextOut& out) const;

    // Fills the declared fields from a text; whatever cannot be read leaves members unchanged.
    void FromText(std::u16string_view text);

    // Reads the record from text in exactly the form the writer makes (line feeds aside); false
    // at the first difference, with the record then partly filled.
    bool ReadCanonical(CanonicalTextReader& in);

    // Sets every member back to its default, as a new record has them.
    void SetDefaults() { DeclareFields(); }

  protected:
    // `table` is the class's own (FieldTableOf<Class>()); the concrete constructor then calls
    // Declare.
    ISDStructure(std::u16string_view tagName, ISDFieldTable& table);

    // Sets each member to its default; the first record of its class also fills the field table.
    void Declare();

    // Sets each member to its default and declares it with AddField.
    virtual void DeclareFields() = 0;

    void AddField(std::u16string_view name, const void* member, ToTextConverter toText,
                  FromTextConverter fromText, CanonicalValueReader readCanonical);
    void AddField(std::u16string_view name, std::u16string& member);
    void AddField(std::u16string_view name, int32_t& member);
    void AddField(std::u16string_view name, int64_t& member);
    template <typename T>
    void AddField(std::u16string_view name, ISDItemVect<T>& member) {
        AddField(name, &member, &ListToText<T>, &ListFromText<T>, &ListReadCanonical<T>);
    }

  private:
    template <typename T>
    static void ListToText(const void* member, TextOut& out) {
        for (const auto& item : *static_cast<const ISDItemVect<T>*>(member)) {
            item->AppendText(out);
            out.RecordWritten();
        }
    }

    // Stops at the first element of a foreign tag; an unclosed element leaves the list empty.
    template <typename T>
    static void ListFromText(void* member, std::u16string_view text) {
        auto& list = *static_cast<ISDItemVect<T>*>(member);
        list.Clear();
        std::vector<TaggedElement> elements;
        if (!SplitElements(text, elements)) {
            return;
        }
        for (const TaggedElement& element : elements) {
            auto item = std::make_unique<T>();
            if (element.tag != item->GetName()) {
                return;
            }
            // Reading the element's content is reading "<tag>content</tag>" without building it:
            // the content holds no line feed and no closing tag of its own.
            static_cast<ISDStructure*>(item.get())->ReadContent(element.content);
            list.Append(std::move(item));
        }
    }

    template <typename T>
    static bool ListReadCanonical(void* member, CanonicalTextReader& in) {
        auto& list = *static_cast<ISDItemVect<T>*>(member);
        list.Clear();
        for (;;) {
            auto item = std::make_unique<T>();
            if (!SeesRecord(in, item->GetName())) {
                return true;
            }
            if (!static_cast<ISDStructure*>(item.get())->ReadCanonical(in)) {
                return false;
            }
            list.Append(std::move(item));
        }
    }

    // True when the text goes on with the opening tag of a record of that tag name.
    static bool SeesRecord(CanonicalTextReader& in, const std::u16string& tagName);

    // Fills the fields from the content of the record's element, a text without line feeds.
    void ReadContent(std::u16string_view content);

    void* Member(const ISDField& field) { return reinterpret_cast<char*>(this) + field.offset; }
    const void* Member(const ISDField& field) const {
        return reinterpret_cast<const char*>(this) + field.offset;
    }

    ISDFieldTable* table_;
};

}  // namespace wl
