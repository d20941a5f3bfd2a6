// The image combo box: item records and values, where pictures, swatches and texts are drawn,
// measuring, records freed with their items, and a picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/ui/CImageCombo.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiBitmap.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::testing::UiTest;

// Exercises an owner-drawn combo box whose items carry a picture, a colour and a value besides
// their text. The fixture fills it with three items: a coloured swatch, a plain picture and text
// alone. Drawing is tested by handing the control a DRAWITEMSTRUCT that points to a small bitmap,
// so single pixels can be compared without opening the list. Other tests cover the values, the
// measuring and the deletion of items.
constexpr COLORREF kMask = RGB(255, 0, 255);

// A 24-bit packed bitmap of two 12 x 12 pictures: 0 solid red, 1 the mask colour in a dark
// frame (a swatch).
std::string Pictures() {
  const int32_t width = 24, height = 12;
  // Rounds up to a multiple of 4 bytes; 24 * 3 = 72 already is one.
  const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
  std::string out;
  auto u32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(char(v >> (8 * k)));
  };
  u32(40);
  u32(uint32_t(width));
  u32(uint32_t(height));
  // One plane and 24 bits; the explicit length keeps the zero bytes.
  out += std::string("\x01\x00\x18\x00", 4);
  for (int k = 0; k < 6; ++k) u32(0);
  // A positive height in the header means that the bottom row is stored first.
  for (int32_t row = height - 1; row >= 0; --row) {
    std::string line(stride, '\0');
    for (int32_t x = 0; x < width; ++x) {
      const int px = x % 12;
      // The frame is the outermost ring of the second picture, so only its inside of 10 x 10
      // pixels has the mask colour.
      COLORREF c = x < 12                                           ? RGB(200, 0, 0)
                   : (px == 0 || px == 11 || row == 0 || row == 11) ? RGB(60, 60, 60)
                                                                    : kMask;
      line[size_t(x) * 3] = char(GetBValue(c));
      line[size_t(x) * 3 + 1] = char(GetGValue(c));
      line[size_t(x) * 3 + 2] = char(GetRValue(c));
    }
    out += line;
  }
  return out;
}

class ImageComboTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    auto& resources = vx::ui::testing::Resources();
    resources.Add(RT_DIALOG, 9440,
                  vx::ui::testing::Xrc("<object class=\"wxDialog\" name=\"9440\">"
                                       "<title>Objects</title><size>260,120</size></object>"));
    resources.Add(RT_BITMAP, 9441, Pictures());
    ASSERT_TRUE(host_.Create(9440));
    host_.ShowWindow(SW_SHOW);
    ASSERT_TRUE(combo_.Create(
        WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
        CRect(10, 10, 240, 200), &host_, 950));
    ASSERT_TRUE(combo_.CreateImageList(9441, 12, kMask));
    const char* const names[] = {"Skull", "Mandible", "Plain text"};
    for (int k = 0; k < 3; ++k) {
      // AddItem returns the index of the new item, which the calls below use to reach it.
      ASSERT_EQ(combo_.AddItem(names[k]), k);
      combo_.SetItemValue(k, uint32_t(500 + k));
    }
    // Item 0 becomes the swatch and item 1 the red picture. Item 2 gets none and keeps the image
    // -1.
    combo_.SetItemImage(0, 1);
    combo_.SetItemColor(0, RGB(230, 200, 150));
    combo_.SetItemImage(1, 0);
  }
  void TearDown() override {
    if (host_.m_hWnd != nullptr) host_.DestroyWindow();
    UiTest::TearDown();
  }
  // Draws item `item` into a 200 x 20 bitmap; `at` reads its pixels afterwards.
  struct Drawn {
    CDC dc;
    HBITMAP bitmap = nullptr;
    HBITMAP previous = nullptr;
    ~Drawn() {
      // The bitmap has to be deselected before it can be deleted. This body runs before the dc
      // member is destroyed, so the context is still valid here.
      vx::platform::SelectObject(dc.GetSafeHdc(), previous);
      vx::platform::DeleteObject(bitmap);
    }
    COLORREF At(int x, int y) const { return dc.GetPixel(x, y); }
    // The leftmost pixel of the text's colour in rows 2..17, or -1.
    int TextLeft(COLORREF colour) const {
      // Goes column by column, so the first hit is the leftmost one.
      for (int x = 0; x < 200; ++x)
        for (int y = 2; y < 18; ++y) {
          const COLORREF p = dc.GetPixel(x, y);
          // Smoothed letters rarely hit the exact colour, hence the tolerance of 60 per channel.
          // The corner pixel (199, 19) supplies the background, which is excluded even if it is
          // that close to the text colour.
          if (std::abs(GetRValue(p) - GetRValue(colour)) < 60 &&
              std::abs(GetGValue(p) - GetGValue(colour)) < 60 &&
              std::abs(GetBValue(p) - GetBValue(colour)) < 60 && p != dc.GetPixel(199, 19))
            return x;
        }
      return -1;
    }
  };
  void Draw(Drawn& out, int item, UINT state) {
    out.dc.CreateCompatibleDC(nullptr);
    out.bitmap = vx::platform::GdiBitmap::Make(200, 20, 32, true, true);
    out.previous = vx::platform::SelectObject(out.dc.GetSafeHdc(), out.bitmap);
    // The item is drawn with the font found in the context, so the combo's own font is selected
    // first.
    out.dc.SelectObject(combo_.GetFont());
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_COMBOBOX;
    draw.itemID = UINT(item);
    draw.itemState = state;
    draw.hDC = out.dc.GetSafeHdc();
    draw.rcItem = RECT{0, 0, 200, 20};
    combo_.DrawItem(&draw);
  }
  CDialog host_{9440};
  CImageCombo combo_;
};

TEST_F(ImageComboTest, ItemsCarryRecordsAndValues) {
  EXPECT_EQ(combo_.GetItemValue(1), 501u);
  // Items 0 to 2 exist. Reading past them gives 0 and setting a value there gives -1.
  EXPECT_EQ(combo_.GetItemValue(3), 0u);
  EXPECT_EQ(combo_.SetItemValue(3, 9), -1);
  EXPECT_EQ(combo_.SetItemValue(-1, 9), -1);
  ASSERT_NE(combo_.GetItemRecord(0), nullptr);
  EXPECT_TRUE(combo_.GetItemRecord(0)->hasColour);
  EXPECT_EQ(combo_.GetItemRecord(2)->image, -1);
  // Deleting and resetting free the records (the leak check of the test run sees them).
  EXPECT_EQ(combo_.DeleteString(0), 2);
  // The former item 1 moved up and kept its value.
  EXPECT_EQ(combo_.GetItemValue(0), 501u);
  combo_.ResetContent();
  EXPECT_EQ(combo_.GetCount(), 0);
  EXPECT_EQ(combo_.AddItem("again"), 0);
}

TEST_F(ImageComboTest, PicturesSwatchesAndTextsAreDrawnInPlace) {
  struct Case {
    int item;
    UINT state;
    COLORREF background;
    COLORREF picture;  // at (6, 10), inside the picture (CLR_NONE: the item has none)
    COLORREF text;
    // The text must start within 4 pixels of this bound: 15 to 18 beside a picture, 0 to 3 without
    // one.
    int textLeft;  // at least
  };
  using vx::platform::GetSysColor;
  const Case cases[] = {
      {0, 0, GetSysColor(COLOR_WINDOW), RGB(230, 200, 150), GetSysColor(COLOR_WINDOWTEXT), 15},
      {1, ODS_SELECTED, GetSysColor(COLOR_HIGHLIGHT), RGB(200, 0, 0),
       GetSysColor(COLOR_HIGHLIGHTTEXT), 15},
      {2, ODS_DISABLED, GetSysColor(COLOR_BTNFACE), CLR_NONE, GetSysColor(COLOR_GRAYTEXT), 0},
  };
  for (const Case& c : cases) {
    Drawn drawn;
    Draw(drawn, c.item, c.state);
    EXPECT_EQ(drawn.At(199, 19), c.background) << c.item;
    if (c.picture != CLR_NONE) {
      // For item 0 this pixel lies inside the swatch's frame and so shows the item's colour in
      // place of the mask; item 1 shows its own red.
      EXPECT_EQ(drawn.At(6, 10), c.picture) << c.item;
    }
    const int left = drawn.TextLeft(c.text);
    // A text that was not found gives -1 and fails here even when the bound is 0.
    EXPECT_GE(left, c.textLeft) << c.item;
    EXPECT_LT(left, c.textLeft + 4) << c.item;
  }
  Drawn none;
  Draw(none, 7, 0);  // no such item: nothing drawn
  // The fresh bitmap is still black, so not even a background was painted.
  EXPECT_EQ(none.At(5, 5), RGB(0, 0, 0));
}

TEST_F(ImageComboTest, ItemsAreMeasuredByPictureAndText) {
  MEASUREITEMSTRUCT plain;
  plain.itemID = 2;
  combo_.MeasureItem(&plain);
  MEASUREITEMSTRUCT pictured;
  pictured.itemID = 1;
  combo_.MeasureItem(&pictured);
  EXPECT_GT(plain.itemWidth, 0u);
  EXPECT_GE(pictured.itemHeight, 14u);  // the picture's 12 and 2
  EXPECT_GE(plain.itemHeight, 10u);
  MEASUREITEMSTRUCT missing;
  // Index 9 is past the last item, and the width has to be 0.
  missing.itemID = 9;
  combo_.MeasureItem(&missing);
  EXPECT_EQ(missing.itemWidth, 0u);
}

TEST_F(ImageComboTest, PictureOfTheCombo) {
  // Selects the swatch item, so the closed box shows a picture, a colour and a text.
  combo_.SetCurSel(0);
  combo_.Invalidate();
  vx::ui::testing::SavePicture(&host_, "image_combo");
}

}  // namespace
