/*
 * Drives a triangle mesh through its public calls and compares the outcome with positions, links
 * and measures worked out separately here. The tests of moves snapshot the vertex positions, run
 * one operation, then check positions, bounding box, normals or lookup, which must stay in step.
 * Coordinates are whole units, 10,000 to a millimetre, and fractional results are truncated toward
 * zero, so exact comparisons repeat that truncation while round trips allow a small tolerance.
 * Removal tests follow a triangle between the live list, the removed list and the incident arrays
 * of its corners.
 */
#include "surface/mesh/MTriangleMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/MTransform.h"
#include "platform/MessageBoxService.h"
#include "surface/mesh/MTrianglePool.h"
#include "surface/tests/MeshFixtures.h"

namespace {

using mesh_fixtures::BuildCube;
using mesh_fixtures::Position;
using mesh_fixtures::TriangleCorners;
using mesh_fixtures::VertexPositions;

// Eleven decimals suffice because the sines and cosines derived from it are cut to float before
// use.
constexpr double kPi = 3.14159265359;

// The normal as MTriangle::ComputePlane would store it for the triangle's current corners.
std::vector<float> OrientationNormal(const MTriangle& t) {
  const MVertex& a = *t.vertex[0];
  const MVertex& b = *t.vertex[1];
  const MVertex& c = *t.vertex[2];
  // The corners are widened to double before subtracting, so two int32 coordinates far apart
  // cannot overflow.
  const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
  const double v[3] = {double(c.x) - b.x, double(c.y) - b.y, double(c.z) - b.z};
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  // The corners must not be collinear: the length would be 0 and the divisions below would give
  // NaN, while the mesh itself stores a zero normal for such a triangle.
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  return {float(n[0] / length), float(n[1] / length), float(n[2] / length)};
}

// Recomputes the normal of each live triangle from its present corner order, which exposes an
// operation that moves vertices or swaps corners but leaves the stored normal stale.
void ExpectNormalsFollowOrientation(const MTriangleMesh& mesh) {
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    const std::vector<float> n = OrientationNormal(*t);
    EXPECT_NEAR(t->normal[0], n[0], 1e-6);
    EXPECT_NEAR(t->normal[1], n[1], 1e-6);
    EXPECT_NEAR(t->normal[2], n[2], 1e-6);
  }
}

// Every point of `expected` has its own point of `actual` within `tolerance` units per axis.
void ExpectSamePointsWithin(const std::vector<Position>& expected, std::vector<Position> actual,
                            int32_t tolerance) {
  ASSERT_EQ(expected.size(), actual.size());
  for (const Position& e : expected) {
    // The first point in range is taken, without looking for the nearest. That is sufficient while
    // the points lie much further apart than the tolerance, as with cube edges of 3000 or 4000
    // units against a tolerance of 2.
    auto match = std::find_if(actual.begin(), actual.end(), [&](const Position& a) {
      return std::abs(a.x - e.x) <= tolerance && std::abs(a.y - e.y) <= tolerance &&
             std::abs(a.z - e.z) <= tolerance;
    });
    ASSERT_NE(match, actual.end()) << e.x << " " << e.y << " " << e.z;
    // A matched point is used up, so two expected points cannot both be satisfied by the same
    // actual one.
    actual.erase(match);
  }
}

TEST(MTriangleMesh, ANewMeshIsEmpty) {
  MTriangleMesh mesh;
  // Value 3 means that the two lowest flag bits start out set.
  EXPECT_EQ(mesh.Flags().Value(), 3);
  EXPECT_STREQ(mesh.Name(), "");
  EXPECT_EQ(mesh.VertexSet().Count(), 0);
  EXPECT_EQ(mesh.VertexSet().Comparator(), &CompareVertexKey);
  EXPECT_EQ(mesh.TriangleCount(), 0);
  EXPECT_EQ(mesh.Box().minX, 0);
  EXPECT_EQ(mesh.Box().maxZ, 0);
  // A measure of -1 stands for "not computed"; an edit puts the cached values back to it.
  EXPECT_EQ(mesh.Volume(), -1.0);
  EXPECT_EQ(mesh.WallArea(), -1.0);
  EXPECT_FALSE(mesh.IsVertexSetOrdered());
  EXPECT_FALSE(mesh.IsUnchangedSinceRead());
  EXPECT_EQ(mesh.Next(), nullptr);
}

TEST(MTriangleMesh, NameIsCutAt259Characters) {
  MTriangleMesh mesh;
  const std::string longName(300, 'n');
  mesh.SetName(longName.c_str());
  EXPECT_EQ(std::string(mesh.Name()), longName.substr(0, 259));
  // A null name is accepted and empties the stored one.
  mesh.SetName(nullptr);
  EXPECT_STREQ(mesh.Name(), "");
}

TEST(MTriangleMesh, VerticesMergeByPosition) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(10, 20, 30);
  const int32_t same[3] = {10, 20, 30};
  EXPECT_EQ(mesh.AddVertex(same), a);
  EXPECT_NE(mesh.AddVertex(10, 20, 31), a);
  EXPECT_EQ(mesh.VertexSet().Count(), 2);
  // The two lookups differ from a stored vertex in one coordinate only, z and then y, so a
  // comparison that skipped an axis would give the wrong answer.
  EXPECT_EQ(mesh.FindVertex(10, 20, 31)->z, 31);
  EXPECT_EQ(mesh.FindVertex(10, 21, 30), nullptr);

  // Many random points: one vertex per distinct position.
  std::set<std::tuple<int32_t, int32_t, int32_t>> distinct;
  // The fixed seed makes the sequence repeatable, and the unsigned arithmetic wraps without
  // undefined behaviour.
  uint32_t seed = 7;
  for (int i = 0; i < 5000; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Shifting right by at least 8 leaves a value that fits a positive int32, so the remainder is
    // 0 to 16. That allows 17 × 17 × 17 = 4913 positions, and 5000 draws are bound to repeat some.
    const int32_t x = int32_t(seed >> 8) % 17, y = int32_t(seed >> 13) % 17,
                  z = int32_t(seed >> 18) % 17;
    MVertex* v = mesh.AddVertex(x, y, z);
    ASSERT_EQ(v->x, x);
    EXPECT_EQ(mesh.AddVertex(x, y, z), v);
    distinct.insert({x, y, z});
  }
  // The 2 are the vertices at z = 30 and z = 31 from above; random z values stop at 16, so they
  // never coincide with those.
  EXPECT_EQ(mesh.VertexSet().Count(), int32_t(distinct.size()) + 2);
}

// The first vertex must replace the empty box and not extend it: growing from the zero box would
// leave minX at 0 here, where 100 is expected.
TEST(MTriangleMesh, TheBoxStartsAtTheFirstVertex) {
  MTriangleMesh mesh;
  mesh.AddVertex(100, 200, 300);
  mesh.AddVertex(150, 180, 310);
  // The reference stays bound across Clear(), so the second check below reads the mesh's current
  // box through it.
  const MMeshBox& b = mesh.Box();
  EXPECT_EQ(std::make_tuple(b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ),
            std::make_tuple(100, 150, 180, 200, 300, 310));
  mesh.Clear();
  // With only negative coordinates, a box still holding its zeros would report maxima of 0.
  mesh.AddVertex(-5, -6, -7);
  EXPECT_EQ(std::make_tuple(b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ),
            std::make_tuple(-5, -5, -6, -6, -7, -7));
}

TEST(MTriangleMesh, ResetBoundingBoxAndCornerPoints) {
  MTriangleMesh mesh;
  // Without vertices there is nothing to measure, so the reset falls back to a cube from 0 to
  // 10000 on each axis.
  mesh.ResetBoundingBox();
  const MMeshBox& b = mesh.Box();
  EXPECT_EQ(std::make_tuple(b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ),
            std::make_tuple(0, 10000, 0, 10000, 0, 10000));

  mesh.AddVertex(-3, 4, 10);
  mesh.AddVertex(8, -6, 20);
  // With vertices present the same call takes the box from them: x -3 to 8, y -6 to 4, z 10 to 20.
  mesh.ResetBoundingBox();
  mesh.SetCornerPoints();
  EXPECT_EQ(mesh.Centre()[0], 2);  // (−3 + 8) / 2 truncated
  EXPECT_EQ(mesh.Centre()[1], -1);
  EXPECT_EQ(mesh.Centre()[2], 15);
  // Corners 0 to 3 lie on the low x side and 4 to 7 on the high one, but the two halves run in
  // different orders: corner 2 has high y and high z, corner 6 low y and high z. Corner 7 is the
  // maximum on all three axes, which other tests rely on.
  const int32_t corners[8][3] = {{-3, -6, 10}, {-3, 4, 10}, {-3, 4, 20}, {-3, -6, 20},
                                 {8, -6, 10},  {8, 4, 10},  {8, -6, 20}, {8, 4, 20}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(mesh.Corner(i)[0], corners[i][0]) << i;
    EXPECT_EQ(mesh.Corner(i)[1], corners[i][1]) << i;
    EXPECT_EQ(mesh.Corner(i)[2], corners[i][2]) << i;
  }
}

TEST(MTriangleMesh, AddTriangleLinksAndOrients) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(10, 0, 0);
  MVertex* c = mesh.AddVertex(0, 10, 0);
  // The edges are (10, 0, 0) and (-10, 10, 0); their cross product is (0, 0, 100), which
  // normalises to (0, 0, 1). Counter-clockwise corners seen from above thus give an upward normal.
  MTriangle* t = mesh.AddTriangle(a, b, c);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->normal[0], 0.0f);
  EXPECT_EQ(t->normal[1], 0.0f);
  EXPECT_EQ(t->normal[2], 1.0f);
  EXPECT_EQ(mesh.TriangleCount(), 1);
  EXPECT_EQ(mesh.LiveTriangles().Head(), t);
  // The link runs both ways: the triangle names its corners and each corner lists the triangle.
  for (MVertex* v : {a, b, c}) {
    ASSERT_EQ(v->count, 1);
    EXPECT_EQ(v->incident[0], t);
  }

  // A vertex used twice: nothing is made and nothing changes.
  EXPECT_EQ(mesh.AddTriangle(a, a, c), nullptr);
  EXPECT_EQ(mesh.AddTriangle(a, b, b), nullptr);
  EXPECT_EQ(mesh.AddTriangle(c, b, c), nullptr);
  EXPECT_EQ(mesh.AddTriangle(a, nullptr, c), nullptr);
  EXPECT_EQ(mesh.TriangleCount(), 1);
  EXPECT_EQ(a->count, 1);
  EXPECT_EQ(c->count, 1);

  // Collinear corners: added, with a zero normal.
  MVertex* d = mesh.AddVertex(20, 0, 0);
  MTriangle* flat = mesh.AddTriangle(a, b, d);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->normal[0], 0.0f);
  EXPECT_EQ(flat->normal[1], 0.0f);
  EXPECT_EQ(flat->normal[2], 0.0f);
  EXPECT_EQ(mesh.TriangleCount(), 2);
}

// Adding or removing geometry makes a vertex's classification out of date. The value 0xC5 is
// binary 11000101, and clearing the top two bits leaves 00000101, or 0x05, so the low bits must
// survive.
TEST(MTriangleMesh, EditsClearTheClassBitsOfTheirVertices) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(10, 0, 0);
  MVertex* c = mesh.AddVertex(0, 10, 0);
  auto setClasses = [&] {
    for (MVertex* v : {a, b, c}) v->flags = 0xC5;
  };
  setClasses();
  // This call adds nothing, as the position exists already, yet it still counts as an edit of the
  // vertex it returns.
  mesh.AddVertex(0, 0, 0);
  EXPECT_EQ(a->flags, 0x05);
  setClasses();
  MTriangle* t = mesh.AddTriangle(a, b, c);
  for (MVertex* v : {a, b, c}) EXPECT_EQ(v->flags, 0x05);
  setClasses();
  mesh.RemoveTriangle(t, MTriangleMesh::kRemoveToPool);
  for (MVertex* v : {a, b, c}) EXPECT_EQ(v->flags, 0x05);
}

TEST(MTriangleMesh, IncidentArraysGrowByTwelveAndShrinkWhenTwelveAreFree) {
  MTriangleMesh mesh;
  MVertex* hub = mesh.AddVertex(0, 0, 0);
  std::vector<MTriangle*> fan;
  for (int32_t i = 0; i < 25; ++i) {
    fan.push_back(mesh.AddTriangle(hub, mesh.AddVertex(100, i, 0), mesh.AddVertex(100, i, 1)));
    // Rounds the triangle count up to a multiple of 12: the 12th triangle gives 23 / 12 = 1, so 12
    // entries; the 13th gives 24 / 12 = 2, so 24; the 25th gives 36.
    const uint16_t expected = uint16_t(((i + 1 + 11) / 12) * 12);
    EXPECT_EQ(hub->capacity, expected) << i;
  }
  EXPECT_EQ(hub->count, 25);
  EXPECT_EQ(hub->capacity, 36);
  // 24 left: 12 free, so the array shrinks to exactly 24.
  mesh.RemoveTriangle(fan[3], MTriangleMesh::kRemoveToPool);
  EXPECT_EQ(hub->count, 24);
  EXPECT_EQ(hub->capacity, 24);
  EXPECT_EQ(hub->incident[3], fan[4]) << "later entries shift down in order";
  // Leaves 23 triangles in 24 entries. One free entry is below the step of twelve, so the array
  // keeps its size.
  mesh.RemoveTriangle(fan[0], MTriangleMesh::kRemoveToPool);
  EXPECT_EQ(hub->capacity, 24);
  // Triangles 0 and 3 are already back in the pool and must not be removed a second time.
  for (int i = 1; i < 25; ++i) {
    if (i != 3) mesh.RemoveTriangle(fan[i], MTriangleMesh::kRemoveToPool);
  }
  // The last steps shrink the array to 12 entries when 12 triangles remain, and release it when
  // those are gone too.
  EXPECT_EQ(hub->count, 0);
  EXPECT_EQ(hub->capacity, 0);
  EXPECT_EQ(hub->incident, nullptr);
  EXPECT_EQ(mesh.VertexSet().Find(MVertex(0, 0, 0)), hub) << "a vertex without triangles stays";
}

TEST(MTriangleMesh, AVertexFullOfTrianglesRefusesAnotherWithoutChange) {
  MTriangleMesh mesh;
  MVertex* hub = mesh.AddVertex(0, 0, 0);
  MVertex* p = mesh.AddVertex(-1, 0, 0);
  MVertex* q = mesh.AddVertex(-1, 1, 0);
  // Gives p and q one genuine link each, so the checks below can tell a clean undo from one that
  // removes too much.
  MTriangle* existing = mesh.AddTriangle(p, q, mesh.AddVertex(-2, 0, 0));
  // The hub carries the most triangles a vertex can (all entries standing for one triangle).
  std::free(hub->incident);
  hub->incident = static_cast<MTriangle**>(std::malloc(sizeof(MTriangle*) * MVertex::kMaxIncident));
  ASSERT_NE(hub->incident, nullptr);
  for (int32_t i = 0; i < MVertex::kMaxIncident; ++i) hub->incident[i] = existing;
  // Count and capacity both sit at the maximum, so the array has no free entry and may not grow.
  hub->count = hub->capacity = MVertex::kMaxIncident;

  // The pool is shared by the whole process, so only the change from this point on means anything.
  const uint32_t pooled = MTrianglePool::PooledCount();
  // The hub is passed as the third corner on purpose: p and q have already been linked when it
  // refuses, which makes the call undo its own work.
  EXPECT_EQ(mesh.AddTriangle(p, q, hub), nullptr);
  EXPECT_EQ(p->count, 1) << "the corners linked before the full one are unlinked again";
  EXPECT_EQ(q->count, 1);
  EXPECT_EQ(p->incident[0], existing);
  EXPECT_EQ(hub->count, MVertex::kMaxIncident);
  EXPECT_EQ(mesh.TriangleCount(), 1);
  // The refused triangle must not be left at the end of the live list either.
  EXPECT_EQ(mesh.LiveTriangles().Tail(), existing);
  EXPECT_EQ(MTrianglePool::PooledCount(), pooled) << "the record went back to the pool";
  // The made-up entries name a triangle that has no corner at the hub, so they are dropped before
  // the mesh is destroyed.
  hub->count = 0;
}

TEST(MTriangleMesh, RemovalModesAndUndo) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 10);
  std::vector<MTriangle*> t;
  for (MTriangle* p = mesh.LiveTriangles().Head(); p != nullptr; p = p->next) t.push_back(p);
  ASSERT_EQ(t.size(), 12u);

  // With nothing removed yet, the alternation starts at generation 0.
  EXPECT_EQ(mesh.NextRemovalMode(), 0);
  // Mode 4 alternates the generation: 0, 1, 0.
  for (int i = 0; i < 3; ++i) mesh.RemoveTriangle(t[i], MTriangleMesh::kRemoveNextGeneration);
  // A removed triangle carries its generation in work[1], which undo uses to find where a group
  // ends.
  EXPECT_EQ(t[0]->work[1], 0);
  EXPECT_EQ(t[1]->work[1], 1);
  EXPECT_EQ(t[2]->work[1], 0);
  // An explicit 0 after a stored 0 joins that generation.
  mesh.RemoveTriangle(t[3], 0);
  EXPECT_EQ(mesh.TriangleCount(), 8);
  EXPECT_EQ(mesh.RemovedTriangles().Count(), 4);
  // The last stored generation is 0, so the next one is 1. Neighbouring groups therefore differ,
  // and two values are enough to separate them.
  EXPECT_EQ(mesh.NextRemovalMode(), 1);
  // The removed triangle still points at its corners although they no longer list it; undo needs
  // those pointers to link it again.
  for (MVertex* v : t[3]->vertex) EXPECT_FALSE(v->HasTriangle(t[3]));

  // Undo walks back from the latest removal while the generation stays the same: t[3] and t[2]
  // hold 0, and t[1] holds 1 and stops it.
  EXPECT_EQ(mesh.UndoLastRemoval(), 2);  // t[3] and t[2]
  EXPECT_EQ(mesh.TriangleCount(), 10);
  EXPECT_EQ(mesh.RemovedTriangles().Count(), 2);
  // The triangles return in reverse order of removal, t[3] and then t[2], and are appended to the
  // live list, so they do not regain their old places.
  EXPECT_EQ(mesh.LiveTriangles().Tail(), t[2]);
  for (MVertex* v : t[2]->vertex) EXPECT_TRUE(v->HasTriangle(t[2]));
  EXPECT_EQ(mesh.UndoLastRemoval(), 1);
  EXPECT_EQ(mesh.UndoLastRemoval(), 1);
  // An empty removed list makes undo return 0 and change nothing.
  EXPECT_EQ(mesh.UndoLastRemoval(), 0);
  EXPECT_EQ(mesh.TriangleCount(), 12);
  // An edge of 10 units is 0.001 mm, so the volume is 1e-9 mm³.
  EXPECT_NEAR(mesh.ComputeVolume(), 1e-9, 1e-15) << "the cube is whole again";

  mesh.RemoveTriangle(nullptr, 0);
  EXPECT_EQ(mesh.TriangleCount(), 12);
}

TEST(MTriangleMesh, TriangleNeighboursDuplicatesAndTwins) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(10, 0, 0);
  MVertex* c = mesh.AddVertex(10, 10, 0);
  MVertex* d = mesh.AddVertex(0, 10, 0);
  MTriangle* abc = mesh.AddTriangle(a, b, c);
  MTriangle* acd = mesh.AddTriangle(a, c, d);

  EXPECT_EQ(abc->IndexOfVertex(c), 2);
  EXPECT_EQ(abc->IndexOfVertex(d), -1);
  // Edge i runs from corner i to the next one, wrapping round at 2. Edge 2 of abc is c to a and
  // edge 0 of acd is a to c, the diagonal of the square, so these are the only two edges with a
  // neighbour.
  const struct {
    MTriangle* t;
    int edge;
    MTriangle* expected;
  } neighbours[] = {{abc, 0, nullptr}, {abc, 1, nullptr}, {abc, 2, acd},
                    {acd, 0, abc},     {acd, 1, nullptr}, {acd, 2, nullptr}};
  for (const auto& n : neighbours) {
    EXPECT_EQ(n.t->GetNeighbour(n.edge), n.expected) << n.edge;
  }

  EXPECT_EQ(abc->FindDuplicate(), nullptr);
  EXPECT_EQ(abc->FindReversedTwin(), nullptr);
  MTriangle* bca = mesh.AddTriangle(b, c, a);  // same cycle
  EXPECT_EQ(abc->FindDuplicate(), bca);
  EXPECT_EQ(abc->FindReversedTwin(), nullptr);
  MTriangle* cba = mesh.AddTriangle(c, b, a);  // opposite cycle
  EXPECT_EQ(abc->FindReversedTwin(), cba);
  EXPECT_EQ(cba->FindReversedTwin(), abc);

  EXPECT_FALSE(abc->IsDegenerate());
  // The triangle cba is the reverse of both abc and bca but can cancel only one of them. It goes
  // together with abc, so the list abc, acd, bca, cba is left with acd and bca.
  EXPECT_EQ(mesh.RemoveTwinPairs(), 1);
  EXPECT_EQ(mesh.TriangleCount(), 2);
  EXPECT_EQ(mesh.LiveTriangles().Head(), acd);
  EXPECT_EQ(mesh.LiveTriangles().Tail(), bca);
}

TEST(MTriangleMesh, NumberVerticesInKeyOrder) {
  MTriangleMesh mesh;
  // The key compares z first, then x, then y. The vertex at z = 1 therefore comes first although
  // its x and y are the largest, and the order of insertion plays no part.
  MVertex* high = mesh.AddVertex(0, 0, 5);
  MVertex* low = mesh.AddVertex(9, 9, 1);
  MVertex* middle = mesh.AddVertex(3, 0, 2);
  mesh.NumberVertices();
  EXPECT_EQ(low->number, 0u);
  EXPECT_EQ(middle->number, 1u);
  EXPECT_EQ(high->number, 2u);
  mesh.UnnumberVertices();
  // The highest vertex is the telling one to check, as the lowest had number 0 anyway.
  EXPECT_EQ(high->number, 0u);
}

TEST(MTriangleMesh, TranslateMovesEverything) {
  MTriangleMesh mesh;
  BuildCube(mesh, 100, 200, 300, 50);
  mesh.SetCornerPoints();
  const std::vector<Position> before = VertexPositions(mesh);
  // A zero move returns false, meaning that nothing changed.
  EXPECT_FALSE(mesh.Translate(0, 0, 0));
  EXPECT_EQ(VertexPositions(mesh), before);

  ASSERT_TRUE(mesh.Translate(-7, 11, 1000));
  std::vector<Position> expected;
  // Adding the same offset to all points keeps their key order, so the lists can be compared entry
  // by entry.
  for (const Position& p : before) expected.push_back({p.x - 7, p.y + 11, p.z + 1000});
  EXPECT_EQ(VertexPositions(mesh), expected);
  // The moved limits are 100 - 7 = 93 and 350 + 1000 = 1350; the centre y goes from 225 to 236.
  EXPECT_EQ(mesh.Box().minX, 93);
  EXPECT_EQ(mesh.Box().maxZ, 1350);
  EXPECT_EQ(mesh.Centre()[1], 236);
  EXPECT_EQ(mesh.Corner(7)[2], 1350);
  EXPECT_NE(mesh.FindVertex(93, 211, 1300), nullptr);

  // A move past the int32 range is refused whole.
  EXPECT_FALSE(mesh.Translate(0, 0, INT32_MAX - 1000));
  EXPECT_EQ(VertexPositions(mesh), expected);
}

TEST(MTriangleMesh, RotateMatchesThePlainRotation) {
  MTriangleMesh mesh;
  BuildCube(mesh, -1000, 2000, 500, 3000);
  mesh.SetCornerPoints();
  const std::vector<Position> before = VertexPositions(mesh);
  const Point3i centre(100, -200, 300);
  // Zero angles report false, as a zero translation does.
  EXPECT_FALSE(mesh.Rotate(0.0f, 0.0f, 0.0f, centre));
  EXPECT_EQ(VertexPositions(mesh), before);

  const float angles[3] = {10.0f, 20.0f, 30.0f};
  ASSERT_TRUE(mesh.Rotate(angles[0], angles[1], angles[2], centre));

  // M = Rx·Ry·Rz with float sines and cosines, applied about the centre and truncated.
  double s[3], c[3];
  for (int k = 0; k < 3; ++k) {
    // Cutting to float here repeats the precision of the mesh's own matrix; full double values
    // could truncate to a different unit.
    s[k] = float(std::sin(angles[k] * kPi / 180.0));
    c[k] = float(std::cos(angles[k] * kPi / 180.0));
  }
  auto turn = [&](const Position& p) {
    double x = double(p.x) - centre.x, y = double(p.y) - centre.y, z = double(p.z) - centre.z;
    double x1 = c[2] * x - s[2] * y, y1 = s[2] * x + c[2] * y, z1 = z;       // about z
    double z2 = c[1] * z1 - s[1] * x1, x2 = s[1] * z1 + c[1] * x1, y2 = y1;  // about y
    double y3 = c[0] * y2 - s[0] * z2, z3 = s[0] * y2 + c[0] * z2, x3 = x2;  // about x
    // The centre is added before truncation, since the other order gives different results: an
    // offset of -0.5 about 100 becomes 99.5 and then 99, whereas truncating first would give 100.
    return Position{int32_t(x3 + centre.x), int32_t(y3 + centre.y), int32_t(z3 + centre.z)};
  };
  // Sets are compared because a rotation changes the key order, so old and new lists no longer
  // correspond by index.
  std::set<std::tuple<int32_t, int32_t, int32_t>> expected;
  for (const Position& p : before) {
    const Position q = turn(p);
    expected.insert({q.z, q.x, q.y});
  }
  std::set<std::tuple<int32_t, int32_t, int32_t>> rotated;
  for (const Position& p : VertexPositions(mesh)) rotated.insert({p.z, p.x, p.y});
  EXPECT_EQ(rotated, expected);
  // Still in key order and searchable.
  EXPECT_TRUE(mesh.IsVertexSetOrdered());
  const std::vector<Position> now = VertexPositions(mesh);
  for (size_t i = 1; i < now.size(); ++i) {
    // Strictly increasing keys show both that the set is sorted and that no two vertices share a
    // position.
    EXPECT_LT(std::make_tuple(now[i - 1].z, now[i - 1].x, now[i - 1].y),
              std::make_tuple(now[i].z, now[i].x, now[i].y));
  }
  const Position first = turn(before[0]);
  EXPECT_NE(mesh.FindVertex(first.x, first.y, first.z), nullptr);
  // The box follows the vertices, the normals the orientation (up to the truncation).
  int32_t minX = INT32_MAX;
  for (const Position& p : now) minX = std::min(minX, p.x);
  EXPECT_EQ(mesh.Box().minX, minX);
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    const std::vector<float> n = OrientationNormal(*t);
    // Truncation shifts a corner by less than one unit per axis, about 1/3000 of an edge, which is
    // why the limit is looser than for an exact move.
    EXPECT_NEAR(t->normal[0], n[0], 1e-3);
    EXPECT_NEAR(t->normal[1], n[1], 1e-3);
    EXPECT_NEAR(t->normal[2], n[2], 1e-3);
  }
  // The edge of 3000 units is 0.3 mm, and 0.3 cubed is 0.027.
  EXPECT_NEAR(mesh.ComputeVolume(), 0.027, 1e-4);

  // The opposite order with negated angles brings the points back to within truncation.
  ASSERT_TRUE(mesh.RotateInverse(-angles[0], -angles[1], -angles[2], centre));
  ExpectSamePointsWithin(before, VertexPositions(mesh), 2);
}

TEST(MTriangleMesh, RotationKeepsVerticesThatNowCoincideApart) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(1, 0, 0);
  MVertex* c = mesh.AddVertex(0, 1, 0);
  mesh.AddTriangle(a, b, c);
  // 45° about z: (1, 0) and (0, 1) both truncate to the origin.
  ASSERT_TRUE(mesh.Rotate(0.0f, 0.0f, 45.0f, Point3i(0, 0, 0)));
  EXPECT_EQ(mesh.VertexSet().Count(), 3);
  std::set<std::tuple<int32_t, int32_t, int32_t>> distinct;
  for (const Position& p : VertexPositions(mesh)) {
    distinct.insert({p.x, p.y, p.z});
    // The displaced vertices must stay close to where they belong; the limit leaves room for two
    // steps of 2.
    EXPECT_LE(std::abs(p.x) + std::abs(p.y) + std::abs(p.z), 4);
    EXPECT_EQ((p.x + p.y + p.z) % 2, 0) << "moved in steps of 2";
  }
  EXPECT_EQ(distinct.size(), 3u);
  const MTriangle* t = mesh.LiveTriangles().Head();
  // The corners are still the same vertex objects in the same order, so the triangle neither
  // collapsed nor lost a link.
  EXPECT_EQ(t->vertex[0], a);
  EXPECT_EQ(t->vertex[1], b);
  EXPECT_EQ(t->vertex[2], c);
}

TEST(MTriangleMesh, ScaleMatchesThePlainProduct) {
  MTriangleMesh mesh;
  BuildCube(mesh, -15, 7, 100, 10);
  mesh.SetCornerPoints();
  const std::vector<Position> before = VertexPositions(mesh);

  vx::platform::ScriptMessageBoxSink boxes;
  // While this scope lasts, message boxes go to the recording sink, where the test can count them
  // and read their text.
  vx::platform::ScopedMessageBoxSink scope(boxes);
  // One case each for zero, negative and not-a-number, and a factor that carries the x coordinates
  // past the int32 range: -15 × 1e9 is far below INT32_MIN.
  const double refused[][3] = {{0.0, 1.0, 1.0}, {1.0, -2.0, 1.0}, {1.0, 1.0, NAN}, {1e9, 1.0, 1.0}};
  for (const auto& f : refused) {
    EXPECT_FALSE(mesh.Scale(f[0], f[1], f[2]));
  }
  ASSERT_EQ(boxes.Boxes().size(), 4u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Impossible rescale values");
  // The identity also returns false, but as a move with nothing to do and not as an error.
  EXPECT_FALSE(mesh.Scale(1.0, 1.0, 1.0));
  EXPECT_EQ(boxes.Boxes().size(), 4u) << "no box for the identity";
  EXPECT_EQ(VertexPositions(mesh), before);

  ASSERT_TRUE(mesh.Scale(2.5, 0.5, 3.0));
  std::set<std::tuple<int32_t, int32_t, int32_t>> expected;
  for (const Position& p : before) {
    // The cast truncates toward zero: y = 7 gives 3.5 and then 3, x = -5 gives -12.5 and then -12.
    expected.insert({int32_t(p.x * 2.5), int32_t(p.y * 0.5), int32_t(p.z * 3.0)});
  }
  std::set<std::tuple<int32_t, int32_t, int32_t>> scaled;
  for (const Position& p : VertexPositions(mesh)) scaled.insert({p.x, p.y, p.z});
  EXPECT_EQ(scaled, expected);
  EXPECT_EQ(mesh.Box().minX, -37);  // −15 × 2.5 = −37.5 truncated toward zero
  EXPECT_EQ(mesh.Box().maxY, 8);    // 17 × 0.5
  // The corner points are scaled along with the vertices: (100 + 10) × 3 = 330.
  EXPECT_EQ(mesh.Corner(7)[2], 330);
  EXPECT_NE(mesh.FindVertex(-12, 3, 300), nullptr);  // (−5 × 2.5, 7 × 0.5, 100 × 3)
}

TEST(MTriangleMesh, MirrorsReflectAndKeepTheOrientationOutward) {
  const struct {
    const char* what;
    int axis;  // 0 x, 1 y
    int32_t c;
    bool mirrorX;
  } cases[] = {
      {"MirrorX", 0, 0, true}, {"about x = 40", 0, 40, false}, {"about y = -25", 1, -25, false}};
  for (const auto& m : cases) {
    MTriangleMesh mesh;
    BuildCube(mesh, 10, 20, 30, 100);
    // Starting from cleared flags, a set bit 1 afterwards can only come from the mirroring.
    mesh.Flags() = uint8_t(0);
    const std::vector<Position> before = VertexPositions(mesh);
    // MirrorX reflects about x = 0; Mirror takes true for the y axis or false for the x axis,
    // followed by the position of the plane.
    ASSERT_TRUE(m.mirrorX ? mesh.MirrorX() : mesh.Mirror(m.axis == 1, m.c)) << m.what;
    std::set<std::tuple<int32_t, int32_t, int32_t>> expected;
    for (const Position& p : before) {
      // Reflection about c maps p to 2c - p: with c = 40, x = 10 becomes 70 and x = 110 becomes
      // -30.
      expected.insert({m.axis == 0 ? 2 * m.c - p.x : p.x, m.axis == 1 ? 2 * m.c - p.y : p.y, p.z});
    }
    std::set<std::tuple<int32_t, int32_t, int32_t>> mirrored;
    for (const Position& p : VertexPositions(mesh)) mirrored.insert({p.x, p.y, p.z});
    EXPECT_EQ(mirrored, expected) << m.what;
    ExpectNormalsFollowOrientation(mesh);
    EXPECT_NEAR(mesh.ComputeVolume(), 1e-6, 1e-12) << m.what;
    // Mirror sets bit 1, while MirrorX leaves it clear.
    EXPECT_EQ(mesh.Flags().Bit1(), !m.mirrorX) << m.what;
    const int32_t lo = m.axis == 0 ? mesh.Box().minX : mesh.Box().minY;
    const int32_t hi = m.axis == 0 ? mesh.Box().maxX : mesh.Box().maxY;
    const int32_t was = m.axis == 0 ? 10 : 20;
    // The limits change places, as the old maximum becomes the new minimum: 80 - 110 = -30 for the
    // plane x = 40.
    EXPECT_EQ(lo, 2 * m.c - (was + 100)) << m.what;
    EXPECT_EQ(hi, 2 * m.c - was) << m.what;
    // Lookups see the reflected positions.
    EXPECT_NE(mesh.FindVertex(m.axis == 0 ? 2 * m.c - 10 : 10, m.axis == 1 ? 2 * m.c - 20 : 20, 30),
              nullptr)
        << m.what;
  }
  MTriangleMesh edge;
  // The negative of INT32_MIN does not fit an int32, so the mirror is refused and the vertex stays
  // where it was.
  edge.AddVertex(INT32_MIN, 0, 0);
  EXPECT_FALSE(edge.MirrorX());
  EXPECT_EQ(edge.VertexSet().Head()->vertex.x, INT32_MIN);
}

TEST(MTriangleMesh, TransformMatchesTheTransformItself) {
  MTriangleMesh mesh;
  BuildCube(mesh, 1000, -2000, 3000, 4000);
  mesh.SetCornerPoints();
  const std::vector<Position> before = VertexPositions(mesh);
  MTransform transform;
  transform.SetRotationTranslation(15.0f, -40.0f, 70.0f, 500.0f, 600.0f, 700.0f);
  mesh.Transform(transform);

  std::set<std::tuple<int32_t, int32_t, int32_t>> expected;
  for (const Position& p : before) {
    // The points pass through the transform in float, just as in the mesh, so that truncation
    // yields identical units and the sets can be compared exactly.
    float x = float(p.x), y = float(p.y), z = float(p.z);
    transform.Apply(x, y, z);
    expected.insert({int32_t(x), int32_t(y), int32_t(z)});
  }
  std::set<std::tuple<int32_t, int32_t, int32_t>> moved;
  for (const Position& p : VertexPositions(mesh)) moved.insert({p.x, p.y, p.z});
  EXPECT_EQ(moved, expected);
  // Unlike Rotate, Transform leaves the set unsorted and marks it so; sorting waits until a lookup
  // needs it.
  EXPECT_FALSE(mesh.IsVertexSetOrdered());
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    const std::vector<float> n = OrientationNormal(*t);
    EXPECT_NEAR(t->normal[0], n[0], 1e-3);
    EXPECT_NEAR(t->normal[1], n[1], 1e-3);
    EXPECT_NEAR(t->normal[2], n[2], 1e-3);
  }
  // A lookup after the transformation finds the moved vertex instead of adding a second one.
  const auto [x, y, z] = *moved.begin();
  const int32_t count = mesh.VertexSet().Count();
  // Searching by key works only in a sorted set, so this call has to restore the order first.
  // Otherwise it could miss the vertex and add a duplicate.
  MVertex* found = mesh.AddVertex(x, y, z);
  EXPECT_EQ(mesh.VertexSet().Count(), count);
  EXPECT_EQ(std::make_tuple(found->x, found->y, found->z), std::make_tuple(x, y, z));
  EXPECT_TRUE(mesh.IsVertexSetOrdered());

  // The inverse brings the cube back to within truncation.
  mesh.TransformInverse(transform);
  ExpectSamePointsWithin(before, VertexPositions(mesh), 2);
}

TEST(MTriangleMesh, MeasuresOfACubeAndATetrahedron) {
  // 10 mm cube standing 5 mm above z = 0.
  MTriangleMesh cube;
  BuildCube(cube, 0, 0, 50000, 100000);
  EXPECT_NEAR(cube.ComputeSurfaceArea(), 600.0, 1e-9);
  // The top and the bottom both count, 100 mm² each, while the upright sides project to nothing.
  EXPECT_NEAR(cube.ComputeProjectedArea(), 200.0, 1e-9);
  EXPECT_NEAR(cube.ComputeVolume(), 1000.0, 1e-3);
  EXPECT_NEAR(cube.Volume(), 1000.0, 1e-3);
  EXPECT_NEAR(cube.ComputeWallArea(), 400.0, 1e-9);
  // The starting values of -1 would fail the checks below if the call left its outputs unset.
  double lowest = -1.0, area = -1.0;
  // Only the bottom faces down: 100 mm² at z = 5 mm.
  EXPECT_NEAR(cube.ComputeOverhang(lowest, area), 500.0, 1e-3);
  EXPECT_NEAR(area, 100.0, 1e-9);
  EXPECT_NEAR(lowest, 5.0, 1e-6);
  double volume, wall, overhang;
  // Unlike ComputeOverhang, this call takes heights from the bottom of the box, so the same face
  // has height 0 and adds no overhang volume.
  cube.GetMassProperties(volume, wall, overhang, lowest, area);
  EXPECT_NEAR(volume, 1000.0, 1e-3);
  EXPECT_NEAR(wall, 400.0, 1e-9);
  // Mean z is taken with the single-precision third, so it sits a hair above the bottom.
  EXPECT_NEAR(overhang, 0.0, 1e-4) << "measured from the bottom of the box";
  EXPECT_NEAR(lowest, 0.0, 1e-6);
  EXPECT_NEAR(area, 100.0, 1e-9);

  // Corner tetrahedron of edge 6 mm: volume 36 mm³, area 3·18 + (√3/4)·72.
  MTriangleMesh tetra;
  MVertex* o = tetra.AddVertex(0, 0, 0);
  MVertex* x = tetra.AddVertex(60000, 0, 0);
  MVertex* y = tetra.AddVertex(0, 60000, 0);
  MVertex* z = tetra.AddVertex(0, 0, 60000);
  // The corners run so that the normals point outward: for o, y, x the cross product of the edges
  // points along negative z.
  tetra.AddTriangle(o, y, x);
  tetra.AddTriangle(o, x, z);
  tetra.AddTriangle(o, z, y);
  tetra.AddTriangle(x, y, z);
  EXPECT_NEAR(tetra.ComputeVolume(), 36.0, 1e-4);
  EXPECT_NEAR(tetra.ComputeSurfaceArea(), 54.0 + std::sqrt(3.0) / 4.0 * 72.0, 1e-9);

  // Edits forget the cached measures.
  cube.RemoveTriangle(cube.LiveTriangles().Head(), MTriangleMesh::kRemoveToPool);
  EXPECT_EQ(cube.Volume(), -1.0);
  EXPECT_EQ(cube.WallArea(), -1.0);
}

TEST(MTriangleMesh, OffsetDownFacingVerticesMovesTheBottomOnly) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 1000, 500);
  // A vertex without triangles has no face that could look down, so the offset must pass it by.
  MVertex* isolated = mesh.AddVertex(9000, 9000, 9000);
  // Only the bottom at z = 1000 moves, to 900; the top at 1500 stays, so the cube grows taller.
  ASSERT_TRUE(mesh.OffsetDownFacingVertices(-100, 30.0f));
  for (const Position& p : VertexPositions(mesh)) {
    if (p.x == 9000) continue;
    EXPECT_TRUE(p.z == 900 || p.z == 1500) << p.x << " " << p.y << " " << p.z;
  }
  EXPECT_EQ(isolated->z, 9000);
  EXPECT_EQ(mesh.Box().minZ, 900);
  // The recomputed box still includes the isolated vertex, whose z is the maximum.
  EXPECT_EQ(mesh.Box().maxZ, 9000);
  MTriangleMesh high;
  BuildCube(high, 0, 0, INT32_MIN + 10, 500);
  // Moving the bottom from INT32_MIN + 10 down by 100 would leave the int32 range, so the whole
  // offset is refused.
  EXPECT_FALSE(high.OffsetDownFacingVertices(-100, 30.0f));
  EXPECT_EQ(high.Box().minZ, INT32_MIN + 10);
}

TEST(MTriangleMesh, ClearEmptiesEverything) {
  MTriangleMesh mesh;
  BuildCube(mesh, 5, 5, 5, 10);
  // Mode 0 puts a triangle in the removed list, so Clear has both lists to empty; the next two
  // calls fill the corner points and the cached volume for the same reason.
  mesh.RemoveTriangle(mesh.LiveTriangles().Head(), 0);
  mesh.SetCornerPoints();
  mesh.ComputeVolume();
  mesh.Clear();
  EXPECT_EQ(mesh.VertexSet().Count(), 0);
  EXPECT_EQ(mesh.TriangleCount(), 0);
  EXPECT_EQ(mesh.LiveTriangles().Count(), 0);
  EXPECT_EQ(mesh.RemovedTriangles().Count(), 0);
  EXPECT_EQ(mesh.Box().maxX, 0);
  EXPECT_EQ(mesh.Corner(7)[0], 0);
  EXPECT_EQ(mesh.Volume(), -1.0);
  // A cleared mesh accepts new vertices without further preparation.
  EXPECT_NE(mesh.AddVertex(1, 2, 3), nullptr);
}

}  // namespace
