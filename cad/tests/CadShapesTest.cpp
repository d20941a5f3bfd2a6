/*
 * Tests the geometry records of the CAD primitives: their stored form, meshes, hit tests, boxes
 * and motion. Bytes, ReadFrom and Written move field blocks through a memory stream, so the
 * storage tests can compare exact bytes and offer damaged blocks. The mesh tests build into an
 * MTriangleMesh, whose integer units of 1/10000 mm set the limits on size. They then check counts,
 * positions and closedness, or that a refused shape leaves the mesh empty.
 */
#include "cad/CadShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/MMemFile.h"
#include "foundation/MTransform.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/MeshAdmesh.h"

namespace {

// A stream holding the floats in the stream's byte order, written through the byte-order layer.
std::string Bytes(std::vector<float> values) {
  MMemFile stream;
  stream.Write32(values.data(), int32_t(values.size()));
  std::string bytes(size_t(stream.GetLength()), '\0');
  // Writing leaves the stream at its end, so it has to go back to the start before the bytes can
  // be read.
  stream.Rewind();
  stream.Read(bytes.data(), int32_t(bytes.size()), 1);
  return bytes;
}

// Reads a block from `bytes` into `shape` with `available` bytes said to be in the chunk.
template <class Shape>
bool ReadFrom(Shape& shape, const std::string& bytes, uint32_t available) {
  MMemFile stream;
  // The bytes are already in stream order and are copied raw. The claimed size is passed
  // separately, so a test can announce more or fewer bytes than the stream holds.
  stream.Write(bytes.data(), int32_t(bytes.size()), 1);
  stream.Rewind();
  return shape.ReadFields(stream, available);
}

// Returns exactly what a shape stores. Comparing two such strings compares all stored fields at
// once and ignores those that aren't stored.
template <class Shape>
std::string Written(const Shape& shape) {
  MMemFile stream;
  EXPECT_TRUE(shape.WriteFields(stream));
  std::string bytes(size_t(stream.GetLength()), '\0');
  stream.Rewind();
  stream.Read(bytes.data(), int32_t(bytes.size()), 1);
  return bytes;
}

TEST(CadShapes, FieldBlocksRoundTripInTheirDocumentedLayout) {
  CylinderShape cylinder;
  cylinder.point1[0] = 1;
  cylinder.point2[2] = 4;
  cylinder.radius = 2.5f;
  cylinder.axisPoint[1] = 9;  // not stored
  EXPECT_EQ(Written(cylinder), Bytes({1, 0, 0, 0, 0, 4, 2.5f}));
  CylinderShape readCylinder;
  ASSERT_TRUE(ReadFrom(readCylinder, Written(cylinder), 28));
  EXPECT_EQ(readCylinder.radius, 2.5f);
  EXPECT_EQ(readCylinder.axisPoint[1], 0.0f);
  // The direction follows from the points.
  EXPECT_NEAR(readCylinder.direction[0], -1 / std::sqrt(17.0), 1e-6);
  EXPECT_NEAR(readCylinder.direction[2], 4 / std::sqrt(17.0), 1e-6);

  SphereShape sphere;
  ASSERT_TRUE(ReadFrom(sphere, Bytes({1, 2, 3, 4}), 16));
  EXPECT_EQ(Written(sphere), Bytes({1, 2, 3, 4}));
  PlaneShape plane;
  // Set to a value of its own beforehand, so that a read which touched the size would show.
  plane.size = 7;
  ASSERT_TRUE(ReadFrom(plane, Bytes({1, 2, 3, 0, 0, 1}), 24));
  EXPECT_EQ(plane.size, 7.0f);  // not stored, so not read
  EXPECT_EQ(Written(plane), Bytes({1, 2, 3, 0, 0, 1}));
  ConeShape cone;
  ASSERT_TRUE(ReadFrom(cone, Bytes({1, 2, 3, 4, 5, 6, 7, 8}), 32));
  EXPECT_EQ(cone.radius2, 8.0f);
  EXPECT_EQ(Written(cone), Bytes({1, 2, 3, 4, 5, 6, 7, 8}));
  LineShape line;
  ASSERT_TRUE(ReadFrom(line, Bytes({1, 5, 0, 3, 2, 0}), 24));
  EXPECT_EQ(Written(line), Bytes({1, 5, 0, 3, 2, 0}));
}

// Each record refuses a chunk shorter than its block, a stream that ends early and values that
// are not finite, and keeps its fields.
template <class Shape>
void ExpectMalformedRefused(uint32_t bytes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A block of ones makes both points of a line, cylinder or cone coincide. Reading accepts that,
  // as the last check in this function shows; it tests that values are finite, not that the shape
  // has a size.
  std::vector<float> good(bytes / 4, 1.0f);
  struct Case {
    const char* what;
    std::string bytes;
    uint32_t available;
  };
  std::vector<Case> cases = {
      {"chunk shorter than the block", Bytes(good), bytes - 4},
      {"empty chunk", "", 0},
      {"stream ends early", Bytes(good).substr(0, bytes - 1), bytes},
  };
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<float> bad = good;
    // Each position takes its turn, with NaN at even and minus infinity at odd indexes, so a field
    // left out of the check would be found.
    bad[i] = i % 2 == 0 ? nan : -inf;
    cases.push_back({"a value that is not finite", Bytes(bad), bytes});
  }
  for (const Case& c : cases) {
    Shape shape;
    const std::string before = Written(shape);
    EXPECT_FALSE(ReadFrom(shape, c.bytes, c.available)) << c.what << " (" << bytes << ")";
    // The refusal has to come before any field is assigned; a partly read block would show up here
    // as ones.
    EXPECT_EQ(Written(shape), before) << c.what;
  }
  Shape longer;
  // Extra bytes after the block are allowed: the size is a minimum, not an exact match.
  EXPECT_TRUE(ReadFrom(longer, Bytes(good) + "tail", bytes + 4));
}

TEST(CadShapes, MalformedFieldBlocksAreRefused) {
  // Four bytes per stored float: 6 for a line, 7 for a cylinder, 4 for a sphere, 6 for a plane and
  // 8 for a cone.
  ExpectMalformedRefused<LineShape>(24);
  ExpectMalformedRefused<CylinderShape>(28);
  ExpectMalformedRefused<SphereShape>(16);
  ExpectMalformedRefused<PlaneShape>(24);
  ExpectMalformedRefused<ConeShape>(32);
}

TEST(CadShapes, CylinderSegmentCountsAtTheStandardTolerance) {
  const struct {
    float radius;
    // The counts are multiples of four and don't simply grow with the radius: 0.05, which is below
    // the tolerance of 0.1, gets 12 segments while 0.1 gets 8.
    int32_t segments;
  } cases[] = {{0.05f, 12}, {0.1f, 8}, {1, 12}, {5, 20}, {10, 28}, {25, 40}, {100, 76}};
  for (const auto& c : cases) {
    CylinderShape cylinder;
    cylinder.point2[2] = 10;
    cylinder.radius = c.radius;
    cylinder.UpdateDirection();
    MTriangleMesh mesh;
    ASSERT_TRUE(cylinder.BuildMesh(mesh, 0.1f)) << c.radius;
    // Two rings of n and the two cap centres; four triangles per segment.
    EXPECT_EQ(mesh.VertexSet().Count(), 2 * c.segments + 2) << c.radius;
    // The mantle takes 2n triangles and each cap n. With 12 segments that is 48 triangles on 26
    // vertices.
    EXPECT_EQ(mesh.TriangleCount(), 4 * c.segments) << c.radius;
  }
}

TEST(CadShapes, PrimitiveMeshesAreClosedSolidsInTheirPlace) {
  CylinderShape cylinder;
  const float p1[3] = {10, -20, 5};
  const float p2[3] = {30, 0, 25};
  std::memcpy(cylinder.point1, p1, sizeof p1);
  std::memcpy(cylinder.point2, p2, sizeof p2);
  cylinder.radius = 4;
  cylinder.UpdateDirection();
  MTriangleMesh mesh;
  ASSERT_TRUE(cylinder.BuildMesh(mesh, 0.1f));
  // Every vertex lies on the mantle or a cap of the placed cylinder.
  const double length = std::sqrt(20.0 * 20 + 20 * 20 + 20 * 20);
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next) {
    const float q[3] = {n->vertex.x / 10000.0f, n->vertex.y / 10000.0f, n->vertex.z / 10000.0f};
    // t is the position along the axis as a share of its length, 0 at point 1 and 1 at point 2.
    // The axis is about 34.64 mm long, so the margin of 1e-3 allows about 0.035 mm for rounding.
    const double t =
        ((q[0] - p1[0]) * 20.0 + (q[1] - p1[1]) * 20.0 + (q[2] - p1[2]) * 20.0) / (length * length);
    EXPECT_GT(t, -1e-3);
    EXPECT_LT(t, 1 + 1e-3);
  }
  mesh_admesh::ExpectClosedSolid(mesh, 1, mesh.TriangleCount());

  SphereShape sphere;
  sphere.centre[0] = -50;
  sphere.radius = 12;
  // The mesh still holds the cylinder, so the build must replace its contents and not add to them.
  ASSERT_TRUE(sphere.BuildMesh(mesh, 0.1f));
  mesh_admesh::ExpectClosedSolid(mesh, 1, mesh.TriangleCount());

  ConeShape cone;
  std::memcpy(cone.point1, p1, sizeof p1);
  std::memcpy(cone.point2, p2, sizeof p2);
  cone.radius1 = 0;  // an apex at point 1
  cone.radius2 = 6;
  ASSERT_TRUE(cone.BuildMesh(mesh, 0.1f));
  mesh_admesh::ExpectClosedSolid(mesh, 1, mesh.TriangleCount());
}

TEST(CadShapes, ShapesTheMeshCannotHoldLeaveItEmpty) {
  MTriangleMesh mesh;
  SphereShape good;
  good.radius = 5;
  // Fills the mesh with a good sphere first, so that finding it empty afterwards proves the failed
  // build cleared it.
  const auto rebuiltThen = [&](auto&& shape, float tolerance) {
    EXPECT_TRUE(good.BuildMesh(mesh, 0.1f));
    // A plane's BuildMesh takes no tolerance. The choice is made at compile time, so the call that
    // doesn't fit the shape is never compiled.
    if constexpr (std::is_same_v<std::decay_t<decltype(shape)>, PlaneShape>) {
      EXPECT_FALSE(shape.BuildMesh(mesh));
    } else {
      EXPECT_FALSE(shape.BuildMesh(mesh, tolerance));
    }
    EXPECT_EQ(mesh.TriangleCount(), 0);
    EXPECT_EQ(mesh.VertexSet().Count(), 0);
  };
  SphereShape sphere;
  rebuiltThen(sphere, 0.1f);  // radius 0
  sphere.radius = -2;
  rebuiltThen(sphere, 0.1f);
  sphere.radius = 5;
  // The centre alone fits, at 2 147 450 000 units. With the radius the top reaches 214750 mm or 2
  // 147 500 000 units, past the limit of 2 147 483 647.
  sphere.centre[1] = 214745;  // its top would pass the int32 units
  rebuiltThen(sphere, 0.1f);
  CylinderShape cylinder;
  cylinder.point1[0] = -150000;
  // Each end fits at 1.5e9 units, but the length of 3e9 doesn't.
  cylinder.point2[0] = 150000;  // a length of 300 000 mm
  cylinder.radius = 2;
  cylinder.UpdateDirection();
  rebuiltThen(cylinder, 0.1f);
  cylinder.point1[0] = 0;
  cylinder.point2[0] = 10;
  cylinder.radius = 1e12f;
  rebuiltThen(cylinder, 0.1f);
  // Radius and length are usable again, so only the NaN tolerance can cause the refusal.
  cylinder.radius = 2;
  rebuiltThen(cylinder, std::numeric_limits<float>::quiet_NaN());
  ConeShape cone;
  cone.point2[2] = 10;
  // 0.0005 mm is 5 units.
  cone.radius1 = 0.0005f;  // both radii below 10 units
  rebuiltThen(cone, 0.1f);
  PlaneShape plane;  // a zero normal
  rebuiltThen(plane, 0.1f);
}

TEST(CadShapes, PlaneShowsA100MillimetreSquareAndIsHitNearItsInfinitePlane) {
  PlaneShape plane;
  const float p[3] = {10, 20, 30};
  // Deliberately not of unit length: the plane equation below must still come out normalised, with
  // c = 1 and d = -30.
  const float n[3] = {0, 0, 2};
  std::memcpy(plane.point, p, sizeof p);
  std::memcpy(plane.normal, n, sizeof n);
  MTriangleMesh mesh;
  ASSERT_TRUE(plane.BuildMesh(mesh));
  EXPECT_EQ(mesh.TriangleCount(), 2);
  for (const HashSetNode* v = mesh.VertexSet().Head(); v != nullptr; v = v->next) {
    // The corners lie at 10 ± 50 mm in x, so they are 500000 units from the centre; y works the
    // same way around 20.
    EXPECT_EQ(std::abs(v->vertex.x - 100000), 500000);
    EXPECT_EQ(std::abs(v->vertex.y - 200000), 500000);
    EXPECT_EQ(v->vertex.z, 300000);
  }
  float box[6];
  plane.GetBoundingBox(box);
  EXPECT_EQ(box[0], -40.0f);
  // The box extends by 50 mm along z as well, although the square is flat: 30 + 50 = 80.
  EXPECT_EQ(box[5], 80.0f);
  const float far[3] = {5000, -5000, 30.9f};
  const float off[3] = {10, 20, 31};
  // The hit distance is below 1 mm: 0.9 off the plane counts, however far away sideways, and
  // exactly 1 doesn't.
  EXPECT_TRUE(plane.IsHit(far));
  EXPECT_FALSE(plane.IsHit(off));
  PlaneShape zero;
  const float origin[3] = {0, 0, 0};
  // Without a normal there is no plane to measure against, so even the plane's own point isn't
  // hit.
  EXPECT_FALSE(zero.IsHit(origin));
  double a = 0, b = 0, c = 0, d = 0;
  EXPECT_FALSE(zero.GetPlaneEquation(a, b, c, d));
  ASSERT_TRUE(plane.GetPlaneEquation(a, b, c, d));
  EXPECT_EQ(c, 1.0);
  EXPECT_EQ(d, -30.0);
}

TEST(CadShapes, HitTestsBoxesAndMotion) {
  CylinderShape cylinder;
  cylinder.point2[2] = 10;
  cylinder.radius = 3;
  const float beyond[3] = {3.5f, 0, 500};  // 0.5 outside the mantle, far beyond point 2
  const float onAxis[3] = {0, 0, 5};
  EXPECT_TRUE(cylinder.IsHit(beyond));
  // The distance is measured to the mantle and not to the solid: on the axis it is 3 mm, too far.
  // With radius 0.5 the same point is 0.5 mm from the mantle and counts as a hit.
  EXPECT_FALSE(cylinder.IsHit(onAxis));
  cylinder.radius = 0.5f;
  EXPECT_TRUE(cylinder.IsHit(onAxis));
  // A point whose rounded cosine with the axis exceeds 1 is still measured (no NaN).
  const float along[3] = {0, 0, 1e-7f};
  EXPECT_TRUE(cylinder.IsHit(along));

  SphereShape sphere;
  sphere.radius = 10;
  const float near[3] = {0, 10.9f, 0};
  const float inside[3] = {0, 8.9f, 0};
  EXPECT_TRUE(sphere.IsHit(near));
  // Only the surface can be hit: 10.9 is 0.9 outside, while 8.9 is 1.1 inside.
  EXPECT_FALSE(sphere.IsHit(inside));

  LineShape line;
  const float s[3] = {1, 5, 0};
  const float e[3] = {3, 2, 0};
  std::memcpy(line.start, s, sizeof s);
  std::memcpy(line.end, e, sizeof e);
  float box[6];
  line.GetBoundingBox(box);
  // The box lists a minimum and maximum per axis: x 1 to 3, y 2 to 5, z 0 to 0.
  EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{1, 3, 2, 5, 0, 0}));
  // This point lies exactly on the line's extension, one further step of (2, -3) past the end, so
  // the refusal shows that a line is bounded, unlike the cylinder's mantle.
  const float pastEnd[3] = {5, -1, 0};
  EXPECT_FALSE(line.IsHit(pastEnd));
  // The midpoint (2, 3.5) moved 0.5 mm along (3, 2) / √13, which is perpendicular to the line's
  // (2, -3).
  const float beside[3] = {2 + 0.5f * 3 / std::sqrt(13.0f), 3.5f + 0.5f * 2 / std::sqrt(13.0f), 0};
  EXPECT_TRUE(line.IsHit(beside));

  // A zero-length line has direction 0; tiny coordinates divide by FLT_EPSILON.
  LineShape point;
  point.start[0] = point.end[0] = 7;
  float dx = 1, dy = 1, dz = 1;
  point.GetDirection(dx, dy, dz);
  EXPECT_EQ(dx, 0.0f);
  EXPECT_EQ(dy, 0.0f);
  EXPECT_EQ(dz, 0.0f);
  LineShape tiny;
  tiny.end[0] = 1e-4f;
  tiny.GetDirection(dx, dy, dz);
  // The result is about 839 and not 1, so a caller can't count on a unit vector for such short
  // lines.
  EXPECT_FLOAT_EQ(dx, 1e-4f / 1.1920929e-7f);

  // A quarter turn about z and a shift move the points; the radius keeps its length.
  MTransform turn;
  turn.SetRotationTranslation(0, 0, 90, 0, 0, 0);
  turn.SetTranslationFor(0, 0, 0, 1, 2, 3);
  CylinderShape moved;
  moved.point1[0] = 10;
  moved.radius = 2;
  moved.ApplyTransform(turn);
  // The turn takes (10, 0, 0) to (0, 10, 0), and the shift by (1, 2, 3) then gives x = 1 and y =
  // 12.
  EXPECT_NEAR(moved.point1[0], 1, 1e-5);
  EXPECT_NEAR(moved.point1[1], 12, 1e-5);
  EXPECT_NEAR(moved.radius, 2, 1e-6);
  PlaneShape plane;
  plane.normal[0] = 1;
  plane.ApplyTransform(turn);
  // A normal is turned but not shifted: (1, 0, 0) becomes (0, 1, 0), where the shift would have
  // made y 3. The plane's point does take the shift, as its z shows.
  EXPECT_NEAR(plane.normal[1], 1, 1e-6);
  EXPECT_NEAR(plane.point[2], 3, 1e-6);
  EXPECT_EQ(plane.size, 50.0f);
}

}  // namespace
