#include "surface/calculation/TriangleReduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/MProgress.h"
#include "app/RecordingProgressDisplay.h"
#include "platform/MessageBoxService.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/MTrianglePool.h"
#include "surface/files/StlBinaryWriter.h"
#include "surface/files/StlFile.h"
#include "surface/calculation/SurfaceBetweenSlices.h"
#include "surface/tests/MeshFixtures.h"
#include "surface/tests/SurfaceSlices.h"
#include "surface/tests/TestFiles.h"

namespace {

using mesh_fixtures::Position;

constexpr double kPi = 3.14159265359;

// Directed edges of the live triangles → number of uses.
std::map<std::pair<const MVertex*, const MVertex*>, int> EdgeUses(const MTriangleMesh& mesh) {
  std::map<std::pair<const MVertex*, const MVertex*>, int> uses;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    for (int k = 0; k < 3; ++k) ++uses[{t->vertex[k], t->vertex[(k + 1) % 3]}];
  }
  return uses;
}

// Every directed edge is used once at most → the number of edges without their reverse.
int ExpectConsistentEdges(const MTriangleMesh& mesh) {
  int open = 0;
  const auto uses = EdgeUses(mesh);
  for (const auto& [edge, count] : uses) {
    EXPECT_EQ(count, 1);
    if (!uses.count({edge.second, edge.first})) ++open;
  }
  return open;
}

// A grid of columns × rows vertices at place(i, j), each square split along its rising
// diagonal, oriented counter-clockwise seen from +z for a grid in the xy plane.
struct Grid {
  int columns = 0;
  int rows = 0;
  std::vector<MVertex*> vertices;
  MVertex* At(int i, int j) const { return vertices[size_t(j) * columns + i]; }
  bool IsBorder(int i, int j) const {
    return i == 0 || j == 0 || i == columns - 1 || j == rows - 1;
  }
};

Grid BuildGrid(MTriangleMesh& mesh, int columns, int rows,
               const std::function<Position(int, int)>& place) {
  Grid grid{columns, rows, {}};
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const Position p = place(i, j);
      grid.vertices.push_back(mesh.AddVertex(p.x, p.y, p.z));
    }
  }
  for (int j = 0; j + 1 < rows; ++j) {
    for (int i = 0; i + 1 < columns; ++i) {
      mesh.AddTriangle(grid.At(i, j), grid.At(i + 1, j), grid.At(i + 1, j + 1));
      mesh.AddTriangle(grid.At(i, j), grid.At(i + 1, j + 1), grid.At(i, j + 1));
    }
  }
  return grid;
}

// The vertices a first pass removes from a flat grid: in vertex-set order, each inner vertex
// whose neighbours have not been touched by an earlier removal.
int FirstPassRemovals(const Grid& grid) {
  std::vector<std::pair<Position, std::pair<int, int>>> order;
  for (int j = 0; j < grid.rows; ++j) {
    for (int i = 0; i < grid.columns; ++i) {
      const MVertex* v = grid.At(i, j);
      order.push_back({{v->x, v->y, v->z}, {i, j}});
    }
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return std::tie(a.first.z, a.first.x, a.first.y) < std::tie(b.first.z, b.first.x, b.first.y);
  });
  std::vector<int> mark(grid.vertices.size(), 0);
  int removed = 0;
  for (const auto& entry : order) {
    const auto [i, j] = entry.second;
    if (grid.IsBorder(i, j) || mark[size_t(j) * grid.columns + i] != 0) continue;
    ++removed;
    const int neighbours[6][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}};
    for (const auto& d : neighbours) mark[size_t(j + d[1]) * grid.columns + i + d[0]] = 1;
  }
  return removed;
}

int VerticesWithTriangles(const MTriangleMesh& mesh) {
  int n = 0;
  for (const HashSetNode* node = mesh.VertexSet().Head(); node != nullptr; node = node->next)
    n += node->vertex.count > 0 ? 1 : 0;
  return n;
}

class TriangleReductionTest : public testing::Test {
 protected:
  void TearDown() override { MTrianglePool::Trim(0); }

  vx::platform::ScriptMessageBoxSink boxes_;
  vx::platform::ScopedMessageBoxSink useBoxes_{boxes_};
  TriangleReduction reduction_;
};

TEST_F(TriangleReductionTest, InitSetsTheDefaultsAndRunClampsItsParameters) {
  EXPECT_EQ(reduction_.Mesh(), nullptr);
  EXPECT_EQ(reduction_.Tolerance(), 1000);
  EXPECT_EQ(reduction_.Iterations(), 5);

  struct Case {
    int32_t tolerance, iterations;
    double angle;
    int32_t keptTolerance, keptIterations;
    double keptAngle;
  };
  const Case cases[] = {
      {500, 3, 45.0, 500, 3, 45.0},
      {-7, -2, -5.0, 0, 0, 0.0},
      {2000000, 5000, 61.0, 1000000, 1000, 60.0},
      {1000000, 1000, 60.0, 1000000, 1000, 60.0},
      {0, 1, std::numeric_limits<double>::quiet_NaN(), 0, 1, 0.0},
  };
  for (const Case& c : cases) {
    MTriangleMesh mesh;
    reduction_.Run(mesh, c.tolerance, c.iterations, c.angle);
    EXPECT_EQ(reduction_.Mesh(), &mesh);
    EXPECT_EQ(reduction_.Tolerance(), c.keptTolerance);
    EXPECT_EQ(reduction_.Iterations(), c.keptIterations);
    EXPECT_EQ(reduction_.Angle(), c.keptAngle);
  }
  reduction_.Init();
  EXPECT_EQ(reduction_.Mesh(), nullptr);
  EXPECT_EQ(reduction_.Tolerance(), 1000);
  EXPECT_EQ(reduction_.Iterations(), 5);
}

// In a flat grid every inner vertex's ring is a convex hexagon: the first pass removes each
// inner vertex that no earlier removal touched, whatever the plane, even at tolerance 0.
TEST_F(TriangleReductionTest, AFirstPassRemovesTheUntouchedInnerVerticesOfAPlane) {
  struct Case {
    const char* plane;
    std::function<Position(int, int)> place;
  };
  const Case cases[] = {
      {"z = 0",
       [](int i, int j) {
         return Position{i * 10000, j * 10000, 0};
       }},
      {"z = 7",
       [](int i, int j) {
         return Position{i * 10000, j * 10000, 7};
       }},
      {"z = x + 2y + 3",
       [](int i, int j) {
         return Position{i * 1000, j * 1000, i * 1000 + 2 * j * 1000 + 3};
       }},
      {"x = 5",
       [](int i, int j) {
         return Position{5, i * 2500, j * 2500};
       }},
      {"y = -3x",
       [](int i, int j) {
         return Position{i * 700, -3 * i * 700, j * 900};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plane);
    MTriangleMesh mesh;
    const Grid grid = BuildGrid(mesh, 7, 6, c.place);
    const double area = mesh.ComputeSurfaceArea();
    const int open = ExpectConsistentEdges(mesh);
    const int expected = FirstPassRemovals(grid);
    ASSERT_GT(expected, 3);
    EXPECT_EQ(reduction_.Run(mesh, 0, 1, 30.0), expected);
    EXPECT_EQ(mesh.TriangleCount(), 60 - 2 * expected);
    EXPECT_NEAR(mesh.ComputeSurfaceArea(), area, 1e-9 * area);
    EXPECT_EQ(ExpectConsistentEdges(mesh), open);
    for (int j = 0; j < grid.rows; ++j) {
      for (int i = 0; i < grid.columns; ++i) {
        if (grid.IsBorder(i, j)) {
          EXPECT_GT(grid.At(i, j)->count, 0) << i << " " << j;
        }
      }
    }
  }
}

TEST_F(TriangleReductionTest, LaterPassesGoOnButNeverRemoveABorderVertex) {
  MTriangleMesh mesh;
  const Grid grid = BuildGrid(mesh, 9, 8, [](int i, int j) {
    return Position{i * 5000, j * 5000, 20000};
  });
  const double area = mesh.ComputeSurfaceArea();
  const int first = FirstPassRemovals(grid);
  const int removed = reduction_.Run(mesh, 100, 40, 30.0);
  EXPECT_GT(removed, first);
  EXPECT_EQ(VerticesWithTriangles(mesh), 72 - removed);
  EXPECT_NEAR(mesh.ComputeSurfaceArea(), area, 1e-9 * area);
  ExpectConsistentEdges(mesh);
  for (int j = 0; j < grid.rows; ++j) {
    for (int i = 0; i < grid.columns; ++i) {
      if (grid.IsBorder(i, j)) {
        EXPECT_GT(grid.At(i, j)->count, 0) << i << " " << j;
      }
    }
  }
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next)
    EXPECT_EQ(t->normal[2], 1.0f);
}

// A vertex of valence four raised by h over the square of its ring: the least-squares plane
// lies at h/5, so the vertex is 4h/5 from it.
TEST_F(TriangleReductionTest, TheToleranceBoundsTheDistanceFromTheFittedPlane) {
  struct Case {
    int32_t height, tolerance;
    int32_t removed;
  };
  const Case cases[] = {{0, 0, 1},     {100, 79, 0},  {100, 81, 1},
                        {-100, 79, 0}, {-100, 81, 1}, {1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " / " + std::to_string(c.tolerance));
    MTriangleMesh mesh;
    MVertex* v = mesh.AddVertex(50000, 50000, 30000 + c.height);
    MVertex* ring[4] = {mesh.AddVertex(60000, 50000, 30000), mesh.AddVertex(50000, 60000, 30000),
                        mesh.AddVertex(40000, 50000, 30000), mesh.AddVertex(50000, 40000, 30000)};
    for (int k = 0; k < 4; ++k) mesh.AddTriangle(v, ring[k], ring[(k + 1) % 4]);
    EXPECT_EQ(reduction_.Run(mesh, c.tolerance, 1, 30.0), c.removed);
    EXPECT_EQ(mesh.TriangleCount(), c.removed ? 2 : 4);
    EXPECT_EQ(v->count, c.removed ? 0 : 4);
    if (c.removed) {
      for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next)
        EXPECT_EQ(t->normal[2], 1.0f);
    }
  }
}

// The same raised vertex as one piece of a larger surface: its ring edges all lie on the
// piece's border, where the next piece begins, so with border caps kept it stays unless it
// lies in its ring's plane; Init leaves the choice as it was.
TEST_F(TriangleReductionTest, AFanStandingOnABorderAllRoundStaysWhenBorderCapsAreKept) {
  struct Case {
    bool keep;
    int32_t height;
    int32_t removed;
  };
  const Case cases[] = {{false, 100, 1}, {true, 100, 0}, {true, -100, 0}, {true, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keep) + " / " + std::to_string(c.height));
    MTriangleMesh mesh;
    MVertex* v = mesh.AddVertex(50000, 50000, 30000 + c.height);
    MVertex* ring[4] = {mesh.AddVertex(60000, 50000, 30000), mesh.AddVertex(50000, 60000, 30000),
                        mesh.AddVertex(40000, 50000, 30000), mesh.AddVertex(50000, 40000, 30000)};
    for (int k = 0; k < 4; ++k) mesh.AddTriangle(v, ring[k], ring[(k + 1) % 4]);
    TriangleReduction reduction;
    reduction.SetKeepBorderCaps(c.keep);
    reduction.Init();
    EXPECT_EQ(reduction.KeepsBorderCaps(), c.keep);
    EXPECT_EQ(reduction.Run(mesh, 1000, 1, 30.0), c.removed);
    EXPECT_EQ(v->count, c.removed ? 0 : 4);
  }
}

TEST_F(TriangleReductionTest, APieceWithBorderCapsGetsNoTriangleWithAllCornersOnItsBorder) {
  // A shallow bowl: two inner vertices p and q over a rim of six in one plane. Removed one
  // after the other they would flatten it into a lid in the rim's plane.
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    MTriangleMesh mesh;
    MVertex* rim[6];
    for (int k = 0; k < 6; ++k) {
      const double angle = k * kPi / 3.0;
      rim[k] = mesh.AddVertex(int32_t(50000 + std::lround(20000 * std::cos(angle))),
                              int32_t(50000 + std::lround(20000 * std::sin(angle))), 30000);
    }
    MVertex* p = mesh.AddVertex(57000, 55000, 30100);
    MVertex* q = mesh.AddVertex(43000, 45000, 30100);
    for (int k = 0; k < 3; ++k) mesh.AddTriangle(p, rim[k], rim[k + 1]);
    mesh.AddTriangle(p, rim[3], q);
    for (int k = 3; k < 6; ++k) mesh.AddTriangle(q, rim[k], rim[(k + 1) % 6]);
    mesh.AddTriangle(q, rim[0], p);
    TriangleReduction reduction;
    reduction.SetKeepBorderCaps(keep);
    EXPECT_EQ(reduction.Run(mesh, 1000, 2, 30.0), keep ? 0 : 2);
    const auto onRim = [&](const MVertex* v) { return std::count(rim, rim + 6, v) == 1; };
    int lids = 0;
    for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next)
      lids += onRim(t->vertex[0]) && onRim(t->vertex[1]) && onRim(t->vertex[2]) ? 1 : 0;
    EXPECT_EQ(lids, keep ? 0 : 4);
    EXPECT_EQ(ExpectConsistentEdges(mesh), 6);
  }
}

// A cube whose top and back faces share the vertex m on their common edge, off the edge by
// (dy, dz). Every face is a fan away from the centre.
struct EdgeCube {
  MTriangleMesh mesh;
  MVertex* m = nullptr;
  std::vector<MVertex*> corners;

  EdgeCube(int32_t side, int32_t dy, int32_t dz) {
    for (int k = 0; k < 8; ++k)
      corners.push_back(mesh.AddVertex(side * (k & 1), side * ((k >> 1) & 1), side * (k >> 2)));
    m = mesh.AddVertex(side / 2, side + dy, side + dz);
    const auto c = [&](int x, int y, int z) { return corners[size_t(x + 2 * y + 4 * z)]; };
    const double centre = side / 2.0;
    const auto outward = [&](MVertex* a, MVertex* b, MVertex* d) {
      const double u[3] = {double(b->x) - a->x, double(b->y) - a->y, double(b->z) - a->z};
      const double w[3] = {double(d->x) - b->x, double(d->y) - b->y, double(d->z) - b->z};
      const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                           u[0] * w[1] - u[1] * w[0]};
      const double g[3] = {(a->x + b->x + d->x) / 3.0 - centre, (a->y + b->y + d->y) / 3.0 - centre,
                           (a->z + b->z + d->z) / 3.0 - centre};
      if (n[0] * g[0] + n[1] * g[1] + n[2] * g[2] > 0)
        mesh.AddTriangle(a, b, d);
      else
        mesh.AddTriangle(a, d, b);
    };
    const auto quad = [&](MVertex* a, MVertex* b, MVertex* d, MVertex* e) {
      outward(a, b, d);
      outward(a, d, e);
    };
    quad(c(0, 0, 0), c(1, 0, 0), c(1, 1, 0), c(0, 1, 0));  // bottom
    quad(c(0, 0, 0), c(1, 0, 0), c(1, 0, 1), c(0, 0, 1));  // front
    quad(c(0, 0, 0), c(0, 1, 0), c(0, 1, 1), c(0, 0, 1));  // left
    quad(c(1, 0, 0), c(1, 1, 0), c(1, 1, 1), c(1, 0, 1));  // right
    // Top: m, a = (0, 1, 1), (0, 0, 1), (1, 0, 1), b = (1, 1, 1); back: m, b, (1, 1, 0),
    // (0, 1, 0), a.
    const std::vector<MVertex*> top = {c(0, 1, 1), c(0, 0, 1), c(1, 0, 1), c(1, 1, 1)};
    const std::vector<MVertex*> back = {c(1, 1, 1), c(1, 1, 0), c(0, 1, 0), c(0, 1, 1)};
    for (const auto* face : {&top, &back}) {
      for (size_t i = 0; i + 1 < face->size(); ++i) outward(m, (*face)[i], (*face)[i + 1]);
    }
  }
};

TEST_F(TriangleReductionTest, AVertexOnAStraightFeatureEdgeGoesWhenCloseToTheEdge) {
  struct Case {
    int32_t dy, dz, tolerance;
    bool removed;
  };
  // m lies sqrt(dy² + dz²) units off the edge.
  const Case cases[] = {{0, 0, 0, true}, {3, 4, 4, false}, {3, 4, 6, true}, {0, 1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dy) + ", " + std::to_string(c.dz) + " / " +
                 std::to_string(c.tolerance));
    EdgeCube cube(20000, c.dy, c.dz);
    ASSERT_EQ(cube.mesh.TriangleCount(), 14);
    EXPECT_EQ(ExpectConsistentEdges(cube.mesh), 0);
    const double volume = cube.mesh.ComputeVolume();
    EXPECT_EQ(reduction_.Run(cube.mesh, c.tolerance, 1, 30.0), c.removed ? 1 : 0);
    EXPECT_EQ(cube.m->count, c.removed ? 0 : 6);
    EXPECT_EQ(cube.mesh.TriangleCount(), c.removed ? 12 : 14);
    EXPECT_EQ(ExpectConsistentEdges(cube.mesh), 0);
    if (c.removed && c.dy == 0 && c.dz == 0) {
      EXPECT_NEAR(cube.mesh.ComputeVolume(), volume, 1e-5);
    }
  }
}

TEST_F(TriangleReductionTest, ACubeCornerIsNeverRemoved) {
  EdgeCube cube(20000, 0, 0);
  reduction_.Run(cube.mesh, TriangleReduction::kMaxTolerance, 20, 30.0);
  for (const MVertex* corner : cube.corners) EXPECT_GT(corner->count, 0);
  EXPECT_EQ(cube.mesh.TriangleCount(), 12);
  EXPECT_NEAR(cube.mesh.ComputeVolume(), 8.0, 1e-5);
}

// An open fan of four triangles folded along the line a–b through m: normals `fold` degrees
// apart. A fold steeper than the feature angle makes m a class-4 vertex that goes; otherwise
// m is a curved class-1 vertex that stays at tolerance 0. Angles above 60 count as 60.
TEST_F(TriangleReductionTest, TheFeatureAngleIsAtMostSixtyDegrees) {
  struct Case {
    double fold, angle;
    bool removed;
  };
  const Case cases[] = {{65, 30, true},   {65, 60, true}, {65, 64, true},  {65, 90, true},
                        {65, 1000, true}, {50, 40, true}, {50, 55, false}, {50, 90, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fold) + " / " + std::to_string(c.angle));
    MTriangleMesh mesh;
    const int32_t s = 10000;
    const double f = c.fold * kPi / 180.0;
    MVertex* m = mesh.AddVertex(0, 0, 0);
    MVertex* b = mesh.AddVertex(s, 0, 0);
    MVertex* up = mesh.AddVertex(0, int32_t(std::lround(s * std::cos(f))),
                                 int32_t(std::lround(s * std::sin(f))));
    MVertex* a = mesh.AddVertex(-s, 0, 0);
    MVertex* down = mesh.AddVertex(0, -s, 0);
    mesh.AddTriangle(m, b, up);
    mesh.AddTriangle(m, up, a);
    mesh.AddTriangle(m, a, down);
    mesh.AddTriangle(m, down, b);
    EXPECT_EQ(reduction_.Run(mesh, 0, 1, c.angle), c.removed ? 1 : 0);
    EXPECT_EQ(mesh.TriangleCount(), c.removed ? 2 : 4);
  }
}

// A vertex lying in the plane of a triangle that closes its fan from behind: the new triangle
// would be the reversed twin of that one, so both go.
TEST_F(TriangleReductionTest, ANewTriangleCancelsItsReversedTwin) {
  MTriangleMesh mesh;
  MVertex* a = mesh.AddVertex(0, 0, 0);
  MVertex* b = mesh.AddVertex(30000, 0, 0);
  MVertex* c = mesh.AddVertex(0, 30000, 0);
  MVertex* v = mesh.AddVertex(10000, 10000, 0);
  mesh.AddTriangle(v, a, b);
  mesh.AddTriangle(v, b, c);
  mesh.AddTriangle(v, c, a);
  mesh.AddTriangle(a, c, b);
  ASSERT_EQ(ExpectConsistentEdges(mesh), 0);
  EXPECT_EQ(reduction_.Run(mesh, 0, 1, 30.0), 1);
  EXPECT_EQ(mesh.TriangleCount(), 0);
  for (const MVertex* u : {a, b, c, v}) EXPECT_EQ(u->count, 0);
}

// Two flat fans meeting only at v, one in the plane z = 0 and one in x = 0: v has triangles
// outside the fan its walk closes, and stays.
TEST_F(TriangleReductionTest, AVertexWithTwoFansStays) {
  MTriangleMesh mesh;
  MVertex* v = mesh.AddVertex(0, 0, 0);
  const int32_t s = 10000;
  MVertex* flat[4] = {mesh.AddVertex(s, 0, 0), mesh.AddVertex(0, s, 0), mesh.AddVertex(-s, 0, 0),
                      mesh.AddVertex(0, -s, 0)};
  MVertex* upright[4] = {mesh.AddVertex(0, s, s), mesh.AddVertex(0, -s, s),
                         mesh.AddVertex(0, -s, -s), mesh.AddVertex(0, s, -s)};
  for (int k = 0; k < 4; ++k) {
    mesh.AddTriangle(v, flat[k], flat[(k + 1) % 4]);
    mesh.AddTriangle(v, upright[k], upright[(k + 1) % 4]);
  }
  ASSERT_EQ(ExpectConsistentEdges(mesh), 8);
  EXPECT_EQ(reduction_.Run(mesh, 1000, 5, 30.0), 0);
  EXPECT_EQ(v->count, 8);
}

// A flat square fan whose diagonal b–d is also the spine of a fin of two triangles: the
// triangulation of the ring would give that edge four triangles, so v stays. Without the fin
// it goes.
TEST_F(TriangleReductionTest, ARemovalNeverAddsAnEdgeThatIsAlreadyThere) {
  for (bool fin : {true, false}) {
    SCOPED_TRACE(fin ? "with the fin" : "without the fin");
    MTriangleMesh mesh;
    MVertex* v = mesh.AddVertex(50000, 50000, 0);
    MVertex* a = mesh.AddVertex(60000, 50000, 0);
    MVertex* b = mesh.AddVertex(50000, 60000, 0);
    MVertex* c = mesh.AddVertex(40000, 50000, 0);
    MVertex* d = mesh.AddVertex(50000, 40000, 0);
    mesh.AddTriangle(v, a, b);
    mesh.AddTriangle(v, b, c);
    mesh.AddTriangle(v, c, d);
    mesh.AddTriangle(v, d, a);
    if (fin) {
      MVertex* e = mesh.AddVertex(50000, 50000, 20000);
      MVertex* g = mesh.AddVertex(50000, 50000, -20000);
      mesh.AddTriangle(b, e, d);
      mesh.AddTriangle(d, g, b);
    }
    EXPECT_EQ(reduction_.Run(mesh, 0, 1, 30.0), fin ? 0 : 1);
    EXPECT_EQ(v->count, fin ? 4 : 0);
    ExpectConsistentEdges(mesh);
  }
}

// A fan holding a triangle of zero area (v, u0 and u1 on one line): its zero normal makes
// feature edges and faces no projection, so v stays, and nothing computed is NaN.
TEST_F(TriangleReductionTest, AZeroAreaTriangleKeepsItsVertex) {
  MTriangleMesh mesh;
  MVertex* v = mesh.AddVertex(0, 0, 0);
  MVertex* ring[5] = {mesh.AddVertex(10000, 0, 0), mesh.AddVertex(20000, 0, 0),
                      mesh.AddVertex(0, 10000, 0), mesh.AddVertex(-10000, 0, 0),
                      mesh.AddVertex(0, -10000, 0)};
  for (int k = 0; k < 5; ++k) ASSERT_NE(mesh.AddTriangle(v, ring[k], ring[(k + 1) % 5]), nullptr);
  for (double angle : {0.0, 30.0, 60.0}) {
    EXPECT_EQ(reduction_.Run(mesh, TriangleReduction::kMaxTolerance, 3, angle), 0);
    EXPECT_EQ(v->count, 5);
  }
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    for (float n : t->normal) EXPECT_FALSE(std::isnan(n));
  }
}

TEST_F(TriangleReductionTest, ZeroIterationsChangeNothing) {
  MTriangleMesh mesh;
  BuildGrid(mesh, 5, 5, [](int i, int j) { return Position{i * 10000, j * 10000, 0}; });
  EXPECT_EQ(reduction_.Run(mesh, 1000, 0, 30.0), 0);
  EXPECT_EQ(mesh.TriangleCount(), 32);
}

TEST_F(TriangleReductionTest, TheRunLeavesMarksClearAndThePoolEmpty) {
  MTriangleMesh mesh;
  const Grid grid = BuildGrid(mesh, 6, 6, [](int i, int j) {
    return Position{i * 10000, j * 10000, 0};
  });
  for (MVertex* v : grid.vertices) {
    v->mark = 7;
    v->flags = 0x40 | 0x15;
  }
  ASSERT_TRUE(MTrianglePool::Fill(5000));
  reduction_.Run(mesh, 1000, 3, 30.0);
  EXPECT_EQ(MTrianglePool::PooledCount(), 0u);
  for (const MVertex* v : grid.vertices) {
    EXPECT_EQ(v->mark, 0);
    EXPECT_EQ(v->flags & 0x3F, 0);
  }
  // A border corner is touched by no edit, so its class bits stay.
  EXPECT_EQ(grid.At(5, 0)->flags, 0x40);
}

TEST_F(TriangleReductionTest, EachPassIsAProgressStep) {
  RecordingProgressDisplay display;
  MProgress::Instance().SetDisplay(&display);
  ProgressBegin("Reducing", false);
  MTriangleMesh mesh;
  BuildGrid(mesh, 4, 4, [](int i, int j) { return Position{i * 10000, j * 10000, 0}; });
  reduction_.Run(mesh, 1000, 5000, 45.0);
  EXPECT_EQ(MProgress::Instance().GetPassCount(), 1000);
  EXPECT_STREQ(MProgress::Instance().GetStatusText(), "Reducing : Pass 1000");
  ProgressEnd();
  MProgress::Instance().SetDisplay(nullptr);
}

// The surface of a closed region stays closed through the reduction, keeps its orientation,
// and keeps its volume within what the tolerance allows over its area.
TEST_F(TriangleReductionTest, AClosedMarchingSurfaceStaysClosed) {
  test_files::ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  const std::string path = scratch.File("balls.stl");
  StlBinaryWriter writer(path.c_str(), false);
  ASSERT_TRUE(writer.IsOpen());
  auto previous = surface_slices::UniformSlice(14, 16, 0, -32000);
  for (int k = 0; k <= 8; ++k) {
    auto next = k < 8 ? surface_slices::MakeSlice(
                            14, 16, 5000 * k,
                            [k](int r, int c) { return surface_slices::TwoBalls(k, r, c); })
                      : surface_slices::UniformSlice(14, 16, 5000 * 7, -32000);
    SurfaceBetweenSlices(*previous, *next, 0, 0.5f, writer, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    previous = std::move(next);
  }
  ASSERT_TRUE(writer.Close());
  MTriangleMesh mesh;
  StlReadReport report;
  ASSERT_TRUE(ReadStlFile(mesh, path.c_str(), report));
  ASSERT_EQ(ExpectConsistentEdges(mesh), 0);
  const int32_t before = mesh.TriangleCount();
  const double volume = mesh.ComputeVolume();
  const double area = mesh.ComputeSurfaceArea();
  const int32_t tolerance = 1000;  // 0.1 mm
  const int32_t removed = reduction_.Run(mesh, tolerance, 15, 45.0);
  EXPECT_GT(removed, 0);
  EXPECT_EQ(mesh.TriangleCount(), before - 2 * removed);
  EXPECT_EQ(ExpectConsistentEdges(mesh), 0);
  EXPECT_NEAR(mesh.ComputeVolume(), volume, area * tolerance / 10000.0);
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next)
    EXPECT_FALSE(t->IsDegenerate());
}

}  // namespace
