#pragma once
// The progress strip shown while routes or data travel: a caption-less strip 600 px wide (at 96
// dpi) with one line of text over a grey bar, centred over the main window. Once it is shown a
// transfer's state it also has a Cancel button at its right end, and grows in height as far as
// the font needs for it. The transfer runs on the window thread, so the strip repaints itself
// synchronously (at most once per 50 ms of the clock), lets the other windows' paint messages
// through, and takes its own input (the button, Escape, Enter) whenever it repaints or is asked
// for a cancel request: everything stays painted and the strip answers. Its owner is disabled
// while it is open, so that clicks on the main window's buttons start nothing, while the
// questions a transfer asks over it keep their pointer.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "transfer/progress_strip.h"

namespace wl {

// Where the parts of a strip with a Cancel button lie in its client area.
struct StripLayout {
    int clientHeight = 0;
    RECT bar = {};  // the bar, with the text line on it
    RECT button = {};
    // The button's text broken into the lines it was measured in ("\r\n" between them).
    std::u16string buttonText;
};

class CMyInfoWindow : public IProgressStrip {
  public:
    static constexpr int kStripWidth = 600;
    static constexpr COLORREF kBarColour = RGB(200, 200, 200);

    // Centred over the owner, or over the screen's work area without one. `dpi` 0 takes the
    // owner's (the screen's without one).
    CMyInfoWindow(HWND owner, Clock& clock, std::u16string title, std::u16string text, bool centred,
                  UINT dpi = 0);
    ~CMyInfoWindow() override;
    CMyInfoWindow(const CMyInfoWindow&) = delete;
    CMyInfoWindow& operator=(const CMyInfoWindow&) = delete;

    void SetText(const std::u16string& text) override;
    void SetProgress(double percent) override;
    void SetTextAndProgress(const std::u16string& text, double percent) override;
    void SetTitle(const std::u16string& title) override;
    void ShowState(const ProgressState& state) override;
    bool TakeCancelRequest() override;

    HWND window() const { return window_; }
    HWND cancelButton() const { return button_; }
    int paintCount() const { return paintCount_; }

    // How many strips are open: while one is, a transfer holds the instruments.
    static int openCount() { return static_cast<int>(open_.size()); }
    // The window of the strip opened last of those still open, or null: a question asked while
    // it is open belongs to it.
    static HWND newestOpenWindow();

    // Draws the strip's client area: the bar for `percent` in grey, the rest white, the text on
    // it in black.
    static void Paint(HDC dc, const RECT& client, double percent, const std::u16string& text,
                      HFONT font, bool centred);
    // Draws the client area of a strip with a button: white, the bar and its text line inside
    // `bar`, the line centred and ending in an ellipsis where it does not fit.
    static void PaintWithButton(HDC dc, const RECT& client, const RECT& bar, double percent,
                                const std::u16string& text, HFONT font);
    // Lays out a strip `clientWidth` wide, at least `minClientHeight` high, whose button must
    // hold `buttonText` in `font` (selected into `dc` to be measured).
    static StripLayout LayOut(HDC dc, HFONT font, int clientWidth, int minClientHeight, UINT dpi,
                              const std::u16string& buttonText);

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void RepaintWhenDue();
    void PumpOwnInput();
    bool TakeKey(const MSG& message);
    void ShowButton(const std::u16string& label);

    static std::vector<CMyInfoWindow*> open_;

    Clock& clock_;
    HWND owner_;
    std::u16string text_;
    double percent_ = 0;
    bool centred_;
    UINT dpi_;
    uint32_t lastRepaint_;
    HFONT font_ = nullptr;
    HWND window_ = nullptr;
    HWND button_ = nullptr;
    bool ownerDisabled_ = false;
    int paintCount_ = 0;
    // Set by ShowState: the strip then has its button and the laid-out bar, and shows the state's
    // line; a text set on its own (a route's name) no longer replaces that line.
    bool showsState_ = false;
    std::u16string stateLine_;
    StripLayout layout_;
    ProgressStage stage_ = ProgressStage::kNone;
    CancelMeaning cancel_ = CancelMeaning::kStops;
    // Presses of Cancel since the last TakeCancelRequest; several count as one request.
    bool cancelPressed_ = false;
};

}  // namespace wl
