// The surface calculation's use of the surface generation and the reduction: the triangles of
// a stack of slices are streamed into an intermediate file, which is read back, reduced and
// appended to the output whenever it holds a chunk's worth of triangles.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/MessageBoxService.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/MTrianglePool.h"
#include "surface/files/StlBinaryWriter.h"
#include "surface/files/StlFacet.h"
#include "surface/files/StlFile.h"
#include "surface/calculation/SurfaceBetweenSlices.h"
#include "surface/calculation/TriangleReduction.h"
#include "surface/tests/SurfaceSlices.h"
#include "surface/tests/TestFiles.h"

namespace {

using surface_slices::MakeSlice;
using surface_slices::StoredCount;
using surface_slices::TwoBalls;
using surface_slices::UniformSlice;

constexpr uint16_t kRows = 14;
constexpr uint16_t kColumns = 16;
constexpr int kSlices = 9;
constexpr float kPixel = 0.5f;
constexpr int32_t kTolerance = 600;
constexpr int32_t kIterations = 6;
constexpr double kAngle = 45.0;

class ChunkedReduction : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.IsReady());
    temp_ = scratch_.File("temp.stl");
    output_ = scratch_.File("out.stl");
  }
  void TearDown() override { MTrianglePool::Trim(0); }

  // Reads the intermediate file, reduces it and appends it to the output; the count field is
  // set from the file's size afterwards.
  void AppendReducedChunk(int32_t iterations) {
    MTriangleMesh mesh;
    StlReadReport report;
    ASSERT_TRUE(LoadBinaryStl(mesh, std::fopen(temp_.c_str(), "rb"), temp_.c_str(), report));
    TriangleReduction reduction;
    reduction.Init();
    ASSERT_GE(reduction.Run(mesh, kTolerance, iterations, kAngle), 0);
    FILE* out = std::fopen(output_.c_str(), "rb+");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fseek(out, 0, SEEK_END), 0);
    const int32_t written = WriteBinaryStl(mesh, out, headerPending_ ? 1 : 0);
    ASSERT_GE(written, 0);
    ASSERT_EQ(std::fseek(out, 0, SEEK_END), 0);
    const long size = std::ftell(out);
    const uint32_t count = uint32_t((size - kStlFirstFacetOffset) / kStlFacetBytes);
    const uint8_t bytes[4] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16),
                              uint8_t(count >> 24)};
    ASSERT_EQ(std::fseek(out, kStlCountOffset, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(bytes, 1, 4, out), 4u);
    ASSERT_EQ(std::fclose(out), 0);
    headerPending_ = false;
    total_ += uint32_t(written);
    reducedTriangles_ += mesh.TriangleCount();
    mesh.ReleaseToPool();
  }

  // Builds the output with a chunk limit of `limit` triangles → the number of chunks reduced
  // before the last one.
  int Build(uint32_t limit) {
    EXPECT_TRUE(test_files::WriteAll(output_, ""));
    StlBinaryWriter writer(temp_.c_str(), false);
    EXPECT_TRUE(writer.IsOpen());
    int chunks = 0;
    std::unique_ptr<MImage32> previous = UniformSlice(kRows, kColumns, 0, -32000);
    for (int k = 0; k <= kSlices; ++k) {
      std::unique_ptr<MImage32> next =
          k < kSlices ? MakeSlice(kRows, kColumns, 6000 * k,
                                  [k](int r, int c) { return TwoBalls(k, r, c); })
                      : UniformSlice(kRows, kColumns, 6000 * (kSlices - 1), -32000);
      const uint32_t n =
          SurfaceBetweenSlices(*previous, *next, 0, kPixel, writer, 0, 1.0f, 0.0f, 0.0f, 0.0f);
      previous = std::move(next);
      if (k < kSlices && n >= limit) {
        generated_ += writer.GetTriangleCount();
        EXPECT_TRUE(writer.Close());
        AppendReducedChunk(kIterations / 2);
        EXPECT_EQ(StoredCount(output_), (test_files::ReadAll(output_).size() - 84) / 50);
        EXPECT_TRUE(writer.Open(temp_.c_str(), false));
        ++chunks;
      }
    }
    generated_ += writer.GetTriangleCount();
    EXPECT_TRUE(writer.Close());
    AppendReducedChunk(chunks > 0 ? kIterations / 2 : kIterations);
    return chunks;
  }

  vx::platform::ScriptMessageBoxSink boxes_;
  vx::platform::ScopedMessageBoxSink useBoxes_{boxes_};
  test_files::ScratchDirectory scratch_;
  std::string temp_;
  std::string output_;
  bool headerPending_ = true;
  uint32_t total_ = 0;
  uint32_t generated_ = 0;
  int32_t reducedTriangles_ = 0;
};

// Reduced chunk by chunk, the surface keeps the borders where the chunks meet (open fans are
// never reduced), so the output is one closed surface again; after every append the count
// field is (size − 84) / 50.
TEST_F(ChunkedReduction, ChunksAppendToOneClosedSurface) {
  const int chunks = Build(120);
  EXPECT_GE(chunks, 3);
  const std::string bytes = test_files::ReadAll(output_);
  const uint32_t count = StoredCount(output_);
  EXPECT_EQ(count, (bytes.size() - 84) / 50);
  EXPECT_EQ(count, total_);
  EXPECT_EQ(int32_t(count), reducedTriangles_);
  EXPECT_LT(count, generated_);

  MTriangleMesh mesh;
  StlReadReport report;
  ASSERT_TRUE(ReadStlFile(mesh, output_.c_str(), report)) << report.error.c_str();
  EXPECT_EQ(report.facetsRead, int32_t(count));
  EXPECT_EQ(report.facetsDropped, 0);
  std::map<std::pair<const MVertex*, const MVertex*>, int> uses;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    for (int k = 0; k < 3; ++k) ++uses[{t->vertex[k], t->vertex[(k + 1) % 3]}];
  }
  for (const auto& [edge, n] : uses) {
    ASSERT_EQ(n, 1);
    ASSERT_EQ(uses.count({edge.second, edge.first}), 1u);
  }
  EXPECT_GT(mesh.ComputeVolume(), 0.0);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// Without reaching the chunk limit the whole surface is one chunk, reduced with every pass.
TEST_F(ChunkedReduction, ASmallModelIsOneChunk) {
  EXPECT_EQ(Build(1000000), 0);
  EXPECT_EQ(StoredCount(output_), (test_files::ReadAll(output_).size() - 84) / 50);
  EXPECT_EQ(StoredCount(output_), total_);
  EXPECT_LT(total_, generated_);
}

}  // namespace
