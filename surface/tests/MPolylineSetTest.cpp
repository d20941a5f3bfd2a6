/*
 * Exercises a set of slices whose polylines are handles to point blocks: sizing, boxes, copying,
 * naming and the clip record that goes with them. The tests build blocks with a helper, add them
 * through GetSlice and then read the box of the set. Boxes are cached at each level, from block to
 * slice to set, so a changed point reaches the set only through an explicit recompute. The palette
 * counter is shared by the whole program, so its test works from the value it finds.
 */
#include "surface/polylines/MPolylineSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include "foundation/MObjectRef.h"
#include "surface/polylines/IVParSetPolyline2D.h"

namespace {

// The points go into a malloc block that is handed to Attach and not freed here.
MPointBlockList Polyline(std::initializer_list<Point2i> points, int32_t z) {
  auto* block = static_cast<Point2i*>(std::malloc(points.size() * sizeof(Point2i)));
  size_t i = 0;
  for (const Point2i& p : points) block[i++] = p;
  MPointBlockList handle;
  handle.Get()->Attach(block, uint32_t(points.size()), z);
  return handle;
}

TEST(MPolylineSetTest, ANewSetHasNoSlicesAndTheDefaultAttributes) {
  MPolylineSet set;
  EXPECT_EQ(set.GetSliceCount(), 0u);
  // The empty range is inverted, minimum above maximum, so that the first height merged in
  // replaces both ends.
  EXPECT_EQ(set.minZ, 0x7FFFFFFF);
  EXPECT_EQ(set.maxZ, int32_t(0x80000000));
  EXPECT_EQ(set.attributes.color, MColor(255, 128, 0, 0));
  EXPECT_EQ(set.attributes.penStyle, 0);
  EXPECT_EQ(set.attributes.mixMode, 13);
  EXPECT_EQ(set.attributes.penWidth, 1);
  EXPECT_TRUE(set.attributes.name == "");
  // The attributes are themselves an IVParBaseLine, and the checked cast gives back the same
  // address.
  EXPECT_EQ(IVParBaseLine::From(&set.attributes), &set.attributes);
  EXPECT_EQ(set.FirstSliceWithSeveral(), -1);
}

TEST(MPolylineSetTest, SlicesAreSizedKeptAndFilled) {
  MPolylineSet set;
  ASSERT_TRUE(set.SetSliceCount(3));
  ASSERT_TRUE(set.GetSlice(1).AddPolyline(Polyline({{0, 0}, {5, 5}}, 10)));
  // This pointer only serves to show that Alloc with an equal count leaves the slices in place;
  // after Resize the test goes through GetSlice again.
  MSetPolyLine2D* second = &set.GetSlice(1);
  // The same count changes nothing; a larger one keeps the slices.
  ASSERT_TRUE(set.Alloc(3));
  EXPECT_EQ(&set.GetSlice(1), second);
  ASSERT_TRUE(set.Resize(5));
  EXPECT_EQ(set.GetSliceCount(), 5u);
  EXPECT_EQ(set.GetSlice(1).GetCount(), 1u);
  EXPECT_EQ(set.GetSlice(4).GetCount(), 0u);
  EXPECT_EQ(set.GetSlice(4).z, MPointBlock::kUnsetHeight);
  ASSERT_TRUE(set.Resize(2));
  EXPECT_EQ(set.GetSlice(1).GetCount(), 1u);
  // Alloc with another count gives new empty slices.
  ASSERT_TRUE(set.Alloc(4));
  EXPECT_EQ(set.GetSlice(1).GetCount(), 0u);
  set.Free();
  EXPECT_EQ(set.GetSliceCount(), 0u);
}

TEST(MPolylineSetTest, BoxesCountOnlySlicesWithPolylines) {
  MPolylineSet set;
  ASSERT_TRUE(set.SetSliceCount(4));
  ASSERT_TRUE(set.GetSlice(0).AddPolyline(Polyline({{0, 0}, {10, 20}}, 100)));
  ASSERT_TRUE(set.GetSlice(2).AddPolyline(Polyline({{-5, 3}, {1, 1}}, 300)));
  // An empty slice with a box of its own (from a file) does not count.
  set.GetSlice(3).minX = -1000;
  // Were this slice counted, minX would be -1000 and maxZ 900 instead of -5 and 300.
  set.GetSlice(3).z = 900;
  set.RecomputeBoxes();
  EXPECT_EQ(set.minX, -5);
  EXPECT_EQ(set.maxX, 10);
  EXPECT_EQ(set.minY, 0);
  EXPECT_EQ(set.maxY, 20);
  EXPECT_EQ(set.minZ, 100);
  EXPECT_EQ(set.maxZ, 300);

  // UpdateBox takes the slices' boxes as they are: moved points count only after a recompute,
  // and a slice's box never shrinks.
  MPointBlock& moved = *set.GetSlice(0).GetPolyline(0).Get();
  // Writing through GetPoints bypasses both cached boxes. The point (10, 20) becomes (50, 2), so
  // maxX rises to 50 after the recompute, while maxY stays 20 although no point has that y any
  // more.
  moved.GetPoints()[1] = Point2i(50, 2);
  set.UpdateBox();
  EXPECT_EQ(set.maxX, 10);
  set.RecomputeBoxes();
  EXPECT_EQ(set.maxX, 50);
  EXPECT_EQ(set.maxY, 20);
}

TEST(MPolylineSetTest, CopiesAreDeepAndKeepTheirAttributes) {
  MPolylineSet source;
  ASSERT_TRUE(source.SetSliceCount(2));
  MPointBlockList line = Polyline({{1, 1}, {2, 2}}, 7);
  ASSERT_TRUE(source.GetSlice(1).AddPolyline(line));
  ASSERT_TRUE(source.GetSlice(1).AddPolyline(Polyline({{3, 3}}, 7)));
  source.RecomputeBoxes();
  source.attributes.name = "Source";
  // The result is a slice index: slice 0 is empty and slice 1 holds two polylines. With no such
  // slice it is -1.
  EXPECT_EQ(source.FirstSliceWithSeveral(), 1);

  MPolylineSet target;
  target.attributes.name = "Target";
  ASSERT_TRUE(target.AssignSlices(source));
  EXPECT_TRUE(target.attributes.name == "Target");
  ASSERT_EQ(target.GetSliceCount(), 2u);
  EXPECT_EQ(target.GetSlice(1).GetCount(), 2u);
  // ContainsPolyline goes by the identity of the block, so the copied polyline with equal points
  // is not found.
  EXPECT_FALSE(target.GetSlice(1).ContainsPolyline(line));
  EXPECT_EQ(target.maxZ, 7);

  MPolylineSet copied(source);
  // The copy constructor takes slices and box but not the name "Source".
  EXPECT_TRUE(copied.attributes.name == "");
  EXPECT_EQ(copied.GetSlice(1).GetCount(), 2u);
  EXPECT_EQ(copied.maxX, 3);

  // CopySlices grows only and leaves the box.
  MPolylineSet larger;
  ASSERT_TRUE(larger.SetSliceCount(3));
  ASSERT_TRUE(larger.CopySlices(source));
  // The source has two slices; the third one here stays.
  EXPECT_EQ(larger.GetSliceCount(), 3u);
  EXPECT_EQ(larger.GetSlice(1).GetCount(), 2u);
  EXPECT_EQ(larger.maxX, MPointBlock::kEmptyMax);
  MPolylineSet fresh;
  ASSERT_TRUE(fresh.CopySlices(source));
  EXPECT_EQ(fresh.GetSliceCount(), 2u);
}

TEST(MPolylineSetTest, NamesAndThePaletteCycle) {
  const MColor palette[16] = {
      {255, 255, 0},   {0, 255, 255},   {255, 0, 255},  {255, 128, 0},
      {255, 0, 0},     {0, 0, 255},     {128, 128, 64}, {128, 64, 128},
      {255, 128, 128}, {128, 128, 255}, {96, 128, 64},  {96, 64, 128},
      {64, 64, 96},    {96, 96, 64},    {64, 128, 96},  {0, 255, 0},
  };
  for (int i = 0; i < 16; ++i) EXPECT_EQ(MPolylineSet::PaletteColour(i), palette[i]) << i;

  // The counter runs on over the whole program: the 17th set takes the entry of the first.
  const int first = MPolylineSet::NextPaletteEntry();
  MPolylineSet sets[18];
  // Each call uses up one palette entry, while constructing the sets uses none. Indices 0 to 15
  // give "Set 1" to "Set 16"; from 16 on the name is "Selection" with the index less 15.
  for (uint32_t i = 0; i < 18; ++i) sets[i].InitNameAndColour(i);
  EXPECT_TRUE(sets[0].attributes.name == "Set 1");
  EXPECT_TRUE(sets[15].attributes.name == "Set 16");
  EXPECT_TRUE(sets[16].attributes.name == "Selection 1");
  EXPECT_TRUE(sets[17].attributes.name == "Selection 2");
  EXPECT_EQ(sets[0].attributes.color, palette[first]);
  EXPECT_EQ(sets[16].attributes.color, sets[0].attributes.color);
  EXPECT_EQ(sets[1].attributes.color, palette[(first + 1) % 16]);
  EXPECT_EQ(sets[0].attributes.color.kind, 0);
  // NextPaletteEntry only looks at the counter, or sets[0] would not have got palette[first]. With
  // first = 0 the 18 sets leave it at 2.
  EXPECT_EQ(MPolylineSet::NextPaletteEntry(), (first + 18) % 16);
}

TEST(IVParSetPolyline2DTest, AClipRecordWithASlab) {
  MObjectRef record("IVParSetPolyline2D");
  IVParSetPolyline2D* slab = IVParSetPolyline2D::From(record.GetObject());
  ASSERT_NE(slab, nullptr);
  // The slab record is also a clip record, so code that knows only IVParClip can take it.
  EXPECT_EQ(IVParClip::From(record.GetObject()), slab);
  EXPECT_EQ(slab->normal[0], 1.0f);
  EXPECT_EQ(slab->enabled, 1);
  slab->point[2] = 1500.0f;
  slab->thickness = 0.75f;
  slab->overrideFlag = 1;
  MObjectRef copy;
  // CreateLike has to carry over the fields changed above, not just make a default object of the
  // same class.
  ASSERT_TRUE(copy.CreateLike(record));
  IVParSetPolyline2D* made = IVParSetPolyline2D::From(copy.GetObject());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->point[2], 1500.0f);
  EXPECT_EQ(made->thickness, 0.75f);
  EXPECT_EQ(made->overrideFlag, 1);
}

}  // namespace
