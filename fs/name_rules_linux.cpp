#include "common/utf16.h"
#include "fs/name_rules.h"

namespace wl::internal {

bool SystemCanHoldName(std::u16string_view name) {
    // A lone surrogate has no UTF-8 form; a replaced character would name another file.
    return Utf16ToUtf8Exact(name).has_value();
}

}  // namespace wl::internal
