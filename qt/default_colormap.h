#pragma once
// On X11 every window of the program gets the screen's own colormap.
//
// Qt gives each of its windows a colormap it creates for their visual, one shared by all of them,
// even when that visual is the screen's default one. Xvfb then hands out black, in the root
// window's image, for a window of that colormap lying wholly within another of the same colormap:
// its own framebuffer holds the box, but xwd -root, screenshot tools and a VNC server sharing the
// display showed a message box smaller than the main window black until it was moved. With the
// screen's default colormap, as a window of the default visual would have without Qt's, they show
// it at once.

#include <QObject>

namespace wl {

class DefaultColormapForWindows : public QObject {
    Q_OBJECT

  public:
    // Watches the application for the windows it creates from now on; does nothing unless the
    // program runs on X11.
    explicit DefaultColormapForWindows(QObject* application);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace wl
