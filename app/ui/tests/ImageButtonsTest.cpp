// The picture buttons: where each layout puts picture and caption, pushed and disabled looks,
// colour swatches, the animation's frame order and its timer, and a picture of them.
#include <gtest/gtest.h>

#include <wx/utils.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/CAnimButton.h"
#include "app/ui/CImageButton.h"
#include "platform/gdi/CDC.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::testing::UiTest;

// Paints picture buttons into their backing store and judges them by single pixels. The fixture
// registers small bitmaps with known colours, so a pixel read back tells which picture was drawn
// and where. Animated buttons are stepped by sending WM_TIMER directly, except in the one test
// that runs the real timer. A pixel is only meaningful after a paint, so the tests force one
// before they read.
constexpr COLORREF kMask = RGB(255, 0, 255);

// A 24-bit packed bitmap of 16 x 16 pictures: picture k is filled with fills[k]; a picture
// whose fill is the mask colour gets a dark frame around it (a swatch).
std::string Pictures(const std::vector<COLORREF>& fills) {
  const int32_t width = int32_t(16 * fills.size()), height = 16;
  // Rows are padded to a multiple of 4 bytes. One picture needs 16 * 3 = 48 bytes, and (48 + 3) &
  // ~3 is 48 again, so these widths get no padding.
  const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
  std::string out;
  // Appends a number with its lowest byte first, as the bitmap header needs it.
  auto u32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(char(v >> (8 * k)));
  };
  // A packed bitmap starts with the 40-byte BITMAPINFOHEADER; there is no file header before it.
  u32(40);
  u32(uint32_t(width));
  u32(uint32_t(height));
  // One plane and 24 bits per pixel. The length is given because the string contains zero bytes
  // and would otherwise end early.
  out += std::string("\x01\x00\x18\x00", 4);
  for (int k = 0; k < 6; ++k) u32(0);
  for (int32_t row = height - 1; row >= 0; --row) {  // bottom-up
    std::string line(stride, '\0');
    for (int32_t x = 0; x < width; ++x) {
      COLORREF c = fills[size_t(x / 16)];
      const int px = x % 16;
      // The frame is the ring at 1 and 14. The outermost ring at 0 and 15 keeps the mask colour,
      // as does the inside.
      if (c == kMask && (px == 1 || px == 14 || row == 1 || row == 14) && px >= 1 && px <= 14 &&
          row >= 1 && row <= 14)
        c = RGB(60, 60, 60);
      // Bitmap pixels are stored in the order blue, green, red.
      line[size_t(x) * 3] = char(GetBValue(c));
      line[size_t(x) * 3 + 1] = char(GetGValue(c));
      line[size_t(x) * 3 + 2] = char(GetRValue(c));
    }
    out += line;
  }
  return out;
}

class ButtonsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    auto& resources = vx::ui::testing::Resources();
    resources.Add(RT_DIALOG, 9420,
                  vx::ui::testing::Xrc("<object class=\"wxDialog\" name=\"9420\">"
                                       "<title>Buttons</title><size>400,200</size></object>"));
    // Red serves as the normal picture, blue as the disabled one and the third as the swatch.
    resources.Add(RT_BITMAP, 9421, Pictures({RGB(200, 0, 0), RGB(0, 0, 200), kMask}));
    // The red value tells the frame: frame k is filled with 10 * (k + 1).
    resources.Add(RT_BITMAP, 9422,
                  Pictures({RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0)}));
    resources.Add(RT_BITMAP, 9423, Pictures({RGB(10, 0, 0), RGB(20, 0, 0)}));
    resources.Add(RT_BITMAP, 9424, Pictures({RGB(10, 0, 0)}));
    ASSERT_TRUE(host_.Create(9420));
    host_.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    if (host_.m_hWnd != nullptr) host_.DestroyWindow();
    UiTest::TearDown();
  }
  // The button's pixel after it painted.
  static COLORREF At(CWnd& button, int x, int y) {
    // Without the invalidation UpdateWindow would have nothing to paint and the pixel could be an
    // old one.
    button.Invalidate(FALSE);
    button.UpdateWindow();
    return vx::platform::GetPixel(vx::ui::BackingDC(button.m_hWnd), x, y);
  }
  // Whether the button shows the caption's colour (any dark pixel) within the rectangle.
  static bool Dark(CWnd& button, const CRect& area) {
    // Reads what is already painted and does not repaint, so At has to be called first.
    HDC dc = vx::ui::BackingDC(button.m_hWnd);
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) {
        const COLORREF p = vx::platform::GetPixel(dc, x, y);
        // The limit of 90 leaves out the red picture with its 200, but would take in a swatch's
        // frame of 60.
        if (GetRValue(p) < 90 && GetGValue(p) < 90 && GetBValue(p) < 90) return true;
      }
    return false;
  }
  CDialog host_{9420};
};

TEST_F(ButtonsTest, LayoutsPlacePictureAndCaption) {
  struct Case {
    int32_t layout;
    CPoint picture;  // a pixel inside the picture (-1: no picture anywhere)
    CRect caption;   // where the caption's pixels are (empty: none anywhere)
  };
  // The button is 120 x 60; the picture 16 x 16.
  const Case cases[] = {
      {0, CPoint(-1, -1), CRect(30, 20, 90, 40)}, {1, CPoint(60, 30), CRect()},
      {2, CPoint(8, 30), CRect(30, 20, 110, 40)}, {3, CPoint(110, 30), CRect(8, 20, 90, 40)},
      {4, CPoint(60, 8), CRect(30, 35, 90, 57)},  {5, CPoint(60, 52), CRect(30, 3, 90, 25)},
  };
  for (const Case& c : cases) {
    CImageButton button;
    ASSERT_TRUE(button.Create("Mask", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 130, 70),
                              &host_, 900));
    // Cuts the strip into pictures 16 wide and treats kMask as transparent.
    ASSERT_TRUE(button.CreateImageList(9421, 16, kMask));
    button.SetLayout(c.layout);
    button.SetImages(0, 1, FALSE);
    if (c.picture.x >= 0) {
      EXPECT_EQ(At(button, c.picture.x, c.picture.y), RGB(200, 0, 0)) << c.layout;
    } else {
      // Steps of 3 along the middle row cannot miss a picture 16 pixels wide that crosses it.
      for (int x = 2; x < 118; x += 3)
        ASSERT_NE(At(button, x, 30), RGB(200, 0, 0)) << c.layout << " " << x;
    }
    const CRect everywhere(2, 2, 118, 58);
    // Layout 1 is the case without caption pixels, although the button was created with the text
    // "Mask".
    if (c.caption.IsRectEmpty()) {
      EXPECT_FALSE(Dark(button, everywhere)) << c.layout;
    } else {
      EXPECT_TRUE(Dark(button, c.caption)) << c.layout;
    }
    button.DestroyWindow();
  }
}

TEST_F(ButtonsTest, PushedDisabledAndColouredLooks) {
  CImageButton button;
  ASSERT_TRUE(button.Create("&Colour", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 130, 70),
                            &host_, 901));
  ASSERT_TRUE(button.CreateImageList(9421, 16, kMask));
  button.SetLayout(1);
  // The picture is centred: (120 - 16) / 2 = 52 across and (60 - 16) / 2 = 22 down.
  button.SetImages(0, 1);
  // The picture spans 52..67 x 22..37; pushed, one pixel further right and lower.
  EXPECT_EQ(At(button, 52, 22), RGB(200, 0, 0));
  button.SetState(TRUE);
  EXPECT_NE(At(button, 52, 22), RGB(200, 0, 0));
  EXPECT_EQ(At(button, 53, 23), RGB(200, 0, 0));
  // The last picture pixel (67, 37) has moved by one as well.
  EXPECT_EQ(At(button, 68, 38), RGB(200, 0, 0));
  button.SetState(FALSE);

  button.EnableWindow(FALSE);
  EXPECT_EQ(At(button, 60, 30), RGB(0, 0, 200));  // the disabled picture
  // -1 means that there is no disabled picture.
  button.SetImages(0, -1);
  EXPECT_EQ(At(button, 60, 30), RGB(200, 0, 0));  // the normal one stands in
  button.EnableWindow(TRUE);

  // The swatch's inside is the mask colour: the button's colour shows there.
  button.SetImages(2, 2);
  EXPECT_NE(At(button, 60, 30), kMask);
  button.SetColor(RGB(0, 160, 0));
  // There is no Invalidate here and the pixel is read without At, so the new colour shows only if
  // SetColor itself asks for a repaint.
  button.UpdateWindow();
  EXPECT_EQ(vx::platform::GetPixel(vx::ui::BackingDC(button.m_hWnd), 60, 30), RGB(0, 160, 0));
  EXPECT_EQ(At(button, 52, 22), RGB(0, 160, 0));  // the frame's outer ring is mask too
  button.SetHasColor(false);
  EXPECT_NE(At(button, 60, 30), RGB(0, 160, 0));
  // No bitmap 9499 is registered, so the call has to fail.
  EXPECT_FALSE(button.CreateImageList(9499, 16, kMask));
}

TEST_F(ButtonsTest, AnimationsRunThereAndBack) {
  struct Case {
    UINT bitmap;
    std::vector<int> frames;
  };
  // The frames run up and back down, and frame 0 is shown twice where the cycle starts again. Four
  // frames give a cycle of 7 ticks, two frames one of 3.
  const Case cases[] = {
      {9422, {0, 1, 2, 3, 2, 1, 0, 0, 1, 2, 3, 2, 1, 0, 0}},
      {9423, {0, 1, 0, 0, 1, 0, 0}},
      {9424, {0, 0, 0}},  // one frame: it stays
  };
  for (const Case& c : cases) {
    CAnimButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 42, 42),
                              &host_, 902));
    ASSERT_TRUE(button.CreateImageList(c.bitmap, 16, kMask));
    std::vector<int> shown;
    for (size_t k = 0; k < c.frames.size(); ++k) {
      // The tick is sent by hand, so the sequence does not depend on real time. The paint that
      // follows draws the frame.
      button.SendMessage(WM_TIMER, 1);
      button.UpdateWindow();
      const COLORREF centre = vx::platform::GetPixel(vx::ui::BackingDC(button.m_hWnd), 16, 16);
      // Turns the colour back into the frame number: a red of 30 gives 30 / 10 - 1 = 2.
      shown.push_back(GetRValue(centre) / 10 - 1);
    }
    EXPECT_EQ(shown, c.frames) << c.bitmap;
    // A paint without a tick draws no frame.
    const int next = button.GetCurrentFrame();
    button.Invalidate(FALSE);
    button.UpdateWindow();
    EXPECT_EQ(button.GetCurrentFrame(), next);
    button.DestroyWindow();
  }
}

TEST_F(ButtonsTest, TheTimerDrivesTheAnimationUntilStopped) {
  CAnimButton button;
  ASSERT_TRUE(
      button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 42, 42), &host_, 903));
  ASSERT_TRUE(button.CreateImageList(9422, 16, kMask));
  button.SetInterval(10);
  button.Start();
  EXPECT_TRUE(button.IsRunning());
  // Waits for up to 200 rounds of at least 5 ms and leaves early once frame 2 is reached. The
  // timer only gets through while events are being flushed.
  for (int k = 0; k < 200 && button.GetCurrentFrame() < 2; ++k) {
    wxMilliSleep(5);
    vx::ui::FlushEvents();
  }
  EXPECT_GE(button.GetCurrentFrame(), 2);
  button.Stop();
  EXPECT_FALSE(button.IsRunning());
  // Started again so that the window is destroyed while the timer is running.
  button.Start();
  button.DestroyWindow();  // stops the timer first
  EXPECT_FALSE(button.IsRunning());
}

TEST_F(ButtonsTest, PictureOfTheButtons) {
  const char* const captions[] = {"Text", "", "Left", "Right", "Top", "Bottom"};
  std::vector<std::unique_ptr<CImageButton>> buttons;
  for (int k = 0; k < 6; ++k) {
    auto button = std::make_unique<CImageButton>();
    // Three buttons to a row: k = 4 lands at x = 135, y = 75.
    const int x = 10 + (k % 3) * 125, y = 10 + (k / 3) * 65;
    ASSERT_TRUE(button->Create(captions[k], WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                               CRect(x, y, x + 115, y + 55), &host_, UINT(910 + k)));
    ASSERT_TRUE(button->CreateImageList(9421, 16, kMask));
    button->SetLayout(k);
    // The button without a visible caption shows the swatch, which takes the colour set below.
    button->SetImages(k == 1 ? 2 : 0, 1);
    if (k == 1) button->SetColor(RGB(60, 120, 220));
    buttons.push_back(std::move(button));
  }
  buttons[5]->EnableWindow(FALSE);
  buttons[3]->SetState(TRUE);
  CAnimButton busy;
  ASSERT_TRUE(
      busy.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 140, 42, 172), &host_, 920));
  ASSERT_TRUE(busy.CreateImageList(9422, 16, kMask));
  // A paint without a tick draws no frame, so one tick is needed before the picture is taken.
  busy.SendMessage(WM_TIMER, 1);
  vx::ui::testing::SavePicture(&host_, "image_buttons");
}

}  // namespace
