#include "win32/no_by_default.h"

#include <commctrl.h>

#include <cwchar>

namespace wl {
namespace {

constexpr UINT_PTR kBoxSubclassId = 0x4e6f;  // "No"
constexpr wchar_t kMarkProperty[] = L"WayloadNoByDefault";

bool IsYesNoBox(HWND window) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    return std::wcscmp(className, L"#32770") == 0 && GetDlgItem(window, IDYES) != nullptr &&
           GetDlgItem(window, IDNO) != nullptr && GetDlgItem(window, IDCANCEL) == nullptr;
}

LRESULT CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                         DWORD_PTR) {
    switch (message) {
        case WM_COMMAND:
            // Escape arrives as Cancel, which a Yes/No box lacks.
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(box, IDNO);
                return 0;
            }
            break;
        case WM_CLOSE:
            EndDialog(box, IDNO);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                EndDialog(box, IDNO);
                return 0;
            }
            break;
        case WM_NCDESTROY:
            RemovePropW(box, kMarkProperty);
            RemoveWindowSubclass(box, &BoxProc, kBoxSubclassId);
            break;
        default:
            break;
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

LRESULT CALLBACK ActivationHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        if (IsYesNoBox(box) && GetPropW(box, kMarkProperty) == nullptr) {
            // Marked, since a box is activated again whenever it gets the focus back.
            SetPropW(box, kMarkProperty, box);
            SetWindowSubclass(box, &BoxProc, kBoxSubclassId, 0);
            // The close box, greyed in a box without Cancel, answers No like Escape.
            EnableMenuItem(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
            // Posted: the box sets its own focus after it is activated.
            PostMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(box, IDNO)), TRUE);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

NoByDefault::NoByDefault()
    : hook_(SetWindowsHookExW(WH_CBT, &ActivationHook, nullptr, GetCurrentThreadId())) {}

NoByDefault::~NoByDefault() {
    if (hook_ != nullptr) {
        UnhookWindowsHookEx(hook_);
    }
}

}  // namespace wl
