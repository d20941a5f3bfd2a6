// The dental polyline: its arc-length tables and the walks along the curve that planning uses,
// the ends of a reslice across it, Add Point, its record with a table of malformed ones, the
// picking and dragging of its vertices, and its point list export.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "foundation/tests/RecordBytes.h"
#include "implant/IVDentalPolyline.h"
#include "implant/tests/ExportText.h"
#include "objects/HintRouting.h"
#include "objects/MUpdateInfo.h"
#include "objects/tests/RecordingEngine.h"
#include "scene/tests/DibTestSupport.h"

namespace {

// Tests IVDentalPolyline as a curve, as a record and as something to pick and drag. SetPoints
// fills the arc-length tables, and the walks, the reslice ends and the drag results are checked
// against them. Vertices count from 0 and segments from 1, segment k running from vertex k - 1 to
// vertex k. HitTest leaves its result in hitIndex, which AddPointAtHit and the vertex drag then
// use, so a hit or a hand-set index has to come first. Vec makes vectors of floats that can be
// compared in one expectation.
std::vector<float> Vec(std::initializer_list<float> v) { return v; }

class PolylineTest : public ::testing::Test {
 protected:
  IVDentalPolyline& Line() { return *IVDentalPolyline::From(object_); }
  // Vertices 10 mm apart along x: (0, 0, 5), (10, 0, 6), (20, 0, 7), (30, 0, 8).
  void Straight() { Line().SetPoints({{0, 0, 5}, {10, 0, 6}, {20, 0, 7}, {30, 0, 8}}); }
  MObjectRef object_{"IVDentalPolyline"};
};

TEST_F(PolylineTest, ArcLengthsAreMeasuredInTheXyPlane) {
  IVDentalPolyline& line = Line();
  // The tables keep two entries even with no points or one.
  EXPECT_EQ(line.GetArcLengths(), Vec({0, 0}));
  line.SetPoints({{7, 7, 7}});
  EXPECT_EQ(line.GetArcLengths(), Vec({0, 0}));
  EXPECT_EQ(line.GetSegmentLengths(), Vec({0, 0}));
  float foot[2] = {-1, -1};
  // A single vertex has no segment, so there is nothing to be nearest to, even exactly on that
  // vertex.
  EXPECT_EQ(line.NearestSegment(7, 7, foot), -1);

  line.SetPoints({{0, 0, 5}, {3, 4, 9}});
  // The 3-4-5 triangle gives 5; the step of 4 in z does not count. Entry 0 is unused by segments,
  // and one entry follows the last segment.
  EXPECT_EQ(line.GetSegmentLengths(), Vec({0, 5, 0}));
  EXPECT_EQ(line.GetArcLengths(), Vec({0, 5, 5}));
  float p[3];
  ASSERT_TRUE(line.PointOnSegment(1, 0.5f, p));
  EXPECT_EQ(Vec({p[0], p[1], p[2]}), Vec({1.5f, 2, 5})) << "z is the first vertex's";
  // Segment 2 does not exist on two points: no read beyond them.
  EXPECT_FALSE(line.PointOnSegment(2, 0.0f, p));
  float t;
  EXPECT_FALSE(line.ParamOnSegment(0, 0, 2, t));
}

TEST_F(PolylineTest, WalksAlongTheCurveStopAtItsEnds) {
  Straight();
  IVDentalPolyline& line = Line();
  float arc = 0;
  // Within one segment of 10 mm, from t 0.25 to 0.75 is 5 mm.
  ASSERT_TRUE(line.ArcLengthBetween(2, 0.25f, 2, 0.75f, arc));
  EXPECT_FLOAT_EQ(arc, 5.0f);
  // Going backwards from x 25 to x 5 still gives a positive length.
  ASSERT_TRUE(line.ArcLengthBetween(3, 0.5f, 1, 0.5f, arc));
  EXPECT_FLOAT_EQ(arc, 20.0f);

  // A vertex reached exactly starts the next segment; the end is t = 1 of the last one.
  struct Case {
    float s;
    uint32_t segment;
    float t;
  };
  for (const Case& c : {Case{10, 2, 0}, Case{15, 2, 0.5f}, Case{30, 3, 1}, Case{0, 1, 0}}) {
    uint32_t segment = 1;
    // No valid t is negative, so -1 shows whether the call wrote a value.
    float u = -1;
    ASSERT_TRUE(line.SegmentAtArc(segment, c.s, u)) << c.s;
    EXPECT_EQ(segment, c.segment) << c.s;
    EXPECT_FLOAT_EQ(u, c.t) << c.s;
  }
  uint32_t segment = 1;
  float u = -1;
  EXPECT_FALSE(line.SegmentAtArc(segment, 30.5f, u));
  EXPECT_FALSE(line.SegmentAtArc(segment, -0.1f, u));
  // Both refused arcs, beyond the end and before the start, left the output alone.
  EXPECT_EQ(u, -1.0f);

  // From (12, 1): 7 mm on is (19, 0), 20 mm back passes the start, 30 on is held at the end.
  const float start[3] = {12, 1, 0};
  float point[3];
  // The start is first dropped onto the curve at (12, 0), and 12 + 7 = 19. The z is 6, that of the
  // vertex at which segment 2 begins, with no interpolation.
  ASSERT_TRUE(line.PointAtArcDistance(start, 7, true, segment, u, point));
  EXPECT_NEAR(point[0], 19, 1e-5);
  EXPECT_EQ(point[2], 6.0f);
  // The ends behave differently: passing the start returns false but still gives the first vertex,
  // while passing the end at 12 + 30 = 42 returns true with the last one. A caller cannot take
  // false to mean that point is unset.
  EXPECT_FALSE(line.PointAtArcDistance(start, 20, false, segment, u, point));
  EXPECT_EQ(Vec({point[0], point[1], point[2]}), Vec({0, 0, 5}));
  ASSERT_TRUE(line.PointAtArcDistance(start, 30, true, segment, u, point));
  EXPECT_EQ(point[0], 30.0f);
  const float far[3] = {500, 500, 0};
  EXPECT_FALSE(line.PointAtArcDistance(far, 1, true, segment, u, point));
}

TEST_F(PolylineTest, AResliceLiesAcrossItsSegmentInTheXyPlane) {
  // The vertices lie on different slices: the reslice stays flat and w long.
  Line().SetPoints({{10, 20, 0}, {10, 30, 9}});
  // The segment runs along y, so the ends lie 5 mm either side in x. Their z is the centre's 3 and
  // not that of a vertex.
  const float centre[3] = {10, 25, 3};
  float a[3], b[3];
  ASSERT_TRUE(Line().ResliceEnds(centre, 1, 10, a, b));
  EXPECT_EQ(Vec({a[0], a[1], a[2]}), Vec({15, 25, 3}));
  EXPECT_EQ(Vec({b[0], b[1], b[2]}), Vec({5, 25, 3}));
  // The two vertices differ in z alone, so the segment has no direction in the plane to lie
  // across.
  Line().SetPoints({{10, 20, 0}, {10, 20, 9}});
  EXPECT_FALSE(Line().ResliceEnds(centre, 1, 10, a, b));
}

TEST_F(PolylineTest, AddPointInsertsTheMidpointOfTheHitSegment) {
  Straight();
  IVDentalPolyline& line = Line();
  line.hitIndex = 3;  // the last vertex: before it
  ASSERT_TRUE(line.AddPointAtHit());
  // Halfway between x 20 and 30. Here z is averaged as well, 7 and 8 giving 7.5, unlike in
  // PointOnSegment.
  EXPECT_EQ(line.GetPoints()[3].x, 25.0f);
  EXPECT_EQ(line.GetPoints()[3].z, 7.5f);
  line.hitIndex = 1;  // any other: after it
  ASSERT_TRUE(line.AddPointAtHit());
  // Inserted between the vertices at x 10 and 20, which the first insertion did not renumber.
  EXPECT_EQ(line.GetPoints()[2].x, 15.0f);
  // A midpoint on a straight segment adds no length, so a different total would mean the tables
  // were not rebuilt properly.
  EXPECT_FLOAT_EQ(line.GetTotalLength(), 30.0f);
  line.SetPoints({{1, 1, 1}});
  line.hitIndex = 0;
  EXPECT_FALSE(line.AddPointAtHit());
  EXPECT_EQ(line.GetPoints().size(), 1u);
}

TEST_F(PolylineTest, SettingsAreChecked) {
  IVDentalPolyline::Settings s;
  EXPECT_TRUE(Line().SetSettings(s));
  // Each set has one bad value, so a single missing check is enough to fail the test.
  for (IVDentalPolyline::Settings bad :
       {IVDentalPolyline::Settings{0, 35, 1, 4}, IVDentalPolyline::Settings{1, NAN, 1, 4},
        IVDentalPolyline::Settings{1, 35, -1, 4}, IVDentalPolyline::Settings{1, 35, 1, 101},
        IVDentalPolyline::Settings{1, 35, 1, -1}}) {
    EXPECT_FALSE(Line().SetSettings(bad));
  }
  // The refused counts 101 and -1 must not have replaced the 4 in force.
  EXPECT_EQ(Line().GetSettings().sideCount, 4);
}

Bytes F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return U32(bits);
}

// The count is written as given and not taken from the values, so a record can claim more points
// than it holds.
Bytes Points(uint32_t count, std::vector<float> values) {
  Bytes out = U32(count);
  for (float v : values) out = out + F32(v);
  return out;
}

TEST_F(PolylineTest, TheRecordRoundTripsAndMalformedOnesAreRefused) {
  Straight();
  MemStream out;
  ASSERT_TRUE(Line().Write(out.file));
  MObjectRef copy("IVDentalPolyline");
  MemStream in(out.Contents());
  ASSERT_TRUE(IVDentalPolyline::From(copy)->Read(in.file));
  EXPECT_EQ(IVDentalPolyline::From(copy)->GetPoints().size(), 4u);
  // The record's points are read, and the total shows that Read also rebuilt the arc-length
  // tables.
  EXPECT_FLOAT_EQ(IVDentalPolyline::From(copy)->GetTotalLength(), 30.0f);

  // Each case reads into a polyline of nine points: `points` is how many it has afterwards.
  struct Case {
    const char* caption;
    Bytes bytes;
    bool read;
    size_t points;
  };
  // Points are read from minor version 2 on, in flat records and in "DATA" alike. The count
  // 0x10000000 at 12 bytes a point would need 3 GiB, so it has to be checked against the chunk.
  // Two points need 24 bytes, and the record cut short has 16.
  const std::vector<Case> cases = {
      {"flat 1.2", Chunk("IVDPOL", 1, 2, Points(1, {1, 2, 3})), true, 1},
      {"flat 1.1 reads no points", Chunk("IVDPOL", 1, 1, Points(1, {1, 2, 3})), true, 9},
      {"DATA 1.0 reads no points", Chunk("IVDPOL", 2, 1, Chunk("DATA", 1, 0, Points(0, {}))),
       true, 9},
      {"no points at all", Chunk("IVDPOL", 2, 1, Chunk("DATA", 1, 2, Points(0, {}))), true, 0},
      {"a count the chunk cannot hold",
       Chunk("IVDPOL", 2, 1, Chunk("DATA", 1, 2, Points(0x10000000, {1, 2, 3}))), false, 9},
      {"a point cut short", Chunk("IVDPOL", 2, 1, Chunk("DATA", 1, 2, Points(2, {1, 2, 3, 4}))),
       false, 9},
      {"a point that is not finite",
       Chunk("IVDPOL", 2, 1, Chunk("DATA", 1, 2, Points(1, {1, NAN, 3}))), false, 9},
      {"DATA of major version 2", Chunk("IVDPOL", 2, 1, Chunk("DATA", 2, 2, Points(0, {}))),
       false, 9},
      {"flat of major version 0", Chunk("IVDPOL", 0, 2, Points(0, {})), false, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MObjectRef target("IVDentalPolyline");
    IVDentalPolyline& line = *IVDentalPolyline::From(target);
    // No record in the table gives nine points, so 9 afterwards means untouched, and 0 is told
    // apart as an empty list that was read.
    line.SetPoints(std::vector<Point3f>(9));
    MemStream stream(c.bytes);
    EXPECT_EQ(line.Read(stream.file), c.read);
    EXPECT_EQ(line.GetPoints().size(), c.points);
  }
}

class HintLog : public MHintDocument {
 public:
  void SendUpdate(MUpdateBase& hint) override {
    auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
    // Hints that are no MUpdateInfo are ignored.
    if (info != nullptr) codes.push_back(info->GetCode());
  }
  std::vector<int32_t> codes;
};

TEST_F(PolylineTest, VerticesArePickedBeforeSegmentsAndDraggedAsCopies) {
  Straight();
  IVDentalPolyline& line = Line();
  RecordingEngine engine;
  engine.sliceState = true;
  MTransform device;
  device.SetScaling(2, 2, 1, 0, 0, 0);
  engine.chain[IVEngine::kObjectToDevice] = device;
  HintLog log;
  engine.SetDocument(&log);
  // Takes millimetres and scales them by 2 to device pixels.
  const auto hit = [&](float x, float y, uint32_t mode = 0) {
    return line.HitTest(nullptr, engine, 2 * x, 2 * y, 0, mode);
  };
  EXPECT_EQ(hit(11, 1), IVDentalPolyline::kPartVertex);
  // After a vertex hit the index is a vertex number; after the segment hit below it is a segment
  // number, so 2 means the stretch from x 10 to 20. The returned part has to be read along with
  // it.
  EXPECT_EQ(line.hitIndex, 1);
  EXPECT_EQ(hit(15, 3), IVDentalPolyline::kPartSegment);
  EXPECT_EQ(line.hitIndex, 2);
  // The same spot gives another part in this mode, and hitPoint holds the place on the curve.
  EXPECT_EQ(hit(15, 3, IVDentalPolyline::kResliceOnPolylineMode),
            IVDentalPolyline::kPartResliceSegment);
  EXPECT_EQ(line.hitPoint[0], 15.0f);
  EXPECT_EQ(hit(15, 5), 0u);
  EXPECT_EQ(line.HitTest(nullptr, engine, 30, 2, -FLT_MAX, 0), 0u);

  Target target(80, 20, RGB(0, 0, 0));
  engine.dc = target.dc();
  // LButtonDown is told the part but not which vertex; that comes from the hitIndex this hit
  // leaves behind.
  ASSERT_EQ(hit(20, 0), IVDentalPolyline::kPartVertex);
  ASSERT_TRUE(line.LButtonDown(nullptr, engine, 0, 40, 0, 0, IVDentalPolyline::kPartVertex));
  line.LDragMove(nullptr, engine, 0, 40, 10, 0, IVDentalPolyline::kPartVertex);
  EXPECT_EQ(line.GetPoints()[2].y, 0.0f) << "the drag moves copies";
  // The rubber band joins the dragged copy at device (40, 10) to its neighbour at (20, 0), and
  // this is the middle.
  EXPECT_EQ(target.At(30, 5), 0xFFFFFFu);
  line.LButtonUp(nullptr, engine, 0, 40, 10, 0, IVDentalPolyline::kPartVertex);
  EXPECT_EQ(line.GetPoints()[2].y, 5.0f);
  // Segment 2 now runs from (10, 0) to (20, 5), so the release must have updated the length tables
  // too.
  EXPECT_FLOAT_EQ(line.GetSegmentLengths()[2], std::hypot(10.0f, 5.0f));
  EXPECT_EQ(log.codes, std::vector<int32_t>{MUpdateInfo::kObjectChanged});
  int lit = 0;
  for (uint32_t p : target.Pixels()) lit += p != 0;
  EXPECT_EQ(lit, 0) << "the rubber band is erased";

  line.active = false;
  EXPECT_EQ(hit(11, 1), 0u);
  EXPECT_FALSE(line.OnPopupCommand(IVDentalPolyline::kDeleteCommand, nullptr, engine));
  // Active has to work while the polyline is inactive, or it could not be switched on again from
  // the popup.
  EXPECT_TRUE(line.OnPopupCommand(IVDentalPolyline::kActiveCommand, nullptr, engine));
  EXPECT_TRUE(line.IsPopupChecked(IVDentalPolyline::kActiveCommand));
}

TEST_F(PolylineTest, ThePointListIsWrittenInTheCLocale) {
  Line().SetPoints({{1, 2, 3}, {4.5f, 5, 6}});
  ExpectTextInAnyLocale(
      [&](FILE* stream) {
        // The header must come before the list. Coordinates are written as they are, with no
        // mirrored y as in the implant lines.
        return IVDentalPolyline::WritePointListHeader(stream) && Line().WritePointList(stream);
      },
      "Polylines\npoint list polyline:\nnumber of points: 2\n0 1.000000 2.000000 3.000000\n"
      "1 4.500000 5.000000 6.000000\n");
}

}  // namespace
