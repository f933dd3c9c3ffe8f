#include "qt/info_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "locale/progress_texts.h"
#include "qt/qt_text.h"

namespace wl {
namespace {

// Faster updates only cost time in the transfer that reports them.
constexpr uint32_t kRepaintInterval = 50;
constexpr int kTextMargin = 5;
const QColor kBarColour(200, 200, 200);
const QColor kFrameColour(105, 105, 105);
// A window manager maps a new window in a few milliseconds; a display that never shows it must
// not hold the transfer up.
constexpr int kLongestWaitForShowingMs = 2000;
constexpr int kShowingPollMs = 10;
// The text line's font never gets smaller than the strip's own 12 px.
constexpr int kSmallestTextPixels = 12;
// Below this width beside the button the text line would show little but its start: the button
// then goes on a row of its own under the bar, as it does when the line needs more room.
constexpr int kLeastTextWidth = 240;

// The share of `width` that `percent` fills, truncated like an integer cast; out-of-range and
// NaN percentages stay inside the bar.
int FilledWidth(int width, double percent) {
    const double bar = width * percent / 100;
    return bar >= width ? width : bar > 0 ? static_cast<int>(bar) : 0;
}

}  // namespace

int CMyInfoWindow::openCount_ = 0;
CMyInfoWindow* CMyInfoWindow::openStrip_ = nullptr;

void CMyInfoWindow::LetWindowsPaint() {
    // Socket notices (device removals) wait for the transfer's end; timers run, but the main
    // window's tick waits while a strip is open. Input reaches only the strip and the dialogs
    // above it, since the strip is modal for the program: its Cancel button and keys, never the
    // main window's buttons, menu or close box.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

CMyInfoWindow::CMyInfoWindow(QWidget* owner, Clock& clock, std::u16string title,
                             std::u16string text, bool centred)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint),
      owner_(owner),
      outerStrip_(openStrip_),
      clock_(clock),
      text_(std::move(text)),
      centred_(centred),
      lastRepaint_(clock.TickCount()) {
    font_.setFamily(QStringLiteral("Arial"));
    font_.setPixelSize(kSmallestTextPixels);
    font_.setWeight(QFont::Normal);
    const int lineHeight = QFontMetrics(font_).height();
    setFixedSize(kStripWidth, 2 * kFrameWidth + 8 + lineHeight);
    barRect_ = clientRect();
    CentreOverOwner();
    setWindowTitle(ToWindowTitle(title));
    setWindowModality(Qt::ApplicationModal);
    // Escape reaches the strip also before its button is there.
    setFocusPolicy(Qt::StrongFocus);
    ++openCount_;
    openStrip_ = this;
    show();
    WaitUntilShown();
    TakeFocusBack();
    repaint();
    LetWindowsPaint();
}

CMyInfoWindow::~CMyInfoWindow() {
    hide();
    --openCount_;
    if (openStrip_ == this) {
        openStrip_ = outerStrip_;
    }
}

void CMyInfoWindow::WaitUntilShown() {
    // Qt paints a window only once the window system has shown it.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() != nullptr && !windowHandle()->isExposed() &&
           waited.elapsed() < kLongestWaitForShowingMs) {
        QEventLoop wait;
        QTimer::singleShot(kShowingPollMs, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeSocketNotifiers);
    }
}

void CMyInfoWindow::TakeFocusBack() {
    raise();
    activateWindow();
    if (cancel_ != nullptr) {
        cancel_->setFocus(Qt::ActiveWindowFocusReason);
    } else {
        setFocus(Qt::ActiveWindowFocusReason);
    }
}

void CMyInfoWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void CMyInfoWindow::keyPressEvent(QKeyEvent* event) {
    // A held key repeats; one press is one request.
    if (event->key() == Qt::Key_Escape) {
        if (!event->isAutoRepeat()) {
            cancelRequested_ = true;
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CMyInfoWindow::CentreOverOwner() {
    QPoint centre;
    if (owner_ != nullptr) {
        centre = owner_->mapToGlobal(owner_->rect().center());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        centre = screen->availableGeometry().center();
    }
    move(centre - QPoint(width() / 2, height() / 2));
}

void CMyInfoWindow::SetText(const std::u16string& text) {
    // Once shown a state, the strip's line is the state's: a bare route name set on the way to
    // the next state would only flicker.
    if (cancel_ == nullptr) {
        text_ = text;
    }
    RepaintWhenDue();
}

void CMyInfoWindow::SetProgress(double percent) {
    percent_ = percent;
    RepaintWhenDue();
}

void CMyInfoWindow::SetTextAndProgress(const std::u16string& text, double percent) {
    if (cancel_ == nullptr) {
        text_ = text;
    }
    percent_ = percent;
    RepaintWhenDue();
}

void CMyInfoWindow::SetTitle(const std::u16string& title) {
    setWindowTitle(ToWindowTitle(title));
}

void CMyInfoWindow::ShowState(const ProgressState& state) {
    text_ = state.text;
    percent_ = state.percent;
    const bool firstState = cancel_ == nullptr;
    if (firstState) {
        AddCancelButton();
    }
    const bool buttonHadItsOwnRow = buttonOnItsOwnRow_;
    const bool newMeaning = firstState || state.cancel != meaning_;
    if (newMeaning) {
        SetCancelMeaning(state.cancel);
    } else if (!buttonOnItsOwnRow_ && !LineFitsItsRoom()) {
        LayOut();
    }
    // What the button stands for is shown at once, since the operator decides by it; and a
    // strip that has just grown is painted whole.
    if (newMeaning || buttonOnItsOwnRow_ != buttonHadItsOwnRow) {
        lastRepaint_ = clock_.TickCount();
        repaint();
        LetWindowsPaint();
    } else {
        RepaintWhenDue();
    }
}

bool CMyInfoWindow::LineFitsItsRoom() const {
    return QFontMetrics(font_).horizontalAdvance(ToQString(text_)) <=
           barRect_.width() - 2 * kTextMargin;
}

bool CMyInfoWindow::TakeCancelRequest() {
    LetWindowsPaint();
    return std::exchange(cancelRequested_, false);
}

void CMyInfoWindow::AddCancelButton() {
    // The line is read at the size of the program's other texts, and never smaller than before.
    const int applicationPixels = QFontInfo(QApplication::font()).pixelSize();
    font_.setPixelSize(std::max(kSmallestTextPixels, applicationPixels));
    cancel_ = new QPushButton(this);
    // Enter on the focused button presses it, as Space does.
    cancel_->setAutoDefault(true);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
    const bool hadFocus = isActiveWindow() || QApplication::focusWidget() == this;
    cancel_->show();
    if (hadFocus) {
        cancel_->setFocus(Qt::OtherFocusReason);
    }
}

void CMyInfoWindow::SetCancelMeaning(CancelMeaning meaning) {
    meaning_ = meaning;
    const std::u16string& text = meaning == CancelMeaning::kLeavesInstrumentEmpty
                                     ? ProgressTextTable().BtnStopLeavesEmpty
                                     : ProgressTextTable().BtnCancel;
    cancel_->setText(ToActionText(text));
    cancel_->setToolTip(ToToolTip(text));
    LayOut();
}

void CMyInfoWindow::LayOut() {
    const int clientWidth = kStripWidth - 2 * kFrameWidth;
    const int textRow = QFontMetrics(font_).height() + 2 * kTextMargin;
    // The style's hint leaves a long label close to the button's edges: give it air.
    const QSize hint = cancel_->sizeHint() + QSize(cancel_->fontMetrics().height(), 0);
    const int widest = clientWidth - 2 * kTextMargin;
    const int buttonWidth = std::min(hint.width(), widest);
    if (buttonWidth < hint.width()) {
        // Wider than the strip at this font: the label loses its end, never its height.
        const int labelRoom =
            buttonWidth -
            (hint.width() - cancel_->fontMetrics().horizontalAdvance(cancel_->text()));
        cancel_->setText(cancel_->fontMetrics().elidedText(cancel_->text(), Qt::ElideRight,
                                                           std::max(labelRoom, 0)));
    }
    // Beside the button, unless that leaves the line too little room or less than it needs; once
    // on a row of its own, the button stays there, so that the strip does not jump about.
    const int roomBeside = clientWidth - buttonWidth - 3 * kTextMargin;
    const bool lineFitsBeside =
        QFontMetrics(font_).horizontalAdvance(ToQString(text_)) <= roomBeside - 2 * kTextMargin;
    buttonOnItsOwnRow_ = buttonOnItsOwnRow_ || roomBeside < kLeastTextWidth || !lineFitsBeside;
    const bool oneRow = !buttonOnItsOwnRow_;
    const int buttonRow = hint.height() + 2 * kTextMargin;
    const int needed = oneRow ? std::max(textRow, buttonRow) : textRow + buttonRow - kTextMargin;
    // The strip grows as its fonts need and never shrinks again, so it does not jump about.
    const int clientHeight = std::max(needed, height() - 2 * kFrameWidth);
    if (clientHeight + 2 * kFrameWidth != height()) {
        setFixedSize(kStripWidth, clientHeight + 2 * kFrameWidth);
        CentreOverOwner();
    }
    const int buttonLeft = kFrameWidth + clientWidth - kTextMargin - buttonWidth;
    if (oneRow) {
        barRect_ =
            QRect(kFrameWidth, kFrameWidth, buttonLeft - kTextMargin - kFrameWidth, clientHeight);
        cancel_->setGeometry(buttonLeft, kFrameWidth + (clientHeight - hint.height()) / 2,
                             buttonWidth, hint.height());
    } else {
        barRect_ =
            QRect(kFrameWidth, kFrameWidth, clientWidth, clientHeight - buttonRow + kTextMargin);
        cancel_->setGeometry(buttonLeft, barRect_.bottom() + 1 + kTextMargin / 2, buttonWidth,
                             hint.height());
    }
}

void CMyInfoWindow::RepaintWhenDue() {
    const uint32_t now = clock_.TickCount();
    // Unsigned difference: right across the wrap of the tick count.
    if (now - lastRepaint_ > kRepaintInterval) {
        lastRepaint_ = now;
        repaint();
        LetWindowsPaint();
    }
}

QRect CMyInfoWindow::clientRect() const {
    return rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
}

QRect CMyInfoWindow::barRect() const {
    return cancel_ != nullptr ? barRect_ : clientRect();
}

QString CMyInfoWindow::shownText() const {
    if (cancel_ == nullptr) {
        return ToQString(text_);
    }
    const QRect room = barRect_.adjusted(kTextMargin, 0, -kTextMargin, 0);
    // Elided in the middle: the line begins with what is done and ends with the time left.
    return QFontMetrics(font_).elidedText(ToQString(text_), Qt::ElideMiddle, room.width());
}

void CMyInfoWindow::paintEvent(QPaintEvent*) {
    ++paintCount_;
    QPainter painter(this);
    painter.setPen(kFrameColour);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    painter.fillRect(clientRect(), Qt::white);
    const QRect bar = barRect();
    if (percent_ != 0) {
        painter.fillRect(
            QRect(bar.topLeft(), QSize(FilledWidth(bar.width(), percent_), bar.height())),
            kBarColour);
    }

    painter.setFont(font_);
    painter.setPen(Qt::black);
    if (cancel_ == nullptr) {
        const QRect textRect = bar.adjusted(kTextMargin, kTextMargin, -kTextMargin, -kTextMargin);
        // The margins leave the line 2 px less than its height: it is drawn whole, not clipped.
        const int alignment = centred_ ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignTop);
        painter.drawText(textRect, alignment | Qt::TextSingleLine | Qt::TextDontClip,
                         ToQString(text_));
        return;
    }
    // Beside the button the line is elided to its room; the bar is at least a line and its
    // margins high, so the line is never cut across.
    const QRect textRect = bar.adjusted(kTextMargin, 0, -kTextMargin, 0);
    const int alignment = (centred_ ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    painter.drawText(textRect, alignment | Qt::TextSingleLine, shownText());
}

}  // namespace wl
