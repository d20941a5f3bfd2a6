#include "surface/calculation/SurfaceBetweenSlices.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/MessageBoxService.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlBinaryWriter.h"
#include "surface/files/StlFile.h"
#include "surface/tests/SurfaceSlices.h"
#include "surface/tests/TestFiles.h"

namespace {

using surface_slices::MakeSlice;
using surface_slices::NoiseVolume;
using surface_slices::ReadFacets;
using surface_slices::TwoBalls;
using surface_slices::UniformSlice;
using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

constexpr double kPi = 3.14159265359;

// How a pair of slices is placed.
struct Placement {
  float pixel = 1.0f;
  uint8_t mirror = 0;
  float cos = 1.0f;
  float sinTerm = 0.0f;
  float zBase = 0.0f;
  float yExtent = 0.0f;
};

class SurfaceBetweenSlicesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.IsReady()); }

  // Opens the writer on a new file (flip as a mirrored placement needs it).
  void Open(bool flip) {
    path_ = scratch_.File("surface" + std::to_string(++files_) + ".stl");
    ASSERT_TRUE(writer_.Open(path_.c_str(), flip));
  }
  uint32_t Emit(const MImage32& a, const MImage32& b, const Placement& p, int32_t level = 0) {
    return SurfaceBetweenSlices(a, b, level, p.pixel, writer_, p.mirror, p.cos, p.sinTerm, p.zBase,
                                p.yExtent);
  }
  std::vector<StlFacet> Close() {
    EXPECT_TRUE(writer_.Close());
    return ReadFacets(path_);
  }
  // The facets of one pair.
  std::vector<StlFacet> Surface(const MImage32& a, const MImage32& b, const Placement& p,
                                int32_t level = 0) {
    Open(p.mirror != 0);
    Emit(a, b, p, level);
    return Close();
  }

  ScriptMessageBoxSink boxes_;
  ScopedMessageBoxSink useBoxes_{boxes_};
  test_files::ScratchDirectory scratch_;
  std::string path_;
  int files_ = 0;
  StlBinaryWriter writer_;
};

void ExpectVertex(const float* v, float x, float y, float z) {
  EXPECT_EQ(v[0], x);
  EXPECT_EQ(v[1], y);
  EXPECT_EQ(v[2], z);
}

TEST_F(SurfaceBetweenSlicesTest, PairsAllOutsideOrAllInsideEmitNothing) {
  struct Case {
    int32_t a, b, level;
  };
  const Case cases[] = {
      {-100, -100, 0},   {0, 0, 0}, {0, -32000, 0}, {1, 1, 0},
      {32000, 32000, 0}, {5, 7, 4}, {4, 3, 4},
  };
  for (const Case& c : cases) {
    const auto a = UniformSlice(6, 5, 0, c.a);
    const auto b = UniformSlice(6, 5, 10000, c.b);
    Open(false);
    EXPECT_EQ(Emit(*a, *b, Placement(), c.level), 0u) << c.a << " " << c.b;
    EXPECT_TRUE(Close().empty());
  }
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(SurfaceBetweenSlicesTest, ASingleInsideCornerIsCutOffAt0_4975OfItsEdges) {
  // The cell's c0 is row 0, column 1 of the lower slice.
  const auto a = MakeSlice(2, 2, 0, [](int r, int c) { return r == 0 && c == 1 ? 100 : -100; });
  const auto b = UniformSlice(2, 2, 10000, -100);
  Open(false);
  EXPECT_EQ(Emit(*a, *b, Placement()), 1u);
  const std::vector<StlFacet> facets = Close();
  ASSERT_EQ(facets.size(), 1u);
  const float t = 0.4975f;
  // Edges 1, 10, 2 in the table's order, each from c0 = (1, 0, 0).
  ExpectVertex(facets[0].vertex[0], 1.0f + (0.0f - 1.0f) * t, 0.0f, 0.0f);
  ExpectVertex(facets[0].vertex[1], 1.0f, 0.0f, t);
  ExpectVertex(facets[0].vertex[2], 1.0f, t, 0.0f);
  const float third = float(1.0 / std::sqrt(3.0));
  EXPECT_NEAR(facets[0].normal[0], -third, 1e-6);
  EXPECT_NEAR(facets[0].normal[1], third, 1e-6);
  EXPECT_NEAR(facets[0].normal[2], third, 1e-6);
}

TEST_F(SurfaceBetweenSlicesTest, EveryTwoByTwoBlockIsACell) {
  struct Case {
    uint16_t rows, columns;
    uint32_t triangles;
  };
  // A lower slice inside under an upper slice outside: every cell is a flat case of two
  // triangles.
  const Case cases[] = {{2, 2, 2}, {3, 5, 16}, {7, 6, 60}, {1, 4, 0}, {4, 1, 0}, {1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns));
    const auto a = UniformSlice(c.rows, c.columns, 20000, 100);
    const auto b = UniformSlice(c.rows, c.columns, 30000, -100);
    Placement p;
    p.pixel = 0.5f;
    const std::vector<StlFacet> facets = Surface(*a, *b, p);
    ASSERT_EQ(facets.size(), c.triangles);
    for (const StlFacet& f : facets) {
      EXPECT_FLOAT_EQ(f.normal[2], 1.0f);
      for (const auto& v : f.vertex) EXPECT_EQ(v[2], 2.0f + (3.0f - 2.0f) * 0.4975f);
    }
  }
}

TEST_F(SurfaceBetweenSlicesTest, ReturnsTheWritersCountSinceItWasOpened) {
  const auto a = UniformSlice(3, 3, 0, 100);
  const auto b = UniformSlice(3, 3, 10000, -100);
  Open(false);
  EXPECT_EQ(Emit(*a, *b, Placement()), 8u);
  EXPECT_EQ(Emit(*b, *a, Placement()), 16u);
  EXPECT_EQ(Close().size(), 16u);
}

TEST_F(SurfaceBetweenSlicesTest, SlicesOfDifferentSizesOrWithoutPixelsHoldNoCell) {
  const auto a = UniformSlice(3, 3, 0, 100);
  const auto b = UniformSlice(3, 3, 10000, -100);
  const auto wide = UniformSlice(3, 4, 10000, -100);
  const auto tall = UniformSlice(4, 3, 10000, -100);
  const MImage32 empty;
  Open(false);
  EXPECT_EQ(Emit(*a, *b, Placement()), 8u);
  EXPECT_EQ(Emit(*a, *wide, Placement()), 8u);
  EXPECT_EQ(Emit(*tall, *a, Placement()), 8u);
  EXPECT_EQ(Emit(*a, empty, Placement()), 8u);
  EXPECT_EQ(Emit(empty, empty, Placement()), 8u);
  EXPECT_EQ(Close().size(), 8u);
}

// The caller negates the shear of a mirrored volume and flips the writer: each point's y is
// then yExtent minus its unmirrored y, and each triangle is reversed with its normal mirrored.
TEST_F(SurfaceBetweenSlicesTest, MirroringReflectsYAndKeepsNormalsOutward) {
  const float tilt = float(15.0 * kPi / 180.0);
  for (float sinTerm : {0.0f, -std::sin(tilt)}) {
    SCOPED_TRACE(sinTerm);
    const auto a = MakeSlice(14, 16, 36000, [](int r, int c) { return TwoBalls(3, r, c); });
    const auto b = MakeSlice(14, 16, 48000, [](int r, int c) { return TwoBalls(4, r, c); });
    Placement plain;
    plain.pixel = 0.5f;
    plain.cos = sinTerm == 0.0f ? 1.0f : std::cos(tilt);
    plain.sinTerm = sinTerm;
    plain.zBase = 1.5f;
    Placement mirrored = plain;
    mirrored.mirror = 1;
    mirrored.sinTerm = -sinTerm;
    mirrored.yExtent = 14 * 0.5f;
    const std::vector<StlFacet> before = Surface(*a, *b, plain);
    const std::vector<StlFacet> after = Surface(*a, *b, mirrored);
    ASSERT_GT(before.size(), 20u);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
      for (int k = 0; k < 3; ++k) {
        const float* v = before[i].vertex[2 - k];
        const float* m = after[i].vertex[k];
        EXPECT_EQ(m[0], v[0]);
        EXPECT_NEAR(m[1], mirrored.yExtent - v[1], 2e-6);
        EXPECT_EQ(m[2], v[2]);
      }
      EXPECT_NEAR(after[i].normal[0], before[i].normal[0], 1e-4);
      EXPECT_NEAR(after[i].normal[1], -before[i].normal[1], 1e-4);
      EXPECT_NEAR(after[i].normal[2], before[i].normal[2], 1e-4);
    }
  }
}

// A point of the slice at z in row r lands at y = r × pixel + (z − zBase) × sinTerm and
// z' = z × cos: the tilted surface is the sheared and compressed untilted one.
TEST_F(SurfaceBetweenSlicesTest, TiltShearsYAndCompressesZ) {
  const auto a = MakeSlice(14, 16, 36000, [](int r, int c) { return TwoBalls(3, r, c); });
  const auto b = MakeSlice(14, 16, 48000, [](int r, int c) { return TwoBalls(4, r, c); });
  const double tilt = 20.0 * kPi / 180.0;
  Placement upright;
  upright.pixel = 0.7f;
  Placement tilted = upright;
  tilted.cos = float(std::cos(tilt));
  tilted.sinTerm = float(-std::sin(tilt));
  tilted.zBase = 2.5f;
  const std::vector<StlFacet> before = Surface(*a, *b, upright);
  const std::vector<StlFacet> after = Surface(*a, *b, tilted);
  ASSERT_GT(before.size(), 20u);
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      const float* v = before[i].vertex[k];
      const float* w = after[i].vertex[k];
      EXPECT_EQ(w[0], v[0]);
      EXPECT_NEAR(w[1], v[1] + (v[2] - tilted.zBase) * tilted.sinTerm, 4e-6);
      EXPECT_NEAR(w[2], v[2] * tilted.cos, 4e-6);
    }
  }
}

// --- Closed surfaces ---------------------------------------------------------------------

using FloatPoint = std::array<uint32_t, 3>;  // the bits of x, y, z

FloatPoint Bits(const float* v) {
  FloatPoint p;
  for (int k = 0; k < 3; ++k) std::memcpy(&p[k], &v[k], sizeof(float));
  return p;
}

using DirectedEdge = std::pair<FloatPoint, FloatPoint>;

std::map<DirectedEdge, int> EdgeUses(const std::vector<StlFacet>& facets) {
  std::map<DirectedEdge, int> uses;
  for (const StlFacet& f : facets) {
    for (int k = 0; k < 3; ++k) ++uses[{Bits(f.vertex[k]), Bits(f.vertex[(k + 1) % 3])}];
  }
  return uses;
}

struct StackCase {
  const char* name;
  bool noise;
  bool flatCaps;  // caps in the planes of the end slices, as the surface calculation places them
  uint8_t mirror;
  double tiltDegrees;
};

void PrintTo(const StackCase& c, std::ostream* os) { *os << c.name; }

class ClosedStack : public SurfaceBetweenSlicesTest,
                    public testing::WithParamInterface<StackCase> {};

// The pairs of a stack closed by caps far outside (every value −32000) make one closed
// surface: every edge is used once in each direction, vertex for vertex, within a pair and
// between pairs. Read back into a mesh it stays closed, and its volume is positive.
TEST_P(ClosedStack, EveryEdgeIsUsedOnceInEachDirection) {
  const StackCase& param = GetParam();
  constexpr int kSlices = 7;
  constexpr uint16_t kRows = 13;
  constexpr uint16_t kColumns = 15;
  const NoiseVolume noise(kSlices, kRows, kColumns, 20240611);
  const auto value = [&](int k, int r, int c) {
    return param.noise ? noise(k, r, c) : TwoBalls(k, r, c);
  };
  std::vector<std::unique_ptr<MImage32>> slices;
  for (int k = 0; k < kSlices; ++k)
    slices.push_back(
        MakeSlice(kRows, kColumns, 12000 * k + 5000, [&](int r, int c) { return value(k, r, c); }));
  const int32_t capGap = param.flatCaps ? 0 : 20000;
  const auto lowerCap = UniformSlice(kRows, kColumns, 5000 - capGap, -32000);
  const auto upperCap =
      UniformSlice(kRows, kColumns, 12000 * (kSlices - 1) + 5000 + capGap, -32000);

  const double tilt = param.tiltDegrees * kPi / 180.0;
  Placement p;
  p.pixel = 0.8f;
  p.mirror = param.mirror;
  p.cos = float(std::cos(tilt));
  p.sinTerm = float(param.mirror ? std::sin(tilt) : -std::sin(tilt));
  p.zBase = 1.25f;
  p.yExtent = param.mirror ? kRows * p.pixel : 0.0f;

  std::vector<const MImage32*> stack = {lowerCap.get()};
  for (const auto& s : slices) stack.push_back(s.get());
  stack.push_back(upperCap.get());

  // Within one pair, an edge without its reverse lies in the plane of one of the two slices.
  for (size_t i = 0; i + 1 < stack.size(); ++i) {
    const std::vector<StlFacet> pair = Surface(*stack[i], *stack[i + 1], p);
    const std::map<DirectedEdge, int> uses = EdgeUses(pair);
    for (const auto& [edge, count] : uses) {
      ASSERT_EQ(count, 1) << "pair " << i;
      if (uses.count({edge.second, edge.first})) continue;
      EXPECT_EQ(edge.first[2], edge.second[2]) << "pair " << i;
    }
  }

  Open(param.mirror != 0);
  for (size_t i = 0; i + 1 < stack.size(); ++i) Emit(*stack[i], *stack[i + 1], p);
  const std::vector<StlFacet> facets = Close();
  ASSERT_GT(facets.size(), 100u);
  EXPECT_TRUE(boxes_.Boxes().empty());
  const std::map<DirectedEdge, int> uses = EdgeUses(facets);
  for (const auto& [edge, count] : uses) {
    ASSERT_EQ(count, 1);
    ASSERT_EQ(uses.count({edge.second, edge.first}), 1u);
  }

  MTriangleMesh mesh;
  StlReadReport report;
  ASSERT_TRUE(ReadStlFile(mesh, path_.c_str(), report)) << report.error.c_str();
  EXPECT_EQ(report.facetsDropped, 0);
  ASSERT_EQ(size_t(mesh.TriangleCount()), facets.size());
  std::map<std::pair<const MVertex*, const MVertex*>, int> meshUses;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    for (int k = 0; k < 3; ++k) ++meshUses[{t->vertex[k], t->vertex[(k + 1) % 3]}];
  }
  for (const auto& [edge, count] : meshUses) {
    ASSERT_EQ(count, 1);
    ASSERT_EQ(meshUses.count({edge.second, edge.first}), 1u);
  }
  EXPECT_GT(mesh.ComputeVolume(), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Stacks, ClosedStack,
                         testing::Values(StackCase{"Balls", false, true, 0, 0.0},
                                         StackCase{"BallsCapsApart", false, false, 0, 0.0},
                                         StackCase{"BallsMirrored", false, true, 1, 0.0},
                                         StackCase{"BallsTilted", false, true, 0, 25.0},
                                         StackCase{"BallsMirroredTilted", false, false, 1, -12.0},
                                         StackCase{"Noise", true, true, 0, 0.0},
                                         StackCase{"NoiseCapsApart", true, false, 0, 0.0},
                                         StackCase{"NoiseMirroredTilted", true, true, 1, 17.0}),
                         [](const testing::TestParamInfo<StackCase>& info) {
                           return info.param.name;
                         });

// The volume enclosed by the ball surface comes close to that of the balls.
TEST_F(SurfaceBetweenSlicesTest, ASingleBallEnclosesItsVolume) {
  constexpr int kSlices = 13;
  constexpr double kRadius = 4.5;  // pixels, and slices of one pixel's height
  const auto value = [](int k, int r, int c) {
    const double d =
        std::sqrt((r - 6.5) * (r - 6.5) + (c - 6.2) * (c - 6.2) + (k - 6.0) * (k - 6.0));
    return int32_t(std::lround((kRadius - d) * 100.0));
  };
  Placement p;
  p.pixel = 1.0f;
  Open(false);
  auto previous = UniformSlice(14, 14, 0, -32000);
  for (int k = 0; k <= kSlices; ++k) {
    auto next = k < kSlices
                    ? MakeSlice(14, 14, 10000 * k, [&](int r, int c) { return value(k, r, c); })
                    : UniformSlice(14, 14, 10000 * (kSlices - 1), -32000);
    Emit(*previous, *next, p);
    previous = std::move(next);
  }
  Close();
  MTriangleMesh mesh;
  StlReadReport report;
  ASSERT_TRUE(ReadStlFile(mesh, path_.c_str(), report));
  const double ball = 4.0 / 3.0 * kPi * kRadius * kRadius * kRadius;
  EXPECT_NEAR(mesh.ComputeVolume(), ball, 0.05 * ball);
}

}  // namespace
