/*
 * Checks project and item names, and converts between relative paths and item names. An item name
 * puts a backslash before each path component, so docs/a.txt becomes \docs\a.txt. The flaw checks
 * return the text of the first reason a name is refused, or an empty text when it is accepted.
 */
#include "container/item_names.h"

#include "common/file_texts.h"
#include "common/format.h"
#include "common/utf16.h"
#include "container/tagged_text.h"
#include "fs/file_ops.h"

namespace wl {

std::u16string NameStorageFlaw(std::u16string_view name) {
    if (name.find(u'\n') != std::u16string_view::npos) {
        return FileTextTable().NameHoldsLineFeed;
    }
    // The first of kEscapedLess and kEscapedGreater found in the name is quoted in the refusal.
    for (const std::u16string_view escape : {kEscapedLess, kEscapedGreater}) {
        if (name.find(escape) != std::u16string_view::npos) {
            return Format(FileTextTable().NameHoldsEscapeFmt, {std::u16string(escape)});
        }
    }
    return {};
}

std::u16string ProjectNameFlaw(std::u16string_view name) {
    if (!IsPlainName(name)) {
        return FileTextTable().ProjectNameNotPlain;
    }
    return NameStorageFlaw(name);
}

std::optional<std::u16string> ItemNameFromRelativePath(const std::filesystem::path& relative,
                                                       std::u16string& reason) {
    std::u16string name;
    for (const auto& component : relative) {
        auto text = PathToUtf16Exact(component);
        if (!text) {
            reason = FileTextTable().NameNotUtf8;
            return std::nullopt;
        }
        // A backslash inside a component would read back as a separator and split it into two
        // components.
        if (text->find(u'\\') != std::u16string::npos) {
            reason = FileTextTable().NameHoldsBackslash;
            return std::nullopt;
        }
        // Each component that passes leaves `reason` empty, so a returned name comes with an empty
        // reason.
        reason = NameStorageFlaw(*text);
        if (!reason.empty()) {
            return std::nullopt;
        }
        name.push_back(u'\\');
        name.append(*text);
    }
    return name;
}

std::optional<std::filesystem::path> RelativePathFromItemName(const std::u16string& name) {
    // A name needs a leading backslash and at least one character after it; a lone backslash gives
    // no path.
    if (name.size() < 2 || name[0] != u'\\') {
        return std::nullopt;
    }
    std::filesystem::path relative;
    size_t start = 1;
    for (;;) {
        const size_t end = name.find(u'\\', start);
        const std::u16string_view component = std::u16string_view(name).substr(
            start, end == std::u16string::npos ? end : end - start);
        // Each piece between separators must pass IsPlainName before it joins the path. The last
        // piece runs to the end of the name.
        if (!IsPlainName(component)) {
            return std::nullopt;
        }
        relative /= *Utf16ToPath(component);
        if (end == std::u16string::npos) {
            return relative;
        }
        start = end + 1;
    }
}

}  // namespace wl
