// The picture button's drawing: face, edge, a centred picture that is never scaled, the colour
// key, and the picture of its current state.

#include "qt/image_button.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace wl {
namespace {

constexpr QRgb kPictureBlue = 0xFF2040C0;
constexpr QRgb kPictureRed = 0xFFC02020;

// A picture of `size` in one colour with a keyed (magenta) centre pixel and a transparent corner.
QImage Picture(QSize size, QRgb colour) {
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    picture.setPixel(size.width() / 2, size.height() / 2, kPictureColourKey);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    return picture;
}

QImage Drawn(CImageButton& button) {
    return button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The bounding box of the pixels drawn in `colour`.
QRect Extent(const QImage& image, QRgb colour) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == colour) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

TEST(CImageButton, CentresThePictureByWholePixelsWithoutScaling) {
    struct Case {
        QSize button;
        QSize picture;
        QRect drawn;  // where the picture's colour shows
    };
    const Case cases[] = {
        {{116, 70}, {80, 32}, {18, 19, 80, 32}},
        {{113, 70}, {80, 32}, {16, 19, 80, 32}},
        {{117, 71}, {81, 33}, {18, 19, 81, 33}},
        // Smaller than the picture: centred and cut by the button's own edges.
        {{40, 20}, {80, 32}, {0, 0, 40, 20}},
    };
    for (const Case& c : cases) {
        CImageButton button;
        button.resize(c.button);
        button.SetPicture(PictureSlot::kEnabled, Picture(c.picture, kPictureBlue));
        const QImage drawn = Drawn(button);
        const QRect extent = Extent(drawn, kPictureBlue);
        if (c.button.width() > c.picture.width()) {
            EXPECT_EQ(extent, c.drawn) << c.button.width() << "x" << c.button.height();
        } else {
            // Centred, the picture's keyed middle pixel lands on the button's middle pixel,
            // with the picture's own colour unscaled around it.
            const QPoint middle(c.button.width() / 2, c.button.height() / 2);
            EXPECT_EQ(drawn.pixel(middle), button.palette().color(QPalette::Button).rgba());
            EXPECT_EQ(drawn.pixel(middle + QPoint(1, 0)), kPictureBlue);
            EXPECT_EQ(drawn.pixel(middle - QPoint(1, 0)), kPictureBlue);
            EXPECT_EQ(drawn.pixel(middle + QPoint(0, 1)), kPictureBlue);
        }
    }
}

TEST(CImageButton, SkipsKeyedAndTransparentPixels) {
    CImageButton button;
    button.resize(116, 70);
    button.SetPicture(PictureSlot::kEnabled, Picture({80, 32}, kPictureBlue));
    const QImage drawn = Drawn(button);
    const QRgb face = drawn.pixel(5, 5);
    // The picture's (40, 16) is keyed, its (0, 0) transparent: the face shows through both.
    EXPECT_EQ(drawn.pixel(18 + 40, 19 + 16), face);
    EXPECT_EQ(drawn.pixel(18, 19), face);
    EXPECT_EQ(drawn.pixel(18 + 1, 19), kPictureBlue);
    EXPECT_EQ(Extent(drawn, kPictureColourKey), QRect());
}

TEST(CImageButton, ShowsThePictureOfItsStateOnAPlainFace) {
    CImageButton button;
    button.resize(116, 70);
    button.SetPicture(PictureSlot::kEnabled, Picture({80, 32}, kPictureBlue));
    button.SetPicture(PictureSlot::kDisabled, Picture({80, 32}, kPictureRed));
    EXPECT_NE(Extent(Drawn(button), kPictureBlue), QRect());
    EXPECT_EQ(Extent(Drawn(button), kPictureRed), QRect());
    button.setEnabled(false);
    EXPECT_EQ(Extent(Drawn(button), kPictureBlue), QRect());
    EXPECT_EQ(Extent(Drawn(button), kPictureRed), QRect(18, 19, 80, 32));
    EXPECT_EQ(Drawn(button).pixel(5, 5), button.palette().color(QPalette::Button).rgba());

    // An empty slot draws the face and edge alone.
    button.SetPicture(PictureSlot::kDisabled, QImage());
    EXPECT_EQ(Extent(Drawn(button), kPictureRed), QRect());
}

TEST(CImageButton, APressSinksTheEdgeButLeavesThePictureWhereItWas) {
    CImageButton button;
    button.resize(116, 70);
    button.SetPicture(PictureSlot::kEnabled, Picture({80, 32}, kPictureBlue));
    const QImage up = Drawn(button);
    button.setDown(true);
    const QImage down = Drawn(button);
    EXPECT_EQ(Extent(down, kPictureBlue), Extent(up, kPictureBlue));
    // A sunken edge is two pixels deep, the etched one a groove of one dark and one light line.
    EXPECT_NE(down.pixel(1, 1), up.pixel(1, 1));
    EXPECT_EQ(up.pixel(0, 0), button.palette().color(QPalette::Dark).rgba());
    EXPECT_EQ(up.pixel(1, 1), button.palette().color(QPalette::Light).rgba());
}

TEST(CImageButton, LoadsNumberedPicturesAndEmptiesTheSlotForAnUnknownOne) {
    CImageButton button;
    EXPECT_TRUE(button.LoadPngResource(149, PictureSlot::kEnabled));
    EXPECT_EQ(button.picture(PictureSlot::kEnabled).size(), QSize(80, 32));
    EXPECT_FALSE(button.LoadPngResource(999, PictureSlot::kEnabled));
    EXPECT_TRUE(button.picture(PictureSlot::kEnabled).isNull());
}

// The keyboard's focus shows as a dotted frame inside the edge; the picture stays as it was,
// unscaled, in its place.
TEST(CImageButton, TheFocusShowsAsAFrameAroundThePicture) {
    QWidget window;
    auto* button = new CImageButton(&window);
    auto* other = new CImageButton(&window);
    button->setGeometry(0, 0, 116, 70);
    other->setGeometry(120, 0, 116, 70);
    button->SetPicture(PictureSlot::kEnabled, Picture({80, 32}, kPictureBlue));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    const QImage unfocused = Drawn(*button);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    const QImage focused = Drawn(*button);

    EXPECT_EQ(Extent(focused, kPictureBlue), QRect(18, 19, 80, 32));
    EXPECT_EQ(focused.copy(18, 19, 80, 32), unfocused.copy(18, 19, 80, 32));
    const QRect frame = CImageButton::FocusFrame(button->rect());
    EXPECT_EQ(frame, QRect(3, 3, 109, 63));
    const QRgb ink = button->palette().color(QPalette::WindowText).rgba();
    int inked = 0;
    for (int x = frame.left(); x <= frame.right(); ++x) {
        inked += focused.pixel(x, frame.top()) == ink ? 1 : 0;
        EXPECT_NE(unfocused.pixel(x, frame.top()), ink) << x;
    }
    // Dotted: every other pixel along the line.
    EXPECT_GT(inked, frame.width() / 3);
    EXPECT_LT(inked, frame.width());
}

TEST(CImageButton, SpaceAndEnterPressIt) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    } cases[] = {
        {Qt::Key_Space, {}, 1},
        {Qt::Key_Return, {}, 1},
        {Qt::Key_Enter, Qt::KeypadModifier, 1},
        {Qt::Key_Return, Qt::ControlModifier, 0},
        {Qt::Key_A, {}, 0},
    };
    for (const auto& c : cases) {
        CImageButton button;
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QTest::keyClick(&button, c.key, c.modifiers);
        EXPECT_EQ(clicked.size(), c.clicks) << c.key;
    }
}

// After a box over it closed, the rest of the double click that closed it presses nothing.
TEST(CImageButton, IgnoresPressesOfTheMouseForAWhileWhenAsked) {
    CImageButton button;
    button.resize(116, 70);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    button.IgnorePressesFor(400);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseDClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.size(), 0);
    // The keyboard is not the mouse: a key press is meant.
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicked.size(), 1);
    QTest::qWait(450);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked.size(), 2);
}

}  // namespace
}  // namespace wl
