// The picture buttons drawn into a memory bitmap: the colour key, the centring, the picture of
// the button's state and the focus frame, counted in pixels.

#include "win32/image_button.h"

#include <gtest/gtest.h>

// gdiplus.h needs IStream from objidl.h, which WIN32_LEAN_AND_MEAN leaves out of windows.h.
#include <objidl.h>

#include <gdiplus.h>

#include "tests/win32/window_probe.h"

namespace wl {
namespace {

// An opaque ARGB colour; the pixel checks drop the alpha byte and compare 0xRRGGBB, so kBlue is
// counted as 0x0000FF and kGreen as 0x00FF00.
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
// The size of every picture the tests make, and also the size that each listed resource must load
// at in the last test.
constexpr int kPictureWidth = 80;
constexpr int kPictureHeight = 32;

class ImageButtonTest : public testing::Test {
  protected:
    ImageButtonTest() {
        // A plain owner-drawn button of the main window's size in pixels.
        window = ::CreateWindowExW(0, L"Button", L"", WS_POPUP | BS_OWNERDRAW, 0, 0, 116, 70,
                                   nullptr, nullptr, nullptr, nullptr);
        // Attach binds the CImageButton to the new window, and face is then read from that window,
        // so all the centring arithmetic below follows its real client size.
        button.Attach(window);
        ::GetClientRect(window, &face);
    }
    ~ImageButtonTest() override { ::DestroyWindow(window); }

    // Fills in the DRAWITEMSTRUCT the way an owner-drawn button's parent receives it and calls
    // DrawItem straight into a memory bitmap the size of the face, so no window has to be shown;
    // state may be any mix of ODS_ flags.
    test::Pixels Draw(UINT state) const {
        return test::DrawnPixels(face.right, face.bottom, [&](HDC dc) {
            DRAWITEMSTRUCT item{};
            item.CtlType = ODT_BUTTON;
            item.hwndItem = window;
            item.hDC = dc;
            item.rcItem = face;
            item.itemState = state;
            button.DrawItem(item);
        });
    }

    HWND window = nullptr;
    CImageButton button;
    RECT face{};
};

TEST_F(ImageButtonTest, LeavesTheFaceWhereThePictureIsMagentaAndCentresTheRest) {
    // The left half opaque magenta, the right half blue.
    button.SetPicture(PictureSlot::kEnabled,
                      test::MakePicture(kPictureWidth, kPictureHeight, [](int x, int) {
                          // The left 40 columns are the colour key and the right 40 are blue, so
                          // exactly 40 × 32 = 1280 blue pixels and no magenta ones should come
                          // out.
                          return x < kPictureWidth / 2 ? kPictureColourKey : kBlue;
                      }));
    const test::Pixels pixels = Draw(0);
    const uint32_t faceColour = test::Rgb(::GetSysColor(COLOR_MENU));
    EXPECT_EQ(pixels.count(0xFF00FF), 0);
    EXPECT_EQ(pixels.count(0x0000FF), kPictureWidth / 2 * kPictureHeight);
    // For a 116 × 70 face: left = 58 − 40 = 18 and top = 35 − 16 = 19, so the blue half starts at
    // x = 58 and the picture ends at x = 97, y = 50.
    const int left = face.right / 2 - kPictureWidth / 2;
    const int top = face.bottom / 2 - kPictureHeight / 2;
    EXPECT_EQ(pixels.at(left + kPictureWidth / 2, top), 0x0000FFu);
    EXPECT_EQ(pixels.at(left + kPictureWidth - 1, top + kPictureHeight - 1), 0x0000FFu);
    // The pixel just right of the picture, the key-coloured top-left corner and the pixel just
    // above the blue half must all show the face colour.
    EXPECT_EQ(pixels.at(left + kPictureWidth, top), faceColour);
    EXPECT_EQ(pixels.at(left, top), faceColour);
    EXPECT_EQ(pixels.at(left + kPictureWidth / 2, top - 1), faceColour);
}

TEST_F(ImageButtonTest, DrawsThePictureOfItsStateUnmovedWhilePressed) {
    button.SetPicture(PictureSlot::kEnabled, test::MakePicture(kPictureWidth, kPictureHeight,
                                                               [](int, int) { return kBlue; }));
    button.SetPicture(PictureSlot::kDisabled, test::MakePicture(kPictureWidth, kPictureHeight,
                                                                [](int, int) { return kGreen; }));
    // 80 × 32 = 2560 pixels: the whole picture is one colour.
    const int picture = kPictureWidth * kPictureHeight;
    const test::Pixels enabled = Draw(0);
    EXPECT_EQ(enabled.count(0x0000FF), picture);
    EXPECT_EQ(enabled.count(0x00FF00), 0);

    const test::Pixels pressed = Draw(ODS_SELECTED);
    EXPECT_EQ(pressed.count(0x0000FF), picture);
    const int left = face.right / 2 - kPictureWidth / 2;
    const int top = face.bottom / 2 - kPictureHeight / 2;
    // The top-left corner is where it is when unpressed, so the picture is not shifted while
    // pressed.
    EXPECT_EQ(pressed.at(left, top), 0x0000FFu);
    // The edge is another one: sunken instead of etched.
    EXPECT_NE(pressed.rgb, enabled.rgb);

    ::EnableWindow(window, FALSE);
    const test::Pixels disabled = Draw(ODS_DISABLED);
    EXPECT_EQ(disabled.count(0x00FF00), picture);
    EXPECT_EQ(disabled.count(0x0000FF), 0);
}

TEST_F(ImageButtonTest, APictureLargerThanTheFaceIsCutNotScaled) {
    ::SetWindowPos(window, nullptr, 0, 0, 60, 20, SWP_NOMOVE | SWP_NOZORDER);
    ::GetClientRect(window, &face);
    // The left half blue, the right half green: centred, 10 pixels of each half stick out.
    button.SetPicture(PictureSlot::kEnabled,
                      test::MakePicture(kPictureWidth, kPictureHeight, [](int x, int) {
                          return x < kPictureWidth / 2 ? kBlue : kGreen;
                      }));
    const test::Pixels pixels = Draw(0);
    // Columns 0–29 are blue and columns 30–59 are green, each over the full height, so each colour
    // covers 30 × 20 pixels; a scaled picture would give other counts.
    EXPECT_EQ(pixels.count(0x0000FF), 30 * 20);
    EXPECT_EQ(pixels.count(0x00FF00), 30 * 20);
    EXPECT_EQ(pixels.at(29, 0), 0x0000FFu);
    EXPECT_EQ(pixels.at(30, 19), 0x00FF00u);
}

TEST_F(ImageButtonTest, TheFocusFrameLiesInsideTheEdge) {
    // Only ODS_FOCUS differs between the two drawings, so every changed pixel was put down by the
    // focus frame.
    const test::Pixels plain = Draw(0);
    const test::Pixels focused = Draw(ODS_FOCUS);
    int changed = 0;
    for (int y = 0; y < plain.height; ++y) {
        for (int x = 0; x < plain.width; ++x) {
            if (plain.at(x, y) == focused.at(x, y)) {
                continue;
            }
            ++changed;
            // True when the pixel lies on the outline of the face shrunk by kFocusFrameInset on
            // each side: on one of its two columns or two rows, within the span of the others.
            const bool onFrame =
                ((x == kFocusFrameInset || x == plain.width - 1 - kFocusFrameInset) &&
                 y >= kFocusFrameInset && y <= plain.height - 1 - kFocusFrameInset) ||
                ((y == kFocusFrameInset || y == plain.height - 1 - kFocusFrameInset) &&
                 x >= kFocusFrameInset && x <= plain.width - 1 - kFocusFrameInset);
            EXPECT_TRUE(onFrame) << x << "," << y;
        }
    }
    // Dotted: every other pixel of the frame's outline.
    EXPECT_GT(changed, plain.width - 2 * kFocusFrameInset);
}

TEST_F(ImageButtonTest, LoadsTheProgramsPicturesAndNothingElse) {
    // Each number is a resource identifier, loaded in turn into the same enabled slot, and each
    // must come out 80 × 32.
    for (const int number : {146, 147, 148, 149, 150, 151, 152, 153, 156, 157}) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(button.LoadPngResource(number, PictureSlot::kEnabled));
        EXPECT_EQ(button.picture(PictureSlot::kEnabled)->GetWidth(), 80u);
        EXPECT_EQ(button.picture(PictureSlot::kEnabled)->GetHeight(), 32u);
    }
    // A failed load returns false and leaves the slot empty rather than keeping the picture loaded
    // before it.
    EXPECT_FALSE(button.LoadPngResource(154, PictureSlot::kEnabled));
    EXPECT_EQ(button.picture(PictureSlot::kEnabled), nullptr);
}

}  // namespace
}  // namespace wl
