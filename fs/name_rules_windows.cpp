#include "common/utf16.h"
#include "fs/name_rules.h"

namespace wl::internal {

bool SystemCanHoldName(std::u16string_view name) {
    // A lone surrogate is refused as on Linux, so that names travel between the platforms.
    return Utf16ToPath(name).has_value();
}

}  // namespace wl::internal
