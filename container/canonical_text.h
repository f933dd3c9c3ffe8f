#pragma once
// Tagged text read in exactly the form the writer makes it, as it streams in, so that a table of
// contents of any size is read in pieces. The writer's form (line feeds aside, which the table's
// reader drops) is: every record and every field an element of its own, in declaration order,
// nothing between elements, and no value holding a "<".
//
// On such text the general reader (ISDStructure::FromText) finds exactly the same elements: a
// closing tag is always the one of the innermost open element, as long as no element is nested in
// one of its own name. That is checked here too. Anything else is refused at once, and the caller
// reads the text with the general reader instead.

#include <string>
#include <string_view>
#include <vector>

namespace wl {

// Where the text comes from, piece by piece.
class TextPieces {
  public:
    virtual ~TextPieces() = default;
    // Appends the next piece to `text`; false when the text has ended.
    virtual bool Next(std::u16string& text) = 0;
};

class CanonicalTextReader {
  public:
    explicit CanonicalTextReader(TextPieces& pieces) : pieces_(pieces) {}

    // True when the text goes on with "<tag>"; nothing is taken.
    bool Sees(std::u16string_view tag);
    // Takes "<tag>"; false when the text goes on otherwise or an element of that name is open.
    bool Open(std::u16string_view tag);
    // Takes the closing tag of the innermost open element.
    bool Close();
    // Takes the text up to the next "<", which stays; false when the text ends first.
    bool TakeValue(std::u16string& value);
    // True when nothing is left.
    bool AtEnd();

  private:
    // At least `count` code units ahead, pulling pieces as needed; false when the text ends first.
    bool Ahead(size_t count);
    bool TakeLiteral(std::u16string_view opening, std::u16string_view tag,
                     std::u16string_view closing);

    TextPieces& pieces_;
    std::u16string buffer_;
    size_t at_ = 0;
    std::vector<std::u16string> open_;
};

}  // namespace wl
