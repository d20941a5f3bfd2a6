/*
 * Tests how a mesh is cut by a plane across z, x or y, in the order the work is done. A triangle
 * is first classified against the plane, which gives it a state and a border code. Starting a
 * segment uses that code to write two points and an exit code, and continuing enters the next
 * triangle with that exit code and adds one point. Whole-mesh cuts need the crossing triangles
 * counted first to size the buffer, and their output must form closed chains. The sweep, prepared
 * once for many heights, is finally compared with these cuts.
 */
#include "surface/section/MeshSlicing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "platform/MessageBoxService.h"
#include "slices/LayerSegments.h"
#include "surface/section/MMeshSweep.h"
#include "surface/tests/MeshFixtures.h"
#include "surface/tests/SliceMeshFixtures.h"

namespace {

using mesh_fixtures::BuildCube;
using slice_fixtures::BuildOctahedron;
using slice_fixtures::BuildSphere;
using slice_fixtures::CheckChains;

// One free triangle at the given corners; its vertices live in `mesh`.
MTriangle* MakeTriangle(MTriangleMesh& mesh, const std::array<std::array<int32_t, 3>, 3>& p) {
  // The order of the points fixes the numbering the codes refer to: edge 0 joins corners 0 and 1,
  // edge 1 joins 1 and 2, edge 2 joins 2 and 0.
  MVertex* a = mesh.AddVertex(p[0][0], p[0][1], p[0][2]);
  MVertex* b = mesh.AddVertex(p[1][0], p[1][1], p[1][2]);
  MVertex* c = mesh.AddVertex(p[2][0], p[2][1], p[2][2]);
  return mesh.AddTriangle(a, b, c);
}

// The corners (k, 0, z[k]) · 10 apart in x, so every corner is distinct.
std::array<std::array<int32_t, 3>, 3> Corners(int32_t z0, int32_t z1, int32_t z2) {
  // Seen along z the corners are (0, 0), (10, 0) and (0, 10) whatever the heights, so even three
  // equal heights give a triangle with area.
  return {{{0, 0, z0}, {10, 0, z1}, {0, 10, z2}}};
}

TEST(MeshSlicing, ClassifyTriangleZ) {
  struct Case {
    const char* caption;
    uint8_t border;
    uint8_t state;
    int32_t h;
    int32_t z[3];
  };
  // Two crossed edges add up from 1, 2 and 4 for edges 0, 1 and 2: corner 0 alone crosses 0 and 2,
  // giving 5. Codes 10 to 12 are 10 plus the corner on the plane. An edge in the plane gives 21 to
  // 23 only when the third corner is below; with it above the triangle just touches, so an edge
  // between a lower and an upper triangle is cut once.
  const std::vector<Case> cases = {
      {"all below", 0, kSliceBelow, 5, {0, 1, 4}},
      {"all above", 0, kSliceAbove, 5, {6, 9, 7}},
      {"all three on the plane", 33, kSliceToCut, 0, {0, 0, 0}},
      {"corners 1 and 2 on the plane, corner 0 below", 23, kSliceToCut, 5, {0, 5, 5}},
      {"corners 0 and 1 on the plane, corner 2 below", 21, kSliceToCut, 5, {5, 5, 0}},
      {"corners 0 and 2 on the plane, corner 1 below", 22, kSliceToCut, 5, {5, 0, 5}},
      {"an on-plane edge with the third corner above touches only", 0, kSliceAbove, 5, {5, 5, 10}},
      {"corner 0 on the plane, both others above", 0, kSliceAbove, 0, {0, 5, 5}},
      {"corner 1 on the plane, both others below", 0, kSliceBelow, 5, {0, 5, 3}},
      {"corner 2 on the plane, the opposite edge crossing", 12, kSliceToCut, 5, {10, 0, 5}},
      {"corner 0 on the plane, the opposite edge crossing", 10, kSliceToCut, 5, {5, 0, 10}},
      {"corner 0 alone below: edges 0 and 2", 5, kSliceToCut, 5, {0, 10, 10}},
      {"corner 1 alone: edges 0 and 1", 3, kSliceToCut, 5, {0, 10, 0}},
      {"corner 2 alone: edges 1 and 2", 6, kSliceToCut, 5, {0, 0, 10}},
      {"differences beyond 16 bits do not overflow",
       5,
       kSliceToCut,
       0,
       {-2000000000, 2000000000, 2000000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MTriangleMesh mesh;
    MTriangle* t = MakeTriangle(mesh, Corners(c.z[0], c.z[1], c.z[2]));
    ASSERT_NE(t, nullptr);
    // In the last case two corners lie 4000000000 apart, more than int32_t can hold, so a
    // classification that subtracts one from the other in that type would take the wrong side.
    ClassifyTriangleZ(*t, c.h);
    EXPECT_EQ(SliceBorderCode(*t), c.border);
    EXPECT_EQ(SliceState(*t), c.state);
  }
}

TEST(MeshSlicing, ClassifyAlongXAndYComparesThatCoordinate) {
  MTriangleMesh mesh;
  MTriangle* t = MakeTriangle(mesh, {{{0, 5, 9}, {5, 5, 9}, {5, 0, 9}}});
  ClassifyTriangleX(*t, 5);
  EXPECT_EQ(SliceBorderCode(*t), 23);  // corners 1 and 2 at x = 5, corner 0 below
  // The same triangle is classified again without a reset, so the new code has to replace the one
  // left by the cut across x.
  ClassifyTriangleY(*t, 5);
  EXPECT_EQ(SliceBorderCode(*t), 21);  // corners 0 and 1 at y = 5, corner 2 below
  // A triangle with an edge in the plane and its third corner below counts as crossing, while at x
  // = 6 all three corners are below and nothing is counted.
  EXPECT_EQ(CountCrossingTrianglesY(mesh, 5), 1);
  EXPECT_EQ(CountCrossingTrianglesX(mesh, 6), 0);
}

TEST(MeshSlicing, EdgeCrossingIsTheSameFromBothEnds) {
  struct Case {
    const char* caption;
    int32_t u, v;
    int32_t h;
    std::array<int32_t, 3> a, b;
  };
  const std::vector<Case> cases = {
      {"t = 0.5 from the first end", 5, 5, 5, {0, 0, 0}, {10, 10, 10}},
      {"t = 0.5 seen from the other end", 5, 5, 5, {10, 10, 10}, {0, 0, 0}},
      {"h = 3", 3, 3, 3, {0, 0, 0}, {10, 10, 10}},
      {"h = 3 reversed", 3, 3, 3, {10, 10, 10}, {0, 0, 0}},
      {"a third rounds down", 1, 0, 1, {0, 0, 0}, {3, 1, 3}},
      {"a third rounds down reversed", 1, 0, 1, {3, 1, 3}, {0, 0, 0}},
      {"halves round away from zero", -3, 3, 1, {-5, 5, 0}, {0, 0, 2}},
      {"halves round away from zero reversed", -3, 3, 1, {0, 0, 2}, {-5, 5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MTriangleMesh mesh;
    MTriangle* t = MakeTriangle(mesh, {{c.a, c.b, {77, 77, 77}}});
    int32_t u = 0, v = 0;
    // Triangles that share an edge run it in opposite directions, and chains join only if both get
    // the same point. From (-5, 5) at z = 0 to (0, 0) at z = 2 the plane at 1 meets (-2.5, 2.5),
    // which must round to (-3, 3) from either end.
    EdgeCrossingZ(*t, 0, c.h, u, v);
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(v, c.v);
  }
}

TEST(MeshSlicing, StartSegmentFollowsTheBorderCode) {
  struct Case {
    const char* caption;
    std::vector<int32_t> written;  // values written, empty for none
    uint8_t code;
    int32_t h;
    int32_t z[3];
  };
  // Corners (0, 0), (10, 0), (0, 10) in the plane.
  const std::vector<Case> cases = {
      {"border 23: corner 1 to corner 2, out through corner 2", {10, 0, 0, 10}, 244, 5, {0, 5, 5}},
      {"border 21: corner 0 to corner 1, out through corner 1", {0, 0, 10, 0}, 245, 5, {5, 5, 0}},
      {"border 22: corner 2 to corner 0, out through corner 0", {0, 10, 0, 0}, 246, 5, {5, 0, 5}},
      {"border 5: edge 0 to edge 2, out across edge 2", {5, 0, 0, 5}, 2, 5, {0, 10, 10}},
      {"border 3: edge 0 to edge 1, out across edge 1", {5, 0, 5, 5}, 1, 5, {0, 10, 0}},
      {"border 6: edge 1 to edge 2, out across edge 2", {5, 5, 0, 5}, 2, 5, {0, 0, 10}},
      {"border 12: corner 2 to edge 0", {0, 10, 5, 0}, 0, 5, {10, 0, 5}},
      {"border 10: corner 0 to edge 1", {0, 0, 5, 5}, 1, 5, {5, 0, 10}},
      {"border 33: nothing", {}, kChainEnd, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MTriangleMesh mesh;
    MTriangle* t = MakeTriangle(mesh, Corners(c.z[0], c.z[1], c.z[2]));
    ClassifyTriangleZ(*t, c.h);
    // The buffer starts as -1, a value no expected segment contains, so a point left unwritten is
    // noticed.
    std::vector<int32_t> values(4, -1);
    int32_t index = 0;
    uint8_t code = 0;
    // An exit code of 0 to 2 is the edge left across, and leaving through corner k gives 246 - k,
    // so corner 2 gives 244. With heights 0, 10, 10 cut at 5, the segment runs from the middle of
    // edge 0, (5, 0), to the middle of edge 2, (0, 5).
    StartSliceSegmentZ(*t, values.data(), c.h, index, code);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(index, static_cast<int32_t>(c.written.size()));
    if (!c.written.empty()) {
      EXPECT_EQ(values, c.written);
      // The state changes once the segment is written, which marks the triangle as used up for
      // this plane.
      EXPECT_EQ(SliceState(*t), kSliceCut);
    }
  }
}

TEST(MeshSlicing, ContinueRejectsAnEntryThatDoesNotFit) {
  vx::platform::ScriptMessageBoxSink boxes;
  // Message boxes go to the script sink while this object lives, so the test can read the error
  // text afterwards.
  vx::platform::ScopedMessageBoxSink scope(boxes);
  MTriangleMesh mesh;
  MTriangle* t = MakeTriangle(mesh, Corners(0, 10, 10));  // border 5: edges 0 and 2
  ClassifyTriangleZ(*t, 5);
  // One segment from (1, 2) to (3, 4) is followed by (3, 4) again, the start of the next one. A
  // continuation expects that start in place and writes only the end.
  std::vector<int32_t> values = {1, 2, 3, 4, 3, 4};
  int32_t index = 6;
  uint8_t code = 1;  // across edge 1, which does not cross
  ContinueSliceSegmentZ(*t, values.data(), 5, index, code);
  EXPECT_EQ(code, kChainEnd);
  // The refused step takes the two values of the prepared start back, leaving the one complete
  // segment.
  EXPECT_EQ(index, 4);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Error 24 in slicing");

  values.resize(8);
  code = 0;  // across edge 0: leaves across edge 2
  // The refusal has not used the triangle up, so a fitting entry still works. Edge 2 runs from (0,
  // 10) at height 10 to (0, 0) at height 0, and the plane at 5 meets it at (0, 5).
  ContinueSliceSegmentZ(*t, values.data(), 5, index, code);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(index, 6);
  EXPECT_EQ(values[4], 0);
  EXPECT_EQ(values[5], 5);
  EXPECT_EQ(SliceState(*t), kSliceCut);
}

// Cuts the mesh along the axis at h the way every caller does: count, size, slice.
std::vector<int32_t> Cut(MTriangleMesh& mesh, char axis, int32_t h) {
  const int32_t n = axis == 'z'   ? CountCrossingTrianglesZ(mesh, h)
                    : axis == 'x' ? CountCrossingTrianglesX(mesh, h)
                                  : CountCrossingTrianglesY(mesh, h);
  // A triangle gives at most one segment of four values, so four times the count is enough. The
  // buffer is cut down to the values really written before it is returned.
  std::vector<int32_t> values(size_t(4 * n));
  int32_t index = 0;
  const bool ok = axis == 'z'   ? SliceMeshAtHeight(mesh, values.data(), 4 * n, index, h)
                  : axis == 'x' ? SliceMeshAtX(mesh, values.data(), 4 * n, index, h)
                                : SliceMeshAtY(mesh, values.data(), 4 * n, index, h);
  EXPECT_TRUE(ok);
  values.resize(size_t(index));
  return values;
}

TEST(MeshSlicing, ACubeIsCutIntoOneClosedLoopAtEveryHeightUpToItsTop) {
  vx::platform::ScriptMessageBoxSink boxes;
  vx::platform::ScopedMessageBoxSink scope(boxes);
  MTriangleMesh cube;
  BuildCube(cube, -500, 300, 1000, 4000);
  for (char axis : {'z', 'x', 'y'}) {
    const int32_t low = axis == 'z' ? 1000 : axis == 'x' ? -500 : 300;
    // The heights include both ends of the range just above the bottom, the middle, and the top
    // face itself, which lies in the plane.
    for (int32_t h : {low + 1, low + 1000, low + 2000, low + 3999, low + 4000}) {
      SCOPED_TRACE(testing::Message() << axis << " = " << h);
      const std::vector<int32_t> v = Cut(cube, axis, h);
      const auto report = CheckChains(v.data(), int32_t(v.size()));
      EXPECT_EQ(report.fault, "");
      EXPECT_EQ(report.chains, 1);
      // The top is cut along the four top edges, any other height across the eight side
      // triangles.
      EXPECT_EQ(report.segments, h == low + 4000 ? 4 : 8);
      MSliceLayer layer;
      ASSERT_TRUE(AddSegments(layer, v.data(), int32_t(v.size()), 24));
      // The chain has to be taken up as one polyline, with no piece left among the hatches.
      EXPECT_EQ(layer.polylines.count, 1);
      EXPECT_EQ(layer.hatches.count, 0);
    }
    // The side triangles have their bottom edges in the plane but their third corner above, so
    // they only touch. At the top the third corner is below and the edges are cut, which makes the
    // range open at the bottom and closed at the top.
    EXPECT_TRUE(Cut(cube, axis, low).empty())
        << "the bottom face lies in the plane with the solid above";
    EXPECT_TRUE(Cut(cube, axis, low - 1).empty());
    EXPECT_TRUE(Cut(cube, axis, low + 4001).empty());
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(MeshSlicing, APlaneThroughVerticesAndAlongEdgesFollowsTheBorderCodes) {
  struct Case {
    const char* caption;
    std::vector<slice_fixtures::Point> points;  // the loop's points from its start
    int32_t lift[4];
  };
  const std::vector<Case> cases = {
      {"along the four equator edges (borders 21 to 23 below, touching above)",
       {{1000, 0}, {0, 1000}, {-1000, 0}, {0, -1000}},
       {0, 0, 0, 0}},
      {"through two vertices whose opposite edges cross (borders 10 to 12)",
       {{1000, 0}, {0, 769}, {-1000, 0}, {0, -769}},
       {0, 300, 0, -300}},
      {"through one vertex and along no edge",
       {{1000, 0}, {0, -769}, {-750, -250}, {-909, 0}, {0, 769}},
       {0, 300, 100, -300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    MTriangleMesh mesh;
    // The lifts move the four equator corners off the plane. Between (0, 1000) at 300 and the pole
    // at -1000 the plane is met 1000 / 1300 of the way out, at 769; between (-1000, 0) at 100 and
    // (0, -1000) at -300 it is met after a quarter, at (-750, -250).
    BuildOctahedron(mesh, 1000, c.lift);
    const std::vector<int32_t> v = Cut(mesh, 'z', 0);
    const auto report = CheckChains(v.data(), int32_t(v.size()));
    EXPECT_EQ(report.fault, "");
    EXPECT_EQ(report.chains, 1);
    // The loop visits the expected points in one of its two directions.
    std::vector<slice_fixtures::Point> got;
    // The first point of each segment is enough, since in a closed chain its end is the start of
    // the next one. Sorting below makes the start and the direction of the loop irrelevant.
    for (size_t i = 0; i < v.size(); i += 4) got.emplace_back(v[i], v[i + 1]);
    ASSERT_EQ(got.size(), c.points.size());
    std::vector<slice_fixtures::Point> sortedGot = got, sortedWant = c.points;
    std::sort(sortedGot.begin(), sortedGot.end());
    std::sort(sortedWant.begin(), sortedWant.end());
    EXPECT_EQ(sortedGot, sortedWant);
  }
}

TEST(MeshSlicing, ASphereIsClosedAtManyHeightsAlongEveryAxis) {
  vx::platform::ScriptMessageBoxSink boxes;
  vx::platform::ScopedMessageBoxSink scope(boxes);
  MTriangleMesh sphere;
  BuildSphere(sphere, 100000, 24, 40);
  ASSERT_EQ(sphere.TriangleCount(), 2 * 40 * 23);
  // Ring heights (vertices and edges in the plane) as well as heights between them.
  std::vector<int32_t> heights;
  for (const HashSetNode* n = sphere.VertexSet().Head(); n != nullptr; n = n->next)
    heights.push_back(n->vertex.z);
  // std::unique drops only neighbouring repeats and so relies on the vertices of a ring standing
  // together in the list. The next line likewise needs the bottom pole to come first.
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
  heights.erase(heights.begin());  // the bottom pole only touches
  for (int32_t h = -99999; h < 100000; h += 7919) heights.push_back(h);
  for (char axis : {'z', 'x', 'y'}) {
    for (int32_t h : heights) {
      SCOPED_TRACE(testing::Message() << axis << " = " << h);
      const std::vector<int32_t> v = Cut(sphere, axis, h);
      const auto report = CheckChains(v.data(), int32_t(v.size()));
      EXPECT_EQ(report.fault, "");
      // At the top pole the plane touches a single point, so no chain is demanded there. The cuts
      // across x and y are checked for faults but not for their number of chains.
      if (axis == 'z' && h < 100000) {
        EXPECT_EQ(report.chains, 1);
      }
    }
  }
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(MeshSlicing, SliceMeshStopsAtItsCapacity) {
  MTriangleMesh cube;
  BuildCube(cube, 0, 0, 0, 100);
  const int32_t n = CountCrossingTrianglesZ(cube, 50);
  ASSERT_EQ(n, 8);
  std::vector<int32_t> values(32);
  int32_t index = 0;
  // The cut needs 8 · 4 = 32 values but is allowed 10, which is no whole number of segments. It
  // must report failure and leave the index within the limit it was given.
  EXPECT_FALSE(SliceMeshAtHeight(cube, values.data(), 10, index, 50));
  EXPECT_LE(index, 10);
}

// The segments of a cut as a sorted list of undirected segments.
std::vector<std::array<int32_t, 4>> Undirected(const int32_t* v, int32_t n) {
  std::vector<std::array<int32_t, 4>> result;
  for (int32_t i = 0; i < n; i += 4) {
    std::array<int32_t, 4> s = {v[i], v[i + 1], v[i + 2], v[i + 3]};
    // The smaller end goes first, so the same segment compares equal whichever way it was run.
    if (std::make_pair(s[2], s[3]) < std::make_pair(s[0], s[1])) s = {s[2], s[3], s[0], s[1]};
    result.push_back(s);
  }
  std::sort(result.begin(), result.end());
  return result;
}

TEST(MeshSlicing, TheSweepCutsWhatTheWholeMeshCutGives) {
  MTriangleMesh sphere;
  BuildSphere(sphere, 100000, 30, 36);
  MMeshSweep sweep;
  ASSERT_TRUE(sweep.Prepare(sphere));
  EXPECT_EQ(sweep.TriangleCount(), sphere.TriangleCount());
  std::vector<int32_t> heights;
  // The first height lies below the sphere, so the sweep also has to handle a plane that cuts
  // nothing before it reaches the first triangles.
  for (int32_t h = -100500; h <= 100500; h += 3001) heights.push_back(h);
  heights.push_back(0);       // lower than the last: the sweep starts again
  heights.push_back(100000);  // the top pole
  MHatch out;
  for (int32_t h : heights) {
    SCOPED_TRACE(h);
    // The same output object is handed in at every height, so each cut has to replace what the one
    // before left in it.
    ASSERT_TRUE(sweep.Cut(h, out));
    const auto report = CheckChains(out.values, out.count);
    EXPECT_EQ(report.fault, "");
    const auto swept = Undirected(out.values, out.count);
    const std::vector<int32_t> whole = Cut(sphere, 'z', h);
    // The sweep may find the segments in another order or direction than the whole-mesh cut, which
    // is why both are brought to undirected, sorted form.
    EXPECT_EQ(swept, Undirected(whole.data(), int32_t(whole.size())));
    // With 36 segments round and 29 · 72 = 2088 triangles the limit is 522. A sweep that kept
    // triangles it has already passed would go beyond it as the heights rise.
    EXPECT_LT(sweep.ActiveCount(), sphere.TriangleCount() / 4);
  }
}

}  // namespace
