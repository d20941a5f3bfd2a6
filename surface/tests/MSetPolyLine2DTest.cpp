/*
 * Exercises a single slice of polylines: sharing and copying its blocks, its box, its file record
 * and its drawing. The record tests feed hand-built little-endian bytes through a memory file and
 * compare what is written back byte by byte. The drawing tests use a fixture with a small canvas,
 * an engine that records line segments and a clip record holding height and thickness. Device
 * coordinates come from the engine's object-to-device transform, so the expected pixels and
 * segments follow from the scaling set there.
 */
#include "surface/polylines/MSetPolyLine2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/MMemFile.h"
#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "objects/tests/RecordingEngine.h"
#include "platform/gdi/tests/GdiTestSupport.h"
#include "surface/polylines/IVParSetPolyline2D.h"

namespace {

using vx::platform::testing::Canvas;
using Bytes = std::vector<uint8_t>;

// Has to be set on a file before a record passes through it, as the expected bytes are built low
// byte first.
constexpr uint8_t kLittleEndian = 7;
// Stands both for a height not yet taken and for the maximum of an empty box.
constexpr int32_t kUnset = int32_t(0x80000000);

MPointBlockList Polyline(std::initializer_list<Point2i> points, int32_t z) {
  auto* block = static_cast<Point2i*>(std::malloc(points.size() * sizeof(Point2i)));
  size_t i = 0;
  for (const Point2i& p : points) block[i++] = p;
  MPointBlockList handle;
  handle.Get()->Attach(block, uint32_t(points.size()), z);
  return handle;
}

// The cast to unsigned makes the shifts well defined for negative values too, which come out in
// two's complement: 1500 gives DC 05 00 00, and -1 gives four bytes FF.
Bytes I32(std::initializer_list<int32_t> values) {
  Bytes out;
  for (int32_t v : values)
    for (int k = 0; k < 4; ++k) out.push_back(uint8_t(uint32_t(v) >> (8 * k)));
  return out;
}

// The left side is taken by value, so the sum can be built in it without touching the caller's
// bytes.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A memory file over bytes in little-endian order.
struct MemStream {
  // The file is opened on the member's buffer, not on the argument's. As bytes is declared before
  // file, it is destroyed after it and the buffer outlives the reader.
  explicit MemStream(Bytes data) : bytes(std::move(data)) {
    file.OpenRead(int32_t(bytes.size()), bytes.data());
    file.GetByteOrder().SetFileOrder(kLittleEndian);
  }
  Bytes bytes;
  MMemFile file;
};

// The bytes are copied out while the file still exists, since the buffer pointer comes from the
// local file.
Bytes Written(MSetPolyLine2D& slice) {
  MMemFile file;
  file.OpenWrite(0, nullptr);
  file.GetByteOrder().SetFileOrder(kLittleEndian);
  EXPECT_TRUE(slice.WriteRecord(file));
  const uint8_t* data = static_cast<const uint8_t*>(file.GetBuffer());
  return Bytes(data, data + file.GetLength());
}

// Gives the record the full length as its allowance. Reading appends to the slice, so a test that
// wants only the record's polylines has to pass an empty one.
bool Read(MSetPolyLine2D& slice, const Bytes& bytes) {
  MemStream stream(bytes);
  uint32_t left = uint32_t(bytes.size());
  return slice.ReadRecord(stream.file, left);
}

// The slice record of the table, byte by byte: a triangle (closed) and an open stroke at 1500.
Bytes GoldenSlice() {
  // The head holds count, height and the box as minX, maxX, minY, maxY. Each polyline follows with
  // height, one closed byte, its box, the point count and the x, y pairs. The triangle has four
  // points because the first is repeated at the end. Bytes{1} is a list with one byte of value 1,
  // not a length.
  return I32({2, 1500, -10, 40, 0, 30}) +
         // closed triangle, stored height 1500
         I32({1500}) + Bytes{1} + I32({0, 20, 0, 10}) + I32({4}) +
         I32({0, 0, 20, 0, 10, 10, 0, 0}) +
         // open stroke, stored height 77 (read as the slice's)
         I32({77}) + Bytes{0} + I32({-10, 40, 5, 30}) + I32({2}) + I32({-10, 5, 40, 30});
}

TEST(MSetPolyLine2DTest, RegisteredAsAnObjectWithoutTagOrPasses) {
  MObjectRef object("MSetPolyLine2D");
  MSetPolyLine2D* slice = MSetPolyLine2D::From(object.GetObject());
  ASSERT_NE(slice, nullptr);
  EXPECT_FALSE(MSetPolyLine2D::classMSetPolyLine2D.HasTag());
  EXPECT_EQ(slice->GetPassMask(), 0);
  EXPECT_NE(IVObject::From(object), nullptr);
  EXPECT_EQ(slice->z, kUnset);
  float box[6];
  slice->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  // The general bounding box of an empty slice starts at the largest float, whereas GetBox3D
  // converts the integer limits.
  EXPECT_EQ(box[0], 3.4028235e38f);
}

TEST(MSetPolyLine2DTest, AddingSharesThePolylineAndTakesItsHeightAndBox) {
  MSetPolyLine2D slice;
  MPointBlockList square = Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 500);
  ASSERT_TRUE(slice.AddPolyline(square));
  ASSERT_TRUE(slice.AddPolyline(Polyline({{-5, 3}, {2, 20}}, 900)));
  EXPECT_EQ(slice.GetCount(), 2u);
  // The first polyline gives the slice its height; the second, at 900, does not change it. The box
  // still grows by both.
  EXPECT_EQ(slice.z, 500);
  EXPECT_TRUE(slice.GetPolyline(0).IsSame(square));
  EXPECT_TRUE(slice.ContainsPolyline(square));
  EXPECT_FALSE(slice.ContainsPolyline(Polyline({{0, 0}}, 500)));
  EXPECT_EQ(slice.minX, -5);
  EXPECT_EQ(slice.maxX, 10);
  EXPECT_EQ(slice.minY, 0);
  EXPECT_EQ(slice.maxY, 20);
  float box[6];
  slice.GetBox3D(box[0], box[1], box[2], box[3], box[4], box[5]);
  // A slice is flat, so the lower and upper z of its box are the same height.
  EXPECT_EQ(box[2], 500.0f);
  EXPECT_EQ(box[5], 500.0f);

  // A copy of a polyline has its own points; a shared append shares them.
  ASSERT_TRUE(slice.AddPolylineCopy(square));
  EXPECT_FALSE(slice.GetPolyline(2).IsSame(square));
  MSetPolyLine2D other;
  ASSERT_TRUE(other.AppendShared(slice));
  EXPECT_EQ(other.GetCount(), 3u);
  EXPECT_TRUE(other.GetPolyline(0).IsSame(square));
  EXPECT_EQ(other.minX, -5);
  EXPECT_EQ(other.z, 500);

  MSetPolyLine2D empty;
  empty.GetBox3D(box[0], box[1], box[2], box[3], box[4], box[5]);
  // 0x7FFFFFFF has no exact float and rounds up to 2147483648. The z range of an empty slice is
  // inverted, like its x and y.
  EXPECT_EQ(box[2], 2147483648.0f);
  EXPECT_EQ(box[5], -2147483648.0f);
  // Both calls give the same shared body, so a change made through one would show up for every
  // other user.
  EXPECT_EQ(MSetPolyLine2D::EmptyPolyline().GetPtr(), MSetPolyLine2D::EmptyPolyline().GetPtr());
  EXPECT_EQ(MSetPolyLine2D::EmptyPolyline().GetPtr()->GetPayload().GetCount(), 0u);
}

TEST(MSetPolyLine2DTest, CopiesAreDeep) {
  MObjectRef object("MSetPolyLine2D");
  MSetPolyLine2D& slice = *MSetPolyLine2D::From(object.GetObject());
  MPointBlockList line = Polyline({{1, 2}, {3, 4}}, 100);
  ASSERT_TRUE(slice.AddPolyline(line));
  MSetPolyLine2D copy;
  ASSERT_TRUE(copy.AddPolyline(Polyline({{9, 9}}, 100)));
  // Two polylines with larger coordinates go in first, so that the count of 1 and maxX of 3 below
  // show CopyFrom replacing contents and box, not adding to them.
  ASSERT_TRUE(copy.AddPolyline(Polyline({{9, 9}}, 100)));
  ASSERT_TRUE(copy.CopyFrom(slice));
  ASSERT_EQ(copy.GetCount(), 1u);
  EXPECT_FALSE(copy.GetPolyline(0).IsSame(line));
  EXPECT_EQ(copy.GetPolyline(0).GetPtr()->GetPayload().GetPoints()[1].y, 4);
  EXPECT_EQ(copy.z, 100);
  EXPECT_EQ(copy.maxX, 3);

  MObjectRef clone;
  ASSERT_TRUE(clone.CreateLike(object));
  MSetPolyLine2D* made = MSetPolyLine2D::From(clone.GetObject());
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(made->GetCount(), 1u);
  EXPECT_FALSE(made->GetPolyline(0).IsSame(line));
  // The clone has its own points but refers to the same axis object.
  EXPECT_EQ(made->GetAxisHandle().GetObject(), slice.GetAxisHandle().GetObject());
}

TEST(MSetPolyLine2DTest, BoxesOnlyGrowAndTransformsLeaveThem) {
  MSetPolyLine2D slice;
  ASSERT_TRUE(slice.AddPolyline(Polyline({{0, 0}, {10, 10}}, 0)));
  // A reference into the slice's own block, so the next line moves a point without any box hearing
  // of it.
  MPointBlock& block = *slice.GetPolyline(0).Get();
  block.GetPoints()[1] = Point2i(4, 4);
  // MergeBoxes only takes in the boxes the blocks already have; UpdateBox recomputes those from
  // the points first, which is why the block's maxX drops to 4. The slice keeps 10 in both cases,
  // as merging never shrinks it.
  slice.MergeBoxes();
  EXPECT_EQ(slice.maxX, 10);
  slice.UpdateBox();
  EXPECT_EQ(block.maxX, 4);
  EXPECT_EQ(slice.maxX, 10);

  MTransform t;
  t.SetRotationTranslation(0, 0, 90, 0, 0, 0);
  // Sets the shift so that the origin lands on (0.5, 100.9, 7) under the rotation given before.
  // The point (0, 0) therefore ends at (0, 100) after truncation.
  t.SetTranslationFor(0, 0, 0, 0.5f, 100.9f, 7.0f);
  EXPECT_TRUE(slice.ApplyTransform(t));
  // (4, 4) turned by 90 degrees is (-4, 4), shifted (-3.5, 104.9), truncated (-3, 104).
  EXPECT_EQ(block.GetPoints()[1].x, -3);
  EXPECT_EQ(block.GetPoints()[1].y, 104);
  EXPECT_EQ(block.GetPoints()[0].x, 0);
  EXPECT_EQ(block.GetPoints()[0].y, 100);
  // The box is stale after the transform: the largest x is now 0, but maxX is still 4. The shift
  // of 7 in z reaches neither the block's height nor the slice's.
  EXPECT_EQ(block.maxX, 4);
  EXPECT_EQ(block.z, 0);
  EXPECT_EQ(slice.z, 0);
}

TEST(MSetPolyLine2DTest, TheSliceRecordByteForByte) {
  MSetPolyLine2D slice;
  ASSERT_TRUE(Read(slice, GoldenSlice()));
  ASSERT_EQ(slice.GetCount(), 2u);
  EXPECT_EQ(slice.z, 1500);
  const MPointBlock& triangle = slice.GetPolyline(0).GetPtr()->GetPayload();
  const MPointBlock& stroke = slice.GetPolyline(1).GetPtr()->GetPayload();
  EXPECT_EQ(triangle.closed, 1);
  EXPECT_EQ(triangle.GetCount(), 4u);
  EXPECT_EQ(triangle.GetPoints()[2].x, 10);
  EXPECT_EQ(stroke.z, 1500);
  EXPECT_EQ(stroke.closed, 0);
  EXPECT_EQ(stroke.minY, 5);
  EXPECT_EQ(slice.minX, -10);
  EXPECT_EQ(slice.maxY, 30);
  // Written again: the same bytes, but for the stroke's height, which is now the slice's.
  Bytes expected = GoldenSlice();
  const Bytes stored = I32({77});
  const Bytes taken = I32({1500});
  // Finds the stroke's height by its value, 4D 00 00 00, which stands at byte 81: 24 bytes of head
  // and 57 of triangle come before it.
  auto at = std::search(expected.begin(), expected.end(), stored.begin(), stored.end());
  ASSERT_NE(at, expected.end());
  std::copy(taken.begin(), taken.end(), at);
  EXPECT_EQ(Written(slice), expected);

  // Reading again appends.
  ASSERT_TRUE(Read(slice, GoldenSlice()));
  EXPECT_EQ(slice.GetCount(), 4u);

  // n = 0: no height, the stored box.
  MSetPolyLine2D empty;
  ASSERT_TRUE(Read(empty, I32({0, 1500, 1, 2, 3, 4})));
  EXPECT_EQ(empty.GetCount(), 0u);
  EXPECT_EQ(empty.z, kUnset);
  EXPECT_EQ(empty.minX, 1);
  EXPECT_EQ(empty.maxY, 4);
  // The stored height 1500 does not come back, because a record without polylines leaves the
  // slice's height unset.
  EXPECT_EQ(Written(empty), I32({0, kUnset, 1, 2, 3, 4}));

  // A polyline without body is written as an empty one.
  MSetPolyLine2D unbodied;
  ASSERT_TRUE(unbodied.AddPolyline(MPointBlockList()));
  EXPECT_EQ(Written(unbodied), I32({1, kUnset, 0x7FFFFFFF, kUnset, 0x7FFFFFFF, kUnset}) +
                                   I32({kUnset}) + Bytes{0} +
                                   I32({0x7FFFFFFF, kUnset, 0x7FFFFFFF, kUnset, 0}));
}

TEST(MSetPolyLine2DTest, MalformedSliceRecordsFail) {
  // The head announces one polyline. The polyline bytes stop before the point count, so that each
  // case can add its own.
  const Bytes head = I32({1, 1500, 0, 0, 0, 0});
  const Bytes polyline = I32({1500}) + Bytes{0} + I32({0, 0, 0, 0});
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"head cut short", I32({1, 1500, 0, 0, 0})},
      {"count 0xFFFFFFFF", I32({-1, 1500, 0, 0, 0, 0})},
      {"two polylines, one there", I32({2, 1500, 0, 0, 0, 0}) + polyline + I32({0})},
      {"polyline cut short", head + I32({1500}) + Bytes{0} + I32({0, 0})},
      {"negative point count", head + polyline + I32({-1})},
      {"point count 0x7FFFFFFF", head + polyline + I32({0x7FFFFFFF}) + I32({1, 2})},
      {"points cut short", head + polyline + I32({2}) + I32({1, 2, 3})},
  };
  // The counts are checked against the bytes that remain. 0x7FFFFFFF points of 8 bytes would need
  // 17179869176 bytes, more than 32 bits can express, while only 8 follow. In the case with two
  // polylines the first is complete with zero points, so the failure comes from the missing
  // second.
  for (const auto& c : cases) {
    MSetPolyLine2D slice;
    EXPECT_FALSE(Read(slice, c.bytes)) << c.name;
  }
  // What the caller allows is what counts, not what the file holds.
  const Bytes good = head + polyline + I32({1}) + I32({5, 6});
  MSetPolyLine2D slice;
  MemStream stream(good);
  // The record takes 57 bytes, 24 of head, 21 of polyline, 4 of count and 8 for the point. An
  // allowance of 56 must fail although the file holds them all.
  uint32_t left = uint32_t(good.size()) - 1;
  EXPECT_FALSE(slice.ReadRecord(stream.file, left));
  EXPECT_TRUE(Read(slice, good));
}

class MSetPolyLine2DDrawTest : public ::testing::Test {
 protected:
  // The default record puts the clip height at 1500 after truncation, with a slab of 1 mm, which
  // is 10000 height units. A test with slices at another height has to stay within 5000 of it or
  // change the record.
  MSetPolyLine2DDrawTest() : canvas(12, 8) {
    record.thickness = 1.0f;
    record.point[2] = 1500.9f;
    // Device pixels of half the slice's units.
    engine.chain[IVEngine::kObjectToDevice].SetScaling(0.5f, 0.5f, 1, 0, 0, 0);
  }

  // Gives one string per pixel row, with a dot for white and # for a drawn pixel.
  std::vector<std::string> Picture() { return canvas.Map(0xFFFFFF); }

  Canvas canvas;
  RecordingEngine engine;
  IVParSetPolyline2D record;
};

TEST_F(MSetPolyLine2DDrawTest, OnASliceViewWithinHalfTheSlab) {
  MSetPolyLine2D slice;
  // Halved, the rectangle runs from (1, 1) to (7, 5) and the stroke below from (9, 0) to (9, 6).
  // GDI leaves out the last point of a line, so the stroke ends in row 5.
  ASSERT_TRUE(slice.AddPolyline(Polyline({{2, 2}, {14, 2}, {14, 10}, {2, 10}, {2, 2}}, 6500)));
  ASSERT_TRUE(slice.AddPolyline(Polyline({{18, 0}, {18, 12}}, 6500)));
  // The clip height truncates to 1500: 6500 is exactly half a slab of 1 mm away.
  EXPECT_TRUE(slice.Draw2D(engine, &record, canvas.dc(), 2));
  const std::vector<std::string> drawn = {
      ".........#..",  //
      ".#######.#..",  //
      ".#.....#.#..",  //
      ".#.....#.#..",  //
      ".#.....#.#..",  //
      ".#######.#..",  //
      "............",  //
      "............",
  };
  EXPECT_EQ(Picture(), drawn);

  // A thickness of 0.9999 reaches 4999.5 units, just short of the 5000 needed, and a thickness of
  // 0 misses by one unit. Ordered comparisons with NaN are false, and the last two cases require
  // that this leaves the slice undrawn.
  const struct {
    const char* name;
    float thickness;
    float clip;
  } away[] = {
      {"beyond half the slab", 0.9999f, 1500.0f},
      {"a thin slab", 0.0f, 6499.0f},
      {"a clip height that is no number", 1.0f, std::nanf("")},
      {"a thickness that is no number", std::nanf(""), 6500.0f},
  };
  for (const auto& c : away) {
    // Pixels stay on the canvas between calls, so each case starts from white. Draw2D returns true
    // here as well: the result does not tell whether something was drawn.
    canvas.Clear(RGB(255, 255, 255));
    record.thickness = c.thickness;
    record.point[2] = c.clip;
    EXPECT_TRUE(slice.Draw2D(engine, &record, canvas.dc(), 2));
    EXPECT_EQ(Picture(), std::vector<std::string>(8, "............")) << c.name;
  }
  // A thickness of 0 shows the slice at the truncated clip height.
  record.thickness = 0.0f;
  record.point[2] = 6500.7f;
  // No clearing is needed before this call, since the last case left the canvas white. 6500.7
  // truncates to 6500, a distance of 0.
  EXPECT_TRUE(slice.Draw2D(engine, &record, canvas.dc(), 2));
  EXPECT_EQ(Picture(), drawn);
  // Without its record nothing is drawn.
  canvas.Clear(RGB(255, 255, 255));
  // A plain clip record is not a slab record and counts the same as a null pointer.
  IVParClip clip;
  EXPECT_TRUE(slice.Draw2D(engine, &clip, canvas.dc(), 2));
  EXPECT_TRUE(slice.Draw2D(engine, nullptr, canvas.dc(), 2));
  EXPECT_EQ(Picture(), std::vector<std::string>(8, "............"));
}

// A point far beyond the device is drawn toward its side, not wrapped around.
TEST_F(MSetPolyLine2DDrawTest, FarPointsSaturate) {
  MSetPolyLine2D slice;
  ASSERT_TRUE(slice.AddPolyline(Polyline({{1, 4}, {INT32_MAX, 4}}, 1500)));
  // Replaces the fixture's halving. The start goes to x = 4, and INT32_MAX times 4 exceeds the
  // integer range; a wrapped value could run to the left, so the row must be filled from 4 to the
  // right edge.
  engine.chain[IVEngine::kObjectToDevice].SetScaling(4.0f, 1.0f, 1, 0, 0, 0);
  EXPECT_TRUE(slice.Draw2D(engine, &record, canvas.dc(), 2));
  EXPECT_EQ(Picture()[4], "....########");
}

TEST_F(MSetPolyLine2DDrawTest, InTheViewEverySegmentGoesThroughTheLineRoutine) {
  MSetPolyLine2D slice;
  ASSERT_TRUE(slice.AddPolyline(Polyline({{0, 0}, {20, 0}, {20, 20}, {0, 0}}, 30)));
  ASSERT_TRUE(slice.AddPolyline(Polyline({{40, 40}, {60, 40}}, 30)));
  // The frame is given as minX, minY, maxX, maxY in device coordinates.
  engine.frame[0] = 0, engine.frame[1] = 0, engine.frame[2] = 99, engine.frame[3] = 99;
  EXPECT_TRUE(slice.IsInView(engine));
  EXPECT_TRUE(slice.Draw3D(engine, nullptr));
  // Three segments of the triangle and one of the stroke, with no segment joining the two
  // polylines. The x and y values are halved, while z keeps 30 because its scale is 1.
  ASSERT_EQ(engine.lines.size(), 4u);
  EXPECT_EQ(engine.lines[0].start.x, 0.0f);
  EXPECT_EQ(engine.lines[0].end.x, 10.0f);
  EXPECT_EQ(engine.lines[2].end.y, 0.0f);
  EXPECT_EQ(engine.lines[3].start.x, 20.0f);
  EXPECT_EQ(engine.lines[3].end.z, 30.0f);

  // With closing: one zero-length segment at the end of the closed polyline only.
  engine.lines.clear();
  EXPECT_TRUE(slice.Draw3DWithClosing(engine));
  ASSERT_EQ(engine.lines.size(), 5u);
  // The extra segment comes directly after the triangle's three, at (0, 0), and moves the stroke
  // to index 4.
  EXPECT_EQ(engine.lines[3].start.x, engine.lines[3].end.x);
  EXPECT_EQ(engine.lines[3].start.y, 0.0f);

  // Out of the frame (strictly), nothing.
  const struct {
    const char* name;
    int32_t frame[4];
    bool inView;
  } frames[] = {
      {"overlapping", {10, 10, 50, 50}, true}, {"touching on the right", {30, 0, 99, 99}, false},
      {"left of it", {-50, 0, 0, 99}, false},  {"below it", {0, 20, 99, 99}, false},
      {"above it", {0, -99, 99, 0}, false},
  };
  // The slice covers 0 to 30 by 0 to 20 in device coordinates. The frames that are not in view
  // share just an edge with it, for example minX 30 or maxY 0, so touching does not count as
  // overlap.
  for (const auto& f : frames) {
    std::memcpy(engine.frame, f.frame, sizeof f.frame);
    EXPECT_EQ(slice.IsInView(engine), f.inView) << f.name;
    // The engine goes on collecting lines, so those of the frame before would hide that nothing
    // was drawn.
    engine.lines.clear();
    EXPECT_TRUE(slice.Draw3D(engine, nullptr));
    EXPECT_EQ(engine.lines.empty(), !f.inView) << f.name;
  }
}

}  // namespace
