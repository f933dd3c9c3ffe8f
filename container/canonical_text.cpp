/*
 * Walks tagged text pulled piece by piece from a TextPieces source, keeping a buffer and a read
 * position. Ahead pulls pieces until enough code units lie past the position, first dropping what
 * was already read; Sees looks without taking, Open and Close take tags while a stack of open
 * names makes each close match the innermost element and keeps any element from nesting in one of
 * its own name; TakeValue reads up to the next "<".
 */
#include "container/canonical_text.h"

#include <algorithm>

namespace wl {

bool CanonicalTextReader::Ahead(size_t count) {
    while (buffer_.size() - at_ < count) {
        // What was taken goes before more is pulled, so the buffer holds about one piece.
        buffer_.erase(0, at_);
        at_ = 0;
        if (!pieces_.Next(buffer_)) {
            return buffer_.size() >= count;
        }
    }
    return true;
}

bool CanonicalTextReader::TakeLiteral(std::u16string_view opening, std::u16string_view tag,
                                      std::u16string_view closing) {
    const size_t length = opening.size() + tag.size() + closing.size();
    if (!Ahead(length)) {
        return false;
    }
    const std::u16string_view ahead = std::u16string_view(buffer_).substr(at_, length);
    // For Close of "Item" the seven units "</Item>" are compared at once; on a mismatch the
    // position stays where it was.
    if (!ahead.starts_with(opening) || ahead.substr(opening.size(), tag.size()) != tag ||
        !ahead.ends_with(closing)) {
        return false;
    }
    at_ += length;
    return true;
}

bool CanonicalTextReader::Sees(std::u16string_view tag) {
    const size_t length = tag.size() + 2;
    if (!Ahead(length)) {
        return false;
    }
    const std::u16string_view ahead = std::u16string_view(buffer_).substr(at_, length);
    return ahead.front() == u'<' && ahead.substr(1, tag.size()) == tag && ahead.back() == u'>';
}

bool CanonicalTextReader::Open(std::u16string_view tag) {
    // Refusing a name already open keeps the innermost-element rule that the general reader relies
    // on.
    if (std::find(open_.begin(), open_.end(), tag) != open_.end() ||
        !TakeLiteral(u"<", tag, u">")) {
        return false;
    }
    open_.emplace_back(tag);
    return true;
}

bool CanonicalTextReader::Close() {
    if (open_.empty() || !TakeLiteral(u"</", open_.back(), u">")) {
        return false;
    }
    open_.pop_back();
    return true;
}

bool CanonicalTextReader::TakeValue(std::u16string& value) {
    value.clear();
    for (;;) {
        const size_t end = buffer_.find(u'<', at_);
        if (end != std::u16string::npos) {
            value.append(buffer_, at_, end - at_);
            at_ = end;
            return true;
        }
        value.append(buffer_, at_);
        at_ = buffer_.size();
        // The value may span pieces; when the text ends first, false is returned with what was
        // gathered.
        if (!Ahead(1)) {
            return false;
        }
    }
}

bool CanonicalTextReader::AtEnd() {
    return !Ahead(1);
}

}  // namespace wl
