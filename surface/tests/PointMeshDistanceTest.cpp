#include "surface/mesh/PointMeshDistance.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

// Triangle A (0, 0, 0), B (10, 0, 0), C (0, 20, 0): e1 = (10, 0, 0), e2 = (0, 20, 0), so a
// point (x, y, h) has s = x / 10 and t = y / 20.
struct RightTriangle {
  RightTriangle() {
    a = mesh.AddVertex(0, 0, 0);
    b = mesh.AddVertex(10, 0, 0);
    c = mesh.AddVertex(0, 20, 0);
    t = mesh.AddTriangle(a, b, c);
  }
  MTriangleMesh mesh;
  MVertex *a, *b, *c;
  MTriangle* t;
};

TEST(PointMeshDistance, PointToTriangleByRegion) {
  RightTriangle r;
  const struct {
    const char* region;
    double x, y, z;
    double expected;
  } cases[] = {
      {"above the interior: the height", 2, 5, 7, 7.0},
      {"below the interior", 2, 5, -3, 3.0},
      {"s < 0: t clamped, onto edge A-C", -5, 5, 3, std::sqrt(25.0 + 9.0)},
      {"s < 0 and t > 1: corner C", -5, 30, 0, std::sqrt(25.0 + 100.0)},
      {"t < 0: onto edge A-B", 4, -6, 0, 6.0},
      {"t < 0 and s > 1: corner B", 13, -4, 0, 5.0},
      {"t - s > 1: corner C", 1, 50, 0, std::sqrt(1.0 + 900.0)},
      {"s - t > 1: corner B", 25, 2, 0, std::sqrt(225.0 + 4.0)},
      // s = t = 1 steps along (1, -1) to s = t = 0.5, the point (5, 10, 0), not to the
      // perpendicular foot (2, 16, 0) on B-C.
      {"s + t > 1: along (1, -1) in parameters", 10, 20, 0, std::sqrt(25.0 + 100.0)},
      {"on a corner", 0, 20, 0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(PointTriangleDistance(*r.t, c.x, c.y, c.z), c.expected, 1e-12) << c.region;
  }
}

TEST(PointMeshDistance, DegenerateTrianglesAreInfinitelyFar) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(10, 0, 0);
  MVertex* c = mesh.AddVertex(20, 0, 0);
  MTriangle* collinear = mesh.AddTriangle(a, b, c);
  EXPECT_EQ(PointTriangleDistance(*collinear, 5, 5, 5), DBL_MAX);

  const MTriangle* untouched = collinear;
  EXPECT_EQ(PointTriangleDistanceAt(mesh, 5, 5, 5, untouched), DBL_MAX);
  EXPECT_EQ(untouched, collinear) << "never written when no triangle improves";
}

TEST(PointMeshDistance, AMeshWithoutTrianglesLeavesTheOutputAlone) {
  MTriangleMesh mesh;
  mesh.AddVertex(1, 2, 3);
  const MTriangle marker{};
  const MTriangle* nearest = &marker;
  EXPECT_EQ(PointTriangleDistanceAt(mesh, 0, 0, 0, nearest), DBL_MAX);
  EXPECT_EQ(nearest, &marker);
}

TEST(PointMeshDistance, NearestTriangleAndTies) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(10, 0, 0);
  MVertex* c = mesh.AddVertex(0, 10, 0);
  MVertex* d = mesh.AddVertex(0, 0, 10);
  MVertex* e = mesh.AddVertex(0, 0, -10);
  MTriangle* floor = mesh.AddTriangle(a, b, c);
  MTriangle* upper = mesh.AddTriangle(b, c, d);
  mesh.AddTriangle(b, e, c);

  const MTriangle* nearest = nullptr;
  // Plane x + y + z = 10 of the upper triangle: |1 + 1 + 4 − 10| / √3, foot inside it.
  EXPECT_NEAR(PointTriangleDistanceAt(mesh, 1, 1, 4, nearest), 4.0 / std::sqrt(3.0), 1e-12);
  EXPECT_EQ(nearest, upper);
  // (1, 1, 0) lies in the floor; the tilted triangles pass through it only at their edge.
  EXPECT_EQ(PointTriangleDistanceAt(mesh, 1, 1, 0, nearest), 0.0);
  EXPECT_EQ(nearest, floor);
  // On the shared edge B-C every triangle is at 0: the first in the list wins.
  EXPECT_EQ(PointTriangleDistanceAt(mesh, 5, 5, 0, nearest), 0.0);
  EXPECT_EQ(nearest, floor);
}

}  // namespace
