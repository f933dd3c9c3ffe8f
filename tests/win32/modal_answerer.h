#pragma once
// Answers the next modal dialog of the test's thread: a thread timer, run by the dialog's own
// message loop, finds the dialog once it shows and hands it to the answer, which presses its
// buttons. A dialog the answer leaves open is ended after a while, so that a failing test does
// not hang.

#include <windows.h>

#include <functional>

namespace wl::test {

class ModalAnswerer {
  public:
    // `answer` gets the dialog once; it is found when a visible, enabled dialog of this thread
    // other than `except` shows.
    explicit ModalAnswerer(std::function<void(HWND)> answer, HWND except = nullptr);
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    bool answered() const { return answered_; }
    // True when the answer left the dialog open and the answerer ended it.
    bool endedByForce() const { return endedByForce_; }

  private:
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
    void Look();

    std::function<void(HWND)> answer_;
    HWND except_;
    UINT_PTR timer_ = 0;
    ULONGLONG started_ = 0;
    HWND answeredDialog_ = nullptr;
    bool answered_ = false;
    bool endedByForce_ = false;
};

// Presses a dialog's button as a click does.
void PressButton(HWND dialog, int id);

}  // namespace wl::test
