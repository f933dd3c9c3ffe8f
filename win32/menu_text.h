#pragma once
// Texts from language files as menu texts: an '&' is shown, not taken for a mnemonic.

#include <string>
#include <string_view>

namespace wl {

// For a menu item: each '&' doubled.
std::u16string MenuItemText(std::u16string_view text);
// For the menu bar's entry: as MenuItemText, with the mnemonic before the first letter or digit,
// so that Alt and that key open the menu in every language. Without one, no mnemonic.
std::u16string MenuTitleText(std::u16string_view text);

}  // namespace wl
