// Display of the polyline database and the growth mode's picks and mouse slots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/MTransform.h"
#include "objects/tests/RecordingEngine.h"
#include "platform/MessageBoxService.h"
#include "platform/gdi/tests/GdiTestSupport.h"
#include "surface/polylines/IVLayerdBaseGlobalPar.h"
#include "surface/polylines/IVParSetPolyline2D.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

namespace {

using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;
using vx::platform::testing::Canvas;

// The recording engine with a displayed slice: its clip record goes into the records it fills.
class SliceEngine : public RecordingEngine {
 public:
  // The base fills the record first, so the displayed point is written last and stays. From gives
  // null for a record that is not a clip record, which then keeps what the base wrote.
  void GetDrawParameters(IVPar& record) override {
    RecordingEngine::GetDrawParameters(record);
    if (IVParClip* clip = IVParClip::From(&record))
      for (int k = 0; k < 3; ++k) clip->point[k] = point[k];
  }
  float point[3] = {0.0f, 0.0f, 0.0f};
};

// Five points, the last repeating the first, so the outline is closed: Square(0, 0, 10000, z)
// starts and ends at (-10000, -10000). The malloc block is handed to Attach with its count and is
// not freed here.
MPointBlockList Square(int32_t cx, int32_t cy, int32_t half, int32_t z) {
  const Point2i corners[5] = {{cx - half, cy - half},
                              {cx + half, cy - half},
                              {cx + half, cy + half},
                              {cx - half, cy + half},
                              {cx - half, cy - half}};
  auto* points = static_cast<Point2i*>(std::malloc(sizeof corners));
  std::copy(corners, corners + 5, points);
  MPointBlockList handle;
  handle.Get()->Attach(points, 5, z);
  return handle;
}

// Set 0 holds five slices 1 mm apart, each a square of 2 mm at the origin and a small square far
// away; the slab is 1 mm; slice 2 is displayed. The target is the first selection set.
class PolylineGrowingTest : public ::testing::Test {
 protected:
  void SetUp() override { Fill(); }

  // Also called by a test between its cases, because a pick moves polylines out of set 0. It
  // returns void, as the ASSERT macros need; a failed one leaves Fill but not its caller.
  void Fill() {
    database.Reset();
    MPolylineSet& set = *database.GetSet(0);
    ASSERT_TRUE(set.Alloc(5));
    for (uint32_t k = 0; k < 5; ++k) {
      const int32_t z = int32_t(k) * 10000;
      set.GetSlice(k).z = z;
      ASSERT_TRUE(set.GetSlice(k).AddPolyline(Square(0, 0, 10000, z)));
      ASSERT_TRUE(set.GetSlice(k).AddPolyline(Square(500000, 500000, 2000, z)));
    }
    set.RecomputeBoxes();
    // The slab is in millimetres, the displayed point in 1/10000 mm: 20000 is the height of slice
    // 2, and half the slab is 5000.
    database.GetGeometry().Get()->tiltedSliceDistance = 1.0f;
    engine.point[2] = 20000.0f;
    engine.sliceState = true;
    database.SelectSource(0);
    database.SelectSet(MLayerdBaseGlobal::kNone);
  }

  uint32_t Count(uint32_t set) {
    uint32_t n = 0;
    MPolylineSet& s = *database.GetSet(set);
    for (uint32_t k = 0; k < s.GetSliceCount(); ++k) n += s.GetSlice(k).GetCount();
    return n;
  }

  MLayerdBaseGlobal database;
  SliceEngine engine;
  ScriptMessageBoxSink boxes;
  // Declared after boxes, so it is built on a live sink and destroyed before it.
  ScopedMessageBoxSink scoped{boxes};
};

TEST_F(PolylineGrowingTest, ThePickAndItsContinuationsMoveIntoTheTarget) {
  // The rectangle holds the square's lower left corner only.
  ASSERT_TRUE(database.PickPolyline(engine, -12000, -12000, -9000, -9000));
  EXPECT_EQ(database.GetTarget(), 16u);
  EXPECT_EQ(Count(16), 5u);
  EXPECT_EQ(Count(0), 5u);  // the far squares stay
  EXPECT_TRUE(boxes.Boxes().empty());
}

// The squares above and below match the pick exactly, at distance zero, so their staying behind
// shows that a negative value switches growth off.
TEST_F(PolylineGrowingTest, ANegativeGrowthDistanceMovesThePickAlone) {
  database.SetGrowthDistance(-1.0f);
  ASSERT_TRUE(database.PickPolyline(engine, -12000, -12000, -9000, -9000));
  EXPECT_EQ(Count(16), 1u);
  EXPECT_EQ(database.GetSet(16)->GetSlice(2).GetCount(), 1u);
}

TEST_F(PolylineGrowingTest, OnlySlicesWithinHalfTheSlabArePicked) {
  // Half the slab in 1/10000 mm is the limit, and it is exclusive. With a slab of 1.0 it is 5000:
  // 24999 lies 4999 from slice 2 and is accepted, 25000 lies 5000 from slices 2 and 3 and reaches
  // neither. A slab of 1.2 gives 6000, which reaches both, and the lower slice is taken. A slab of
  // 0 accepts nothing, even exactly on slice 4.
  struct Case {
    const char* name;
    float shown;
    float slab;
    uint32_t pickedSlice;  // 5: nothing picked
  } cases[] = {
      {"the displayed slice", 20000.0f, 1.0f, 2},
      {"just under half a slab above", 24999.0f, 1.0f, 2},
      {"half a slab from two slices", 25000.0f, 1.0f, 5},
      {"a thicker slab reaches the next slice", 25000.0f, 1.2f, 2},
      {"a thin slab off the slice", 20000.9f, 0.0f, 5},
      {"a thin slab", 40000.0f, 0.0f, 5},
      {"beyond the slices", 60000.0f, 1.0f, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill();
    // With growth on, continuations would fill the other slices too and hide which one was picked.
    database.SetGrowthDistance(-1.0f);
    database.GetGeometry().Get()->tiltedSliceDistance = c.slab;
    engine.point[2] = c.shown;
    database.DeleteSet(16);
    // True also where nothing is hit; the refusal is kept for more than one hit.
    ASSERT_TRUE(database.PickPolyline(engine, -12000, -12000, -9000, -9000));
    MPolylineSet& target = *database.GetSet(16);
    for (uint32_t k = 0; k < target.GetSliceCount(); ++k)
      EXPECT_EQ(target.GetSlice(k).GetCount(), k == c.pickedSlice ? 1u : 0u) << k;
  }
}

TEST_F(PolylineGrowingTest, TheDisplayedHeightIsCarriedIntoTheDatabasesFrame) {
  // The shift of 10000 in z takes the displayed 40000 to 30000. Used without the placement, 40000
  // would pick slice 4.
  engine.chain[IVEngine::kObjectPlacement].SetTranslationFor(0, 0, 0, 0, 0, 10000.0f);
  engine.point[2] = 40000.0f;  // slice 3 in the database's frame
  database.SetGrowthDistance(-1.0f);
  ASSERT_TRUE(database.PickPolyline(engine, -12000, -12000, -9000, -9000));
  EXPECT_EQ(database.GetSet(16)->GetSlice(3).GetCount(), 1u);
}

// The rectangle lies in the empty space between the squares, which end at 10000 and begin again at
// 498000.
TEST_F(PolylineGrowingTest, ARectangleWithoutPolylineMovesNothing) {
  ASSERT_TRUE(database.PickPolyline(engine, 100000, 100000, 200000, 200000));
  EXPECT_EQ(database.GetSet(16)->GetSliceCount(), 5u);  // the target was given the slices
  EXPECT_EQ(Count(16), 0u);
  EXPECT_EQ(Count(0), 10u);
}

// Both squares of slice 2 lie inside the rectangle. The pick must be unique, so it reports the
// conflict and leaves source and target as they were.
TEST_F(PolylineGrowingTest, TwoHitsInTheSliceMoveNothing) {
  EXPECT_FALSE(database.PickPolyline(engine, -20000, -20000, 600000, 600000));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "More than one polyline selected");
  EXPECT_EQ(Count(0), 10u);
  EXPECT_EQ(Count(16), 0u);
}

// No engine is passed, so neither the displayed height nor the slab limits the slices: 5 slices of
// 2 polylines give 10. The second call finds the source drained.
TEST_F(PolylineGrowingTest, PickPolylinesMovesEveryHitOfEverySlice) {
  EXPECT_EQ(database.PickPolylines(-20000, -20000, 600000, 600000), 10u);
  EXPECT_EQ(Count(0), 0u);
  EXPECT_EQ(Count(16), 10u);
  EXPECT_EQ(database.IsSetUsed(16), 1);
  EXPECT_EQ(database.PickPolylines(-20000, -20000, 600000, 600000), 0u);
}

TEST_F(PolylineGrowingTest, TheMouseSlotsServeTheGrowthModeOnly) {
  EXPECT_EQ(database.HitTest(nullptr, engine, 0, 0, 0, 19), 1u);
  EXPECT_EQ(database.HitTest(nullptr, engine, 0, 0, 0, 18), 0u);
  EXPECT_FALSE(database.LButtonDown(nullptr, engine, 0, 0, 0, 0, 0));
  EXPECT_TRUE(database.LButtonDown(nullptr, engine, 0, -12000, -12000, 0, 1));
  database.LDragMove(nullptr, engine, 0, -9000, -9000, 0, 1);  // no device context: no band
  // A button up with 0 as its last argument is ignored but does not discard the press: the next
  // one, with 1, still uses the corner stored at (-12000, -12000).
  database.LButtonUp(nullptr, engine, 0, -9000, -9000, 0, 0);
  EXPECT_EQ(Count(16), 0u);
  database.LButtonUp(nullptr, engine, 0, -9000, -9000, 0, 1);
  EXPECT_EQ(Count(16), 5u);
  EXPECT_EQ(database.IsSetUsed(16), 1);
}

TEST_F(PolylineGrowingTest, WithGrowthOffTheButtonUpMovesThePickAloneAndKeepsTheDistance) {
  database.SetAutoMultiSelect(0);
  // Dragged from the upper right to the lower left: the corners are ordered.
  ASSERT_TRUE(database.LButtonDown(nullptr, engine, 0, -9000, -9000, 0, 1));
  database.LDragMove(nullptr, engine, 0, -12000, -12000, 0, 1);
  database.LButtonUp(nullptr, engine, 0, -12000, -12000, 0, 1);
  EXPECT_EQ(Count(16), 1u);
  // Switching growth off must not overwrite the distance, which this test did not set.
  EXPECT_EQ(database.GetGrowthDistance(), 9.0f);
}

TEST_F(PolylineGrowingTest, TheRubberBandErasesTheRectangleDrawnBefore) {
  Canvas canvas(16, 12), expected(16, 12);
  engine.dc = &canvas.dc();
  ASSERT_TRUE(database.LButtonDown(nullptr, engine, 0, 2.5f, 2.5f, 0, 1));
  database.LDragMove(nullptr, engine, 0, 9.0f, 7.0f, 0, 1);
  // The first band is drawn without erasing anything.
  const RECT first{2, 2, 9, 7}, second{2, 2, 13, 10};
  // A COLORREF keeps red in its low byte, so 0x00FFFF is full red and green.
  CBrush yellow(0x00FFFF);
  const SIZE one{1, 1};
  expected.dc().DrawDragRect(&first, one, nullptr, one, &yellow, &yellow);
  EXPECT_EQ(canvas.Map(0xFFFFFF), expected.Map(0xFFFFFF));
  // Guards the comparison above, which two blank canvases would also pass.
  EXPECT_NE(canvas.Map(0xFFFFFF), Canvas(16, 12).Map(0xFFFFFF));
  // Dragged on from the opposite corner: only the second band is left.
  database.LDragMove(nullptr, engine, 0, 13.0f, 10.0f, 0, 1);
  // Drawn on a fresh canvas, the second band is the whole expected picture; any remnant of the
  // first would show as a difference.
  Canvas direct(16, 12);
  direct.dc().DrawDragRect(&second, one, nullptr, one, &yellow, &yellow);
  EXPECT_EQ(canvas.Map(0xFFFFFF), direct.Map(0xFFFFFF));
}

TEST_F(PolylineGrowingTest, ThreeDimensionalDrawingSkipsTheSliceStateAndHiddenSets) {
  // Scaled by 0.001, the near squares reach 10 and the far ones 502, so both fit in the frame of
  // -1000 to 1000.
  engine.chain[IVEngine::kObjectToDevice].SetScaling(0.001f, 0.001f, 1, 0, 0, 0);
  engine.frame[0] = -1000, engine.frame[1] = -1000, engine.frame[2] = 1000, engine.frame[3] = 1000;
  IVLayerdBaseGlobalPar record;
  EXPECT_TRUE(database.Draw3D(engine, &record));
  EXPECT_TRUE(engine.calls.empty());

  engine.sliceState = false;
  // Hides the sets from 1 up, leaving set 0 as the one drawn.
  for (uint32_t i = 1; i < database.GetSetCount(); ++i) database.SetSetFlag(i, 0);
  EXPECT_TRUE(database.Draw3D(engine, &record));
  // One set's attributes, then 5 slices of two squares: four segments and the closing one each.
  ASSERT_FALSE(engine.calls.empty());
  EXPECT_EQ(engine.calls[0], "SetDrawParameters");
  EXPECT_EQ(engine.lines.size(), 50u);
  engine.lines.clear();
  // Without the closing segment each square gives 4 lines: 5 slices of 2 squares make 40 instead
  // of 50.
  record.closing = 0;
  EXPECT_TRUE(database.Draw3D(engine, &record));
  EXPECT_EQ(engine.lines.size(), 40u);
  engine.lines.clear();
  database.SetSetFlag(0, 0);
  EXPECT_TRUE(database.Draw3D(engine, &record));
  EXPECT_TRUE(engine.lines.empty());
}

// The outlines are given directly in pixels: the large square spans columns 4 to 12 and rows 2 to
// 10. The fixture's engine shows height 20000, which is slice 0; slice 1 is 10000 away, beyond
// half the slab.
TEST_F(PolylineGrowingTest, SliceDrawingShowsTheVisibleSetsAtTheDisplayedHeight) {
  MLayerdBaseGlobal small;
  MPolylineSet& set = *small.GetSet(3);
  ASSERT_TRUE(set.Alloc(2));
  set.GetSlice(0).z = 20000;
  ASSERT_TRUE(set.GetSlice(0).AddPolyline(Square(8, 6, 4, 20000)));
  set.GetSlice(1).z = 30000;
  ASSERT_TRUE(set.GetSlice(1).AddPolyline(Square(8, 6, 2, 30000)));
  small.SetSetColour(MColor(255, 0, 0), 3);
  small.GetGeometry().Get()->tiltedSliceDistance = 1.0f;
  Canvas canvas(16, 12);
  // The opposite of the 3D drawing: without the slice state nothing is drawn here, though the call
  // still succeeds.
  engine.sliceState = false;
  EXPECT_TRUE(small.Draw2D(engine, nullptr, canvas.dc(), 4));
  EXPECT_EQ(canvas.Map(0xFFFFFF), Canvas(16, 12).Map(0xFFFFFF));

  engine.sliceState = true;
  EXPECT_TRUE(small.Draw2D(engine, nullptr, canvas.dc(), 4));
  const std::vector<std::string> drawn = canvas.Map(0xFFFFFF);
  EXPECT_EQ(drawn[2], "....#########...");
  // The smaller square spans columns 6 to 10 and rows 4 to 8, so it would mark columns 6 and 10 in
  // this row.
  EXPECT_EQ(drawn[6], "....#.......#...");  // the smaller square of slice 1 is not shown
  // In the set's colour: the same path with a red pen.
  Canvas red(16, 12);
  CPen pen(0, 1, RGB(255, 0, 0));
  red.dc().SelectObject(&pen);
  red.dc().MoveTo(4, 2);
  for (const POINT& p : {POINT{12, 2}, POINT{12, 10}, POINT{4, 10}, POINT{4, 2}})
    red.dc().LineTo(p.x, p.y);
  // Compares the pixels themselves, so a right shape in a wrong colour fails.
  EXPECT_EQ(canvas.Pixels(), red.Pixels());

  small.SetSetFlag(3, 0);
  Canvas hidden(16, 12);
  EXPECT_TRUE(small.Draw2D(engine, nullptr, hidden.dc(), 4));
  EXPECT_EQ(hidden.Map(0xFFFFFF), Canvas(16, 12).Map(0xFFFFFF));
}

}  // namespace
