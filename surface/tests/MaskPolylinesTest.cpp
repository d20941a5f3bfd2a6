/*
 * Checks the contours traced from a mask and stored as polylines, one slice per image. DiskMasks
 * supplies a volume and segmentation with a disk of chosen radius in each slice, and the expected
 * heights and areas. ExtractContours fills a whole set, UpdateContours redoes one slice of a set
 * already extracted, and the last test feeds hand-made layers to the functions that copy a layer
 * into a slice.
 */
#include "surface/polylines/MaskPolylines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "surface/tests/DiskMasks.h"
#include "surface/polylines/MPolylineSet.h"
#include "surface/polylines/MSetPolyLine2D.h"

namespace {

constexpr uint16_t kMask = 2;

// Adds up EnclosedArea over the polylines and takes the absolute value of the sum, not of the
// parts. The caller thus need not know the winding, and parts of opposite sign reduce the total.
double SliceArea(MSetPolyLine2D& slice) {
  double area = 0.0;
  for (uint32_t i = 0; i < slice.GetCount(); ++i) {
    const MPointBlock& block = *slice.GetPolyline(i).Get();
    std::vector<int32_t> xy;
    for (uint32_t k = 0; k < block.GetCount(); ++k) {
      xy.push_back(block.GetPoints()[k].x);
      xy.push_back(block.GetPoints()[k].y);
    }
    area += EnclosedArea(xy.data(), int32_t(block.GetCount()));
  }
  return std::fabs(area);
}

// A layer with the given polylines, each a list of x, y values.
void FillLayer(MSliceLayer& layer, int32_t z, const std::vector<std::vector<int32_t>>& lines) {
  layer.Init();
  layer.z = z;
  // tail points at the link to be filled next, first the head and then the last node's next. This
  // keeps the polylines in the order given without a special case for the first.
  MPolyline** tail = &layer.polylines.head;
  for (const std::vector<int32_t>& xy : lines) {
    auto* node = new MPolyline;
    node->count = int32_t(xy.size() / 2);
    // Two 4-byte values per point. An empty list gives a node with count 0 and no memory, which
    // the append test uses.
    node->points = xy.empty() ? nullptr : static_cast<int32_t*>(std::malloc(xy.size() * 4));
    std::copy(xy.begin(), xy.end(), node->points);
    *tail = node;
    tail = &node->next;
    ++layer.polylines.count;
  }
}

TEST(MaskPolylines, ExtractingDisksGivesASlicePerImageWithItsAreaAndHeight) {
  for (uint16_t upper : {uint16_t(4095), uint16_t(3800)}) {
    SCOPED_TRACE(upper);
    DiskMasks disks;
    // Radius 0 means no disk. The empty first and last slices show that slices without contours
    // keep their place and height.
    disks.Build({0.0f, 5.0f, 8.5f, 11.0f, 0.0f}, kMask, upper);
    MPolylineSet set;
    // Room for two slices only: the extraction has to bring the set to the volume's five by
    // itself.
    ASSERT_TRUE(set.Alloc(2));
    ASSERT_TRUE(ExtractContours(set, disks.volume, disks.segmentation, kMask, disks.window));
    ASSERT_EQ(set.GetSliceCount(), 5u);
    for (uint32_t s = 0; s < 5; ++s) {
      SCOPED_TRACE(s);
      MSetPolyLine2D& slice = set.GetSlice(s);
      EXPECT_EQ(slice.z, disks.Height(s));
      if (disks.radii[s] == 0.0f) {
        EXPECT_EQ(slice.GetCount(), 0u);
        continue;
      }
      ASSERT_EQ(slice.GetCount(), 1u);
      const MPointBlock& block = *slice.GetPolyline(0).Get();
      EXPECT_EQ(block.z, disks.Height(s));
      EXPECT_EQ(block.closed, 1);
      // The outline runs between pixels, so its area is compared with the disk's within a
      // tolerance that depends on the slice.
      EXPECT_NEAR(SliceArea(slice), disks.DiskArea(s), disks.Ring(s));
    }
    // The set's box covers the slices with polylines only.
    EXPECT_EQ(set.minZ, disks.Height(1));
    EXPECT_EQ(set.maxZ, disks.Height(3));
    EXPECT_LT(set.minX, set.maxX);
  }
}

TEST(MaskPolylines, ExtractingAgainReplacesTheSlices) {
  DiskMasks disks;
  disks.Build({4.0f, 6.0f}, kMask, 4095);
  MPolylineSet set;
  ASSERT_TRUE(ExtractContours(set, disks.volume, disks.segmentation, kMask, disks.window));
  ASSERT_TRUE(ExtractContours(set, disks.volume, disks.segmentation, kMask, disks.window));
  // Appending instead of replacing would give 2 here.
  EXPECT_EQ(set.GetSlice(0).GetCount(), 1u);
  EXPECT_EQ(set.GetSlice(1).GetCount(), 1u);
}

TEST(MaskPolylines, AnEmptyMaskGivesSlicesWithHeightsAndNoPolylines) {
  DiskMasks disks;
  disks.Build({4.0f, 6.0f, 7.0f}, kMask, 4095);
  MPolylineSet set;
  // The mask beside the one built has no pixels. That counts as success, unlike the index 16
  // refused in the next test.
  ASSERT_TRUE(ExtractContours(set, disks.volume, disks.segmentation, kMask + 1, disks.window));
  ASSERT_EQ(set.GetSliceCount(), 3u);
  for (uint32_t s = 0; s < 3; ++s) {
    EXPECT_EQ(set.GetSlice(s).GetCount(), 0u);
    EXPECT_EQ(set.GetSlice(s).z, disks.Height(s));
  }
  // No polyline ever widened the box, so its minimum still has the starting value.
  EXPECT_EQ(set.minZ, MPointBlock::kEmptyMin);
}

TEST(MaskPolylines, ExtractionRefusedByTheTracerLeavesNoSlices) {
  DiskMasks disks;
  disks.Build({4.0f}, kMask, 4095);
  MPolylineSet set;
  // Three slices are there beforehand, so the 0 below shows that a refused extraction empties the
  // set as well.
  ASSERT_TRUE(set.Alloc(3));
  EXPECT_FALSE(ExtractContours(set, disks.volume, disks.segmentation, 16, disks.window));
  EXPECT_EQ(set.GetSliceCount(), 0u);
}

TEST(MaskPolylines, UpdatingOneSliceFollowsTheEditedMask) {
  DiskMasks disks;
  disks.Build({5.0f, 8.0f, 6.0f}, kMask, 4095);
  MPolylineSet set;
  ASSERT_TRUE(ExtractContours(set, disks.volume, disks.segmentation, kMask, disks.window));
  // The box and the polylines as extracted, for telling what an update leaves alone.
  const int32_t box[6] = {set.minX, set.maxX, set.minY, set.maxY, set.minZ, set.maxZ};
  const MPointBlockList before0 = set.GetSlice(0).GetPolyline(0);
  const MPointBlockList before2 = set.GetSlice(2).GetPolyline(0);

  // Slice 1 loses its mask: the update empties it and gives it its height again.
  ASSERT_TRUE(disks.segmentation.ClearMaskSlice(1u << kMask, 1));
  // Overwrites the height so that the check below can only pass if the update sets it again.
  set.GetSlice(1).z = 0;
  ASSERT_TRUE(UpdateContours(set, disks.volume, disks.segmentation, kMask, 1, disks.window));
  EXPECT_EQ(set.GetSlice(1).GetCount(), 0u);
  EXPECT_EQ(set.GetSlice(1).z, disks.Height(1));
  // Slice 0 gets a second disk of mask pixels: two polylines in place of one.
  for (uint16_t y = 2; y < 6; ++y)
    ASSERT_TRUE(disks.segmentation.GetRow(y, 0)->InsertRun(2, 5, 1u << kMask, 0));
  ASSERT_TRUE(UpdateContours(set, disks.volume, disks.segmentation, kMask, 0, disks.window));
  EXPECT_EQ(set.GetSlice(0).GetCount(), 2u);
  EXPECT_FALSE(set.GetSlice(0).ContainsPolyline(before0));
  // The other slice and the set's box stay.
  EXPECT_TRUE(set.GetSlice(2).ContainsPolyline(before2));
  EXPECT_EQ(set.GetSliceCount(), 3u);
  const int32_t after[6] = {set.minX, set.maxX, set.minY, set.maxY, set.minZ, set.maxZ};
  // Slice 1 held the largest disk and is now empty, yet the box is still the one from the
  // extraction: an update does not recompute it.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(after[k], box[k]);
}

TEST(MaskPolylines, UpdateRefusesImagesOutsideTheVolumeAndShortSets) {
  DiskMasks disks;
  disks.Build({5.0f, 6.0f, 7.0f}, kMask, 4095);
  MPolylineSet set;
  ASSERT_TRUE(ExtractContours(set, disks.volume, disks.segmentation, kMask, disks.window));
  // Images are numbered 0 to 2, so 3 is the first index beyond the volume; 0xFFFFFFFF is what -1
  // becomes when unsigned.
  EXPECT_FALSE(UpdateContours(set, disks.volume, disks.segmentation, kMask, 3, disks.window));
  EXPECT_FALSE(
      UpdateContours(set, disks.volume, disks.segmentation, kMask, 0xFFFFFFFF, disks.window));
  EXPECT_FALSE(UpdateContours(set, disks.volume, disks.segmentation, 16, 0, disks.window));
  MPolylineSet shorter;
  ASSERT_TRUE(shorter.Alloc(2));
  // Refused although slice 1 exists in this set: two slices do not match the volume's three
  // images.
  EXPECT_FALSE(UpdateContours(shorter, disks.volume, disks.segmentation, kMask, 1, disks.window));
  EXPECT_EQ(shorter.GetSlice(1).GetCount(), 0u);
  // The refused update named slice 0, whose polyline is still there.
  EXPECT_EQ(set.GetSlice(0).GetCount(), 1u);
}

TEST(MaskPolylines, AppendingALayerCopiesItsPolylinesInOrder) {
  MSliceLayer layer;
  // The first polyline ends on its starting point and so becomes closed, with the repeated point
  // kept in its count of 4. The third ends elsewhere and stays open.
  FillLayer(layer, 4200, {{0, 0, 10, 0, 10, 10, 0, 0}, {}, {5, 5, 7, 7}});
  MSetPolyLine2D slice;
  MPointBlockList earlier;
  earlier.Get()->Attach(static_cast<Point2i*>(std::calloc(1, sizeof(Point2i))), 1, 4200);
  ASSERT_TRUE(slice.AddPolyline(earlier));
  ASSERT_TRUE(AppendLayerToSlice(slice, layer));
  ASSERT_EQ(slice.GetCount(), 3u);  // the empty layer polyline is left out
  const MPointBlock& closed = *slice.GetPolyline(1).Get();
  EXPECT_EQ(closed.GetCount(), 4u);
  EXPECT_EQ(closed.closed, 1);
  EXPECT_EQ(closed.z, 4200);
  EXPECT_EQ(closed.maxX, 10);
  const MPointBlock& open = *slice.GetPolyline(2).Get();
  EXPECT_EQ(open.closed, 0);
  EXPECT_EQ(open.GetPoints()[1].y, 7);
  EXPECT_EQ(slice.z, 4200);
  EXPECT_EQ(slice.minX, 0);
  EXPECT_EQ(slice.maxY, 10);
  // The slice's points are its own.
  layer.polylines.head->points[0] = 99;
  EXPECT_EQ(closed.GetPoints()[0].x, 0);

  FillLayer(layer, -300, {{1, 2, 3, 4}});
  // closed and open refer to blocks of the old contents, so nothing may read them from here on.
  ASSERT_TRUE(ReplaceSliceWithLayer(slice, layer));
  ASSERT_EQ(slice.GetCount(), 1u);
  EXPECT_EQ(slice.GetPolyline(0).Get()->GetPoints()[1].x, 3);
  EXPECT_EQ(slice.z, -300);
  // An empty layer is a valid replacement: it removes the polylines and still sets the height.
  FillLayer(layer, 77, {});
  ASSERT_TRUE(ReplaceSliceWithLayer(slice, layer));
  EXPECT_EQ(slice.GetCount(), 0u);
  EXPECT_EQ(slice.z, 77);
}

}  // namespace
