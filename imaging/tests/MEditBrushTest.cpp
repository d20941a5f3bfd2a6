/*
 * Checks how an edit brush turns a requested size, aspect and shape into pixel offsets for one row
 * length, how a raster writes those offsets around a centre, and how the brush outlines itself on
 * a device context. Rebuild applies the limits and fills the offset list, while SetSize only
 * changes the size and leaves the list stale until a later build. Stamp closes that gap by
 * rebuilding when the size or row length no longer matches, then moves the centre so that the
 * footprint fits. The outline tests work on an in-memory canvas and compare its pixels before and
 * after drawing, because a second drawing must cancel the first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "imaging/MBrushRaster.h"
#include "imaging/MEditBrush.h"
#include "platform/gdi/tests/GdiTestSupport.h"

namespace {

// The pixels (dx, dy) a brush covers, from its offsets, for the row length it was built for.
std::set<std::pair<int, int>> Footprint(const MEditBrush& brush) {
  // A set merges repeated offsets, so its size counts distinct pixels. A circle that lists its
  // centre four times still yields that pixel once, unlike GetOffsetCount.
  std::set<std::pair<int, int>> pixels;
  const int stride = brush.GetRowStride();
  for (uint32_t k = 0; k < brush.GetOffsetCount(); ++k) {
    const int offset = brush.GetOffsets()[k];
    // Offsets lie within half a row of a row start: round to the nearest row.
    const int dy = int(std::lround(double(offset) / stride));
    // With a stride of 64, offset -127 gives -127 / 64 = -1.98, so dy is -2 and dx is -127 + 128 =
    // 1. Truncating division would give row -1 and dx -63 instead.
    pixels.insert({offset - dy * stride, dy});
  }
  return pixels;
}

// Rows of the raster as characters: '.' for 0, the digit otherwise.
std::vector<std::string> Picture(MBrushRaster& raster) {
  std::vector<std::string> rows;
  for (uint32_t y = 0; y < raster.GetSize(1); ++y) {
    std::string row;
    for (uint32_t x = 0; x < raster.GetSize(0); ++x) {
      const uint8_t v = raster.GetData()[y * raster.GetSize(0) + x];
      // One character per byte keeps the columns aligned, which holds only for values up to 9.
      row += v == 0 ? '.' : char('0' + v);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(MEditBrush, NewBrushIsThreeByThreeCircleForRowsOf512) {
  MEditBrush brush;
  EXPECT_EQ(brush.GetShape(), MEditBrush::kCircle);
  EXPECT_EQ(brush.GetWidth(), 3);
  EXPECT_EQ(brush.GetHeight(), 3);
  EXPECT_EQ(brush.GetRowStride(), 512);
  EXPECT_TRUE(brush.IsSameSize());
  EXPECT_FLOAT_EQ(brush.GetAspect(), 1.0f);
  EXPECT_FALSE(brush.IsOutlineShown());
  EXPECT_EQ(brush.GetLastShape(), MEditBrush::kNoShape);
  // At this size the circle cuts no corners, so it covers the same nine pixels as a square.
  EXPECT_EQ(Footprint(brush).size(), 9u);
}

// Rebuild normalises the request in steps: with same size on, the height follows the width and the
// given height is ignored; the aspect divides the height; then both are held in range and even
// values drop to the next lower odd one. For 9x1 with aspect 2, 9 / 2 = 4.5 becomes 4 and then 3.
// Odd sizes give the brush a true centre pixel.
TEST(MEditBrush, RebuildSizesAndFootprints) {
  struct Case {
    int width, height;
    bool sameSize;
    float aspect;
    uint16_t shape;
    int wantWidth, wantHeight;
    size_t pixels;
  };
  // The circle counts are the bounding box less its cut corners: 25 - 4 = 21 for 5x5 and 27 - 4 =
  // 23 for 9x3. In the last row 3 / 0.000001 is about three million, which the limit brings down
  // to 1023.
  const Case cases[] = {
      {3, 3, true, 1.0f, MEditBrush::kCircle, 3, 3, 9},
      {5, 5, true, 1.0f, MEditBrush::kCircle, 5, 5, 21},
      {9, 1, true, 2.0f, MEditBrush::kCircle, 9, 3, 9 * 3 - 4},
      {4, 4, true, 1.0f, MEditBrush::kSquare, 3, 3, 9},
      {0, 0, true, 1.0f, MEditBrush::kSquare, 1, 1, 1},
      {0, 0, true, 1.0f, MEditBrush::kCircle, 1, 1, 1},
      {-7, 5, false, 1.0f, MEditBrush::kSquare, 1, 5, 5},
      {7, 2, false, 1.0f, MEditBrush::kSquare, 7, 1, 7},
      {5, 9, true, 1.0f, MEditBrush::kSquare, 5, 5, 25},
      {5, 9, false, 1.0f, MEditBrush::kSquare, 5, 9, 45},
      // Aspects that count as 1.
      {5, 5, true, 0.0f, MEditBrush::kSquare, 5, 5, 25},
      {5, 5, true, -2.0f, MEditBrush::kSquare, 5, 5, 25},
      {5, 5, true, std::numeric_limits<float>::quiet_NaN(), MEditBrush::kSquare, 5, 5, 25},
      {5, 5, true, std::numeric_limits<float>::infinity(), MEditBrush::kSquare, 5, 5, 25},
      // Sizes beyond the spin's range are held at 1024, made odd.
      {5000, 5000, true, 1.0f, MEditBrush::kSquare, 1023, 1023, 1023u * 1023u},
      {3, 3, true, 1e-6f, MEditBrush::kSquare, 3, 1023, 3 * 1023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " shape " << c.shape
                                    << " aspect " << c.aspect);
    MEditBrush brush;
    // Both settings must precede Rebuild, which reads them while working out the height.
    brush.SetSameSize(c.sameSize);
    brush.SetAspect(c.aspect);
    ASSERT_TRUE(brush.Rebuild(c.width, c.height, 2048, c.shape));
    EXPECT_EQ(brush.GetWidth(), c.wantWidth);
    EXPECT_EQ(brush.GetHeight(), c.wantHeight);
    if (c.pixels > 10000) {  // large squares: one offset per pixel
      EXPECT_EQ(brush.GetOffsetCount(), c.pixels);
      continue;
    }
    const auto pixels = Footprint(brush);
    EXPECT_EQ(pixels.size(), c.pixels);
    for (const auto& [dx, dy] : pixels) {
      // Half of an odd size, rounded down, is the furthest a pixel may lie from the centre: 2 for
      // a width of 5.
      EXPECT_LE(std::abs(dx), c.wantWidth / 2);
      EXPECT_LE(std::abs(dy), c.wantHeight / 2);
    }
  }
}

TEST(MEditBrush, SquareListsEachPixelOnceWithOneSpanPerRow) {
  MEditBrush brush;
  ASSERT_TRUE(brush.Rebuild(5, 3, 100, MEditBrush::kSquare));
  // The first build ran with same size on and so was 5x5. Turning it off takes effect at the next
  // build, whose 15 offsets replace the earlier 25 instead of joining them.
  brush.SetSameSize(false);
  ASSERT_TRUE(brush.Rebuild(5, 3, 100, MEditBrush::kSquare));
  ASSERT_EQ(brush.GetOffsetCount(), 15u);
  ASSERT_EQ(brush.GetSpanCount(), 3u);
  EXPECT_EQ(brush.GetOffsets()[0], -100 - 2);
  EXPECT_EQ(brush.GetOffsets()[14], 100 + 2);
  for (uint32_t r = 0; r < 3; ++r) {
    const BrushSpan& span = brush.GetSpans()[r];
    // A span's position is the index of its row's first offset in the offset list, while first and
    // last are offsets from the centre, both inclusive. For r = 2 that is position 10, covering 98
    // to 102.
    EXPECT_EQ(span.position, r * 5);
    EXPECT_EQ(span.first, (int(r) - 1) * 100 - 2);
    EXPECT_EQ(span.last, span.first + 4);
  }
}

TEST(MEditBrush, CircleListsTheCentreFourTimesAndNoSpans) {
  MEditBrush brush;
  ASSERT_TRUE(brush.Rebuild(5, 5, 64, MEditBrush::kCircle));
  EXPECT_EQ(brush.GetSpanCount(), 0u);
  // Of the 21 pixels, 20 are listed once and the centre four times, giving 24 entries. Code that
  // needs a pixel count can't take it from the offset count of a circle.
  EXPECT_EQ(brush.GetOffsetCount(), 21u - 1u + 4u);
  int centre = 0;
  for (uint32_t k = 0; k < brush.GetOffsetCount(); ++k) centre += brush.GetOffsets()[k] == 0;
  EXPECT_EQ(centre, 4);
}

TEST(MEditBrush, UnknownShapeHasNoOffsets) {
  MEditBrush brush;
  // A shape that is neither square nor circle still counts as a successful build, so a true result
  // doesn't promise that there are offsets.
  EXPECT_TRUE(brush.Rebuild(5, 5, 64, 7));
  EXPECT_EQ(brush.GetOffsetCount(), 0u);
}

TEST(MEditBrush, RowLengthWhoseOffsetsOverflowIsRefused) {
  MEditBrush brush;
  // The furthest row is 511 rows from the centre, and 511 * 21474836 is about 11 billion, well
  // past what a 32-bit offset holds. The refusal also drops the offsets of the new brush, leaving
  // none behind for a row length they don't fit.
  EXPECT_FALSE(brush.Rebuild(1023, 1023, INT32_MAX / 100, MEditBrush::kSquare));
  EXPECT_EQ(brush.GetOffsetCount(), 0u);
}

TEST(MEditBrush, SetSizeLimitsWithoutRebuilding) {
  struct Case {
    bool sameSize;
    float aspect;
    int width, height, maxWidth, maxHeight;
    bool changed;
    int wantWidth, wantHeight;
  };
  // The result tells whether the normalised size differs from the current one, not whether the
  // arguments do: asking for 4 on a 3x3 brush returns false. With same size on, the smaller of the
  // two maxima limits both sides.
  const Case cases[] = {
      {true, 1.0f, 3, 99, 512, 512, false, 3, 3},    // same as the new brush
      {true, 1.0f, 4, 99, 512, 512, false, 3, 3},    // 4 becomes 3
      {true, 1.0f, 0, 0, 512, 512, true, 1, 1},      // 0 becomes 1
      {true, 1.0f, 600, 1, 512, 100, true, 99, 99},  // the smaller maximum, made odd
      {false, 1.0f, 600, 600, 512, 100, true, 511, 99},
      {false, 2.0f, 9, 9, 512, 512, true, 9, 3},     // 9 / 2 = 4.5 → 4 → 3
      {true, 1.0f, 9, 1, 0, 0, true, 1, 1},          // an empty raster: at least 1
      {true, 1.0f, 2000, 1, 4096, 4096, true, 1023, 1023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " max " << c.maxWidth << "x"
                                    << c.maxHeight);
    MEditBrush brush;
    brush.SetSameSize(c.sameSize);
    brush.SetAspect(c.aspect);
    const uint32_t offsetsBefore = brush.GetOffsetCount();
    EXPECT_EQ(brush.SetSize(c.width, c.height, c.maxWidth, c.maxHeight), c.changed);
    EXPECT_EQ(brush.GetWidth(), c.wantWidth);
    EXPECT_EQ(brush.GetHeight(), c.wantHeight);
    EXPECT_EQ(brush.GetOffsetCount(), offsetsBefore);
    // A changed size makes the brush count as not built, even for its old row length, and this is
    // how a later stamp knows that the offsets are stale.
    EXPECT_EQ(brush.IsBuiltFor(512), !c.changed);
  }
}

TEST(MBrushRaster, ResizeClearsEveryByte) {
  MBrushRaster raster;
  ASSERT_TRUE(raster.Resize(4, 3, 0));
  // Index 5 is pixel (1, 1) in rows of 4 but (2, 1) in rows of 3, so a byte left over would turn
  // up at another place.
  raster.GetData()[5] = 9;
  ASSERT_TRUE(raster.Resize(3, 4, 0));  // same count: the buffer stays, the bytes are cleared
  for (uint32_t i = 0; i < raster.GetElementCount(); ++i) EXPECT_EQ(raster.GetData()[i], 0);
  EXPECT_EQ(raster.GetSize(0), 3u);
}

TEST(MBrushRaster, StampMovesTheCentreInsideAndWritesTheFootprint) {
  MBrushRaster raster;
  ASSERT_TRUE(raster.Resize(7, 6, 0));
  MEditBrush brush;
  ASSERT_TRUE(brush.Rebuild(5, 5, 7, MEditBrush::kCircle));
  int32_t x = 0, y = 0;
  // x and y are both input and output. The radius is 2, so in a 7x6 raster the centre may lie at x
  // 2 to 4 and y 2 to 3; (0, 0) becomes (2, 2), and (100, -3) below becomes (4, 2).
  ASSERT_TRUE(raster.Stamp(brush, x, y, 1));
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 2);
  const std::vector<std::string> want = {
      ".111...", "11111..", "11111..", "11111..", ".111...", ".......",
  };
  // The centre reads 1 although the circle lists it four times, because stamping stores the value
  // instead of adding it.
  EXPECT_EQ(Picture(raster), want);
  x = 100;
  y = -3;
  ASSERT_TRUE(raster.Stamp(brush, x, y, 2));
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 2);
}

TEST(MBrushRaster, OnePixelBrushesStampTheCentreOnly) {
  for (uint16_t shape : {MEditBrush::kSquare, MEditBrush::kCircle}) {
    MBrushRaster raster;
    ASSERT_TRUE(raster.Resize(5, 5, 0));
    MEditBrush brush;
    ASSERT_TRUE(brush.Rebuild(1, 1, 5, shape));
    int32_t x = 3, y = 1;
    ASSERT_TRUE(raster.Stamp(brush, x, y, 1));
    uint32_t set = 0;
    // The sum equals the number of stamped pixels because the value stamped is 1.
    for (uint32_t i = 0; i < 25; ++i) set += raster.GetData()[i];
    EXPECT_EQ(set, 1u);
    EXPECT_EQ(raster.GetData()[1 * 5 + 3], 1);
  }
}

// A brush built for rows of 512 stamped into the 256 × 100 raster of a sagittal plane: it is
// rebuilt for 256 first, so the stamp stays inside the raster (ASan watches the bytes).
TEST(MBrushRaster, StrideMismatchRebuildsForTheRaster) {
  MBrushRaster raster;
  ASSERT_TRUE(raster.Resize(256, 100, 0));
  MEditBrush brush;
  ASSERT_TRUE(brush.Rebuild(21, 21, 512, MEditBrush::kSquare));
  int32_t x = 255, y = 99;
  // The radius of 10 moves the centre to (245, 89), index 23029. With offsets for rows of 512, ten
  // rows down would add 5120 and reach 28149, past the 25600 bytes of the raster.
  ASSERT_TRUE(raster.Stamp(brush, x, y, 1));
  EXPECT_EQ(brush.GetRowStride(), 256);
  EXPECT_EQ(x, 245);
  EXPECT_EQ(y, 89);
  uint32_t set = 0;
  for (uint32_t i = 0; i < raster.GetElementCount(); ++i) set += raster.GetData()[i];
  EXPECT_EQ(set, 21u * 21u);
  // The opposite corners of the square, (255, 99) and (235, 79), are set, and the row just above
  // it is untouched.
  EXPECT_EQ(raster.GetData()[99 * 256 + 255], 1);
  EXPECT_EQ(raster.GetData()[79 * 256 + 235], 1);
  EXPECT_EQ(raster.GetData()[78 * 256 + 235], 0);
}

TEST(MBrushRaster, SetSizeSinceTheBuildRebuildsBeforeStamping) {
  MBrushRaster raster;
  ASSERT_TRUE(raster.Resize(32, 32, 0));
  MEditBrush brush;
  ASSERT_TRUE(brush.Rebuild(3, 3, 32, MEditBrush::kSquare));
  ASSERT_TRUE(brush.SetSize(7, 7, 32, 32));
  int32_t x = 10, y = 10;
  ASSERT_TRUE(raster.Stamp(brush, x, y, 1));
  uint32_t set = 0;
  for (uint32_t i = 0; i < raster.GetElementCount(); ++i) set += raster.GetData()[i];
  // The stale 3x3 offsets would have set only 9 bytes.
  EXPECT_EQ(set, 49u);
}

TEST(MBrushRaster, BrushLargerThanTheRasterStampsNothing) {
  struct Case {
    uint32_t nx, ny;
    int width, height;
  };
  // Brush sizes are odd, so 101 and 257 are the smallest that exceed 100 rows and 256 columns. The
  // third case fails on width alone, which needs same size off to keep its height at 1.
  const Case cases[] = {{512, 512, 600, 600}, {256, 100, 101, 101}, {256, 100, 257, 1},
                        {0, 0, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " on " << c.nx << "x" << c.ny);
    MBrushRaster raster;
    raster.Resize(c.nx, c.ny, 0);
    MEditBrush brush;
    brush.SetSameSize(false);
    brush.Rebuild(c.width, c.height, 512, MEditBrush::kCircle);
    int32_t x = 7, y = 8;
    EXPECT_FALSE(raster.Stamp(brush, x, y, 1));
    // A refused stamp leaves the caller's centre where it was, so the position is moved only when
    // something is written.
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    for (uint32_t i = 0; i < raster.GetElementCount(); ++i) ASSERT_EQ(raster.GetData()[i], 0);
  }
}

TEST(MBrushRaster, StampIntoABufferASharerShrankWritesNothing) {
  MBrushRaster raster;
  ASSERT_TRUE(raster.Resize(64, 64, 0));
  MNdArray<uint8_t> sharer(raster);
  // The sharer shrinks the common buffer to 16 bytes while the raster still reports 64x64. Pixel
  // (30, 30) would be index 1950, so Stamp has to check the buffer's real length and not just its
  // own dimensions.
  ASSERT_TRUE(sharer.SetSize(4, 4, 0));
  MEditBrush brush;
  int32_t x = 30, y = 30;
  EXPECT_FALSE(raster.Stamp(brush, x, y, 1));
}

TEST(MBrushRaster, ThresholdMarkedComparesTheTwelveBitValues) {
  MBrushRaster raster;
  ASSERT_TRUE(raster.Resize(7, 1, 0));
  // Only bytes marked 2 are decided by the threshold, becoming 1 or 0. Marks 0 and 1 stay, even
  // where the grey value says otherwise: 3000 stays unselected and 10 stays selected.
  const uint8_t marks[7] = {0, 1, 2, 2, 2, 2, 2};
  for (int i = 0; i < 7; ++i) raster.GetData()[i] = marks[i];
  MNdArray<uint16_t> grey;
  ASSERT_TRUE(grey.SetSize(7, 1, 0));
  // 1248 lies below the default pair (1250, 4095) although the grey window may map both to
  // one byte; values above 4095 count as 4095.
  const uint16_t values[7] = {3000, 10, 1248, 1250, 4095, 60000, 1249};
  for (int i = 0; i < 7; ++i) grey.GetData()[i] = values[i];
  raster.ThresholdMarked(grey, 1250, 4095);
  // Both limits are inclusive, so 1250 and 4095 are selected and 1249 is not. 60000 counts as 4095
  // and is selected too.
  const uint8_t want[7] = {0, 1, 0, 1, 1, 1, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(raster.GetData()[i], want[i]) << i;
}

TEST(MBrushRaster, ThresholdMarkedStopsAtTheShorterWalkAndLowAboveHighSelectsNothing) {
  MBrushRaster raster;
  ASSERT_TRUE(raster.Resize(4, 1, 0));
  for (int i = 0; i < 4; ++i) raster.GetData()[i] = 2;
  MNdArray<uint16_t> grey;
  ASSERT_TRUE(grey.SetSize(2, 1, 0));
  grey.GetData()[0] = 1500;
  grey.GetData()[1] = 1500;
  // No value is both at least 1300 and at most 1200, so the two marks that have a grey value
  // become 0. The other two have none and keep their 2.
  raster.ThresholdMarked(grey, 1300, 1200);
  EXPECT_EQ(raster.GetData()[0], 0);
  EXPECT_EQ(raster.GetData()[1], 0);
  EXPECT_EQ(raster.GetData()[2], 2);
  EXPECT_EQ(raster.GetData()[3], 2);
}

using vx::platform::testing::Canvas;

TEST(MEditBrushOutline, DrawingTwiceLeavesTheBytesAsTheyWere) {
  for (uint16_t shape : {MEditBrush::kSquare, MEditBrush::kCircle}) {
    for (uint16_t bits : {uint16_t(8), uint16_t(32)}) {
      SCOPED_TRACE(testing::Message() << "shape " << shape << " bits " << bits);
      Canvas canvas(40, 30, bits);
      canvas.Clear(bits == 8 ? 77 : RGB(10, 200, 30));
      // A varied background shows that the second drawing restores differing colours and not
      // merely one flat fill.
      for (int k = 0; k < 40; ++k) canvas.dc().SetPixel(k, k % 30, RGB(k * 6, 255 - k, 3 * k));
      const std::vector<uint32_t> before = canvas.Pixels();
      MEditBrush brush;
      ASSERT_TRUE(brush.Rebuild(11, 7, 40, shape));
      brush.SetSameSize(false);
      ASSERT_TRUE(brush.Rebuild(11, 7, 40, shape));
      brush.DrawOutline(canvas.dc(), 20, 15, false, 0);
      EXPECT_NE(canvas.Pixels(), before);
      EXPECT_TRUE(brush.IsOutlineShown());
      // The rectangle is the footprint grown by one pixel, with right and bottom exclusive: 20 - 5
      // - 1 = 14 and 20 + 5 + 1 + 1 = 27 across, 15 - 3 - 1 = 11 and 15 + 3 + 1 + 1 = 20 down.
      EXPECT_EQ(brush.GetLastRect(), CRect(14, 11, 27, 20));
      // Drawing again at the same place without asking for an erase cancels the outline. The
      // colour 0 matters here, since a solid fill would overwrite the background for good.
      brush.DrawOutline(canvas.dc(), 20, 15, false, 0);
      EXPECT_EQ(canvas.Pixels(), before);
    }
  }
}

TEST(MEditBrushOutline, MovingErasesTheOldOutlineAndRestoresTheDeviceContext) {
  Canvas moved(60, 40), direct(60, 40);
  MEditBrush brush;
  ASSERT_TRUE(brush.Rebuild(9, 9, 60, MEditBrush::kCircle));
  // A mapping with an offset origin: the rectangle is taken to device coordinates.
  moved.dc().SetViewportOrg(5, 3);
  brush.DrawOutline(moved.dc(), 10, 10, false, 0);
  EXPECT_EQ(brush.GetLastRect(), CRect(5 + 10 - 4 - 1, 3 + 10 - 4 - 1, 5 + 10 + 5 + 1, 3 + 10 + 5 + 1));
  // Passing true removes the outline last drawn before drawing the new one. The canvas must then
  // match one where only the second outline was ever drawn, so any remnant of the first shows up.
  brush.DrawOutline(moved.dc(), 30, 20, true, 0);
  EXPECT_EQ(moved.dc().GetViewportOrg(), CPoint(5, 3));
  EXPECT_EQ(moved.dc().GetROP2(), R2_COPYPEN);

  MEditBrush other;
  ASSERT_TRUE(other.Rebuild(9, 9, 60, MEditBrush::kCircle));
  direct.dc().SetViewportOrg(5, 3);
  other.DrawOutline(direct.dc(), 30, 20, false, 0);
  EXPECT_EQ(moved.Pixels(), direct.Pixels());
}

TEST(MEditBrushOutline, FillAndRedraw) {
  Canvas canvas(30, 30);
  MEditBrush brush;
  ASSERT_TRUE(brush.Rebuild(7, 7, 30, MEditBrush::kSquare));
  brush.Redraw(canvas.dc(), RGB(255, 0, 0));  // nothing shown: nothing drawn
  EXPECT_EQ(canvas.At(15, 15), 0xFFFFFFu);
  brush.DrawOutline(canvas.dc(), 15, 15, false, RGB(255, 0, 0));
  // At gives red in the high byte, while RGB packs red in the low byte, so RGB(255, 0, 0) reads
  // back as 0xFF0000.
  EXPECT_EQ(canvas.At(15, 15), 0xFF0000u);
  canvas.Clear(RGB(255, 255, 255));  // the view repainted
  // Repainting wiped the outline's pixels but not the brush's record of it, so Redraw puts it back
  // at the remembered place without erasing first. An erase here would draw a stray outline
  // instead.
  brush.Redraw(canvas.dc(), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(15, 15), 0x0000FFu);
  // The left edge is 15 - 3 - 1 = 11, one pixel outside the filled columns 12 to 18, so this pixel
  // can only come from the outline.
  EXPECT_NE(canvas.At(brush.GetLastRect().left, 15), 0xFFFFFFu);
  EXPECT_TRUE(brush.IsOutlineShown());
}

TEST(MEditBrushOutline, RedrawAreaJoinsTheShownOutlineAndTheNewPlace) {
  MEditBrush brush;
  ASSERT_TRUE(brush.Rebuild(5, 5, 64, MEditBrush::kCircle));
  // The new place gets a margin of 10 around its footprint: 20 - 2 - 10 = 8 and 20 + 2 + 1 + 10 =
  // 33.
  EXPECT_EQ(brush.RedrawArea(20, 20), CRect(8, 8, 33, 33));
  Canvas canvas(64, 64);
  brush.DrawOutline(canvas.dc(), 50, 50, false, 0);
  // The shown outline joins with its own rectangle, 47 to 54, without the margin of 10, so the
  // union ends at 54.
  EXPECT_EQ(brush.RedrawArea(20, 20), CRect(8, 8, 54, 54));
}

}  // namespace
