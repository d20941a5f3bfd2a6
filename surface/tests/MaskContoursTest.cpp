/*
 * Builds disks of known radius as a mask in a small volume, traces them back into contours and
 * compares area, height and position with the disks. The order is the same throughout: Build fills
 * the volume and the segmentation, Begin ties the tracer to them and to one mask, and TraceSlice
 * then fills a layer for one slice at a time. A Begin that is refused leaves the tracer with no
 * slices, and after End it traces nothing more. The remaining tests cover empty masks, grey levels
 * outside the window and masks that reach the border.
 */
#include "surface/contours/MaskContours.h"

#include <gtest/gtest.h>

#include "surface/tests/DiskMasks.h"

namespace {

// The mask number the disks are built under. kMask + 1 serves below as a mask without any voxels.
constexpr uint16_t kMask = 5;

// One upper threshold and whether the tracer should treat it as a band, that is, with a limit
// above as well as below.
struct Road {
  const char* name;
  uint16_t upper;
  bool band;
};

class MaskContoursTest : public ::testing::TestWithParam<Road> {};

TEST_P(MaskContoursTest, DisksGiveTheirAreaAtTheirSlicesHeights) {
  DiskMasks disks;
  // The radii of 0 at both ends make slices without a disk, which must still report their height.
  disks.Build({0.0f, 6.0f, 9.5f, 12.0f, 3.0f, 0.0f}, kMask, GetParam().upper);
  MMaskContourTracer tracer;
  ASSERT_TRUE(tracer.Begin(disks.volume, disks.segmentation, kMask, disks.window));
  EXPECT_EQ(tracer.IsBand(), GetParam().band);
  ASSERT_EQ(tracer.GetSliceCount(), disks.radii.size());
  // One layer serves all slices. The last slice is empty and follows one with a contour, so its
  // null head also shows that TraceSlice drops the polylines of the slice before.
  MSliceLayer layer;
  for (uint32_t s = 0; s < tracer.GetSliceCount(); ++s) {
    SCOPED_TRACE(s);
    ASSERT_TRUE(tracer.TraceSlice(s, layer));
    EXPECT_EQ(layer.z, disks.Height(s));
    if (disks.radii[s] == 0.0f) {
      EXPECT_EQ(layer.polylines.head, nullptr);
      continue;
    }
    ASSERT_NE(layer.polylines.head, nullptr);
    EXPECT_EQ(layer.polylines.head->next, nullptr);
    EXPECT_EQ(layer.polylines.head->kind, kPolylineClosed);
    EXPECT_NEAR(LayerArea(layer), disks.DiskArea(s), disks.Ring(s));
  }
}

// 4095 is the upper threshold that puts no limit above; 4094, one less, already makes a band.
INSTANTIATE_TEST_SUITE_P(Roads, MaskContoursTest,
                         ::testing::Values(Road{"LowerOnly", 4095, false}, Road{"Band", 4094, true},
                                           Road{"NarrowBand", 3500, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaskContours, AnEmptyMaskGivesHeightsWithoutContours) {
  DiskMasks disks;
  disks.Build({4.0f, 4.0f, 4.0f}, kMask, 4095);
  MMaskContourTracer tracer;
  ASSERT_TRUE(tracer.Begin(disks.volume, disks.segmentation, kMask + 1, disks.window));
  MSliceLayer layer;
  for (uint32_t s = 0; s < 3; ++s) {
    ASSERT_TRUE(tracer.TraceSlice(s, layer));
    EXPECT_EQ(layer.polylines.head, nullptr);
    EXPECT_EQ(layer.z, disks.Height(s));
  }
}

TEST(MaskContours, LevelsOutsideTheGreyWindowAreKeptInsideTheBytes) {
  struct Case {
    uint16_t windowLow, windowHigh, upper;
    // The expected levels leave room on both sides: low stays within 1 … 253 and high is at least
    // low + 2. In the fourth row 3500 lies halfway up the window 3000 … 4000, hence 128.
    uint8_t low, high;
  } cases[] = {
      {0, 1000, 4095, 253, 255},   // the lower threshold above the window maps to 255
      {0, 1000, 3000, 253, 255},   // and the band too
      {3000, 4095, 4095, 1, 255},  // below the window: 0
      {3000, 4000, 3500, 1, 128},  // the band's high inside the window
      {3000, 3001, 3000, 1, 3},    // high maps to 0: at least low + 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.upper);
    DiskMasks disks;
    disks.window.SetRange(c.windowLow, c.windowHigh);
    disks.Build({8.0f}, kMask, c.upper);
    MMaskContourTracer tracer;
    ASSERT_TRUE(tracer.Begin(disks.volume, disks.segmentation, kMask, disks.window));
    EXPECT_EQ(tracer.GetLow(), c.low);
    EXPECT_EQ(tracer.GetHigh(), c.high);
    MSliceLayer layer;
    ASSERT_TRUE(tracer.TraceSlice(0, layer));
    ASSERT_NE(layer.polylines.head, nullptr);
    // The grey values no longer place the rim (the window flattens them); the mask still does.
    EXPECT_NEAR(LayerArea(layer), disks.DiskArea(0), 2.0 * disks.Ring(0));
  }
}

TEST(MaskContours, ContoursKeepClearOfTheSlicesFrame) {
  DiskMasks disks;
  disks.Build({30.0f}, kMask, 4095);  // the mask covers the whole slice
  MMaskContourTracer tracer;
  ASSERT_TRUE(tracer.Begin(disks.volume, disks.segmentation, kMask, disks.window));
  MSliceLayer layer;
  ASSERT_TRUE(tracer.TraceSlice(0, layer));
  ASSERT_NE(layer.polylines.head, nullptr);
  // Polyline coordinates are integers with 10000 steps to one unit of kPixelSize, so the last
  // column lies at (kColumns − 1) * unit.
  const int32_t unit = int32_t(DiskMasks::kPixelSize * 10000);
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next)
    for (int32_t i = 0; i < p->count; ++i) {
      // The comparisons are strict: even with the mask on the border pixels, no point may lie on
      // the first or last row or column.
      EXPECT_GT(p->X(i), 0);
      EXPECT_LT(p->X(i), (DiskMasks::kColumns - 1) * unit);
      EXPECT_GT(p->Y(i), 0);
      EXPECT_LT(p->Y(i), (DiskMasks::kRows - 1) * unit);
    }
}

TEST(MaskContours, BeginRefusesWhatCannotBeTraced) {
  struct Case {
    const char* name;
    uint16_t mask;
    // Damages one thing in disks that are otherwise valid, so a refusal can be put down to that
    // one thing. The first two cases change nothing and rely on the mask number alone.
    void (*spoil)(DiskMasks&);
  } cases[] = {
      {"mask 16", 16, [](DiskMasks&) {}},
      {"current mask", MMaskTable::kCurrentMask, [](DiskMasks&) {}},
      {"no pixel size", kMask, [](DiskMasks& d) { d.volume.GetGeometry().Get()->pixelSize = 0; }},
      {"pixel size NaN", kMask,
       [](DiskMasks& d) { d.volume.GetGeometry().Get()->pixelSize = std::nanf(""); }},
      {"segmentation of other rows", kMask,
       [](DiskMasks& d) {
         // Keeps the two slices of the built volume and differs in rows; the next case keeps the
         // rows and has three slices instead.
         ASSERT_TRUE(d.segmentation.Create(DiskMasks::kColumns, 8, 2, 0, 0, 0));
       }},
      {"segmentation of other slices", kMask,
       [](DiskMasks& d) {
         ASSERT_TRUE(d.segmentation.Create(DiskMasks::kColumns, DiskMasks::kRows, 3, 0, 0, 0));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, because spoil leaves the volume or segmentation changed.
    DiskMasks disks;
    disks.Build({5.0f, 5.0f}, kMask, 4095);
    c.spoil(disks);
    MMaskContourTracer tracer;
    EXPECT_FALSE(tracer.Begin(disks.volume, disks.segmentation, c.mask, disks.window));
    EXPECT_EQ(tracer.GetSliceCount(), 0u);
    MSliceLayer layer;
    EXPECT_FALSE(tracer.TraceSlice(0, layer));
  }
}

TEST(MaskContours, ASliceBeyondTheVolumeIsRefused) {
  DiskMasks disks;
  disks.Build({5.0f, 5.0f}, kMask, 4095);
  MMaskContourTracer tracer;
  ASSERT_TRUE(tracer.Begin(disks.volume, disks.segmentation, kMask, disks.window));
  MSliceLayer layer;
  // Two slices were built, so index 2 is the first one past the end.
  EXPECT_FALSE(tracer.TraceSlice(2, layer));
  EXPECT_EQ(layer.polylines.head, nullptr);
  // Slice 0 could be traced until here; after End even a valid index is refused.
  tracer.End();
  EXPECT_FALSE(tracer.TraceSlice(0, layer));
}

}  // namespace
