#include "common/utf16.h"
#include "fs/name_rules.h"
#include "fs/windows_names.h"

namespace wl::internal {

bool SystemCanHoldName(std::u16string_view name) {
    // A lone surrogate is refused as on Linux, so that names travel between the platforms; the
    // rest would name another drive, a data stream, a device, or lose its end.
    return Utf16ToPath(name).has_value() && WindowsNameFlaw(name).empty();
}

}  // namespace wl::internal
