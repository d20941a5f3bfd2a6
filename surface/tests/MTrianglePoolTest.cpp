/*
 * Checks how triangle records circulate between a process-wide pool and the meshes that use them.
 * Records are taken from the head and given back at the tail, and an empty pool refills itself by
 * a thousand. As the pool outlives a single test, each test empties it with Trim(0) before relying
 * on exact counts.
 */
#include "surface/mesh/MTrianglePool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/MeshFixtures.h"

namespace {

std::vector<const MTriangle*> PooledRecords() {
  std::vector<const MTriangle*> records;
  const MNodeRing<MTriangle>& ring = MTrianglePool::Pooled();
  const MTriangle* t = ring.head;
  // The walk is limited by the count and not by a null pointer, so it does not depend on what the
  // last record links to.
  for (uint32_t i = 0; i < ring.count; ++i, t = t->next) {
    records.push_back(t);
  }
  return records;
}

TEST(MTrianglePool, AnEmptyPoolIsRefilledAThousandAtATime) {
  MTrianglePool::Trim(0);
  ASSERT_EQ(MTrianglePool::PooledCount(), 0u);
  MTriangle* t = MTrianglePool::Take();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(MTrianglePool::PooledCount(), 999u);
  // A record leaves the pool unlinked, ready to be put into another list.
  EXPECT_EQ(t->next, nullptr);
  EXPECT_EQ(t->prev, nullptr);
  MTrianglePool::Give(t);
  EXPECT_EQ(MTrianglePool::PooledCount(), 1000u);
  EXPECT_EQ(MTrianglePool::Pooled().Tail(), t);
}

TEST(MTrianglePool, TakeClearsVerticesAndWorkBytesButNotTheNormal) {
  MTrianglePool::Trim(0);
  MTriangle* t = MTrianglePool::Take();
  MVertex v;
  t->vertex[0] = t->vertex[1] = t->vertex[2] = &v;
  t->normal[2] = 0.5f;
  t->work[0] = t->work[1] = t->work[2] = t->work[3] = 0xFF;
  MTrianglePool::Give(t);
  // The 999 records that have been free longer come out first.
  std::vector<MTriangle*> older;
  // Records are reused in the order they were given back, so the other 999 must be taken before t
  // appears again.
  for (int i = 0; i < 999; ++i) {
    older.push_back(MTrianglePool::Take());
  }
  MTriangle* again = MTrianglePool::Take();
  ASSERT_EQ(again, t);
  for (MVertex* corner : again->vertex) {
    EXPECT_EQ(corner, nullptr);
  }
  for (uint8_t b : again->work) {
    EXPECT_EQ(b, 0);
  }
  // The old normal survives recycling, so whoever takes a record must set it before reading it.
  EXPECT_EQ(again->normal[2], 0.5f);
  MTrianglePool::Give(again);
  for (MTriangle* o : older) {
    MTrianglePool::Give(o);
  }
  MTrianglePool::Trim(0);
}

TEST(MTrianglePool, FillBringsAtLeastTheCountInRefills) {
  MTrianglePool::Trim(0);
  // Refills come in whole thousands, so 2500 needs three of them.
  EXPECT_TRUE(MTrianglePool::Fill(2500));
  EXPECT_EQ(MTrianglePool::PooledCount(), 3000u);
  EXPECT_TRUE(MTrianglePool::Fill(100));
  EXPECT_EQ(MTrianglePool::PooledCount(), 3000u) << "already enough";
  MTrianglePool::Trim(0);
}

TEST(MTrianglePool, NeverKeepsMoreThanOneHundredThousand) {
  MTrianglePool::Trim(0);
  // Taken before the filling, so that one record is left to give back once the pool is at its
  // limit.
  MTriangle* extra = MTrianglePool::Take();
  ASSERT_TRUE(MTrianglePool::Fill(MTrianglePool::kMaxPooled));
  const uint32_t pooled = MTrianglePool::PooledCount();
  // The 999 records left by Take mean that whole refills can end above the limit, hence "at
  // least".
  ASSERT_GE(pooled, MTrianglePool::kMaxPooled);
  MTrianglePool::Give(extra);  // deleted, not pooled
  EXPECT_EQ(MTrianglePool::PooledCount(), pooled);
  MTrianglePool::Trim(0);
  EXPECT_EQ(MTrianglePool::PooledCount(), 0u);
}

TEST(MTrianglePool, TrimKeepsTheHighestAddressesInAscendingOrder) {
  MTrianglePool::Trim(0);
  ASSERT_TRUE(MTrianglePool::Fill(2000));
  std::vector<const MTriangle*> before = PooledRecords();
  // Comparing unrelated pointers with < has no specified order, so the addresses are compared as
  // integers.
  std::sort(before.begin(), before.end(), [](const MTriangle* a, const MTriangle* b) {
    return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
  });
  MTrianglePool::Trim(10);
  const std::vector<const MTriangle*> after = PooledRecords();
  EXPECT_EQ(after, std::vector<const MTriangle*>(before.end() - 10, before.end()));
  MTrianglePool::Trim(50);
  EXPECT_EQ(PooledRecords(), after) << "fewer than asked: only reordered";
  MTrianglePool::Trim(0);
}

TEST(MTrianglePool, MeshesRecycleTheirRecords) {
  MTrianglePool::Trim(0);
  MTriangleMesh mesh;
  mesh_fixtures::BuildCube(mesh, 0, 0, 0, 100);
  // One refill of 1000 has served the cube's 12 triangles.
  EXPECT_EQ(MTrianglePool::PooledCount(), 1000u - 12u);

  MTriangle* first = mesh.LiveTriangles().Head();
  mesh.RemoveTriangle(first, MTriangleMesh::kRemoveToPool);
  EXPECT_EQ(MTrianglePool::PooledCount(), 1000u - 11u);
  EXPECT_EQ(MTrianglePool::Pooled().Tail(), first);

  mesh.RemoveTriangle(mesh.LiveTriangles().Head(), MTriangleMesh::kRemoveDelete);
  EXPECT_EQ(MTrianglePool::PooledCount(), 1000u - 11u) << "deleted, not pooled";

  mesh.RemoveTriangle(mesh.LiveTriangles().Head(), 0);
  EXPECT_EQ(MTrianglePool::PooledCount(), 1000u - 11u) << "kept in the removed list";

  // Live and removed triangles go back, 9 + 1.
  mesh.ReleaseToPool();
  // Of the 12 records, 11 are back; the missing one was deleted. The next cube takes 12 more,
  // leaving 1000 - 13.
  EXPECT_EQ(MTrianglePool::PooledCount(), 1000u - 1u);
  EXPECT_EQ(mesh.TriangleCount(), 0);
  EXPECT_EQ(mesh.LiveTriangles().Count(), 0);
  EXPECT_EQ(mesh.RemovedTriangles().Count(), 0);
  EXPECT_EQ(mesh.VertexSet().Count(), 0);

  // The mesh is usable again and draws on the recycled records.
  mesh_fixtures::BuildCube(mesh, 0, 0, 0, 100);
  EXPECT_EQ(MTrianglePool::PooledCount(), 1000u - 13u);
  MTrianglePool::Trim(0);
}

}  // namespace
