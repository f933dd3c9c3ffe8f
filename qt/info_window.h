#pragma once
// The progress strip shown while routes or data travel: a caption-less 600 px strip with one line
// of text over a grey bar. The transfer runs on the window thread, so the strip lets the window
// system's events in itself whenever it repaints (at most once per 50 ms of the clock) and when
// its transfer asks whether to stop: it stays painted, the other windows keep their content, and
// its own Cancel button and keys are heard. It is modal for the program, so that meanwhile clicks
// and keys on the main window start nothing, while other programs and the questions a transfer
// asks keep their pointer.
//
// Shown a transfer's whole state, the strip also carries a Cancel button beside the bar (or under
// it, when the line needs the width) and grows in height as the fonts need; used only through
// SetText and SetProgress it keeps its one line over the bar.

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "transfer/progress_strip.h"

class QPushButton;

namespace wl {

class CMyInfoWindow : public QWidget, public IProgressStrip {
    Q_OBJECT

  public:
    // Centred over the owner's window, or over the screen when there is no owner.
    CMyInfoWindow(QWidget* owner, Clock& clock, std::u16string title, std::u16string text,
                  bool centred);
    ~CMyInfoWindow() override;

    void SetText(const std::u16string& text) override;
    void SetProgress(double percent) override;
    void SetTextAndProgress(const std::u16string& text, double percent) override;
    void SetTitle(const std::u16string& title) override;

    void ShowState(const ProgressState& state) override;
    bool TakeCancelRequest() override;

    // The drawn frame around the client area, on each side.
    static constexpr int kFrameWidth = 1;
    static constexpr int kStripWidth = 600;

    QRect clientRect() const;
    // Where the bar grows and the text line is drawn, in the strip's coordinates.
    QRect barRect() const;
    // The Cancel button; null until the strip is first shown a state.
    QPushButton* cancelButton() const { return cancel_; }
    // The text line as drawn: elided to the room it has.
    QString shownText() const;
    const QFont& textFont() const { return font_; }
    int paintCount() const { return paintCount_; }

    // How many strips are open: while one is, a transfer holds the instruments.
    static int openCount() { return openCount_; }
    // The strip open last, for the questions asked over it; null when none is open.
    static CMyInfoWindow* openStrip() { return openStrip_; }
    // Lets pending events through, as a repaint of an open strip does; the clock of the window
    // program calls it while a transfer waits.
    static void LetWindowsPaint();
    // Takes the keyboard back after a question asked over the strip has closed.
    void TakeFocusBack();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Only its transfer closes the strip.
    void closeEvent(QCloseEvent* event) override;

  private:
    void CentreOverOwner();
    void RepaintWhenDue();
    void WaitUntilShown();
    void AddCancelButton();
    void SetCancelMeaning(CancelMeaning meaning);
    void LayOut();
    bool LineFitsItsRoom() const;

    static int openCount_;
    static CMyInfoWindow* openStrip_;

    QPointer<QWidget> owner_;
    CMyInfoWindow* outerStrip_;  // the strip that was open before this one, if any
    Clock& clock_;
    std::u16string text_;
    double percent_ = 0;
    bool centred_;
    uint32_t lastRepaint_;
    QFont font_;
    int paintCount_ = 0;
    QPushButton* cancel_ = nullptr;
    CancelMeaning meaning_ = CancelMeaning::kStops;
    QRect barRect_;
    bool buttonOnItsOwnRow_ = false;
    bool cancelRequested_ = false;
};

}  // namespace wl
