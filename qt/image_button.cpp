#include "qt/image_button.h"

#include <qdrawutil.h>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QString>

namespace wl {
namespace {

// The keyed pixels become transparent, so drawing the copy skips them.
QImage WithColourKeyApplied(const QImage& picture) {
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if (line[x] == kPictureColourKey) {
                line[x] = qRgba(0, 0, 0, 0);
            }
        }
    }
    return keyed;
}

}  // namespace

QRect CImageButton::FocusFrame(const QRect& face) {
    return face.adjusted(kFocusFrameInset, kFocusFrameInset, -kFocusFrameInset - 1,
                         -kFocusFrameInset - 1);
}

CImageButton::CImageButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    setDefault(false);
}

bool CImageButton::LoadPngResource(int number, PictureSlot slot) {
    SetPicture(slot, QImage());
    const QImage decoded(QStringLiteral(":/png/%1.png").arg(number), "PNG");
    if (decoded.isNull()) {
        return false;
    }
    SetPicture(slot, decoded);
    return true;
}

void CImageButton::SetPicture(PictureSlot slot, const QImage& picture) {
    QImage& target = slot == PictureSlot::kEnabled ? enabledPicture_ : disabledPicture_;
    target = picture.isNull() ? QImage() : WithColourKeyApplied(picture);
}

const QImage& CImageButton::picture(PictureSlot slot) const {
    return slot == PictureSlot::kEnabled ? enabledPicture_ : disabledPicture_;
}

void CImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect face = rect();
    painter.fillRect(face, palette().color(QPalette::Button));
    if (isDown()) {
        qDrawWinPanel(&painter, face, palette(), true);
    } else {
        // One dark and one light line: an etched groove.
        qDrawShadeRect(&painter, face, palette(), true, 1, 0);
    }
    const QImage& shown = picture(isEnabled() ? PictureSlot::kEnabled : PictureSlot::kDisabled);
    if (!shown.isNull()) {
        // Centred by whole pixels and never scaled, so a small face cuts the picture at its edges.
        const int x = width() / 2 - shown.width() / 2;
        const int y = height() / 2 - shown.height() / 2;
        painter.drawImage(QPoint(x, y), shown);
    }
    if (hasFocus()) {
        // A dotted frame inside the edge, around the picture, which it never covers at the
        // template's size. Drawn here, not by the style: styles show focus only after a key
        // moved it, and the window gives it to a button when it opens.
        QPen dots(palette().color(QPalette::WindowText), 1);
        dots.setDashPattern({1, 1});  // every other pixel, as focus frames are drawn
        painter.setPen(dots);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(FocusFrame(face));
    }
}

void CImageButton::keyPressEvent(QKeyEvent* event) {
    // Enter presses the focused button as Space does; only the window's own Enter ends it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CImageButton::IgnorePressesFor(int milliseconds) {
    ignoredFor_ = milliseconds;
    sinceIgnoring_.start();
}

bool CImageButton::IgnoresPresses() const {
    return sinceIgnoring_.isValid() && sinceIgnoring_.elapsed() < ignoredFor_;
}

void CImageButton::mousePressEvent(QMouseEvent* event) {
    if (IgnoresPresses()) {
        event->accept();  // swallowed: it presses nothing, here or below
        return;
    }
    QPushButton::mousePressEvent(event);
}

void CImageButton::mouseDoubleClickEvent(QMouseEvent* event) {
    if (IgnoresPresses()) {
        event->accept();
        return;
    }
    QPushButton::mouseDoubleClickEvent(event);
}

}  // namespace wl
