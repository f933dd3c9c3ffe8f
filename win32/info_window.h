#pragma once
// The progress strip shown while routes or data travel: a caption-less strip 600 px wide (at 96
// dpi) with one line of text over a grey bar, centred over the main window. The transfer runs on
// the window thread, so the strip repaints itself synchronously (at most once per 50 ms of the
// clock) and lets the other windows' paint messages through: everything stays painted. Its owner
// is disabled while it is open, so that clicks on the main window's buttons start nothing, while
// the questions a transfer asks over it keep their pointer.

#include <windows.h>

#include <cstdint>
#include <string>

#include "transfer/progress_strip.h"
#include "platform/clock.h"

namespace wl {

class CMyInfoWindow : public IProgressStrip {
  public:
    static constexpr int kStripWidth = 600;
    static constexpr COLORREF kBarColour = RGB(200, 200, 200);

    // Centred over the owner, or over the screen's work area without one.
    CMyInfoWindow(HWND owner, Clock& clock, std::u16string title, std::u16string text,
                  bool centred);
    ~CMyInfoWindow() override;
    CMyInfoWindow(const CMyInfoWindow&) = delete;
    CMyInfoWindow& operator=(const CMyInfoWindow&) = delete;

    void SetText(const std::u16string& text) override;
    void SetProgress(double percent) override;
    void SetTextAndProgress(const std::u16string& text, double percent) override;
    void SetTitle(const std::u16string& title) override;

    HWND window() const { return window_; }
    int paintCount() const { return paintCount_; }

    // How many strips are open: while one is, a transfer holds the instruments.
    static int openCount() { return openCount_; }

    // Draws the strip's client area: the bar for `percent` in grey, the rest white, the text on
    // it in black.
    static void Paint(HDC dc, const RECT& client, double percent, const std::u16string& text,
                      HFONT font, bool centred);

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void RepaintWhenDue();

    static int openCount_;

    Clock& clock_;
    HWND owner_;
    std::u16string text_;
    double percent_ = 0;
    bool centred_;
    uint32_t lastRepaint_;
    HFONT font_ = nullptr;
    HWND window_ = nullptr;
    bool ownerDisabled_ = false;
    int paintCount_ = 0;
};

}  // namespace wl
