/*
 * Checks the geometry beneath planar surfaces with small numeric tables: projection along a main
 * axis, rotation into the frame of a normal, plane fitting and measures, the growing of a planar
 * patch, and rounding of points. The vertex forms of projection and rotation work in place and
 * keep a counter in the low bits of the vertex flags, so that a vertex shared by several triangles
 * or lists moves once. Each forward call therefore needs its matching undo with the same code or
 * normal. Plane fits start from MPlaneFitSums, and the patch builds on them: Classify tries a
 * vertex and Commit takes it in.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/LeastSquares.h"
#include "foundation/MNodeList.h"
#include "foundation/MNodeListList.h"
#include "surface/mesh/MCylinder.h"
#include "surface/mesh/MPlanarPatch.h"
#include "surface/mesh/MPlane.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/PlanarProjection.h"
#include "surface/mesh/Vector3d.h"

namespace {

struct Xyz {
  double x, y, z;
};

// Sets the four coefficients as given, without normalising, so that tests can start from planes of
// any length. Points of the plane satisfy ax + by + cz = d.
MPlane Plane(double a, double b, double c, double d) {
  MPlane plane;
  plane.a = a;
  plane.b = b;
  plane.c = c;
  plane.d = d;
  return plane;
}

// d is allowed a wider error than the normal because it grows with the coordinates, up to 100000
// in the patch tests.
void ExpectPlane(const MPlane& plane, double a, double b, double c, double d, const char* name) {
  EXPECT_NEAR(plane.a, a, 1e-12) << name;
  EXPECT_NEAR(plane.b, b, 1e-12) << name;
  EXPECT_NEAR(plane.c, c, 1e-12) << name;
  EXPECT_NEAR(plane.d, d, 1e-9) << name;
}

MPlaneFitSums SumsOf(const std::vector<Xyz>& points) {
  MPlaneFitSums sums;
  for (const Xyz& p : points) sums.Add(p.x, p.y, p.z);
  return sums;
}

// Vertex coordinates are whole numbers, so they are compared exactly.
void ExpectAt(const MVertex& v, int32_t x, int32_t y, int32_t z, const char* name = "") {
  EXPECT_EQ(v.x, x) << name;
  EXPECT_EQ(v.y, y) << name;
  EXPECT_EQ(v.z, z) << name;
}

// --- Projection codes ------------------------------------------------------------------------

TEST(PlanarProjection, DominantAxisKeepsTheEarlierAxisOnTies) {
  struct Case {
    float n[3];
    ProjectionCode code;
  };
  // Codes 3, 2 and 1 stand for x, y and z, with the sign of that component. Ties go to the earlier
  // axis: (0, -1, -1) gives -2 for y, and the zero vector gives 3.
  const Case cases[] = {
      {{1, 1, 0}, 3},         {{0, -1, -1}, -2},         {{0, 0, 0}, 3}, {{0, 0, -2}, -1},
      {{-1, 0.5f, 0.5f}, -3}, {{0.2f, 0.3f, -0.5f}, -1}, {{0, 1, 1}, 2}, {{-1, 1, -1}, -3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DominantAxisOfNormal(c.n), c.code) << c.n[0] << " " << c.n[1] << " " << c.n[2];
    EXPECT_EQ(MPlane(c.n[0], c.n[1], c.n[2]).DominantAxis(), c.code);
  }
}

TEST(PlanarProjection, FacesProjectionTestsTheSideOfTheCode) {
  // The zero in z makes both 1 and -1 false, so the test of the side is strict. Code 0 accepts any
  // vector, and codes outside -3 to 3 accept none.
  const float v[3] = {1, -1, 0};
  const struct {
    ProjectionCode code;
    bool faces;
  } cases[] = {{0, true}, {1, false},  {-1, false}, {2, false}, {-2, true},
               {3, true}, {-3, false}, {4, false},  {-4, false}};
  for (const auto& c : cases) EXPECT_EQ(FacesProjection(v, c.code), c.faces) << int(c.code);
}

TEST(PlanarProjection, PermutationsAndTheirInverses) {
  struct Case {
    ProjectionCode code;
    Xyz projected;
    int sign;
  };
  // The three axes are shifted in a cycle until the dominant one is last: with code 3, (1, 2, 3)
  // becomes (2, 3, 1). A negative code also negates the first coordinate, which makes up for
  // looking from the other side. Code 0 moves nothing and returns 0.
  const Case cases[] = {
      {3, {2, 3, 1}, 1}, {-3, {-2, 3, 1}, -1}, {2, {3, 1, 2}, 1}, {-2, {-3, 1, 2}, -1},
      {1, {1, 2, 3}, 1}, {-1, {-1, 2, 3}, -1}, {0, {1, 2, 3}, 0},
  };
  for (const Case& c : cases) {
    Vector3d p(1, 2, 3);
    EXPECT_EQ(ProjectPoint(p, c.code), c.sign);
    EXPECT_EQ(p.x, c.projected.x) << int(c.code);
    EXPECT_EQ(p.y, c.projected.y) << int(c.code);
    EXPECT_EQ(p.z, c.projected.z) << int(c.code);
    UnprojectPoint(p, c.code);
    EXPECT_TRUE(p.IsEqual(Vector3d(1, 2, 3))) << int(c.code);

    MVertex v(1, 2, 3);
    ProjectVertex(v, c.code);
    ExpectAt(v, int32_t(c.projected.x), int32_t(c.projected.y), int32_t(c.projected.z));
    // The counter goes up for code 0 as well, although nothing moves, so the undo is needed there
    // too.
    EXPECT_EQ(v.flags, 1);
    UnprojectVertex(v, c.code);
    ExpectAt(v, 1, 2, 3);
    EXPECT_EQ(v.flags, 0);
  }
}

TEST(PlanarProjection, ProjectedTrianglesKeepTheirTurnSeenFromTheNormal) {
  // For each axis direction, a triangle whose normal (p1 − p0) × (p2 − p1) points that way must
  // come out counterclockwise in the first two coordinates.
  const int axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const auto& axis : axes) {
    // Two directions u, w in the plane with u × w along the axis.
    const Vector3d n(axis[0], axis[1], axis[2]);
    const Vector3d u = std::fabs(n.x) > 0 ? Vector3d(0, 1, 0) : Vector3d(1, 0, 0);
    // With n = (0, 0, 1), u is (1, 0, 0) and w is (0, 1, 0). Taking w as n × u makes u × w point
    // along n, so the corners p0, p0 + 50u, p0 + 50w turn counterclockwise around it.
    const Vector3d w = n.Cross(u);
    MTriangleMesh mesh;
    MVertex* p0 = mesh.AddVertex(100, 200, 300);
    MVertex* p1 =
        mesh.AddVertex(100 + int32_t(u.x) * 50, 200 + int32_t(u.y) * 50, 300 + int32_t(u.z) * 50);
    MVertex* p2 =
        mesh.AddVertex(100 + int32_t(w.x) * 50, 200 + int32_t(w.y) * 50, 300 + int32_t(w.z) * 50);
    MTriangle* t = mesh.AddTriangle(p0, p1, p2);
    ASSERT_NE(t, nullptr);
    const ProjectionCode code = DominantAxisOfNormal(t->normal);
    ProjectTriangle(*t, code);
    // The third component of (p1 - p0) × (p2 - p1) in projected coordinates; positive means
    // counterclockwise. The vertices were moved in place, so the pointers from before read the new
    // values.
    const double turn =
        double(p1->x - p0->x) * (p2->y - p1->y) - double(p1->y - p0->y) * (p2->x - p1->x);
    EXPECT_GT(turn, 0.0) << int(code);
    UnprojectTriangle(*t, code);
    ExpectAt(*p0, 100, 200, 300);
  }
}

TEST(PlanarProjection, SharedVerticesMoveOnceAndComeBackBitForBit) {
  MTriangleMesh mesh;
  MVertex* centre = mesh.AddVertex(1000, 2000, 3000);
  MVertex* ring[4] = {mesh.AddVertex(5000, -7, 11), mesh.AddVertex(-123, 4567, 89),
                      mesh.AddVertex(31, 41, -59), mesh.AddVertex(2653, -5897, 9323)};
  std::vector<MTriangle*> fan;
  // The centre belongs to four triangles and each ring vertex to two, which gives the counter
  // values 4 and 2 below.
  for (int i = 0; i < 4; ++i) fan.push_back(mesh.AddTriangle(centre, ring[i], ring[(i + 1) % 4]));
  for (HashSetNode* n = mesh.VertexSet().Head(); n; n = n->next)
    n->vertex.flags = MVertex::kClassBits;

  // With code -3, (1000, 2000, 3000) becomes (-2000, 3000, 1000). A second move would shift the
  // axes again, so the checks below would catch it.
  for (MTriangle* t : fan) ProjectTriangle(*t, -3);
  ExpectAt(*centre, -2000, 3000, 1000, "centre moved once");
  ExpectAt(*ring[0], 7, 11, 5000, "ring moved once");
  EXPECT_EQ(centre->flags, MVertex::kClassBits | 4);
  EXPECT_EQ(ring[1]->flags, MVertex::kClassBits | 2);
  // The undo takes the same triangles as the projection; leaving one out would keep its vertices'
  // counters above 0.
  for (MTriangle* t : fan) UnprojectTriangle(*t, -3);
  ExpectAt(*centre, 1000, 2000, 3000);
  ExpectAt(*ring[0], 5000, -7, 11);
  ExpectAt(*ring[1], -123, 4567, 89);
  ExpectAt(*ring[2], 31, 41, -59);
  ExpectAt(*ring[3], 2653, -5897, 9323);
  for (const HashSetNode* n = mesh.VertexSet().Head(); n; n = n->next)
    EXPECT_EQ(n->vertex.flags, MVertex::kClassBits);
}

TEST(PlanarProjection, CounterNeverReachesTheClassBits) {
  MVertex full(1, 2, 3);
  // Starts with the counter at its highest value. One more count would carry into the class bits,
  // so the call must leave both flags and coordinates alone.
  full.flags = MVertex::kClassBits | kVertexTransformCounter;
  ProjectVertex(full, 3);
  ExpectAt(full, 1, 2, 3);
  EXPECT_EQ(full.flags, MVertex::kClassBits | kVertexTransformCounter);

  MVertex untouched(1, 2, 3);
  // The opposite end: with the counter at 0 an undo has nothing to take back, and counting down
  // would borrow from the class bits.
  untouched.flags = MVertex::kClassBits;
  UnprojectVertex(untouched, 3);
  // The temporary array lives until the end of this statement, long enough for the pointer handed
  // to the call.
  RotateVertexFromNormal(untouched, std::array<float, 3>{0.6f, 0, 0.8f}.data());
  ExpectAt(untouched, 1, 2, 3);
  EXPECT_EQ(untouched.flags, MVertex::kClassBits);
}

TEST(PlanarProjection, ListsAndChainsMoveEachVertexOnce) {
  MVertex a(1, 2, 3), b(4, 5, 6), c(7, 8, 9);
  MNodeListList contours;
  MNodeList* first = contours.AddNew();
  MNodeList* second = contours.AddNew();
  // a stands twice in the first list and b in both lists, which covers repeats within a list and
  // across lists. The nodes hold vertex addresses as integers.
  for (MVertex* v : {&a, &b, &a}) first->AddValue(reinterpret_cast<uintptr_t>(v));
  for (MVertex* v : {&b, &c}) second->AddValue(reinterpret_cast<uintptr_t>(v));

  ProjectContourList(contours.first, -2);
  ExpectAt(a, -3, 1, 2);
  ExpectAt(b, -6, 4, 5);
  ExpectAt(c, -9, 7, 8);
  UnprojectContourList(contours.first, -2);
  ExpectAt(a, 1, 2, 3);
  ExpectAt(c, 7, 8, 9);

  ProjectVertexList(*first, 3);
  // Both entries of a are counted, though it moved for one of them; the undo over the same list
  // counts both down again.
  EXPECT_EQ(a.flags, 2);
  UnprojectVertexList(*first, 3);
  ExpectAt(a, 1, 2, 3);
  EXPECT_EQ(a.flags, 0);

  // The chain form stops after `count` nodes.
  ProjectVertexList(second->head, 1, 2);
  // The second list holds b and c. With a count of 1 only b moves, from (4, 5, 6) to (6, 4, 5).
  ExpectAt(b, 6, 4, 5);
  ExpectAt(c, 7, 8, 9);
  UnprojectVertexList(second->head, 1, 2);
  ExpectAt(b, 4, 5, 6);
}

// --- Rotation into the frame of a normal -----------------------------------------------------

TEST(PlanarRotation, TheNormalGoesToTheZAxisRightHanded) {
  // 2, 3 and 6 give 4 + 9 + 36 = 49, so dividing by 7 makes a unit normal without a root. The
  // point below is 7000 times that normal and must land on the z axis at 7000.
  const double a = 2.0 / 7, b = 3.0 / 7, c = 6.0 / 7;
  double x = 2000, y = 3000, z = 6000;
  ASSERT_TRUE(RotateToFrame(a, b, c, x, y, z));
  EXPECT_NEAR(x, 0.0, 1e-9);
  EXPECT_NEAR(y, 0.0, 1e-9);
  EXPECT_NEAR(z, 7000.0, 1e-9);

  // The images of the unit vectors form a right-handed orthonormal frame.
  Vector3d e[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (Vector3d& v : e) ASSERT_TRUE(RotateToFrame(a, b, c, v.x, v.y, v.z));
  EXPECT_NEAR(e[0].Dot(e[1]), 0.0, 1e-12);
  EXPECT_NEAR(e[1].Dot(e[2]), 0.0, 1e-12);
  // The triple product is 1 for a right-handed frame; a mirrored one would give -1 and still pass
  // the checks for right angles.
  EXPECT_NEAR(e[0].Cross(e[1]).Dot(e[2]), 1.0, 1e-12);
  for (Vector3d& v : e) ASSERT_TRUE(RotateFromFrame(a, b, c, v.x, v.y, v.z));
  EXPECT_TRUE(e[0].IsEqual(Vector3d(1, 0, 0)));
  EXPECT_TRUE(e[2].IsEqual(Vector3d(0, 0, 1)));

  double px = 1, py = 2, pz = 3;
  // A normal along z has no x or y part from which to build a frame. The call reports false and
  // leaves the point as it was.
  EXPECT_FALSE(RotateToFrame(0, 0, 1, px, py, pz));
  EXPECT_EQ(px, 1.0);
}

TEST(PlanarRotation, VertexFormsRoundAsTheirKindSays) {
  const float normal[3] = {0.6f, 0.0f, 0.8f};
  // (1, 0, 0) goes to (0, 0.8, 0.6): the float-normal form rounds, the plane form truncates.
  MVertex rounded(1, 0, 0);
  RotateVertexToNormal(rounded, normal);
  ExpectAt(rounded, 0, 1, 1);
  MVertex truncated(1, 0, 0);
  const MPlane plane(0.6f, 0.0f, 0.8f);
  plane.RotateVertexToFrame(truncated);
  ExpectAt(truncated, 0, 0, 0);
  Vector3d point(1, 0, 0);
  // The point form drops fractions as well, although it works on doubles: (0, 0.8, 0.6) becomes
  // (0, 0, 0).
  plane.RotatePointToFrame(point);
  EXPECT_TRUE(point.IsEqual(Vector3d(0, 0, 0)));

  // 10000 times the normal, so it goes to the z axis at full length and comes back without
  // rounding loss.
  MVertex onNormal(6000, 0, 8000);
  RotateVertexToNormal(onNormal, normal);
  ExpectAt(onNormal, 0, 0, 10000);
  EXPECT_EQ(onNormal.flags, 1);
  RotateVertexFromNormal(onNormal, normal);
  ExpectAt(onNormal, 6000, 0, 8000);
  EXPECT_EQ(onNormal.flags, 0);

  Vector3d back(0, 0, 10000);
  plane.RotatePointFromFrame(back);
  EXPECT_TRUE(back.IsEqual(Vector3d(6000, 0, 8000)));

  // r = 0: nothing moves, the counter still counts.
  const float up[3] = {0, 0, 1};
  MVertex still(5, 6, 7);
  RotateVertexToNormal(still, up);
  ExpectAt(still, 5, 6, 7);
  EXPECT_EQ(still.flags, 1);
  RotateVertexFromNormal(still, up);
  EXPECT_EQ(still.flags, 0);
}

TEST(PlanarRotation, TrianglesAndListsRotateSharedVerticesOnce) {
  const float normal[3] = {0.6f, 0.0f, 0.8f};
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(6000, 0, 8000);
  MVertex* b = mesh.AddVertex(0, 10000, 0);
  MVertex* c = mesh.AddVertex(-8000, 0, 6000);
  MVertex* d = mesh.AddVertex(0, -10000, 0);
  // a and c belong to both triangles, b and d to one each.
  MTriangle* t1 = mesh.AddTriangle(a, b, c);
  MTriangle* t2 = mesh.AddTriangle(a, c, d);
  RotateTriangleToNormal(*t1, normal);
  RotateTriangleToNormal(*t2, normal);
  // a is 10000 times the normal. For c, -8000 × 0.6 + 6000 × 0.8 = 0, so it lies in the plane and
  // gets z = 0.
  ExpectAt(*a, 0, 0, 10000);
  ExpectAt(*c, 0, -10000, 0);  // (−8000, 0, 6000) lies along −y' in that frame
  RotateTriangleFromNormal(*t1, normal);
  RotateTriangleFromNormal(*t2, normal);
  ExpectAt(*a, 6000, 0, 8000);
  ExpectAt(*c, -8000, 0, 6000);
  ExpectAt(*d, 0, -10000, 0);

  MNodeList list;
  // a is listed twice and must still turn once.
  for (MVertex* v : {a, b, a}) list.AddValue(reinterpret_cast<uintptr_t>(v));
  RotateVertexListToNormal(list, normal);
  ExpectAt(*a, 0, 0, 10000);
  RotateVertexListFromNormal(list, normal);
  ExpectAt(*a, 6000, 0, 8000);
  ExpectAt(*b, 0, 10000, 0);
}

// --- The plane record ------------------------------------------------------------------------

TEST(MPlane, FitFindsTheLeastSquaresPlane) {
  const double r3 = 1.0 / std::sqrt(3.0);
  struct Case {
    const char* name;
    std::vector<Xyz> points;
    bool fits;
    double a, b, c, d;
  };
  // Rows that do not fit expect 9, 8, 7, 6, the values the plane starts with: a failed fit must
  // not touch it. Points on one line, or none, do not determine a plane. For x + 2y + 2z = 6 the
  // normal has length 3, so d becomes 6 / 3 = 2.
  const Case cases[] = {
      {"unit points", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true, r3, r3, r3, r3},
      {"x = 0", {{0, 1, 2}, {0, 3, 1}, {0, -2, 5}}, true, 1, 0, 0, 0},
      {"y = 0", {{1, 0, 2}, {3, 0, 1}, {-2, 0, 5}}, true, 0, 1, 0, 0},
      {"z = 0", {{1, 2, 0}, {3, 1, 0}, {-2, 5, 0}}, true, 0, 0, 1, 0},
      {"z = 5", {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {2, 3, 5}}, true, 0, 0, 1, 5},
      {"x + 2y + 2z = 6",
       {{6, 0, 0}, {0, 3, 0}, {0, 0, 3}, {2, 1, 1}},
       true,
       1.0 / 3,
       2.0 / 3,
       2.0 / 3,
       2},
      {"one line", {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, false, 9, 8, 7, 6},
      {"z axis", {{0, 0, 1}, {0, 0, 2}}, false, 9, 8, 7, 6},
      {"no points", {}, false, 9, 8, 7, 6},
  };
  for (const Case& c : cases) {
    MPlane plane = Plane(9, 8, 7, 6);
    EXPECT_EQ(plane.Fit(SumsOf(c.points)), c.fits) << c.name;
    ExpectPlane(plane, c.a, c.b, c.c, c.d, c.name);
  }
}

TEST(MPlane, FitThroughOriginSolvesForZ) {
  // z = 2x + 3y is 2x + 3y - z = 0, whose normal has length √(4 + 9 + 1) = √14.
  const double n = std::sqrt(14.0);
  struct Case {
    const char* name;
    std::vector<Xyz> points;
    bool fits;
    double a, b, c;
  };
  const Case cases[] = {
      {"z = 2x + 3y", {{1, 0, 2}, {0, 1, 3}, {1, 1, 5}, {2, -1, 1}}, true, 2 / n, 3 / n, -1 / n},
      {"x = 0", {{0, 1, 2}, {0, 3, 1}}, true, 1, 0, 0},
      {"y = 0", {{1, 0, 2}, {3, 0, 1}}, true, 0, 1, 0},
      {"a line through the origin", {{1, 2, 3}, {2, 4, 6}}, false, 9, 8, 7},
  };
  for (const Case& c : cases) {
    MPlane plane = Plane(9, 8, 7, 6);
    EXPECT_EQ(plane.FitThroughOrigin(SumsOf(c.points)), c.fits) << c.name;
    // A successful fit sets d to 0, since the plane goes through the origin; a failed one keeps
    // the starting 6.
    ExpectPlane(plane, c.a, c.b, c.c, c.fits ? 0 : 6, c.name);
  }
}

TEST(MPlane, ConstructionNormalisationAndMeasures) {
  MTriangleMesh mesh;
  MTriangle* t =
      mesh.AddTriangle(mesh.AddVertex(0, 0, 7), mesh.AddVertex(2, 0, 7), mesh.AddVertex(2, 2, 7));
  MPlane plane;
  plane.SetFromTriangle(*t);
  // The coefficients are the plain cross product (2, 0, 0) × (0, 2, 0) = (0, 0, 4), with d = 4 × 7
  // = 28; nothing is normalised here.
  ExpectPlane(plane, 0, 0, 4, 28, "from triangle");
  plane.SetFromPoints(Point3i(0, 0, 7), Point3i(2, 0, 7), Vector3d(2, 0.5, 7));
  ExpectPlane(plane, 0, 0, 1, 7, "from points and a double point");

  MPlane p = Plane(0, 3, 4, 10);
  p.Normalize();
  // d is divided by the length too: 10 / 5 = 2. Scaling the normal alone would move the plane.
  ExpectPlane(p, 0, 0.6, 0.8, 2, "normalised");
  float unit[3];
  Plane(0, 0, -2, 1).GetUnitNormal(unit);
  EXPECT_EQ(unit[2], -1.0f);
  MPlane zero;
  zero.Normalize();
  // A plane with no direction is left at zero; dividing by its length would give values that are
  // not numbers.
  ExpectPlane(zero, 0, 0, 0, 0, "zero stays");
  zero.GetUnitNormal(unit);
  EXPECT_EQ(unit[0], 0.0f);
  EXPECT_EQ(unit[2], 0.0f);

  // Evaluate keeps its sign: 0.6 × 10 - 2 = 4 here, and -2 at the origin, where Distance gives the
  // absolute value 2.
  EXPECT_DOUBLE_EQ(p.Evaluate(Point3i(0, 10, 0)), 4.0);
  EXPECT_DOUBLE_EQ(p.Distance(Point3i(0, 0, 0)), 2.0);
  const float v[3] = {1, 1, 1};
  // Only the normal counts, not d: 0.6 + 0.8 = 1.4.
  EXPECT_DOUBLE_EQ(p.DotNormal(v), 1.4);
}

TEST(MPlane, IsSameComparesProportionsExactly) {
  struct Case {
    MPlane first, second;
    bool same;
  };
  const Case cases[] = {
      {Plane(1, 2, 3, 4), Plane(2, 4, 6, 8), true},
      {Plane(1, 2, 3, 4), Plane(1, 2, 3, 5), false},
      {Plane(1, 0, 0, 0), Plane(0, 1, 0, 0), true},
      {Plane(1, 2, 3, 4), Plane(-1, -2, -3, -4), true},
      {Plane(1, 2, 3, 4), Plane(1, 2, 3.0000001, 4), false},
  };
  // The comparison has no tolerance, so a change in the seventh decimal already makes two planes
  // differ. Scaled planes and planes facing the other way count as the same.
  for (const Case& c : cases) EXPECT_EQ(c.first.IsSame(c.second), c.same);
}

TEST(MPlane, ProjectingOntoThePlane) {
  const MPlane z5 = Plane(0, 0, 1, 5);
  Point3i above(3, 4, 9), below(3, 4, 1);
  z5.ProjectVertexOnto(above);
  z5.ProjectVertexOnto(below);
  EXPECT_EQ(above.z, 5);
  EXPECT_EQ(below.z, 5);
  // The corrections 0.84 and 1.12 are truncated.
  const MPlane tilted = Plane(0.6, 0.8, 0, 0);
  // The distance is 0.6 + 0.8 = 1.4, which gives corrections of 0.6 × 1.4 = 0.84 and 0.8 × 1.4 =
  // 1.12. Cut to 0 and 1 they leave (1, 0, 0), a little off the plane; the double form below keeps
  // the fractions.
  Point3i p(1, 1, 0);
  tilted.ProjectVertexOnto(p);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 0);
  Vector3d q(1, 1, 0);
  tilted.ProjectPointOnto(q);
  EXPECT_TRUE(q.IsEqual(Vector3d(0.16, -0.12, 0)));

  MTriangleMesh mesh;
  MTriangle* t =
      mesh.AddTriangle(mesh.AddVertex(0, 0, 5), mesh.AddVertex(1, 0, 5), mesh.AddVertex(1, 1, 5));
  Vector3d r(3, 4, 9);
  ProjectPointOntoTrianglePlane(r, *t);
  EXPECT_TRUE(r.IsEqual(Vector3d(3, 4, 5)));
}

TEST(MPlane, SegmentIntersection) {
  const MPlane z5 = Plane(0, 0, 1, 5);
  struct Case {
    Point3i p, q;
    bool meets;
    Xyz at;
  };
  // In the third row z has to go from 10 back to 5, a parameter of -0.5, which gives (1 - 1, 2 -
  // 1, 5). A segment parallel to the plane and one without length give no point, the latter even
  // when it lies in the plane.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 10}, true, {0, 0, 5}},    {{0, 0, 10}, {0, 0, 0}, true, {0, 0, 5}},
      {{1, 2, 10}, {3, 4, 20}, true, {0, 1, 5}},  // the line, beyond the segment
      {{0, 0, 0}, {7, 3, 0}, false, {-1, -1, -1}}, {{2, 2, 5}, {2, 2, 5}, false, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    // The start value of -1 shows that the output is left alone when there is no intersection.
    Vector3d out(-1, -1, -1);
    EXPECT_EQ(z5.IntersectSegment(c.p, c.q, out), c.meets);
    EXPECT_TRUE(out.IsEqual(Vector3d(c.at.x, c.at.y, c.at.z)));
  }
}

TEST(MPlane, RotateMeshTurnsAboutTheNormalAndKeepsTheSetOrdered) {
  MTriangleMesh mesh;
  MTriangle* t = mesh.AddTriangle(mesh.AddVertex(10000, 0, 0), mesh.AddVertex(0, 20000, 0),
                                  mesh.AddVertex(0, 0, 0));
  ASSERT_NE(t, nullptr);
  mesh.ComputeVolume();
  MPlane axis = Plane(0, 0, 2, 0);  // normalised first
  // A quarter turn about the z axis through the origin takes (x, y) to (-y, x): (10000, 0) goes to
  // (0, 10000) and (0, 20000) to (-20000, 0).
  axis.RotateMesh(mesh, 90.0, 0, 0, 0);
  ExpectAt(*t->vertex[0], 0, 10000, 0);
  ExpectAt(*t->vertex[1], -20000, 0, 0);
  ExpectAt(*t->vertex[2], 0, 0, 0);
  // The lookup goes by coordinates, so the set must be put in order again after the move. The
  // vertex objects stay the same, and the triangle's pointers with them.
  EXPECT_EQ(mesh.FindVertex(0, 10000, 0), t->vertex[0]);
  EXPECT_EQ(mesh.FindVertex(-20000, 0, 0), t->vertex[1]);
  EXPECT_EQ(mesh.FindVertex(10000, 0, 0), nullptr);
  EXPECT_EQ(mesh.Box().minX, -20000);
  EXPECT_EQ(mesh.Box().maxX, 0);
  EXPECT_EQ(mesh.Box().maxY, 10000);
  EXPECT_FLOAT_EQ(t->normal[2], 1.0f);
  // The call normalises the plane it is made on, so the caller's axis is changed as well.
  EXPECT_EQ(axis.c, 1.0);
  EXPECT_FALSE(mesh.IsUnchangedSinceRead());
}

TEST(MPlane, PlaneFormsUseThePlanesCode) {
  // The largest component is y with -5, hence code -2. The plane does not need to be normalised
  // for this.
  const MPlane plane = Plane(0, -5, 1, 0);  // code −2
  MVertex v(1, 2, 3);
  plane.ProjectVertex(v);
  ExpectAt(v, -3, 1, 2);
  plane.UnprojectVertex(v);
  ExpectAt(v, 1, 2, 3);
  Vector3d p(1, 2, 3);
  EXPECT_EQ(plane.ProjectPoint(p), -1);
  EXPECT_TRUE(p.IsEqual(Vector3d(-3, 1, 2)));
}

// --- Planar patch ----------------------------------------------------------------------------

class PlanarPatchTest : public testing::Test {
 protected:
  // Starts a patch from one upward triangle at height kZ, allowing 100 units of distance and 10
  // degrees of angle. The tolerances are set before the first triangle is added. A failed ASSERT
  // here keeps the test body from running, so the tests can use seed_ without checking it.
  void SetUp() override {
    seed_ = mesh_.AddTriangle(mesh_.AddVertex(0, 0, kZ), mesh_.AddVertex(10000, 0, kZ),
                              mesh_.AddVertex(0, 10000, kZ));
    ASSERT_NE(seed_, nullptr);
    patch_.distanceTolerance = 100.0;
    patch_.cosineTolerance = std::cos(10.0 * M_PI / 180.0);
    ASSERT_TRUE(patch_.AddTriangle(*seed_));
  }

  // Away from 0, so that d shows which side a plane was turned to: kZ for a normal up, -kZ for one
  // down.
  static constexpr int32_t kZ = 100000;
  MTriangleMesh mesh_;
  MTriangle* seed_ = nullptr;
  MPlanarPatch patch_;
};

TEST_F(PlanarPatchTest, AddTriangleFitsThePlaneToItsSide) {
  ExpectPlane(patch_.plane, 0, 0, 1, kZ, "seed plane");
  EXPECT_EQ(patch_.vertexCount, 3);
  EXPECT_EQ(patch_.triangleCount, 1);
  EXPECT_EQ(patch_.sums.n, 3);

  MTriangleMesh mesh;
  // The same three places in the opposite order, so the triangle faces down. The fit alone cannot
  // tell the sides apart; the triangle's own normal decides.
  MTriangle* down = mesh.AddTriangle(mesh.AddVertex(0, 0, kZ), mesh.AddVertex(0, 10000, kZ),
                                     mesh.AddVertex(10000, 0, kZ));
  MPlanarPatch other;
  ASSERT_TRUE(other.AddTriangle(*down));
  ExpectPlane(other.plane, 0, 0, -1, -kZ, "turned to the triangle's side");
  // Distance has no sign: the point lies 30 behind this downward plane and still gives 30.
  EXPECT_NEAR(other.Distance(Point3i(5, 5, kZ + 30)), 30.0, 1e-9);
}

TEST_F(PlanarPatchTest, ClassifyTable) {
  // 15 degrees lies between the tolerance of 10 and its double, 20. Such a normal is rejected,
  // while one beyond 20 degrees gets a code of its own.
  const double s15 = std::sin(15.0 * M_PI / 180.0), c15 = std::cos(15.0 * M_PI / 180.0);
  const float up[3] = {0, 0, 1};
  const float tilted[3] = {float(s15), 0, float(c15)};  // between k and k2
  const float side[3] = {1, 0, 0};                      // beyond twice the tolerance
  struct Case {
    const char* name;
    Point3i at;
    uint8_t mark;
    const float* normal;
    int code;
  };
  // The mark tells Classify whether the patch already holds the vertex. 50 above the plane is
  // within the tolerance of 100. 5000 is not, even after a refit with the new corner, which would
  // still leave about 1250 at each of the four.
  const Case cases[] = {
      {"new vertex close to the plane",
       {10000, 10000, kZ + 50},
       0,
       up,
       MPlanarPatch::kAcceptedNewVertex},
      {"new vertex far from the plane", {10000, 10000, kZ + 5000}, 0, up, MPlanarPatch::kRejected},
      {"new vertex, normal tilted", {10000, 10000, kZ}, 0, tilted, MPlanarPatch::kRejected},
      {"new vertex, normal across", {10000, 10000, kZ}, 0, side, MPlanarPatch::kFarOffInAngle},
      {"known vertex", {0, 0, kZ}, 1, up, MPlanarPatch::kAcceptedKnownVertex},
      {"known vertex, normal tilted", {0, 0, kZ}, 1, tilted, MPlanarPatch::kRejected},
      {"known vertex, normal across", {0, 0, kZ}, 1, side, MPlanarPatch::kFarOffInAngle},
  };
  for (const Case& c : cases) {
    MVertex v(c.at.x, c.at.y, c.at.z);
    v.mark = c.mark;
    EXPECT_EQ(patch_.Classify(v, c.normal), c.code) << c.name;
  }

  // Reaches the full state by changing the count alone. The reasons for refusal still come first:
  // kFitsButFull is given just to a vertex that would otherwise have been accepted.
  patch_.vertexCount = MPlanarPatch::kCapacity;
  const Case full[] = {
      {"full, fits", {10000, 10000, kZ + 50}, 0, up, MPlanarPatch::kFitsButFull},
      {"full, far", {10000, 10000, kZ + 500}, 0, up, MPlanarPatch::kRejected},
      {"full, tilted", {10000, 10000, kZ}, 0, tilted, MPlanarPatch::kRejected},
      {"full, across", {10000, 10000, kZ}, 0, side, MPlanarPatch::kFarOffInAngle},
  };
  for (const Case& c : full) {
    MVertex v(c.at.x, c.at.y, c.at.z);
    EXPECT_EQ(patch_.Classify(v, c.normal), c.code) << c.name;
  }
}

TEST_F(PlanarPatchTest, CommitTakesTheScratchFitOver) {
  MVertex* v = mesh_.AddVertex(10000, 10000, kZ + 50);
  MTriangle* t = mesh_.AddTriangle(seed_->vertex[1], v, seed_->vertex[2]);
  const float up[3] = {0, 0, 1};
  // Classify must come right before Commit for the same vertex, since it leaves the trial fit that
  // Commit takes over.
  ASSERT_EQ(patch_.Classify(*v, up), MPlanarPatch::kAcceptedNewVertex);
  EXPECT_EQ(patch_.sums.n, 3);  // Classify changes nothing of the patch
  patch_.Commit(v, t);
  EXPECT_EQ(patch_.sums.n, 4);
  EXPECT_EQ(patch_.vertexCount, 4);
  EXPECT_EQ(patch_.vertices[3], v);
  EXPECT_EQ(patch_.triangles[1], t);
  // The new corner lies 50 higher than the other three, so the refitted plane is slightly tilted
  // and a or b is no longer 0.
  EXPECT_GT(patch_.plane.a * patch_.plane.a + patch_.plane.b * patch_.plane.b, 0.0);
  EXPECT_LT(patch_.Distance(*v), 100.0);

  patch_.triangleCount = MPlanarPatch::kCapacity;
  // With the triangle list full, Commit adds neither triangle nor vertex, so the two counts cannot
  // drift apart.
  patch_.Commit(v, t);
  EXPECT_EQ(patch_.vertexCount, 4);
  EXPECT_FALSE(patch_.AddTriangle(*t));
}

// --- Vectors, points and the cylinder --------------------------------------------------------

TEST(Vector3d, EqualityParallelismAndNormalisation) {
  // The tolerance of 1e-8 is inclusive and applies to each coordinate by itself: the distance here
  // is about 1.4e-8, and the points still count as equal.
  EXPECT_TRUE(Vector3d(0, 0, 0).IsEqual(Vector3d(1e-8, -1e-8, 0)));
  EXPECT_FALSE(Vector3d(0, 0, 0).IsEqual(Vector3d(1.1e-8, 0, 0)));
  // Opposite directions are parallel too, and length plays no part.
  EXPECT_TRUE(Vector3d(1, 2, 3).IsParallel(Vector3d(-2, -4, -6)));
  EXPECT_FALSE(Vector3d(1, 2, 3).IsParallel(Vector3d(1, 2, 3.5)));
  Vector3d zero;
  zero.Normalize();
  EXPECT_TRUE(zero.IsEqual(Vector3d(0, 0, 0)));
  Vector3d v(0, 3, 4);
  v.Normalize();
  EXPECT_TRUE(v.IsEqual(Vector3d(0, 0.6, 0.8)));
  EXPECT_EQ(Vector3d(1, 2, 3).Distance(Vector3d(1, 5, 7)), 5.0);
}

TEST(Vector3d, IntegerPointsRoundTruncateAndMeet) {
  Point3i p;
  // Halves go away from zero: 1.5 gives 2 and -1.5 gives -2.
  Vector3d(1.5, -1.5, 2.4999).ToInt(p);
  EXPECT_EQ(p.x, 2);
  EXPECT_EQ(p.y, -2);
  EXPECT_EQ(p.z, 2);
  EXPECT_TRUE(Vector3d::FromInt(Point3i(-7, 8, 9)).IsEqual(Vector3d(-7, 8, 9)));

  Point3i a(1, 2, 3), b(2, 3, -4);
  // Both points receive the midpoint, cut toward zero: 3 / 2 gives 1, 5 / 2 gives 2, and -1 / 2
  // gives 0, not -1.
  MidpointInt(a, b);
  EXPECT_EQ(a.x, 1);
  EXPECT_EQ(a.y, 2);
  EXPECT_EQ(a.z, 0);
  EXPECT_EQ(b.z, 0);
  // The sum of two such coordinates does not fit in 32 bits, so it has to be formed in a wider
  // type before halving.
  Point3i big(INT32_MAX, INT32_MIN, 0), big2(INT32_MAX, INT32_MIN, 1);
  MidpointInt(big, big2);
  EXPECT_EQ(big.x, INT32_MAX);
  EXPECT_EQ(big.y, INT32_MIN);

  Point3i i(1, 1, 1);
  Vector3d d(2.0, -4.0, 0.5);
  // The averages 1.5, -1.5 and 0.75 are cut to 1, -1 and 0, and the double point gets the whole
  // numbers too, so both sides meet at exactly the same place.
  MidpointIntDouble(i, d);
  EXPECT_EQ(i.x, 1);
  EXPECT_EQ(i.y, -1);
  EXPECT_EQ(i.z, 0);
  EXPECT_TRUE(d.IsEqual(Vector3d(1, -1, 0)));

  const Point3i o(0, 0, 0), x(5, 0, 0), y(0, 3, 0), mx(-2, 0, 0);
  EXPECT_EQ(CosAngleBetweenSegments(o, x, o, y), 0.0);
  // Segments are compared by direction, not by position: from (0, 3, 0) to (7, 3, 0) runs along x
  // as well. A segment without length gives 0 and no division by zero.
  EXPECT_EQ(CosAngleBetweenSegments(o, x, y, Point3i(7, 3, 0)), 1.0);
  EXPECT_EQ(CosAngleBetweenSegments(o, x, o, mx), -1.0);
  EXPECT_EQ(CosAngleBetweenSegments(o, o, o, x), 0.0);

  MTriangleMesh mesh;
  MVertex* v = AddPointAsVertex(Vector3d(1.5, -1.5, 2.4), mesh);
  ASSERT_NE(v, nullptr);
  ExpectAt(*v, 2, -2, 2);
  // Both points round to (2, -2, 2), so the second call finds the vertex made by the first.
  EXPECT_EQ(AddPointAsVertex(Vector3d(2.4, -2.4, 1.6), mesh), v);
  EXPECT_EQ(mesh.Box().minY, -2);
}

TEST(MCylinder, ProjectsOntoTheSurfaceAndRefusesTheAxis) {
  MCylinder cylinder;
  cylinder.axis = Vector3d(0, 0, 1);
  cylinder.point = Vector3d(0, 0, 0);
  cylinder.radius = 10000;
  struct Case {
    Point3i p;
    bool projects;
    Point3i at;
  };
  // The point moves straight away from or toward the axis, and its place along the axis stays.
  // (3000, 4000) is 5000 from the axis and is doubled to reach the radius; (1, 1) goes to 10000 /
  // √2, about 7071.07. A point on the axis has no direction to move in, so the call returns false
  // and leaves the output at -1.
  const Case cases[] = {
      {{20000, 0, 5}, true, {10000, 0, 5}}, {{3000, 4000, -7}, true, {6000, 8000, -7}},
      {{1, 1, 0}, true, {7071, 7071, 0}},   {{-1, -1, 0}, true, {-7071, -7071, 0}},
      {{0, 0, 9}, false, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    Point3i out(-1, -1, -1);
    EXPECT_EQ(ProjectPointOntoCylinder(cylinder, c.p, out), c.projects);
    EXPECT_EQ(out.x, c.at.x);
    EXPECT_EQ(out.y, c.at.y);
    EXPECT_EQ(out.z, c.at.z);
  }
}

}  // namespace
