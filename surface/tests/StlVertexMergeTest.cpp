// The STL readers build their vertex set in one pass from all the corners of a file; the mesh
// must come out exactly as adding the facets one by one, the plain way, would make it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/MByteOrder.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/MTrianglePool.h"
#include "surface/files/StlFacet.h"
#include "surface/files/StlFile.h"
#include "surface/tests/TestFiles.h"

namespace {

using test_files::ScratchDirectory;
using test_files::WriteAll;

std::string BinaryStl(const std::vector<StlFacet>& facets) {
  std::string bytes(kStlHeaderBytes, ' ');
  uint32_t count = static_cast<uint32_t>(facets.size());
  MByteOrder().Swap32(&count, 1);
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  for (const StlFacet& facet : facets) {
    uint8_t record[kStlFacetBytes];
    facet.Encode(record, MByteOrder());
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
  }
  return bytes;
}

std::string AsciiStl(const std::vector<StlFacet>& facets) {
  std::string text = "solid merged\n";
  char line[200];
  for (const StlFacet& f : facets) {
    std::snprintf(line, sizeof line, "facet normal %.9g %.9g %.9g\nouter loop\n", f.normal[0],
                  f.normal[1], f.normal[2]);
    text += line;
    for (const auto& v : f.vertex) {
      std::snprintf(line, sizeof line, "vertex %.9g %.9g %.9g\n", v[0], v[1], v[2]);
      text += line;
    }
    text += "endloop\nendfacet\n";
  }
  return text + "endsolid merged\n";
}

// The mesh of the facets made the plain way: every corner added through AddVertex in file
// order, a facet kept unless two corners are one vertex or it repeats a kept triangle.
int32_t BuildPlainly(MTriangleMesh& mesh, const std::vector<StlFacet>& facets, bool trim) {
  int32_t dropped = 0;
  for (const StlFacet& f : facets) {
    MVertex* v[3];
    for (int k = 0; k < 3; ++k) {
      int32_t p[3];
      for (int a = 0; a < 3; ++a) {
        EXPECT_TRUE(StlToMeshUnits(f.vertex[k][a], p[a]));
      }
      v[k] = mesh.AddVertex(p);
    }
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) {
      ++dropped;
      continue;
    }
    MTriangle* t = MTrianglePool::Take();
    for (int k = 0; k < 3; ++k) {
      t->normal[k] = f.normal[k];
      t->vertex[k] = v[k];
    }
    if (t->FindDuplicate() != nullptr) {
      MTrianglePool::Give(t);
      ++dropped;
      continue;
    }
    EXPECT_TRUE(mesh.LinkTriangle(t));
  }
  if (trim) {
    mesh.TrimIncidentLists();
  }
  return dropped;
}

// Same vertices in the same order with the same incident triangles (named by their place in
// the live list) and capacities, same triangles in the same order, same box.
void ExpectSameMesh(const MTriangleMesh& read, const MTriangleMesh& plain, const char* what) {
  ASSERT_EQ(read.TriangleCount(), plain.TriangleCount()) << what;
  ASSERT_EQ(read.VertexSet().Count(), plain.VertexSet().Count()) << what;
  std::map<const MTriangle*, int> readIndex, plainIndex;
  int i = 0;
  for (const MTriangle *a = read.LiveTriangles().Head(), *b = plain.LiveTriangles().Head(); a && b;
       a = a->next, b = b->next, ++i) {
    readIndex[a] = plainIndex[b] = i;
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(a->normal[k], b->normal[k]) << what << ", triangle " << i;
      ASSERT_EQ(a->vertex[k]->x, b->vertex[k]->x) << what << ", triangle " << i;
      ASSERT_EQ(a->vertex[k]->y, b->vertex[k]->y) << what << ", triangle " << i;
      ASSERT_EQ(a->vertex[k]->z, b->vertex[k]->z) << what << ", triangle " << i;
    }
  }
  i = 0;
  for (const HashSetNode *a = read.VertexSet().Head(), *b = plain.VertexSet().Head(); a && b;
       a = a->next, b = b->next, ++i) {
    const MVertex& u = a->vertex;
    const MVertex& w = b->vertex;
    ASSERT_TRUE(u.x == w.x && u.y == w.y && u.z == w.z) << what << ", vertex " << i;
    ASSERT_EQ(u.count, w.count) << what << ", vertex " << i;
    ASSERT_EQ(u.capacity, w.capacity) << what << ", vertex " << i;
    for (uint16_t k = 0; k < u.count; ++k) {
      ASSERT_EQ(readIndex.at(u.incident[k]), plainIndex.at(w.incident[k]))
          << what << ", vertex " << i;
    }
  }
  const MMeshBox& a = read.Box();
  const MMeshBox& b = plain.Box();
  EXPECT_TRUE(a.minX == b.minX && a.maxX == b.maxX && a.minY == b.minY && a.maxY == b.maxY &&
              a.minZ == b.minZ && a.maxZ == b.maxZ)
      << what;
  EXPECT_TRUE(read.IsVertexSetOrdered()) << what;
}

// Facets over a pool of positions, so that positions come back soon (the usual case), long
// after (beyond any small table of recent corners), and as near misses that round to the same
// mesh units; with degenerate facets and repeats of earlier facets in any corner order.
std::vector<StlFacet> RandomFacets(uint32_t seed, int count, int positions) {
  std::mt19937 random(seed);
  std::vector<std::array<float, 3>> pool;
  for (int i = 0; i < positions; ++i) {
    pool.push_back({float(int(random() % 4001) - 2000) * 0.05f,
                    float(int(random() % 4001) - 2000) * 0.05f,
                    float(int(random() % 41) - 20) * 0.5f});
  }
  std::vector<StlFacet> facets;
  for (int n = 0; n < count; ++n) {
    StlFacet f;
    const uint32_t kind = random() % 100;
    if (kind < 4 && !facets.empty()) {
      // An earlier facet again, its corners turned or reversed.
      const StlFacet& earlier = facets[random() % facets.size()];
      const int shift = int(random() % 3);
      const bool reverse = random() % 2 == 1;
      for (int k = 0; k < 3; ++k) {
        const int from = reverse ? (shift + 3 - k) % 3 : (shift + k) % 3;
        std::memcpy(f.vertex[k], earlier.vertex[from], sizeof f.vertex[k]);
      }
    } else {
      // Mostly neighbours in the pool (close in the file), sometimes anywhere.
      const int base = int(random() % uint32_t(positions));
      for (auto& corner : f.vertex) {
        const int at = random() % 8 == 0 ? int(random() % uint32_t(positions))
                                         : (base + int(random() % 5)) % positions;
        for (int a = 0; a < 3; ++a) corner[a] = pool[size_t(at)][a];
      }
      if (kind < 8) {
        // A corner a hair away from another: the same position in mesh units.
        std::memcpy(f.vertex[2], f.vertex[0], sizeof f.vertex[2]);
        f.vertex[2][0] += 1e-6f;
      }
    }
    for (int k = 0; k < 3; ++k) f.normal[k] = float(int(random() % 201) - 100) / 100.0f;
    facets.push_back(f);
  }
  return facets;
}

TEST(StlVertexMerge, ReadingGivesTheMeshOfAddingTheFacetsOneByOne) {
  ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  const struct {
    const char* name;
    uint32_t seed;
    int facets;
    int positions;
  } cases[] = {{"one facet", 1, 1, 3},
               {"a few facets over few positions", 2, 40, 6},
               {"positions coming back soon", 3, 5000, 800},
               {"positions coming back long after", 4, 120000, 90000},
               {"many repeats", 5, 30000, 200}};
  for (const auto& c : cases) {
    const std::vector<StlFacet> facets = RandomFacets(c.seed, c.facets, c.positions);
    MTriangleMesh plain;
    const int32_t dropped = BuildPlainly(plain, facets, true);
    MTriangleMesh plainUntrimmed;
    BuildPlainly(plainUntrimmed, facets, false);

    const std::string binary = scratch.File("merge.stl");
    ASSERT_TRUE(WriteAll(binary, BinaryStl(facets)));
    MTriangleMesh read;
    StlReadReport report;
    ASSERT_TRUE(ReadStlFile(read, binary.c_str(), report))
        << c.name << ": " << report.error.c_str();
    EXPECT_EQ(report.facetsRead, c.facets) << c.name;
    EXPECT_EQ(report.facetsDropped, dropped) << c.name;
    ExpectSameMesh(read, plain, c.name);

    // The surface calculation's loader keeps the incident arrays as they grew.
    MTriangleMesh loaded;
    ASSERT_TRUE(LoadBinaryStl(loaded, std::fopen(binary.c_str(), "rb"), binary.c_str(), report))
        << c.name;
    ExpectSameMesh(loaded, plainUntrimmed, c.name);

    if (c.facets <= 30000) {
      const std::string ascii = scratch.File("merge-ascii.stl");
      ASSERT_TRUE(WriteAll(ascii, AsciiStl(facets)));
      MTriangleMesh text;
      ASSERT_TRUE(ReadStlFile(text, ascii.c_str(), report))
          << c.name << ": " << report.error.c_str();
      EXPECT_EQ(report.facetsDropped, dropped) << c.name;
      ExpectSameMesh(text, plain, c.name);
    }
  }
}

// Triangle records that meshes hold (the pool's records are free ones).
uint64_t TrianglesInUse() { return MTriangle::RecordCount() - MTrianglePool::PooledCount(); }

TEST(StlVertexMerge, AReadIntoAFilledMeshReplacesItAndHandsBackWhatItTook) {
  ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  const std::vector<StlFacet> facets = RandomFacets(9, 3000, 500);
  const std::string path = scratch.File("again.stl");
  ASSERT_TRUE(WriteAll(path, BinaryStl(facets)));
  MTriangleMesh plain;
  BuildPlainly(plain, facets, true);

  MTriangleMesh mesh;
  StlReadReport report;
  ASSERT_TRUE(ReadStlFile(mesh, path.c_str(), report));
  const uint64_t triangles = TrianglesInUse();
  const uint64_t nodes = HashSetNode::RecordCount();
  ASSERT_TRUE(ReadStlFile(mesh, path.c_str(), report));
  ExpectSameMesh(mesh, plain, "read twice");
  EXPECT_EQ(HashSetNode::RecordCount(), nodes) << "the first read's vertices were freed";
  EXPECT_EQ(TrianglesInUse(), triangles) << "the first read's triangles were freed or pooled";
}

TEST(StlVertexMerge, AFailedReadLeavesAnEmptyMeshAndKeepsNothing) {
  ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  std::vector<StlFacet> unreadable = RandomFacets(12, 5000, 700);
  unreadable[4000].vertex[1][2] = std::nanf("");
  // 65536 facets around one vertex, listed first in each: one more than a vertex can carry.
  std::vector<StlFacet> fan(65536);
  const double step = 2.0 * 3.14159265358979 / 70000.0;
  for (size_t i = 0; i < fan.size(); ++i) {
    const double a = double(i) * step, b = double(i + 1) * step;
    const float corners[3][3] = {{0, 0, 0},
                                 {float(100.0 * std::cos(a)), float(100.0 * std::sin(a)), 0},
                                 {float(100.0 * std::cos(b)), float(100.0 * std::sin(b)), 0}};
    std::memcpy(fan[i].vertex, corners, sizeof corners);
  }
  const struct {
    const char* name;
    std::vector<StlFacet> facets;
    const char* message;
  } cases[] = {{"a coordinate that is no number", unreadable, "facet 4001 has a coordinate"},
               {"a vertex of too many facets", fan, "more than 65535 facets (facet 65536)"}};
  for (const auto& c : cases) {
    const std::string path = scratch.File("failing.stl");
    ASSERT_TRUE(WriteAll(path, BinaryStl(c.facets)));
    MTriangleMesh mesh;
    const uint64_t triangles = TrianglesInUse();
    const uint64_t nodes = HashSetNode::RecordCount();
    StlReadReport report;
    EXPECT_FALSE(ReadStlFile(mesh, path.c_str(), report)) << c.name;
    EXPECT_NE(std::string(report.error.c_str()).find(c.message), std::string::npos)
        << c.name << ": " << report.error.c_str();
    EXPECT_EQ(mesh.TriangleCount(), 0) << c.name;
    EXPECT_EQ(mesh.VertexSet().Count(), 0) << c.name;
    EXPECT_EQ(TrianglesInUse(), triangles) << c.name;
    EXPECT_EQ(HashSetNode::RecordCount(), nodes) << c.name;
  }
}

}  // namespace
