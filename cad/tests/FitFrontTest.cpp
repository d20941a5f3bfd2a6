// The region-growing front: its rings, the growth cases and the iterator.
#include <gtest/gtest.h>

#include <vector>

#include "cad/FitFront.h"
#include "cad/tests/FitMeshes.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

// The vertices of a ring from its first node.
std::vector<MVertex*> RingVertices(const FrontRing* ring) {
  std::vector<MVertex*> out;
  const FrontNode* node = ring->first;
  for (int32_t i = 0; i < ring->count; ++i, node = node->next) out.push_back(node->vertex);
  EXPECT_EQ(node, ring->first);
  return out;
}

// The node of the ring that holds v.
FrontNode* NodeOf(FrontRing* ring, const MVertex* v) {
  FrontNode* node = ring->first;
  for (int32_t i = 0; i < ring->count; ++i, node = node->next)
    if (node->vertex == v) return node;
  return nullptr;
}

class FitFrontTest : public testing::Test {
 protected:
  FitFrontTest() : liveBefore_(FrontNodePool::LiveCount()) {
    for (int i = 0; i < 12; ++i) v_[i].x = i;
  }
  ~FitFrontTest() override {
    front_.Clear();
    EXPECT_EQ(FrontNodePool::LiveCount(), liveBefore_);
  }
  // A triangle of the given vertices, outside any mesh.
  MTriangle& Triangle(int a, int b, int c) {
    MTriangle& t = triangles_[used_++];
    t.vertex[0] = &v_[a];
    t.vertex[1] = &v_[b];
    t.vertex[2] = &v_[c];
    return t;
  }
  // Makes the node of vertex a on the current ring current.
  void At(int a) {
    front_.SetCurrent(front_.CurrentRing(), NodeOf(front_.CurrentRing(), &v_[a]));
    ASSERT_NE(front_.CurrentNode(), nullptr);
  }
  std::vector<MVertex*> Vs(std::initializer_list<int> indices) {
    std::vector<MVertex*> out;
    for (int i : indices) out.push_back(&v_[i]);
    return out;
  }

  uint32_t liveBefore_;
  MVertex v_[12];
  MTriangle triangles_[4];
  int used_ = 0;
  FitFront front_;
};

TEST_F(FitFrontTest, StartAndInsertion) {
  ASSERT_TRUE(front_.Start(Triangle(0, 1, 2)));
  ASSERT_EQ(front_.RingCount(), 1);
  EXPECT_EQ(RingVertices(front_.FirstRing()), Vs({0, 1, 2}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FrontCount(v_[i]), 1);
  front_.Rewind();
  // Across P→Q with a new vertex W: P, W, Q, R.
  ASSERT_TRUE(front_.Grow(&v_[3]));
  EXPECT_EQ(RingVertices(front_.FirstRing()), Vs({0, 3, 1, 2}));
  EXPECT_EQ(front_.CurrentNode()->vertex, &v_[3]);
  EXPECT_EQ(FrontCount(v_[3]), 1);
  // The ear at B (W→Q with C = R) and then the ring of three closes.
  ASSERT_TRUE(front_.Grow(&v_[2]));
  EXPECT_EQ(RingVertices(front_.FirstRing()), Vs({0, 3, 2}));
  At(0);
  ASSERT_TRUE(front_.Grow(&v_[2]));
  EXPECT_EQ(front_.RingCount(), 0);
  EXPECT_EQ(front_.CurrentNode(), nullptr);
  EXPECT_EQ(FrontCount(v_[0]) + FrontCount(v_[2]) + FrontCount(v_[3]), 0);
  EXPECT_FALSE(front_.AtEnd());
  front_.Advance();
  EXPECT_TRUE(front_.AtEnd());
}

TEST_F(FitFrontTest, EarAtA) {
  ASSERT_TRUE(front_.Start(Triangle(0, 1, 2)));
  front_.Rewind();
  ASSERT_TRUE(front_.Grow(&v_[3]));  // 0 3 1 2
  At(3);                             // edge 3→1, previous node 0
  ASSERT_TRUE(front_.Grow(&v_[0]));
  EXPECT_EQ(RingVertices(front_.FirstRing()), Vs({0, 1, 2}));
  EXPECT_EQ(front_.CurrentNode()->vertex, &v_[1]);
}

// A ring that touches itself at C splits in two: the stretch from B up to C's node becomes a
// ring that reads C, B, …, and both rings are visited by the iterator.
TEST_F(FitFrontTest, TouchingItselfSplitsTheRing) {
  ASSERT_TRUE(front_.Start(Triangle(0, 1, 2)));
  front_.Rewind();
  for (int w = 3; w <= 5; ++w) {
    At(0);
    ASSERT_TRUE(front_.Grow(&v_[w]));  // 0 w … 1 2
  }
  EXPECT_EQ(RingVertices(front_.FirstRing()), Vs({0, 5, 4, 3, 1, 2}));
  At(5);  // edge 5→4; C = 1, two nodes on
  ASSERT_TRUE(front_.Grow(&v_[1]));
  ASSERT_EQ(front_.RingCount(), 2);
  EXPECT_EQ(RingVertices(front_.FirstRing()), Vs({0, 5, 1, 2}));
  EXPECT_EQ(RingVertices(front_.CurrentRing()), Vs({1, 4, 3}));
  EXPECT_EQ(FrontCount(v_[1]), 2);
  front_.Rewind();
  int visited = 0;
  while (!front_.AtEnd()) {
    ++visited;
    front_.Advance();
  }
  EXPECT_EQ(visited, 7);
}

// C on another ring whose first node is not C's: the merged ring runs A, C, once around the
// other ring, C, B.
TEST_F(FitFrontTest, MeetingAnotherRingMergesIt) {
  ASSERT_TRUE(front_.Start(Triangle(0, 1, 2)));
  ASSERT_TRUE(front_.Start(Triangle(6, 7, 8)));
  front_.Rewind();  // first ring, node 0: edge 0→1
  ASSERT_TRUE(front_.Grow(&v_[7]));
  ASSERT_EQ(front_.RingCount(), 1);
  EXPECT_EQ(RingVertices(front_.FirstRing()), Vs({0, 7, 8, 6, 7, 1, 2}));
  EXPECT_EQ(front_.CurrentNode()->vertex, &v_[6]);
  EXPECT_EQ(FrontCount(v_[7]), 2);
}

// A vertex whose front count claims a node that no ring holds, and a vertex at the front-count
// limit, are refused with the front unchanged.
TEST_F(FitFrontTest, GrowthThatCannotBeDoneLeavesTheFront) {
  ASSERT_TRUE(front_.Start(Triangle(0, 1, 2)));
  ASSERT_TRUE(front_.Start(Triangle(6, 7, 8)));
  front_.Rewind();
  v_[9].mark = 1;
  EXPECT_FALSE(front_.Grow(&v_[9]));
  v_[7].mark = kFrontCountMask;
  EXPECT_FALSE(front_.Grow(&v_[7]));
  EXPECT_EQ(front_.RingCount(), 2);
  EXPECT_EQ(RingVertices(front_.FirstRing()), Vs({0, 1, 2}));
  EXPECT_EQ(FrontCount(v_[7]), kFrontCountMask);
}

TEST(FitFront, InsideAndOutsideTrianglesOnAMesh) {
  MTriangleMesh mesh;
  MVertex* p = mesh.AddVertex(0, 0, 0);
  MVertex* q = mesh.AddVertex(10, 0, 0);
  MVertex* r = mesh.AddVertex(0, 10, 0);
  MVertex* s = mesh.AddVertex(10, -10, 0);
  MTriangle* t = mesh.AddTriangle(p, q, r);
  MTriangle* u = mesh.AddTriangle(q, p, s);
  FitFront front;
  ASSERT_TRUE(front.Start(*t));
  front.Rewind();  // edge p→q
  MTriangle* inside;
  MTriangle* outside;
  MVertex* third;
  ASSERT_TRUE(front.InsideTriangle(inside, third));
  EXPECT_EQ(inside, t);
  EXPECT_EQ(third, r);
  ASSERT_TRUE(front.OutsideTriangle(outside, third));
  EXPECT_EQ(outside, u);
  EXPECT_EQ(third, s);
  // A third triangle on the edge: growth never crosses it.
  MVertex* w = mesh.AddVertex(5, 0, 10);
  mesh.AddTriangle(q, p, w);
  EXPECT_FALSE(front.OutsideTriangle(outside, third));
  EXPECT_EQ(outside, nullptr);
  EXPECT_EQ(third, nullptr);
  // The border edge q→r has nothing outside.
  front.Advance();
  EXPECT_FALSE(front.OutsideTriangle(outside, third));
  front.Clear();
  EXPECT_FALSE(front.InsideTriangle(inside, third));
}

TEST(FitFront, RingOperations) {
  const uint32_t live = FrontNodePool::LiveCount();
  FrontRing ring;
  FrontNode* a = FrontNodePool::Alloc();
  FrontNode* b = FrontNodePool::Alloc();
  FrontNode* c = FrontNodePool::Alloc();
  ring.Append(a);
  ring.Append(c);
  ring.InsertAfter(a, b);
  EXPECT_EQ(ring.count, 3);
  EXPECT_EQ(ring.first, a);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(c->next, a);
  EXPECT_EQ(a->prev, c);
  ring.Remove(a);
  EXPECT_EQ(ring.first, b);
  EXPECT_EQ(ring.count, 2);
  FrontNodePool::Free(a);
  EXPECT_EQ(ring.PopFirst(), b);
  FrontNodePool::Free(b);
  ring.Clear();
  EXPECT_EQ(ring.count, 0);
  EXPECT_EQ(ring.PopFirst(), nullptr);
  EXPECT_EQ(FrontNodePool::LiveCount(), live);
  EXPECT_GT(FrontNodePool::FreeCount(), 0u);
}

}  // namespace
