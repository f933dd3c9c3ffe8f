/*
 * Reads the display back as pixels and measures what it shows: GrabScreen copies the screen
 * through Qt, ReadRootWindowImage reads the root window's image through xcb, and SaveScreenshot
 * writes either as a PNG. FindPlainText draws the wanted text itself in the given font on white,
 * reduces that drawing and the screen to three tones, and slides the cropped drawing over the
 * area, keeping the placement with the fewest ink-against-ground contradictions. The other
 * measures count pixels of one row or of a rectangle clipped to the screen.
 */
#include "tests/desktop/screen_pictures.h"

#include <xcb/xcb.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace wl::desktop {
namespace {

// Compared exactly, so a pixel differing in any channel, such as a blended edge of the bar, is not
// counted.
const QRgb kBarColour = qRgb(200, 200, 200);

// Text is black on light ground in every window looked at here. A glyph's soft edge turns out
// lighter or darker with the ground it is blended with (a button's gradient, a white list), so
// only clear ink and clear ground count; the shades between match either.
enum class Tone : unsigned char { kInk, kEdge, kGround };

Tone ToneOf(QRgb pixel) {
    const int grey = qGray(pixel);
    // For example, a grey of 180 from a button's gradient is ground, 40 is ink, and 120 is an
    // edge.
    return grey < 96 ? Tone::kInk : grey > 170 ? Tone::kGround : Tone::kEdge;
}

// An edge pixel on either side never counts against a match.
bool Contradicts(Tone expected, Tone seen) {
    return (expected == Tone::kInk && seen == Tone::kGround) ||
           (expected == Tone::kGround && seen == Tone::kInk);
}

struct InkMask {
    int width = 0;
    int height = 0;
    std::vector<Tone> tones;  // row by row
    int inkCount = 0;
    int groundCount = 0;
    QPoint firstInk;  // the first clear ink pixel in reading order, where a search anchors
};

// The text's tones, cropped to where it left any mark.
InkMask RenderedInk(const QString& text, const QFont& font, TextDrawing drawing) {
    const QFontMetrics metrics(font);
    // The 4 px margin on every side keeps glyphs that overhang their advance from being clipped
    // before the crop.
    QImage canvas(metrics.horizontalAdvance(text) + 8, metrics.height() + 8, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        if (drawing == TextDrawing::kWithMnemonic) {
            // The underlined letter is shaped apart from the rest, as in a button's label.
            painter.drawText(canvas.rect().adjusted(4, 4, -4, -4),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, text);
        } else {
            painter.drawText(QPoint(4, 4 + metrics.ascent()), text);
        }
    }
    QRect bounds;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (ToneOf(canvas.pixel(x, y)) != Tone::kGround) {
                // Edge pixels widen the crop too, so the mask covers the glyphs' soft borders.
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    InkMask mask;
    // Nothing left a mark (an empty or all-blank text): the mask has no ink, and FindPlainText
    // then finds nothing.
    if (bounds.isEmpty()) {
        return mask;
    }
    mask.width = bounds.width();
    mask.height = bounds.height();
    mask.tones.resize(static_cast<size_t>(mask.width * mask.height));
    bool anchored = false;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const Tone tone = ToneOf(canvas.pixel(bounds.x() + x, bounds.y() + y));
            mask.tones[static_cast<size_t>(y * mask.width + x)] = tone;
            mask.groundCount += tone == Tone::kGround ? 1 : 0;
            if (tone == Tone::kInk) {
                ++mask.inkCount;
                // Reading order means the top row's leftmost ink pixel.
                if (!anchored) {
                    mask.firstInk = QPoint(x, y);
                    anchored = true;
                }
            }
        }
    }
    return mask;
}

}  // namespace

QImage GrabScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return {};
    }
    // Converted so that pixel and scan-line reads see 4-byte QRgb values.
    return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage ReadRootWindowImage() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return {};
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // xcb replies are allocated with malloc, so free releases them; the reply is null when the
    // request failed.
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr),
        &std::free);
    // Four bytes per pixel: a 1024 by 768 screen needs 3,145,728 bytes, and a shorter reply gives
    // a null image.
    const size_t bytes = size_t{4} * screen->width_in_pixels * screen->height_in_pixels;
    // Xvfb's 24-bit screen comes as 32-bit pixels, blue first: Qt's RGB32 in memory.
    if (!reply || reply->depth != 24 ||
        static_cast<size_t>(xcb_get_image_data_length(reply.get())) < bytes) {
        return {};
    }
    QImage image(screen->width_in_pixels, screen->height_in_pixels, QImage::Format_RGB32);
    std::memcpy(image.bits(), xcb_get_image_data(reply.get()), bytes);
    return image;
}

void SaveScreenshot(const QImage& picture, const std::string& name) {
    // Existing folders are kept.
    std::filesystem::create_directories(WAYLOAD_SCREENSHOT_FOLDER);
    picture.save(
        QString::fromStdString(std::string(WAYLOAD_SCREENSHOT_FOLDER) + "/" + name + ".png"));
}

std::optional<QRect> FindPlainText(const QImage& picture, const QRect& area, const QString& text,
                                   const QFont& font, TextDrawing drawing) {
    const InkMask mask = RenderedInk(text, font, drawing);
    if (mask.inkCount == 0) {
        return std::nullopt;
    }
    // A stray pixel or two is allowed; a glyph missing or a word shifted contradicts many.
    const int allowed = std::max(2, mask.inkCount / 25);
    const QRect searched = area.intersected(picture.rect());
    const int lastX = searched.right() - mask.width + 1;
    // When the mask is wider or taller than the searched area, the loops do not run and nothing is
    // found.
    const int lastY = searched.bottom() - mask.height + 1;
    std::optional<QRect> best;
    // Starting one above the allowance admits only placements within it; a later one must do
    // strictly better, so ties keep the first in reading order.
    int bestMismatches = allowed + 1;
    for (int top = searched.top(); top <= lastY; ++top) {
        for (int left = searched.left(); left <= lastX; ++left) {
            // The rendering's first ink pixel must not fall on clear ground, which rules out most
            // placements without comparing the whole mask.
            if (ToneOf(picture.pixel(left + mask.firstInk.x(), top + mask.firstInk.y())) ==
                Tone::kGround) {
                continue;
            }
            int mismatches = 0;
            int groundSeen = 0;
            // Counting stops once this placement can no longer beat the best; its partial count
            // then fails the test below.
            for (int y = 0; y < mask.height && mismatches < bestMismatches; ++y) {
                // The cast relies on 32-bit pixels, as both grabbing functions return.
                const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(top + y));
                for (int x = 0; x < mask.width; ++x) {
                    const Tone expected = mask.tones[static_cast<size_t>(y * mask.width + x)];
                    const Tone seen = ToneOf(row[left + x]);
                    mismatches += Contradicts(expected, seen) ? 1 : 0;
                    groundSeen += expected == Tone::kGround && seen == Tone::kGround ? 1 : 0;
                }
            }
            // A band of a middle tone (a selected row's highlight) contradicts no pixel of any
            // text: text stands on a light ground, most of which shows between its letters.
            if (mismatches < bestMismatches && groundSeen * 2 >= mask.groundCount) {
                bestMismatches = mismatches;
                best = QRect(left, top, mask.width, mask.height);
            }
        }
    }
    return best;
}

int ProgressBarWidth(const QImage& screen, const QRect& strip) {
    // The top row inside the one-pixel frame; a strip above or below the screen gives 0.
    const int row = strip.top() + 1;
    if (row < 0 || row >= screen.height()) {
        return 0;
    }
    int width = 0;
    // right() is the last column, so stopping before it skips the frame on both sides.
    for (int x = std::max(strip.left() + 1, 0); x < std::min(strip.right(), screen.width()); ++x) {
        if (screen.pixel(x, row) == kBarColour) {
            ++width;
        }
    }
    return width;
}

double NonWhiteShare(const QImage& screen, const QRect& area, const QRect& covered) {
    const QRect looked = area.intersected(screen.rect());
    int counted = 0;
    int nonWhite = 0;
    for (int y = looked.top(); y <= looked.bottom(); ++y) {
        for (int x = looked.left(); x <= looked.right(); ++x) {
            // Covered pixels count neither way; an area fully covered or off screen gives 0.0.
            if (covered.contains(x, y)) {
                continue;
            }
            ++counted;
            // Alpha is masked off so only the colour decides.
            if ((screen.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                ++nonWhite;
            }
        }
    }
    return counted == 0 ? 0.0 : static_cast<double>(nonWhite) / counted;
}

int ColouredPixels(const QImage& screen, const QRect& area) {
    const QRect looked = area.intersected(screen.rect());
    int coloured = 0;
    for (int y = looked.top(); y <= looked.bottom(); ++y) {
        for (int x = looked.left(); x <= looked.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            const int highest = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            const int lowest = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            // Grey (200,200,200) spreads 0 and is not counted; red (255,0,0) spreads 255 and is.
            if (highest - lowest > 60) {
                ++coloured;
            }
        }
    }
    return coloured;
}

}  // namespace wl::desktop
