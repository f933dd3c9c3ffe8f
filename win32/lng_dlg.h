#pragma once
// The language dialog shown at the first start (template 144): the user picks a language file,
// whose name is stored in the settings file. It ends only with a choice, or at once, without
// showing, when there is no language file to choose from.

#include <windows.h>

#include <filesystem>
#include <vector>

#include "locale/language_list.h"

namespace wl {

class LngDlg {
  public:
    LngDlg(const std::filesystem::path& languageFolder, std::filesystem::path settingsFile);

    // IDOK once a choice is stored; IDCANCEL at once when there is no language file.
    INT_PTR DoModal(HWND owner);

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog(HWND window);
    void StoreChoice();
    void UpdateOkButton();

    std::filesystem::path settingsFile_;
    std::vector<LanguageEntry> languages_;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
};

}  // namespace wl
