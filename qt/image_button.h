#pragma once
// A push button that shows a picture instead of text: one picture while enabled, another while
// disabled, centred on a plain face with an etched edge (sunken while pressed), never scaled.
// With the keyboard's focus it shows a focus frame inside its edge, and Space or Enter press it.

#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>

#include "app/main_window_port.h"

namespace wl {

// Pixels of exactly this colour (opaque magenta) are not drawn.
inline constexpr QRgb kPictureColourKey = 0xFFFF00FF;
// How far inside the face the focus frame is drawn: clear of the two-pixel edge.
inline constexpr int kFocusFrameInset = 3;

class CImageButton : public QPushButton {
    Q_OBJECT

  public:
    explicit CImageButton(QWidget* parent = nullptr);

    // Decodes ":/png/NUMBER.png" into the slot; false, with the slot empty, when it cannot.
    bool LoadPngResource(int number, PictureSlot slot);
    // Places a decoded picture in the slot (the colour key is applied here, once).
    void SetPicture(PictureSlot slot, const QImage& picture);
    const QImage& picture(PictureSlot slot) const;

    // Presses of the mouse on the button are ignored for that long from now: the second click
    // of a double click that closed a box over the button is not a press of the button.
    void IgnorePressesFor(int milliseconds);

    // The dotted frame's outline on a face of that rectangle.
    static QRect FocusFrame(const QRect& face);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    bool IgnoresPresses() const;

    QElapsedTimer sinceIgnoring_;
    int ignoredFor_ = 0;
    QImage enabledPicture_;
    QImage disabledPicture_;
};

}  // namespace wl
