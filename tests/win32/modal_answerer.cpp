/*
 * A thread timer calls OnTimer, which reaches the live answerer only through `current`; each
 * constructor overwrites it and each destructor clears it. Look scans this thread's windows for a
 * visible, enabled dialog other than `except_`. It hands the first one found to the answer once
 * and restarts the clock. If that dialog is still alive more than kGiveUpAfterMs later, it is
 * ended with IDABORT and marked as ended by force.
 */
#include "tests/win32/modal_answerer.h"

#include <string_view>
#include <utility>

namespace wl::test {
namespace {

constexpr UINT kLookEveryMs = 20;
constexpr ULONGLONG kGiveUpAfterMs = 5000;
ModalAnswerer* current = nullptr;

struct Search {
    HWND except;
    HWND found = nullptr;
};

// Returning FALSE stops the scan at the first match; GetClassNameW cuts longer class names to fit
// 16 characters.
BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    wchar_t className[16] = {};
    ::GetClassNameW(window, className, 16);
    if (window != search.except && ::IsWindowVisible(window) && ::IsWindowEnabled(window) &&
        std::wstring_view(className) == L"#32770") {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

ModalAnswerer::ModalAnswerer(std::function<void(HWND)> answer, HWND except)
    : answer_(std::move(answer)), except_(except), started_(::GetTickCount64()) {
    current = this;
    timer_ = ::SetTimer(nullptr, 0, kLookEveryMs, &ModalAnswerer::OnTimer);
}

ModalAnswerer::~ModalAnswerer() {
    ::KillTimer(nullptr, timer_);
    current = nullptr;
}

void CALLBACK ModalAnswerer::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    if (current != nullptr) {
        current->Look();
    }
}

void ModalAnswerer::Look() {
    const bool late = ::GetTickCount64() - started_ > kGiveUpAfterMs;
    if (answered_) {
        if (late && ::IsWindow(answeredDialog_)) {
            endedByForce_ = true;
            ::EndDialog(answeredDialog_, IDABORT);
        }
        return;
    }
    Search search{except_};
    ::EnumThreadWindows(::GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        return;
    }
    answered_ = true;
    answeredDialog_ = search.found;
    // Restarting the clock makes the give-up time count from the answer, not from construction.
    started_ = ::GetTickCount64();
    answer_(search.found);
}

void PressButton(HWND dialog, int id) {
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

}  // namespace wl::test
