/*
 * Checks the 8-bit palette image in its three kinds of storage: 1 is a DIB section, 2 plain memory
 * and 3 a bitmap. Rows writes known indices, Shown draws them between BeginDraw and EndDraw onto a
 * 32-bit target, and under the grey palette an index can be read back from the pixel it became.
 * Most tests repeat one picture over kinds and row orders and expect the same result. The rest
 * cover loading from resources and files, and what remains after a failure.
 */
#include "scene/image/MDibImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "foundation/tests/TempFile.h"
#include "scene/tests/DibTestSupport.h"

namespace {

// Fills the image with index = 10 * visual row + column (the picture's own rows, top first).
void Rows(MDibImage& image) {
  // Values stay within a byte only for small images; the 8 x 6 picture ends at 10 * 5 + 7 = 57.
  // GetPixelAddress counts stored rows, so bottom-up images need the row turned round: of 6 rows,
  // picture row 0 is stored row 5.
  for (uint32_t y = 0; y < image.GetHeight(); ++y) {
    const uint32_t stored = image.IsTopDown() ? y : image.GetHeight() - 1 - y;
    for (uint32_t x = 0; x < image.GetWidth(); ++x) {
      *image.GetPixelAddress(x, stored) = uint8_t(10 * y + x);
    }
  }
}

// Draws the image's source rectangle 1:1 (or stretched) into a fresh target → its pixels.
std::vector<uint32_t> Shown(MDibImage& image, int32_t w, int32_t h, int32_t sx, int32_t sy,
                            int32_t sw, int32_t sh, bool printing = false) {
  Target target(w, h);
  // Setting the flag by hand makes the memory context pass for a printer, so the printing path can
  // be compared pixel by pixel with the normal one.
  target.dc()->m_bPrinting = printing;
  image.BeginDraw(target.dc(), 0);
  EXPECT_TRUE(image.Draw(target.dc(), 0, 0, w, h, sx, sy, sw, sh, SRCCOPY));
  image.EndDraw(target.dc());
  return target.Pixels();
}

// A width of 5 is rounded up to 8, which is also the row length because a pixel takes one byte.
// Only the sign of biHeight records the row order; GetHeight stays 3 either way.
TEST(MDibImage, CreateRoundsTheRowsAndFillsTheHeader) {
  for (uint16_t kind : {1, 2, 3}) {
    for (uint8_t topDown : {0, 1}) {
      MDibImage image;
      ASSERT_TRUE(image.Create(5, 3, kind, topDown, nullptr));
      const BITMAPINFOHEADER& h = image.GetBitmapInfo().bmiHeader;
      EXPECT_EQ(h.biSize, 40u);
      EXPECT_EQ(h.biWidth, 8);
      EXPECT_EQ(h.biHeight, topDown ? -3 : 3);
      EXPECT_EQ(h.biPlanes, 1);
      EXPECT_EQ(h.biBitCount, 8);
      EXPECT_EQ(h.biCompression, BI_RGB);
      EXPECT_EQ(h.biClrUsed, 0u);
      EXPECT_EQ(h.biClrImportant, 0u);
      EXPECT_EQ(image.GetWidth(), 8u);
      EXPECT_EQ(image.GetHeight(), 3u);
      EXPECT_EQ(image.GetKind(), kind);
      EXPECT_EQ(image.GetMemoryDC() != nullptr, kind != 2);
      // Without a palette argument the image makes its own, and the count of 1 shows that nothing
      // else shares it.
      EXPECT_EQ(image.GetPalette().GetRefCount(), 1);
      EXPECT_EQ(image.GetBitmapInfo().bmiColors[200].rgbRed, 0);  // a new palette is black
    }
  }
}

// Every case starts from a valid 4 x 4 image, so the zero sizes afterwards prove that a failed
// Create also lets go of the earlier picture.
TEST(MDibImage, BadSizesAndKindsCreateNothing) {
  struct Case {
    int32_t width, height;
    uint16_t kind;
  };
  // The large cases aim at arithmetic limits: 65536 * 65536 is exactly 2^32 and would wrap to 0 in
  // 32 bits, and rounding INT32_MAX up to a multiple of 4 would overflow the signed width.
  const Case cases[] = {{0, 3, 2},         {5, 0, 2},         {-4, 3, 1},
                        {3, -1, 3},        {5, 3, 0},         {5, 3, 4},
                        {70000, 70000, 2}, {INT32_MAX, 1, 1}, {65536, 65536, 1}};
  for (const Case& c : cases) {
    MDibImage image;
    ASSERT_TRUE(image.Create(4, 4, 2, 0, nullptr));
    EXPECT_FALSE(image.Create(c.width, c.height, c.kind, 0, nullptr)) << c.width << "x" << c.height;
    EXPECT_EQ(image.GetWidth(), 0u);
    EXPECT_EQ(image.GetHeight(), 0u);
    Target target(2, 2);
    EXPECT_FALSE(image.DrawScaled(target.dc(), 1, 1, SRCCOPY));
  }
}

// The kind is decided anew at each Create from the reference context. The same request for kind 3
// gives 1 while the context is printing and 3 once it is not.
TEST(MDibImage, PrintingReferenceTurnsTheBitmapKindIntoADibSection) {
  CDC printer;
  printer.CreateCompatibleDC(nullptr);
  printer.m_bPrinting = true;
  MDibImage image;
  ASSERT_TRUE(image.Create(4, 4, 3, 0, &printer));
  EXPECT_EQ(image.GetKind(), 1);
  printer.m_bPrinting = false;
  ASSERT_TRUE(image.Create(4, 4, 3, 0, &printer));
  EXPECT_EQ(image.GetKind(), 3);
}

// The smaller rectangle starts off centre at (2, 1), so a kind that counts source rows from the
// wrong end shows different indices.
TEST(MDibImage, EveryKindShowsTheSamePixelsForAnySourceRectangle) {
  for (uint8_t topDown : {0, 1}) {
    std::map<int, std::vector<uint32_t>> whole, part;
    for (uint16_t kind : {1, 2, 3}) {
      MDibImage image;
      ASSERT_TRUE(image.CreateWithColorTable(8, 6, GreyPalette(), kind, topDown, nullptr));
      Rows(image);
      whole[kind] = Shown(image, 8, 6, 0, 0, 8, 6);
      part[kind] = Shown(image, 3, 2, 2, 1, 3, 2);
    }
    SCOPED_TRACE(int(topDown));
    EXPECT_EQ(whole[1], whole[2]);
    EXPECT_EQ(whole[1], whole[3]);
    EXPECT_EQ(part[1], part[2]);
    EXPECT_EQ(part[1], part[3]);
    // Row 1 of the picture from column 2: indices 12, 13, 14.
    ASSERT_EQ(part[2].size(), 6u);
    EXPECT_EQ(part[2][0], Grey(12));
    EXPECT_EQ(part[2][2], Grey(14));
    // The part is 3 pixels wide, so element 3 is the first pixel of its second row: 10 * 2 + 2 =
    // 22.
    EXPECT_EQ(part[2][3], Grey(22));
  }
}

TEST(MDibImage, PrintersGetTheSamePicture) {
  for (uint16_t kind : {1, 3}) {
    for (uint8_t topDown : {0, 1}) {
      MDibImage image;
      ASSERT_TRUE(image.CreateWithColorTable(8, 4, GreyPalette(), kind, topDown, nullptr));
      Rows(image);
      EXPECT_EQ(Shown(image, 6, 3, 1, 1, 6, 3, true), Shown(image, 6, 3, 1, 1, 6, 3, false))
          << kind << " " << int(topDown);
    }
  }
}

// The rounded width is the one drawn. At offset 1 the eight columns fill targets 1 to 8 and column
// 9 keeps the fill colour; at scale 2 they fill 0 to 15, where column 15 shows source column 7,
// index 107.
TEST(MDibImage, WidthOfFiveDrawsAllEightColumns) {
  MDibImage image;
  ASSERT_TRUE(image.CreateWithColorTable(5, 1, GreyPalette(), 2, 0, nullptr));
  for (uint32_t x = 0; x < 8; ++x) *image.GetPixelAddress(x, 0) = uint8_t(100 + x);
  Target target(10, 2);
  EXPECT_TRUE(image.DrawAt(target.dc(), 1, 1, 1.0f, 1.0f, SRCCOPY));
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(target.At(1 + x, 1), Grey(100 + uint32_t(x))) << x;
  EXPECT_EQ(target.At(9, 1), 0x010203u);
  Target scaled(20, 3);
  EXPECT_TRUE(image.DrawScaled(scaled.dc(), 2.0f, 3.0f, SRCCOPY));
  EXPECT_EQ(scaled.At(15, 2), Grey(107));
  EXPECT_EQ(scaled.At(16, 0), 0x010203u);
}

// Interpolation works on palette indices, not on colours, so it gives sensible shades only where
// neighbouring indices have neighbouring colours, as in the grey ramp. Column k of eight gets 100
// * k / 7 with the fraction cut off, for example 42 for k = 3.
TEST(MDibImage, SmoothZoomInterpolatesTheIndices) {
  struct Case {
    int32_t width;
    std::vector<uint32_t> row;
  };
  const Case cases[] = {
      {8, {0, 14, 28, 42, 57, 71, 85, 100}},
      {5, {0, 14, 28, 42, 57}},  // computed over the rounded width 8, the first five shown
  };
  for (const Case& c : cases) {
    for (uint16_t kind : {1, 2}) {
      MDibImage image;
      ASSERT_TRUE(image.CreateWithColorTable(2, 2, GreyPalette(), kind, 0, nullptr));
      for (uint32_t y = 0; y < 2; ++y) {
        *image.GetPixelAddress(0, y) = 0;
        *image.GetPixelAddress(1, y) = 100;
      }
      image.SetSmoothZoom(1);
      Target target(c.width, 3);
      image.BeginDraw(target.dc(), 0);
      EXPECT_TRUE(image.Draw(target.dc(), 0, 0, c.width, 3, 0, 0, 2, 2, SRCCOPY));
      image.EndDraw(target.dc());
      for (int32_t x = 0; x < c.width; ++x) {
        EXPECT_EQ(target.At(x, 1), Grey(c.row[size_t(x)])) << c.width << " " << x;
      }
    }
  }
}

// The target is wider than the source but just as high, and smooth zoom needs both to be larger.
// Each source column is therefore repeated four times, with COLORONCOLOR as the stretch mode.
TEST(MDibImage, SmoothZoomFallsBackToReplicationWhenNotLargerBothWays) {
  MDibImage image;
  ASSERT_TRUE(image.CreateWithColorTable(2, 2, GreyPalette(), 2, 0, nullptr));
  for (uint32_t y = 0; y < 2; ++y) {
    *image.GetPixelAddress(0, y) = 0;
    *image.GetPixelAddress(1, y) = 100;
  }
  image.SetSmoothZoom(1);
  Target target(8, 2);
  EXPECT_TRUE(image.Draw(target.dc(), 0, 0, 8, 2, 0, 0, 2, 2, SRCCOPY));
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(target.At(x, 0), Grey(x < 4 ? 0 : 100)) << x;
  EXPECT_EQ(vx::platform::GetStretchBltMode(target.dc()->m_hDC), COLORONCOLOR);
}

// The image shares the palette body through its handle, hence the count of 2, but keeps a separate
// copy of the colours in its header. SetPalette refreshes that copy at once.
TEST(MDibImage, PaletteChangesReachTheDibSectionOutsideDrawing) {
  for (uint16_t kind : {1, 2, 3}) {
    MDibImage image;
    ASSERT_TRUE(image.CreateWithColorTable(4, 1, GreyPalette(), kind, 0, nullptr));
    *image.GetPixelAddress(0, 0) = 7;
    MHandle<MPalette> red;
    red.Get()->SetEntries(7, 1, MColor::Red, MColor::Red);
    image.SetPalette(red);
    EXPECT_EQ(red.GetRefCount(), 2);
    EXPECT_EQ(image.GetBitmapInfo().bmiColors[7].rgbRed, 255);
    EXPECT_EQ(Shown(image, 1, 1, 0, 0, 1, 1)[0], 0xFF0000u) << kind;
    // A later change of the palette body shows after UpdateColorTable.
    red.Get()->SetEntries(7, 1, MColor::Blue, MColor::Blue);
    // The entry was changed in the shared body behind the image's back, so the colour table has to
    // be refreshed explicitly before the next drawing.
    image.UpdateColorTable();
    EXPECT_EQ(Shown(image, 1, 1, 0, 0, 1, 1)[0], 0x0000FFu) << kind;
  }
}

// BeginDraw and EndDraw form a pair: the first selects the image's palette into the target and
// lends the memory context, the second puts the earlier palette back.
TEST(MDibImage, BeginDrawSelectsThePaletteAndLendsTheMemoryContext) {
  MDibImage image;
  ASSERT_TRUE(image.CreateWithColorTable(4, 2, GreyPalette(), 1, 1, nullptr));
  Target target(4, 2);
  HPALETTE before =
      static_cast<HPALETTE>(vx::platform::GetCurrentObject(target.dc()->m_hDC, OBJ_PAL));
  CDC* memory = image.BeginDraw(target.dc(), 0);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(vx::platform::GetCurrentObject(target.dc()->m_hDC, OBJ_PAL),
            image.GetPalette().Get()->GetHandle());
  // Drawing into the memory context reaches the pixel array: index 200 of the grey table.
  memory->FillSolidRect(1, 0, 2, 1, RGB(200, 200, 200));
  image.EndDraw(target.dc());
  EXPECT_EQ(vx::platform::GetCurrentObject(target.dc()->m_hDC, OBJ_PAL), before);
  // The fill covers x = 1 and 2 only, so pixel 1 holds the index matching the grey 200 and pixel 0
  // keeps 0.
  EXPECT_EQ(*image.GetPixelAddress(1, 0), 200);
  EXPECT_EQ(*image.GetPixelAddress(0, 0), 0);
  MDibImage memoryOnly;
  ASSERT_TRUE(memoryOnly.Create(4, 2, 2, 0, nullptr));
  EXPECT_EQ(memoryOnly.BeginDraw(target.dc(), 0), nullptr);
  // EndDraw is also called after a BeginDraw that returned null, so callers may pair the two
  // without looking at the result.
  memoryOnly.EndDraw(target.dc());
  EXPECT_EQ(image.BeginDraw(nullptr, 0), nullptr);
}

// A resource module kept in memory, which lets tests supply bitmaps under ids of their choice.
class Resources : public vx::platform::ResourceModule {
 public:
  // The data pointer leads into the vector held by the map, so it is valid only while the module
  // lives and the entry is unchanged. When nothing is found, both outputs stay untouched.
  bool Find(uint32_t type, uint32_t id, const uint8_t*& data, uint32_t& size) const override {
    auto found = bitmaps.find(id);
    if (type != RT_BITMAP || found == bitmaps.end()) return false;
    data = found->second.data();
    size = uint32_t(found->second.size());
    return true;
  }
  std::map<uint32_t, std::vector<uint8_t>> bitmaps;
};

// Builds a bitmap as a resource holds it, without a file header: 40 bytes of header, 256 colour
// entries of 4 bytes, then the pixels from byte 1064. The colour count in the header stays 0,
// which for 8 bits means the full 256 entries.
std::vector<uint8_t> PackedDib(int32_t width, int32_t height, uint32_t compression,
                               const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> b(40, 0);
  // Header fields are little-endian, so the lowest byte goes first.
  auto put32 = [&b](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (8 * k));
  };
  put32(0, 40);
  put32(4, uint32_t(width));
  put32(8, uint32_t(height));
  b[12] = 1;
  b[14] = 8;
  put32(16, compression);
  for (int k = 0; k < 256; ++k) {
    b.push_back(uint8_t(k));        // blue
    b.push_back(uint8_t(255 - k));  // green
    b.push_back(0);
    b.push_back(0);
  }
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// The stream sets one pixel of 9, and the delta 2, 1 then moves from column 1 of the first stored
// row to column 3 of the second. The run of two fives has room for one pixel there and the other
// is dropped. Skipped pixels become 0.
TEST(MDibImage, LoadFromResourceDecodesRunLengthDeltasAsZeros) {
  Resources module;
  // 4 x 2, bottom-up: the stored first row is the picture's bottom row.
  module.bitmaps[463] = PackedDib(4, 2, BI_RLE8, {1, 9, 0, 2, 2, 1, 2, 5, 0, 1});
  module.bitmaps[464] = PackedDib(4, 2, BI_RGB, {1, 2, 3, 4, 5, 6, 7, 8});
  for (uint8_t topDown : {0, 1}) {
    MDibImage image;
    ASSERT_TRUE(image.LoadFromResource(463, &module, 2, topDown, nullptr));
    // Picture rows, top first: the second stored row (0, 0, 0, 5) above (9, 0, 0, 0).
    const uint32_t top = topDown ? 0 : 1, bottom = topDown ? 1 : 0;
    const uint8_t topRow[4] = {0, 0, 0, 5}, bottomRow[4] = {9, 0, 0, 0};
    for (uint32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(*image.GetPixelAddress(x, top), topRow[x]) << x;
      EXPECT_EQ(*image.GetPixelAddress(x, bottom), bottomRow[x]) << x;
    }
    // PackedDib gives entry k the green 255 - k, so entry 9 has 246.
    EXPECT_EQ(image.GetBitmapInfo().bmiColors[9].rgbGreen, 246);
    ASSERT_TRUE(image.LoadFromResource(464, &module, 1, topDown, nullptr));
    EXPECT_EQ(*image.GetPixelAddress(0, top), 5);
  }
  MDibImage image;
  MHandle<MPalette> grey = GreyPalette();
  image.CreateWithColorTable(2, 2, grey, 2, 0, nullptr);
  EXPECT_FALSE(image.LoadFromResource(999, &module, 2, 0, nullptr));
  EXPECT_FALSE(image.LoadFromResource(463, nullptr, 2, 0, nullptr));  // the program has none
  module.bitmaps[465] = PackedDib(4, 2, BI_RLE8, {2, 1});             // ends inside the bitmap
  // The run covers two of the eight pixels and no end code follows, so the data is refused instead
  // of being filled up with zeros.
  EXPECT_FALSE(image.LoadFromResource(465, &module, 2, 0, nullptr));
  // None of the failed loads has replaced the palette the image held before.
  EXPECT_TRUE(image.GetPalette().IsSame(grey));
}

// The image is written as a DIB section and read back as plain memory, once uncompressed and once
// run-length encoded. Comparing drawn pixels instead of bytes leaves the stored row order out of
// the test.
TEST(MDibImage, BitmapFileRoundTrip) {
  for (bool rle : {false, true}) {
    MDibImage image;
    ASSERT_TRUE(image.CreateWithColorTable(6, 3, GreyPalette(), 1, 0, nullptr));
    Rows(image);
    TempFile temp;
    MString message;
    ASSERT_TRUE(image.WriteBmp(temp.File(), rle, message)) << message.c_str();
    // Writing leaves the position behind the last byte, so reading has to start over from the
    // beginning.
    temp.File().Rewind();
    MDibImage back;
    ASSERT_TRUE(back.ReadBmp(temp.File(), message)) << message.c_str();
    EXPECT_EQ(back.GetKind(), 2);
    EXPECT_EQ(back.GetWidth(), 8u);
    EXPECT_EQ(back.GetHeight(), 3u);
    EXPECT_EQ(Shown(back, 8, 3, 0, 0, 8, 3), Shown(image, 8, 3, 0, 0, 8, 3));
  }
  // The signature is right but the file ends within its header. Reading must fail with a message
  // and leave an empty image.
  TempFile junk(std::vector<uint8_t>{'B', 'M', 1, 2, 3});
  MDibImage image;
  MString message;
  EXPECT_FALSE(image.ReadBmp(junk.File(), message));
  EXPECT_GT(message.GetLength(), 0);
  EXPECT_EQ(image.GetWidth(), 0u);
}

// The row length is the rounded 8, so (3, 2) lies 19 bytes from the start. Columns 5 to 7 are
// valid although the requested width was 5; column 8 and row 3 give null.
TEST(MDibImage, PixelAddressIsRowLengthTimesRowPlusColumn) {
  MDibImage image;
  ASSERT_TRUE(image.Create(5, 3, 2, 0, nullptr));
  uint8_t* base = image.GetPixelArray().GetData();
  EXPECT_EQ(image.GetPixelAddress(3, 2), base + 8 * 2 + 3);
  EXPECT_EQ(image.GetPixelAddress(8, 0), nullptr);
  EXPECT_EQ(image.GetPixelAddress(0, 3), nullptr);
}

// The second array shares the section's memory, which goes away with Free. HoldsAllElements must
// turn false for it, as otherwise it would go on pointing at released pixels. Free also resets the
// row order to bottom-up.
TEST(MDibImage, FreedDibSectionLeavesNoSharerWithItsMemory) {
  MDibImage image;
  ASSERT_TRUE(image.Create(4, 4, 1, 1, nullptr));
  const MNdArray<uint8_t> sharer = image.GetPixelArray();
  EXPECT_TRUE(sharer.HoldsAllElements());
  image.Free();
  EXPECT_FALSE(sharer.HoldsAllElements());
  EXPECT_EQ(image.IsTopDown(), 0);
}

}  // namespace
