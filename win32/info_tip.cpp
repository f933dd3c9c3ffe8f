/*
 * Copies a text into the buffer a list view hands over with its info-tip request, cut to fit and
 * ended with a null.
 */
#include "win32/info_tip.h"

#include <algorithm>

#include "win32/wide_text.h"

namespace wl {

void WriteInfoTip(NMLVGETINFOTIPW& tip, const std::u16string& text) {
    // With no buffer or no room, not even the null fits, so nothing is written.
    if (tip.pszText == nullptr || tip.cchTextMax <= 0) {
        return;
    }
    // One place is kept for the null: with cchTextMax 4, a 10-character text is cut to 3.
    const size_t length = std::min(text.size(), static_cast<size_t>(tip.cchTextMax - 1));
    std::copy_n(Wide(text), length, tip.pszText);
    tip.pszText[length] = L'\0';
}

}  // namespace wl
