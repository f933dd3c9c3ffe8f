/*
 * Builds the window title from the product title and an optional version, dropping a zero third
 * number: 2.4.0 gives "v2.4", 2.4.1 gives "v2.4.1".
 */
#include "app/window_title.h"

#include "common/format.h"

namespace wl {

std::u16string WindowTitle(std::u16string_view appTitle,
                           const std::optional<ProgramVersion>& version) {
    if (!version) {
        return std::u16string(appTitle);
    }
    if (version->third != 0) {
        return Format("%s v%d.%d.%d", {appTitle, version->major, version->minor, version->third});
    }
    return Format("%s v%d.%d", {appTitle, version->major, version->minor});
}

}  // namespace wl
