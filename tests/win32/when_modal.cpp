/*
 * Answers the dialogs that code under test opens by polling from a thread timer: SetTimer with no
 * window has OnTimer run by whatever message loop is pumping, including a dialog's own modal loop,
 * so no second thread is needed. The constructor starts the timer and makes itself the single
 * current instance. OnTimer forwards to Poll, which finds the newest enabled, visible dialog of
 * the thread and hands it to the next action. Only one WhenModal works at a time, because each new
 * one replaces current_ and each destroyed one clears it.
 */
#include "tests/win32/when_modal.h"

#include <cwchar>
#include <utility>

namespace wl::test {
namespace {

constexpr UINT kPollMs = 20;

// The enabled, visible dialog of this thread that is not the one handled last: the newest.
struct Search {
    HWND skip;
    HWND passOver;
    HWND found = nullptr;
};

BOOL CALLBACK Consider(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<Search*>(context);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (window != search.skip && window != search.passOver &&
        std::wcscmp(className, L"#32770") == 0 && IsWindowVisible(window) &&
        IsWindowEnabled(window)) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

WhenModal* WhenModal::current_ = nullptr;

WhenModal::WhenModal(std::vector<Action> actions, HWND passOver)
    : actions_(std::move(actions)),
      passOver_(passOver),
      timer_(SetTimer(nullptr, 0, kPollMs, &OnTimer)) {
    current_ = this;
}

WhenModal::~WhenModal() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
}

void CALLBACK WhenModal::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    static bool busy = false;  // an action's own dialog must not be handed on from inside it
    if (current_ != nullptr && !busy) {
        busy = true;
        current_->Poll();
        busy = false;
    }
}

void WhenModal::Poll() {
    if (next_ >= actions_.size()) {
        return;
    }
    // A window handled before may still be on its way out.
    if (last_ != nullptr && IsWindow(last_) && IsWindowVisible(last_) && IsWindowEnabled(last_)) {
        return;
    }
    Search search{last_, passOver_};
    EnumThreadWindows(GetCurrentThreadId(), &Consider, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        return;
    }
    last_ = search.found;
    actions_[next_++](search.found);
}

void PressButton(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void PressKey(HWND dialog, WORD virtualKey) {
    HWND focus = GetFocus();
    // If another program's window holds the focus, or nothing does, the keys go to the dialog
    // itself.
    if (focus == nullptr || (focus != dialog && !IsChild(dialog, focus))) {
        focus = dialog;
    }
    PostMessageW(focus, WM_KEYDOWN, virtualKey, 1);
    // The lParam bits follow the keyboard message layout: repeat count 1, then bit 30 (the key was
    // down) and bit 31 (it is being released) for the key-up.
    PostMessageW(focus, WM_KEYUP, virtualKey, 1 | (1u << 30) | (1u << 31));
}

bool HaveDisplay() {
    static const bool have = [] {
        HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
        if (probe == nullptr) {
            return false;
        }
        DestroyWindow(probe);
        return true;
    }();
    return have;
}

}  // namespace wl::test
