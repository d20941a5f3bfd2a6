/*
 * Tests vertex rings, their triangulation, and the collection of rings round regions of a mesh.
 * Rings are built from vertices owned by an MTriangleMesh and projected or rotated first;
 * triangulating then uses them up and adds triangles to that mesh. The results are judged by
 * triangle count, summed area and winding together, and by whether the vertices' transform
 * counters are back to zero. In this code a ring running counter-clockwise in x/y has negative
 * area and class 1, a clockwise one positive area and class 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "surface/mesh/MMeshContour.h"
#include "surface/mesh/MMeshContourList.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/PlanarProjection.h"
#include "surface/mesh/TriangleGeometry.h"
#include "surface/tests/MeshFixtures.h"

namespace {

const float kUp[3] = {0.0f, 0.0f, 1.0f};

// Vertices of a polygon at z = 0, in the order given.
std::vector<MVertex*> Polygon(MTriangleMesh& mesh, const std::vector<std::pair<int, int>>& xy) {
  std::vector<MVertex*> vertices;
  for (const auto& p : xy) vertices.push_back(mesh.AddVertex(p.first, p.second, 0));
  return vertices;
}

// Returns a closed ring on the heap; callers wrap it in a unique_ptr or hand it to a list.
// EXPECT_* is used because ASSERT_* needs a function returning void.
MMeshContour* Ring(const std::vector<MVertex*>& vertices) {
  MMeshContour* ring = new MMeshContour();
  for (MVertex* v : vertices) EXPECT_NE(ring->AddPoint(v), nullptr);
  ring->Close();
  return ring;
}

std::vector<MVertex*> RingVertices(const MMeshContour& ring) {
  std::vector<MVertex*> vertices;
  const MMeshContourNode* node = ring.First();
  // A closed ring is circular, so the walk is bounded by the count; next never becomes null.
  for (int32_t i = 0; i < ring.Count(); ++i, node = node->next) vertices.push_back(node->vertex);
  return vertices;
}

// Σ |area| of the triangles in x/y, and whether every one has an area and runs as `sign` says
// (+1 clockwise, −1 counter-clockwise seen from +z).
struct Fill {
  int triangles = 0;
  double area = 0.0;
  bool allProper = true;
};
Fill FillOf(const MTriangleMesh& mesh, int sign) {
  Fill fill;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    const double a = TriangleSignedArea2D(*t);
    ++fill.triangles;
    // Absolute values are added, so overlapping triangles push the sum above the polygon's area
    // and gaps leave it below.
    fill.area += std::fabs(a);
    // The product is positive only for the winding asked for. With sign -1, a triangle of area -50
    // gives 50 and passes; a flat one gives 0 and fails.
    if (a * sign <= 0.0) fill.allProper = false;
  }
  return fill;
}

bool CountersClear(const MTriangleMesh& mesh) {
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next) {
    // Any bit left here means that a projection or rotation of the vertex was not undone.
    if ((n->vertex.flags & kVertexTransformCounter) != 0) return false;
  }
  return true;
}

TEST(MMeshContour, BuildingAndClosingARing) {
  MTriangleMesh mesh;
  const auto v = Polygon(mesh, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  MMeshContour ring;
  EXPECT_FALSE(ring.IsClosed());
  ring.AddPoint(v[0]);
  MMeshContourNode* b = ring.AddPoint(v[1]);
  // Only a direct repeat is merged: v[0] is added again further down and gets a node of its own,
  // because v[3] lies between.
  EXPECT_EQ(ring.AddPoint(v[1]), b) << "the same vertex twice in a row keeps one node";
  ring.AddPoint(v[2]);
  ring.AddPoint(v[3]);
  ring.AddPoint(v[0]);
  ring.AddPoint(v[0]);
  EXPECT_EQ(ring.Count(), 5);
  EXPECT_EQ(ring.Last()->vertex, v[0]);
  // Before closing the nodes are v0 v1 v2 v3 v0. Close drops the final v0, links v3 to v0 and
  // returns the node of v3.
  MMeshContourNode* last = ring.Close();
  EXPECT_EQ(last->vertex, v[3]) << "trailing nodes of the first vertex are dropped";
  EXPECT_EQ(ring.Count(), 4);
  EXPECT_TRUE(ring.IsClosed());
  // A closed ring has no end, so Last() gives null; the last node is reached as First()->prev.
  EXPECT_EQ(ring.Last(), nullptr);
  EXPECT_EQ(ring.First()->prev, last);
  EXPECT_EQ(last->next, ring.First());

  // Counter-clockwise in x/y: negative area, class 1; reversed: class 2.
  EXPECT_DOUBLE_EQ(ring.SignedArea(), -100.0);
  EXPECT_EQ(ring.Classify(), 1);
  ring.Reverse();
  EXPECT_DOUBLE_EQ(ring.SignedArea(), 100.0);
  EXPECT_EQ(ring.Classify(), 2);
  EXPECT_EQ(ring.OrientationClass(), 2);
  ring.ComputeBox();
  EXPECT_EQ(ring.Box().maxX, 10);
  EXPECT_EQ(ring.Box().minY, 0);

  ring.RaiseUseCounts();
  EXPECT_EQ(v[2]->mark, 1);
  ring.RemoveNode(ring.First()->next);
  EXPECT_EQ(ring.Count(), 3);
  ring.ClearUseCounts();
  EXPECT_EQ(v[0]->mark, 0);

  MMeshContour closedTwice;
  closedTwice.AddPoint(v[0]);
  closedTwice.Close();
  EXPECT_EQ(closedTwice.Close()->vertex, v[0]) << "warns and changes nothing";
  closedTwice.AddPoint(v[1]);
  EXPECT_EQ(closedTwice.Count(), 2) << "a closed ring still takes a point";
}

TEST(MMeshContour, EdgeBufferNodesComeBack) {
  MTriangleMesh mesh;
  const auto v = Polygon(mesh, {{0, 0}, {10, 0}, {10, 10}});
  // The counter is shared by all rings in the process, so the test compares against its value at
  // the start.
  const uint32_t live = MEdgeBuffer::LiveCount();
  {
    MMeshContour ring;
    ASSERT_TRUE(ring.MakeTriangle(v[0], v[1], v[2]));
    EXPECT_EQ(v[1]->mark, 1);
    // Three nodes for the three corners. The inner scope then destroys the ring, which must give
    // them back.
    EXPECT_EQ(MEdgeBuffer::LiveCount(), live + 3);
    EXPECT_GE(MEdgeBuffer::FreeCount() + MEdgeBuffer::LiveCount(), MEdgeBuffer::kRefillCount);
  }
  EXPECT_EQ(MEdgeBuffer::LiveCount(), live);
}

TEST(MMeshContour, SpikesAreRemoved) {
  MTriangleMesh mesh;
  const auto v = Polygon(mesh, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 20}});
  // The path runs from (10, 10) out to (5, 20) and straight back. Removing the tip leaves v[2]
  // twice in a row, and one of the two has to go as well.
  std::unique_ptr<MMeshContour> ring(Ring({v[0], v[1], v[2], v[4], v[2], v[3]}));
  ring->RemoveSpikes();
  EXPECT_EQ(RingVertices(*ring), (std::vector<MVertex*>{v[0], v[1], v[2], v[3]}));
  std::unique_ptr<MMeshContour> pair(Ring({v[0], v[1]}));
  pair->RemoveSpikes();
  EXPECT_EQ(pair->Count(), 0) << "a there-and-back ring vanishes";
}

TEST(MMeshContour, ClassifyFallsBackOnTurningThenArea) {
  MTriangleMesh mesh;
  // A figure eight: its two loops cancel in area and turning.
  const auto eight = Polygon(mesh, {{0, 0}, {10, 10}, {20, 0}, {20, 10}, {10, 0}, {0, 10}});
  std::unique_ptr<MMeshContour> ring(Ring(eight));
  // Class 0 means undecided. The cross products round the ring are 0, -200, 200, -100, 100 and 0,
  // which add up to nothing.
  EXPECT_EQ(ring->FirstTestClass(), 0);
  EXPECT_EQ(ring->Classify(), 1) << "no area and no turning: area alone, not positive";
  std::unique_ptr<MMeshContour> two(Ring({eight[0], eight[1]}));
  EXPECT_EQ(two->Classify(), 1);
}

// --- Triangulation ---------------------------------------------------------------------------

struct Shape {
  const char* name;
  std::vector<std::pair<int, int>> points;
  // A simple polygon of n points takes n - 2 triangles, so the comb's 12 points give 10. Its area
  // is 50 × 30 less two gaps of 10 × 20, which is 1100.
  int triangles;
  double area;
};

TEST(MMeshContour, TriangulatesPolygonsEitherWay) {
  const Shape shapes[] = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2, 100.0},
      {"collinear middle point", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}, 3, 100.0},
      {"L", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, 4, 300.0},
      {"comb",
       {{0, 0},
        {50, 0},
        {50, 30},
        {40, 30},
        {40, 10},
        {30, 10},
        {30, 30},
        {20, 30},
        {20, 10},
        {10, 10},
        {10, 30},
        {0, 30}},
       10,
       1100.0},
  };
  for (const Shape& shape : shapes) {
    // Both directions must work. The triangles keep the ring's winding, so the sign expected from
    // FillOf changes with it.
    for (const bool reversed : {false, true}) {
      MTriangleMesh mesh;
      auto vertices = Polygon(mesh, shape.points);
      if (reversed) std::reverse(vertices.begin(), vertices.end());
      std::unique_ptr<MMeshContour> ring(Ring(vertices));
      // The projection comes before the triangulation, and both get the same code 1. The counters
      // checked below show that Triangulate undoes it.
      ProjectVertexList(*ring, 1);
      EXPECT_TRUE(ring->Triangulate(mesh, kUp, 1));
      EXPECT_EQ(ring->Count(), 0) << shape.name;
      const Fill fill = FillOf(mesh, reversed ? 1 : -1);
      EXPECT_EQ(fill.triangles, shape.triangles) << shape.name << " reversed " << reversed;
      EXPECT_DOUBLE_EQ(fill.area, shape.area) << shape.name << " reversed " << reversed;
      EXPECT_TRUE(fill.allProper) << shape.name << ": every triangle has area, one winding";
      EXPECT_TRUE(CountersClear(mesh)) << shape.name;
      for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next)
        EXPECT_EQ(t->normal[2], 1.0f) << "the triangles take the normal given";
    }
  }
}

TEST(MMeshContour, ASpikeGoesBeforeTheTriangulation) {
  MTriangleMesh mesh;
  const auto v = Polygon(mesh, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, -10}});
  // Goes from (0, 0) out to (5, -10) and back before following the square. Triangulate removes it
  // without a call to RemoveSpikes, so the square's 2 triangles remain.
  std::unique_ptr<MMeshContour> ring(Ring({v[0], v[4], v[0], v[1], v[2], v[3]}));
  ProjectVertexList(*ring, 1);
  EXPECT_TRUE(ring->Triangulate(mesh, kUp, 1));
  const Fill fill = FillOf(mesh, -1);
  EXPECT_EQ(fill.triangles, 2);
  EXPECT_DOUBLE_EQ(fill.area, 100.0);
  EXPECT_TRUE(fill.allProper);
}

TEST(MMeshContour, AStarOfManyPointsFillsWithoutGaps) {
  MTriangleMesh mesh;
  std::vector<std::pair<int, int>> points;
  const int n = 180;
  for (int i = 0; i < n; ++i) {
    const double angle = 2.0 * M_PI * i / n;
    // Even points lie at 100000, odd ones between 28000 and 46000, so the outline turns inwards at
    // every second point and by varying amounts.
    const double radius = i % 2 == 0 ? 100000.0 : 37000.0 + 9000.0 * std::sin(7.0 * angle);
    points.push_back(
        {int(std::lround(radius * std::cos(angle))), int(std::lround(radius * std::sin(angle)))});
  }
  auto vertices = Polygon(mesh, points);
  std::unique_ptr<MMeshContour> ring(Ring(vertices));
  // Measured now because triangulating empties the ring. The points run counter-clockwise, so the
  // sign is changed to get a positive area.
  const double area = -ring->SignedArea();
  ProjectVertexList(*ring, 1);
  EXPECT_TRUE(ring->Triangulate(mesh, kUp, 1));
  const Fill fill = FillOf(mesh, -1);
  EXPECT_EQ(fill.triangles, n - 2);
  EXPECT_NEAR(fill.area, area, 1e-6 * area);
  EXPECT_TRUE(fill.allProper);
}

TEST(MMeshContour, RotationModeRestoresTheVertices) {
  MTriangleMesh mesh;
  // A square in the plane x = 5000, seen from +x.
  MVertex* v[4] = {mesh.AddVertex(5000, 0, 0), mesh.AddVertex(5000, 10000, 0),
                   mesh.AddVertex(5000, 10000, 10000), mesh.AddVertex(5000, 0, 10000)};
  std::unique_ptr<MMeshContour> ring(Ring({v[0], v[1], v[2], v[3]}));
  const float normal[3] = {1.0f, 0.0f, 0.0f};
  // The square has no extent in x and would be a line in x/y. Rotating it to face along the normal
  // lets the same planar code work on it, and kRotationMode tells Triangulate how to restore the
  // vertices.
  RotateVertexListToNormal(*ring, normal);
  EXPECT_TRUE(ring->Triangulate(mesh, normal, kRotationMode));
  EXPECT_EQ(mesh.TriangleCount(), 2);
  // The comparison is exact: the coordinates must return without a rounding error.
  EXPECT_EQ(mesh_fixtures::VertexPositions(mesh),
            (std::vector<mesh_fixtures::Position>{
                {5000, 0, 0}, {5000, 10000, 0}, {5000, 0, 10000}, {5000, 10000, 10000}}));
  EXPECT_TRUE(CountersClear(mesh));
}

TEST(MMeshContourList, ASquareInASquareOfTheOtherClassFillsTheAnnulus) {
  for (const ProjectionCode code : {ProjectionCode(1), ProjectionCode(-1)}) {
    MTriangleMesh mesh;
    const auto outer = Polygon(mesh, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    auto inner = Polygon(mesh, {{40, 40}, {60, 40}, {60, 60}, {40, 60}});
    // Reversed, the inner square has the other class and so counts as a hole in the outer one.
    std::reverse(inner.begin(), inner.end());
    MMeshContourList list;
    list.AddFront(Ring(outer));
    list.AddFront(Ring(inner));
    list.SetProjection(code);
    EXPECT_TRUE(list.TriangulateBorder(mesh, kUp));
    EXPECT_EQ(list.Count(), 0);
    const Fill fill = FillOf(mesh, -1);  // the rings' own order, whatever the projection
    // Joining a hole to its surroundings costs two extra triangles: 8 vertices + 2 - 2 = 8.
    EXPECT_EQ(fill.triangles, 8) << "code " << int(code);
    EXPECT_DOUBLE_EQ(fill.area, 10000.0 - 400.0);
    EXPECT_TRUE(fill.allProper);
    EXPECT_TRUE(CountersClear(mesh));
  }
}

TEST(MMeshContourList, RingsTouchingAtAVertexAreSpliced) {
  MTriangleMesh mesh;
  const auto outer = Polygon(mesh, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  // Shares the corner (0, 0) with the outer square; AddVertex gives both rings the same vertex for
  // it, which makes them touch. The inner ring's area is 1200.
  auto inner = Polygon(mesh, {{0, 0}, {60, 40}, {60, 60}, {40, 60}});
  std::reverse(inner.begin(), inner.end());
  MMeshContourList list;
  list.AddFront(Ring(outer));
  list.AddFront(Ring(inner));
  list.SetProjection(1);
  EXPECT_TRUE(list.TriangulateBorder(mesh, kUp));
  const Fill fill = FillOf(mesh, -1);
  EXPECT_DOUBLE_EQ(fill.area, 10000.0 - 1200.0);
  EXPECT_TRUE(fill.allProper);
}

TEST(MMeshContourList, ListOperations) {
  MTriangleMesh mesh;
  const auto big = Polygon(mesh, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  const auto small = Polygon(mesh, {{200, 0}, {200, 10}, {210, 10}});
  MMeshContourList list;
  list.AddFront(Ring(big));
  list.AddFront(Ring(small));
  list.AddFront(Ring({big[0], big[1]}));
  EXPECT_EQ(list.Count(), 3);
  // 4 + 3 + 2 nodes. RemoveSmall then drops the ring of two, which can enclose nothing.
  EXPECT_EQ(list.TotalNodes(), 9);
  list.RemoveSmall();
  EXPECT_EQ(list.Count(), 2);
  // The triangle runs clockwise and the square counter-clockwise, so their areas of 50 and 10000
  // are subtracted.
  EXPECT_DOUBLE_EQ(list.TotalArea(), 10000.0 - 50.0);
  EXPECT_EQ(list.TotalOrientation(), 1);
  list.MoveLargestFirst();
  // AddFront had put the triangle before the square, so the ring of 4 nodes at the head shows the
  // move.
  EXPECT_EQ(list.First()->Count(), 4);
  EXPECT_EQ(list.FindNode(small[1])->vertex, small[1]);
  EXPECT_EQ(list.FindNode(mesh.AddVertex(7, 7, 7)), nullptr);
  // The first segment leaves the square through x = 100; the second lies wholly inside it.
  EXPECT_TRUE(list.SegmentCrossesBorder(mesh.AddVertex(50, 50, 0), mesh.AddVertex(150, 50, 0)));
  EXPECT_FALSE(list.SegmentCrossesBorder(mesh.AddVertex(20, 20, 0), mesh.AddVertex(80, 80, 0)));
  EXPECT_FALSE(list.SegmentCrossesBorder(big[0], big[2])) << "edges at its ends do not count";
  MMeshContourList other;
  other.AddFront(Ring(small));
  list.Append(other);
  EXPECT_EQ(list.Count(), 3);
  // Append moves the rings over instead of copying them.
  EXPECT_EQ(other.Count(), 0);
  // Noted before the removal, since Remove takes the first ring out and returns the one after it.
  MMeshContour* second = list.First()->next;
  EXPECT_EQ(list.Remove(list.First()), second);
  EXPECT_EQ(list.First(), second);
  EXPECT_EQ(list.Count(), 2);
}

// --- Region borders ----------------------------------------------------------------------------

// A k × k grid of squares of `side` units at z = 0, two triangles each, counter-clockwise seen
// from +z; `marked(i, j)` decides the marks of square (i, j).
template <class Marked>
void BuildGrid(MTriangleMesh& mesh, int k, int side, Marked marked) {
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) {
      // Neighbouring squares ask for the same corner again and rely on AddVertex returning the
      // vertex already there. Separate vertices would leave the squares unconnected.
      MVertex* a = mesh.AddVertex(i * side, j * side, 0);
      MVertex* b = mesh.AddVertex((i + 1) * side, j * side, 0);
      MVertex* c = mesh.AddVertex((i + 1) * side, (j + 1) * side, 0);
      MVertex* d = mesh.AddVertex(i * side, (j + 1) * side, 0);
      MTriangle* t1 = mesh.AddTriangle(a, b, c);
      MTriangle* t2 = mesh.AddTriangle(a, c, d);
      if (marked(i, j)) {
        t1->SetMarked();
        t2->SetMarked();
      }
    }
  }
}

std::vector<int> RingSizes(const MMeshContourList& list) {
  std::vector<int> sizes;
  for (const MMeshContour* c = list.First(); c != nullptr; c = c->next) sizes.push_back(c->Count());
  // Sorted so that the tests do not depend on the order in which the rings were found.
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

TEST(MMeshContourList, RegionBordersFollowTheTriangles) {
  {
    MTriangleMesh square;
    BuildGrid(square, 1, 10, [](int, int) { return false; });
    MMeshContourList list;
    EXPECT_TRUE(list.CollectRegionBorders(square, 0));
    EXPECT_EQ(RingSizes(list), std::vector<int>{4}) << "a flat square: one ring, no diagonal";
    EXPECT_LT(list.First()->SignedArea(), 0.0) << "counter-clockwise, as the triangles run";
  }
  {
    // Marked squares round an unmarked middle of 2 × 2: the region's outer and inner borders.
    MTriangleMesh annulus;
    BuildGrid(annulus, 4, 10, [](int i, int j) { return i == 0 || i == 3 || j == 0 || j == 3; });
    MMeshContourList list;
    EXPECT_TRUE(list.CollectRegionBorders(annulus, 1));
    // The outer border of the 4 × 4 grid has 16 edges and the border of the 2 × 2 middle has 8.
    EXPECT_EQ(RingSizes(list), (std::vector<int>{8, 16}));
    double area = 0.0;
    for (const MMeshContour* c = list.First(); c != nullptr; c = c->next) area += c->SignedArea();
    // The inner border runs the other way round and so subtracts its 400 from the 1600.
    EXPECT_DOUBLE_EQ(area, -(1600.0 - 400.0));
    for (const MTriangle* t = annulus.LiveTriangles().Head(); t != nullptr; t = t->next)
      EXPECT_EQ(t->ClassByte(), t->IsMarked() ? 1 : 0);
  }
  {
    // Two marked regions that meet at one corner, and mode 0 over everything.
    MTriangleMesh grid;
    BuildGrid(grid, 2, 10, [](int i, int j) { return i == j; });
    MMeshContourList marked;
    EXPECT_TRUE(marked.CollectRegionBorders(grid, 1));
    // The squares (0, 0) and (1, 1) touch only at (10, 10). They give two rings of 4, not one ring
    // passing through that corner twice.
    EXPECT_EQ(RingSizes(marked), (std::vector<int>{4, 4}));
    MMeshContourList all;
    EXPECT_TRUE(all.CollectRegionBorders(grid, 0));
    // Mode 0 takes in unmarked triangles too, but a border also runs where the mark changes.
    // Squares sharing an edge differ in their mark here, so each of the four stands alone.
    EXPECT_EQ(RingSizes(all), (std::vector<int>{4, 4, 4, 4})) << "regions keep one marked state";
  }
  {
    MTriangleMesh cube;
    mesh_fixtures::BuildCube(cube, 0, 0, 0, 10000);
    MMeshContourList list;
    EXPECT_TRUE(list.CollectRegionBorders(cube, 0));
    EXPECT_EQ(list.Count(), 0) << "a closed surface has no border";
  }
}

}  // namespace
