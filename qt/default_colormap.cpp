/*
 * An application-wide event filter waits for each native window's creation and, on X11 only, reads
 * the window's attributes and geometry, finds the screen whose root holds it, and switches it to
 * that screen's default colormap when it uses the root visual.
 */
#include "qt/default_colormap.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <cstdlib>
#include <memory>

namespace wl {
namespace {

// Owns an xcb reply, which the caller must release with std::free.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Null without an application object or off the X11 platform, so callers then do nothing.
xcb_connection_t* X11Connection() {
    auto* x11 =
        qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// Before the window is first shown, so that it is mapped with the colormap it keeps.
void UseScreenColormap(xcb_connection_t* connection, xcb_window_t window) {
    // A failed request yields a null reply; the window is then left as it is.
    const ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                        nullptr),
        &std::free);
    const ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    if (!attributes || !geometry) {
        return;
    }
    // The geometry reply's root tells which screen holds the window.
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
         xcb_screen_next(&screen)) {
        if (screen.data->root != geometry->root) {
            continue;
        }
        // A window of another visual (one with alpha, say) needs the colormap made for it.
        if (attributes->visual == screen.data->root_visual &&
            attributes->colormap != screen.data->default_colormap) {
            const uint32_t colormap = screen.data->default_colormap;
            xcb_change_window_attributes(connection, window, XCB_CW_COLORMAP, &colormap);
            xcb_flush(connection);
        }
        // Once the window's screen is found, no other screen is looked at.
        return;
    }
}

}  // namespace

DefaultColormapForWindows::DefaultColormapForWindows(QObject* application) : QObject(application) {
    if (X11Connection() != nullptr) {
        application->installEventFilter(this);
    }
}

bool DefaultColormapForWindows::eventFilter(QObject* watched, QEvent* event) {
    // Only the creation of a window's native surface counts; every other event passes through.
    if (event->type() == QEvent::PlatformSurface && watched->isWindowType() &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceCreated) {
        if (xcb_connection_t* connection = X11Connection()) {
            UseScreenColormap(connection,
                              static_cast<xcb_window_t>(static_cast<QWindow*>(watched)->winId()));
        }
    }
    // False, so every event still reaches its target.
    return false;
}

}  // namespace wl
