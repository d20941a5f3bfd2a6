/*
 * Pins down the compressed binary form in which a triangle mesh is written to a stream and read
 * back. Hand-built bytes fix the layout: the box's minimum and maximum, the vertex count, vertices
 * as offsets from the minimum, the triangle count and three vertex indices per triangle. Larger
 * meshes are written, read into a second mesh and compared, which covers the varying widths of
 * offsets and indices. Damaged copies of the small stream must be refused. Writing and reading
 * share one file position, so tests rewind in between.
 */
#include "surface/files/CompressedMeshStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/MProgress.h"
#include "app/RecordingProgressDisplay.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/MeshFixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;
using mesh_fixtures::BuildCube;
using mesh_fixtures::TriangleCorners;
using mesh_fixtures::VertexPositions;

// A temporary stream, removed when closed.
struct TempStream {
  TempStream() : file(std::tmpfile()) {}
  ~TempStream() { std::fclose(file); }
  // Reads from the start up to the current position, which must therefore still be at the end of
  // what was written. It stands there again afterwards, so reading the mesh needs a rewind first.
  Bytes Contents() {
    std::fflush(file);
    const long end = std::ftell(file);
    Bytes bytes(size_t(end > 0 ? end : 0));
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    return bytes;
  }
  void Put(const Bytes& bytes) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
  }
  FILE* file;
};

// Low byte first: 10000 (0x2710) becomes the bytes 10 27 00 00 in hexadecimal.
void Append32(Bytes& bytes, uint32_t v) {
  for (int b = 0; b < 4; ++b) bytes.push_back(uint8_t(v >> (8 * b)));
}

// a (10, 20, 30), b (20, 20, 30), c (10, 25, 31) and the triangle a, b, c.
void BuildSmall(MTriangleMesh& mesh) {
  MVertex* a = mesh.AddVertex(10, 20, 30);
  MVertex* b = mesh.AddVertex(20, 20, 30);
  MVertex* c = mesh.AddVertex(10, 25, 31);
  mesh.AddTriangle(a, b, c);
}

// The 44 bytes expected for BuildSmall: the box at 0, the vertex count at 24, nine one-byte
// offsets from 28, the triangle count at 37 and the indices from 41. The malformed cases patch
// bytes at these positions, so both must change together. Vertex b is stored as 10, 0, 0: (20, 20,
// 30) less the minimum (10, 20, 30).
Bytes SmallStream() {
  Bytes s;
  for (uint32_t v : {10u, 20u, 30u, 20u, 25u, 31u, 3u}) Append32(s, v);
  for (uint8_t v : {0, 0, 0, 10, 0, 0, 0, 5, 1}) s.push_back(v);
  Append32(s, 1);
  for (uint8_t v : {0, 1, 2}) s.push_back(v);
  return s;
}

// A strip of n vertices (two rows) and n − 2 triangles over them, spanning `span` units in x.
void BuildStrip(MTriangleMesh& mesh, int32_t n, int32_t span) {
  std::vector<MVertex*> v;
  for (int32_t i = 0; i < n; ++i) {
    // The last vertices land exactly on span: with n = 256 and span 254, i = 255 gives 254 × 127 /
    // 127 = 254. n must be at least 3, or the divisor is zero.
    v.push_back(mesh.AddVertex(int32_t(int64_t(span) * (i / 2) / ((n - 1) / 2)), (i % 2) * 50, 7));
  }
  for (int32_t i = 0; i + 2 < n; ++i) {
    if (i % 2 == 0) {
      mesh.AddTriangle(v[i], v[i + 1], v[i + 2]);
    } else {
      // Odd triangles swap their first two corners so that the whole strip faces one way.
      mesh.AddTriangle(v[i + 1], v[i], v[i + 2]);
    }
  }
}

TEST(CompressedMeshStream, Widths) {
  const struct {
    uint64_t extent;
    int width;
  } cases[] = {{0, 1},     {255, 1},      {256, 2},      {65535, 2},        {65536, 3},
               {70000, 3}, {16777215, 3}, {16777216, 4}, {0xFFFFFFFFull, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(CompressedWidth(c.extent), c.width) << c.extent;
  }
}

TEST(CompressedMeshStream, WritesTheLayoutByteForByte) {
  MTriangleMesh mesh;
  BuildSmall(mesh);
  TempStream stream;
  ASSERT_TRUE(mesh.WriteCompressed(stream.file));
  EXPECT_EQ(stream.Contents(), SmallStream());
  EXPECT_EQ(mesh.VertexSet().Head()->vertex.number, 0u) << "numbers removed again";
  EXPECT_EQ(mesh.VertexSet().Tail()->vertex.number, 0u);
}

// Without vertices a box of 10000 units a side is written, then two zero counts: 32 bytes. Reading
// this succeeds, whereas a refused stream also leaves an empty mesh but returns false.
TEST(CompressedMeshStream, AnEmptyMeshWritesTheUnitBox) {
  MTriangleMesh mesh;
  TempStream stream;
  ASSERT_TRUE(mesh.WriteCompressed(stream.file));
  Bytes expected;
  for (uint32_t v : {0u, 0u, 0u, 10000u, 10000u, 10000u, 0u, 0u}) Append32(expected, v);
  EXPECT_EQ(stream.Contents(), expected);

  MTriangleMesh read;
  std::rewind(stream.file);
  ASSERT_TRUE(read.ReadCompressed(stream.file));
  EXPECT_EQ(read.VertexSet().Count(), 0);
  EXPECT_EQ(read.TriangleCount(), 0);
}

TEST(CompressedMeshStream, CoordinateAndIndexWidthsAtTheirBoundaries) {
  const struct {
    int32_t vertices;
    int32_t span;
    int coordinateWidth;
    int indexWidth;
  } cases[] = {{255, 254, 1, 1},   {256, 254, 1, 2}, {255, 70000, 3, 1},
               {256, 70000, 3, 2}, {21, 255, 1, 1},  {21, 256, 2, 1}};
  // The widest extent sets one offset width for all three axes, though y spans only 50. The index
  // width follows the vertex count, not the highest index: 256 vertices take two bytes although
  // index 255 would fit in one.
  for (const auto& c : cases) {
    MTriangleMesh mesh;
    BuildStrip(mesh, c.vertices, c.span);
    ASSERT_EQ(mesh.VertexSet().Count(), c.vertices);
    // Make a stored normal wrong: reading computes it afresh.
    mesh.LiveTriangles().Head()->normal[0] = 9.0f;
    TempStream stream;
    ASSERT_TRUE(mesh.WriteCompressed(stream.file));
    const size_t triangles = size_t(c.vertices - 2);
    // For 256 vertices over 254 units this is 24 + 4 + 768 + 4 + 1524 = 2324 bytes, which leaves
    // no room for normals.
    EXPECT_EQ(stream.Contents().size(), 24 + 4 + size_t(c.vertices) * 3 * c.coordinateWidth + 4 +
                                            triangles * 3 * c.indexWidth)
        << c.vertices << " vertices over " << c.span;

    MTriangleMesh read;
    std::rewind(stream.file);
    ASSERT_TRUE(read.ReadCompressed(stream.file)) << c.vertices;
    EXPECT_EQ(VertexPositions(read), VertexPositions(mesh));
    EXPECT_EQ(TriangleCorners(read), TriangleCorners(mesh));
    EXPECT_EQ(read.TriangleCount(), int32_t(triangles));
    const MTriangle* t = read.LiveTriangles().Head();
    EXPECT_EQ(t->normal[0], 0.0f);
    EXPECT_EQ(t->normal[2], -1.0f);  // (0, 50, 0) × (x, −50, 0) points down
    EXPECT_EQ(read.Box().maxX, mesh.Box().maxX);
    EXPECT_TRUE(read.IsVertexSetOrdered());
    EXPECT_TRUE(read.IsUnchangedSinceRead());
  }
}

TEST(CompressedMeshStream, RoundTripKeepsVerticesWithoutTrianglesAndNegativeBoxes) {
  MTriangleMesh mesh;
  BuildCube(mesh, -500000, -20, INT32_MIN + 5, 100000);
  // The x extent becomes 2147483647 + 500000 = 2147983647, more than a signed 32-bit difference
  // can hold.
  mesh.AddVertex(INT32_MAX, 0, 0);  // alone, and widening the box to four-byte offsets
  mesh.RemoveTriangle(mesh.LiveTriangles().Head(), MTriangleMesh::kRemoveToPool);
  TempStream stream;
  ASSERT_TRUE(mesh.WriteCompressed(stream.file));
  MTriangleMesh read;
  BuildSmall(read);  // replaced by what is read
  std::rewind(stream.file);
  ASSERT_TRUE(read.ReadCompressed(stream.file));
  EXPECT_EQ(VertexPositions(read), VertexPositions(mesh));
  EXPECT_EQ(TriangleCorners(read), TriangleCorners(mesh));
  EXPECT_EQ(read.Box().minZ, INT32_MIN + 5);
  EXPECT_EQ(read.Box().maxX, INT32_MAX);
}

TEST(CompressedMeshStream, ReadingEndsRightAfterTheMesh) {
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 1000);
  TempStream stream;
  ASSERT_TRUE(mesh.WriteCompressed(stream.file));
  const char trailer[] = "NEXT";
  std::fwrite(trailer, 1, 4, stream.file);
  std::rewind(stream.file);
  MTriangleMesh read;
  ASSERT_TRUE(read.ReadCompressed(stream.file));
  char after[5] = {};
  ASSERT_EQ(std::fread(after, 1, 4, stream.file), 4u);
  EXPECT_STREQ(after, "NEXT");
}

TEST(CompressedMeshStream, MalformedStreamsAreRefusedAndLeaveAnEmptyMesh) {
  auto with = [](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes s = SmallStream();
    size_t i = at;
    for (uint8_t b : bytes) s[i++] = b;
    return s;
  };
  // Byte 31 is b's x offset, and 11 exceeds the extent 20 − 10 = 10. Zeroing bytes 28 to 33 puts a
  // and b on one point, which would give the triangle two equal corners.
  std::vector<std::pair<std::string, Bytes>> cases = {
      {"vertex count beyond the bytes", with(24, {4, 0, 0, 0})},
      {"vertex count far beyond", with(24, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"triangle count beyond the bytes", with(37, {2, 0, 0, 0})},
      {"triangle count far beyond", with(37, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"index equal to the vertex count", with(41, {0, 1, 3})},
      {"index far beyond", with(41, {0xFF, 1, 2})},
      {"one vertex twice in a triangle", with(41, {0, 2, 2})},
      {"box maximum below its minimum", with(12, {9, 0, 0, 0})},
      {"offset beyond the box", with(31, {11})},
      {"vertices that merge, used by one triangle", with(28, {0, 0, 0, 0, 0, 0})},
  };
  const Bytes whole = SmallStream();
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    cases.push_back(
        {"cut to " + std::to_string(cut) + " bytes", Bytes(whole.begin(), whole.begin() + cut)});
  }
  for (const auto& [what, bytes] : cases) {
    TempStream stream;
    stream.Put(bytes);
    MTriangleMesh mesh;
    // Starting from a filled mesh shows that a refusal clears the old contents.
    BuildCube(mesh, 0, 0, 0, 10);
    EXPECT_FALSE(mesh.ReadCompressed(stream.file)) << what;
    EXPECT_EQ(mesh.VertexSet().Count(), 0) << what;
    EXPECT_EQ(mesh.TriangleCount(), 0) << what;
    EXPECT_EQ(mesh.LiveTriangles().Count(), 0) << what;
  }
  // The untouched stream reads.
  TempStream stream;
  stream.Put(whole);
  MTriangleMesh mesh;
  ASSERT_TRUE(mesh.ReadCompressed(stream.file));
  EXPECT_EQ(mesh.TriangleCount(), 1);
  EXPECT_FALSE(mesh.ReadCompressed(nullptr));
  EXPECT_EQ(mesh.TriangleCount(), 0);
}

TEST(CompressedMeshStream, ReportsItsSteps) {
  RecordingProgressDisplay screen;
  MProgress::Instance().SetDisplay(&screen);
  MTriangleMesh mesh;
  BuildCube(mesh, 0, 0, 0, 1000);
  TempStream stream;
  ProgressBegin("Saving", false);
  ASSERT_TRUE(mesh.WriteCompressed(stream.file));
  std::rewind(stream.file);
  ASSERT_TRUE(mesh.ReadCompressed(stream.file));
  ProgressEnd();
  // The display is a local object, so the singleton must let go of it before the test returns, but
  // after ProgressEnd so that "Ready." is still recorded.
  MProgress::Instance().SetDisplay(nullptr);
  std::vector<std::string> texts;
  for (const auto& u : screen.GetUpdates()) {
    // Successive updates with the same text count once, so the test does not depend on how often a
    // step reports.
    if (texts.empty() || texts.back() != u.statusText) texts.push_back(u.statusText);
  }
  const std::vector<std::string> expected = {
      "Saving",           "Saving (Compressing)",   "Saving (Writing)",
      "Saving (Reading)", "Saving (Uncompressing)", "Ready."};
  EXPECT_EQ(texts, expected);
}

}  // namespace
