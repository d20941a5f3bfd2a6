#include "surface/calculation/SurfaceCalculation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "imaging/MImage.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/MeshFixtures.h"
#include "surface/tests/TestFiles.h"

namespace {

using mesh_fixtures::BuildCube;

uint32_t CountField(const std::string& bytes) {
  if (bytes.size() < 84) return 0xFFFFFFFFu;
  return uint32_t(uint8_t(bytes[80])) | uint32_t(uint8_t(bytes[81])) << 8 |
         uint32_t(uint8_t(bytes[82])) << 16 | uint32_t(uint8_t(bytes[83])) << 24;
}

TEST(SurfaceReductionLimits, FollowTheBufferSize) {
  struct Case {
    int32_t bufferMB;
    int64_t chunkTriangles;
    int64_t finalBytes;
  };
  const Case cases[] = {
      {16, 95869, 4793490}, {1, 5991, 299593}, {2, 11983, 599186}, {0, 0, 0}, {-1, -5992, -299594},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bufferMB);
    const SurfaceReductionLimits limits = SurfaceReductionLimitsFor(c.bufferMB);
    EXPECT_EQ(limits.chunkTriangles, c.chunkTriangles);
    EXPECT_EQ(limits.finalBytes, c.finalBytes);
  }
}

TEST(SurfaceCalculationFiles, ChunksAreAppendedWithTheRunningTotalAsCount) {
  test_files::ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  const std::string path = scratch.File("out.stl");
  MTriangleMesh cube;
  BuildCube(cube, 0, 0, 0, 10000);
  ASSERT_EQ(cube.TriangleCount(), 12);

  uint32_t total = 0;
  ASSERT_TRUE(AppendMeshToStl(path.c_str(), cube, true, total));
  EXPECT_EQ(total, 12u);
  std::string bytes = test_files::ReadAll(path);
  EXPECT_EQ(bytes.size(), 84u + 12 * 50);
  EXPECT_EQ(bytes.substr(0, 80), std::string(80, ' '));
  EXPECT_EQ(CountField(bytes), 12u);

  ASSERT_TRUE(AppendMeshToStl(path.c_str(), cube, false, total));
  EXPECT_EQ(total, 24u);
  bytes = test_files::ReadAll(path);
  EXPECT_EQ(bytes.size(), 84u + 24 * 50);
  EXPECT_EQ(CountField(bytes), 24u);
  EXPECT_EQ(bytes.substr(84, 600), bytes.substr(684, 600));

  const std::string missing = scratch.File("missing/out.stl");
  EXPECT_FALSE(AppendMeshToStl(missing.c_str(), cube, true, total));
  EXPECT_EQ(total, 24u);
}

TEST(SurfaceCalculationFiles, TheCountIsPatchedFromTheWholeFacetsTheFileHolds) {
  struct Case {
    const char* name;
    size_t size;
    bool ok;
    uint32_t count;
  };
  const Case cases[] = {
      {"header only", 84, true, 0},
      {"three facets", 84 + 150, true, 3},
      {"three facets and a cut one", 84 + 150 + 49, true, 3},
      {"shorter than a header", 83, false, 0},
      {"empty", 0, false, 0},
  };
  test_files::ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  const std::string path = scratch.File("out.stl");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes(c.size, '\x7f');
    ASSERT_TRUE(test_files::WriteAll(path, bytes));
    EXPECT_EQ(PatchStlCountFromSize(path.c_str()), c.ok);
    const std::string after = test_files::ReadAll(path);
    ASSERT_EQ(after.size(), c.size);
    if (c.ok) {
      EXPECT_EQ(CountField(after), c.count);
      EXPECT_EQ(after.substr(0, 80), bytes.substr(0, 80));
      EXPECT_EQ(after.substr(84), bytes.substr(84));
    } else {
      EXPECT_EQ(after, bytes);
    }
  }
  EXPECT_FALSE(PatchStlCountFromSize(scratch.File("missing.stl").c_str()));
}

TEST(SurfaceCalculationFiles, AnIntermediateFileReadsBackAsANamedMesh) {
  test_files::ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  const std::string path = scratch.File("chunk.stl");
  MTriangleMesh cube;
  BuildCube(cube, 0, 0, 0, 10000);
  uint32_t total = 0;
  ASSERT_TRUE(AppendMeshToStl(path.c_str(), cube, true, total));

  const std::string longName(100, 'n');
  MTriangleMesh mesh;
  ASSERT_TRUE(LoadStlForReduction(path.c_str(), longName.c_str(), mesh));
  EXPECT_EQ(mesh.TriangleCount(), 12);
  EXPECT_EQ(mesh.VertexSet().Count(), 8);
  EXPECT_EQ(std::string(mesh.Name()), longName.substr(0, 80));
  const std::string formatLike = "/scans/patient_50%x_of_dose/%s%n.stl";
  ASSERT_TRUE(LoadStlForReduction(path.c_str(), formatLike.c_str(), mesh));
  EXPECT_EQ(std::string(mesh.Name()), formatLike);

  EXPECT_FALSE(LoadStlForReduction(scratch.File("missing.stl").c_str(), "x", mesh));
  EXPECT_EQ(mesh.TriangleCount(), 0);
  ASSERT_TRUE(test_files::WriteAll(path, std::string(40, ' ')));
  EXPECT_FALSE(LoadStlForReduction(path.c_str(), "x", mesh));
}

TEST(SurfaceCalculationSlices, TheCapIsFarOutsideEverywhere) {
  MImage32 cap;
  ASSERT_TRUE(MakeCapImage(cap, 3, 5));
  EXPECT_EQ(cap.GetRows(), 3);
  EXPECT_EQ(cap.GetColumns(), 5);
  for (uint32_t i = 0; i < cap.GetPixelCount(); ++i) EXPECT_EQ(cap.GetPixel(i), -32000);
  EXPECT_FALSE(MakeCapImage(cap, 0, 5));
  EXPECT_FALSE(MakeCapImage(cap, 3, 0));
}

}  // namespace
