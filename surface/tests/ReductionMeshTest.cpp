#include "surface/calculation/ReductionMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "surface/mesh/MTriangleMesh.h"
#include "surface/mesh/MTrianglePool.h"

namespace {

// A 3 x 3 grid of squares, each cut into two triangles along the same diagonal, the heights
// varied so that the normals differ: 16 vertices, 18 triangles. The incident array of the
// centre vertex (1, 1) lists its first two triangles the other way round, as a mesh edited
// elsewhere may.
void MakeGrid(MTriangleMesh& mesh) {
  MVertex* v[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) v[r][c] = mesh.AddVertex(c * 1000, r * 1000, (r * c) % 3 * 100);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      ASSERT_NE(mesh.AddTriangle(v[r][c], v[r][c + 1], v[r + 1][c + 1]), nullptr);
      ASSERT_NE(mesh.AddTriangle(v[r][c], v[r + 1][c + 1], v[r + 1][c]), nullptr);
    }
  }
  std::swap(v[1][1]->incident[0], v[1][1]->incident[1]);
}

// The live list as corner coordinates and normals, and the incident arrays of the vertex set
// as places in the live list.
struct Picture {
  std::vector<std::array<int32_t, 9>> corners;
  std::vector<std::array<float, 3>> normals;
  std::vector<std::vector<int>> incident;
  bool operator==(const Picture&) const = default;
};

Picture PictureOf(const MTriangleMesh& mesh) {
  Picture p;
  std::map<const MTriangle*, int> place;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    place[t] = int(p.corners.size());
    std::array<int32_t, 9> c;
    for (int k = 0; k < 3; ++k) {
      c[3 * k] = t->vertex[k]->x;
      c[3 * k + 1] = t->vertex[k]->y;
      c[3 * k + 2] = t->vertex[k]->z;
    }
    p.corners.push_back(c);
    p.normals.push_back({t->normal[0], t->normal[1], t->normal[2]});
  }
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next) {
    std::vector<int> entries;
    for (uint16_t i = 0; i < n->vertex.count; ++i)
      entries.push_back(place.at(n->vertex.incident[i]));
    p.incident.push_back(entries);
  }
  return p;
}

// The number of the copy's vertex at (x, y).
uint32_t NumberAt(const ReductionMesh& work, int32_t x, int32_t y) {
  for (uint32_t v = 0; v < work.VertexCount(); ++v)
    if (work.VertexAt(v).x == x && work.VertexAt(v).y == y) return v;
  ADD_FAILURE() << "no vertex at " << x << ", " << y;
  return 0;
}

// The triangles of v (copy: slots, mesh: records) with their corners, in incident order.
struct Fan {
  std::vector<uint32_t> slots;
  std::vector<std::array<uint32_t, 3>> corners;
};
Fan FanOf(const ReductionMesh& work, uint32_t v) {
  Fan fan;
  for (uint16_t i = 0; i < work.VertexAt(v).count; ++i) {
    const ReductionMesh::Corner& c = work.CornersOf(v)[i];
    fan.slots.push_back(c.Triangle());
    fan.corners.push_back({v, c.next, c.prev});
  }
  return fan;
}

TEST(ReductionMesh, ChangesWrittenBackEndAsTheSameChangesMadeOnTheMesh) {
  MTriangleMesh direct, copied;
  MakeGrid(direct);
  MakeGrid(copied);
  direct.SortVertexSet();
  copied.SortVertexSet();
  {
    ReductionMesh work(copied);
    EXPECT_EQ(work.VertexCount(), 16u);
    const uint32_t centre = NumberAt(work, 1000, 1000);
    const Fan fan = FanOf(work, centre);
    ASSERT_EQ(fan.slots.size(), 6u);
    // The corners follow the incident array, not the live list.
    MVertex* v = direct.FindVertex(1000, 1000, 100);
    ASSERT_NE(v, nullptr);
    const std::vector<MTriangle*> triangles(v->incident, v->incident + v->count);

    // The centre's fan goes (pairing the copy's corners with the incident array), its ring is
    // filled from one ring vertex, and one of the new triangles goes again: its slot is taken
    // by the next one added.
    for (size_t i = 0; i < fan.slots.size(); ++i) {
      work.RemoveTriangle(fan.slots[i], fan.corners[i][0], fan.corners[i][1], fan.corners[i][2]);
      direct.RemoveTriangle(triangles[i], MTriangleMesh::kRemoveToPool);
    }
    EXPECT_EQ(work.VertexAt(centre).count, 0);
    const auto vertexOf = [&](uint32_t u) {
      const ReductionMesh::Vertex& p = work.VertexAt(u);
      return direct.FindVertex(p.x, p.y, p.z);
    };
    // The ring in its walk order, from the corners' next and previous vertices.
    std::vector<uint32_t> order = {fan.corners[0][1], fan.corners[0][2]};
    while (order.size() < fan.slots.size()) {
      for (const auto& c : fan.corners) {
        if (c[1] == order.back()) {
          order.push_back(c[2]);
          break;
        }
      }
    }
    MTriangle* goneAgain = nullptr;
    uint32_t goneSlot = 0;
    for (size_t i = 1; i + 1 < order.size(); ++i) {
      ASSERT_TRUE(work.AddTriangle(order[0], order[i], order[i + 1]));
      MTriangle* t =
          direct.AddTriangle(vertexOf(order[0]), vertexOf(order[i]), vertexOf(order[i + 1]));
      ASSERT_NE(t, nullptr);
      if (i == 2) {
        const ReductionMesh::Corner* c = work.FindCorner(order[0], order[i], order[i + 1]);
        ASSERT_NE(c, nullptr);
        goneSlot = c->Triangle();
        goneAgain = t;
      }
    }
    EXPECT_TRUE(work.AreJoined(order[0], order[3]));
    EXPECT_FALSE(work.AreJoined(centre, order[0]));
    work.RemoveTriangle(goneSlot, order[0], order[2], order[3]);
    direct.RemoveTriangle(goneAgain, MTriangleMesh::kRemoveToPool);
    ASSERT_TRUE(work.AddTriangle(order[0], order[3], order[2]));
    ASSERT_NE(direct.AddTriangle(vertexOf(order[0]), vertexOf(order[3]), vertexOf(order[2])),
              nullptr);
    EXPECT_EQ(work.FindCorner(order[0], order[3], order[2])->Triangle(), goneSlot);
    ASSERT_TRUE(work.Store(copied));
  }
  EXPECT_EQ(copied.TriangleCount(), direct.TriangleCount());
  EXPECT_EQ(PictureOf(copied), PictureOf(direct));
  MTrianglePool::Trim(0);
}

TEST(ReductionMesh, ACopyClearsTheWorkMarksAndWritesBackNothingUnchanged) {
  MTriangleMesh mesh;
  MakeGrid(mesh);
  mesh.SortVertexSet();
  for (HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next) {
    n->vertex.mark = 2;
    n->vertex.flags = MVertex::kFanInterior | 5;
  }
  const Picture before = PictureOf(mesh);
  {
    ReductionMesh work(mesh);
    EXPECT_EQ(work.SetCount(), 16u);
    EXPECT_EQ(work.Place(5), 5u);
    ASSERT_TRUE(work.Store(mesh));
  }
  EXPECT_EQ(PictureOf(mesh), before);
  for (const HashSetNode* n = mesh.VertexSet().Head(); n != nullptr; n = n->next) {
    EXPECT_EQ(n->vertex.mark, 0);
    EXPECT_EQ(n->vertex.flags, MVertex::kFanInterior);
    EXPECT_EQ(n->vertex.number, 0u);
  }
}

}  // namespace
