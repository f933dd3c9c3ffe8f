// Whether a text can become one file or folder name inside a destination folder.

#include "fs/file_ops.h"
#include "fs/name_rules.h"

namespace wl {

bool IsPlainName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") {
        return false;
    }
    // A backslash counts too: container names use it as their separator.
    if (name.find_first_of(std::u16string_view(u"/\\\0", 3)) != std::u16string_view::npos) {
        return false;
    }
    return internal::SystemCanHoldName(name);
}

}  // namespace wl
