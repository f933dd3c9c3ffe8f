#pragma once
// Answers the modal dialogs that the code under test opens: a timer of the thread, which fires
// inside their modal loops, hands each newly shown dialog in turn to the next action.

#include <windows.h>

#include <functional>
#include <vector>

namespace wl::test {

class WhenModal {
  public:
    using Action = std::function<void(HWND dialog)>;
    // `passOver` is a dialog of the thread that stays out of it: a modeless main window, shown
    // while the dialogs open over it.
    explicit WhenModal(std::vector<Action> actions, HWND passOver = nullptr);
    ~WhenModal();
    WhenModal(const WhenModal&) = delete;
    WhenModal& operator=(const WhenModal&) = delete;

    // How many dialogs were handed to an action.
    size_t handled() const { return next_; }

  private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void Poll();

    static WhenModal* current_;
    std::vector<Action> actions_;
    size_t next_ = 0;
    HWND passOver_;
    HWND last_ = nullptr;
    UINT_PTR timer_;
};

// Presses a dialog's button as a click does.
void PressButton(HWND dialog, int id);

// Posts a key to the control of `dialog` that has the keyboard focus, as a typed key reaches it;
// to the dialog itself when none has it (another program's window is active), whose dialog
// manager then takes Enter and Escape alike.
void PressKey(HWND dialog, WORD virtualKey);

// Whether windows can be made here: wine without an X display cannot.
bool HaveDisplay();

}  // namespace wl::test
