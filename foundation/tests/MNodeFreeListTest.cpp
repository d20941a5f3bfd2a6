#include "foundation/MNodeFreeList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {

// A node kind with a 16-byte payload, as the triangle and wide-payload lists use.
struct WideNode {
  uint32_t payload[4] = {};
  WideNode* next = nullptr;
  WideNode* prev = nullptr;
};

// A node kind whose heap runs dry after `budget` more allocations.
struct ScarceNode {
  uint64_t payload = 0;
  ScarceNode* next = nullptr;
  ScarceNode* prev = nullptr;

  static inline int budget = 0;
  static void* operator new(size_t size, const std::nothrow_t&) noexcept {
    if (budget == 0) {
      return nullptr;
    }
    --budget;
    return std::malloc(size);
  }
  static void operator delete(void* block) noexcept { std::free(block); }
};

template <class Node>
std::vector<const Node*> FreeNodes(const MNodeRing<Node>& ring) {
  std::vector<const Node*> nodes;
  const Node* node = ring.head;
  for (uint32_t i = 0; i < ring.count; ++i, node = node->next) {
    nodes.push_back(node);
  }
  return nodes;
}

TEST(MNodeFreeListTest, RefillsItsOwnCountAndHandsOutTheOldestFreeNode) {
  MNodeFreeList<WideNode, 1000> pool;
  EXPECT_EQ(pool.AllocatedCount(), 0u);
  WideNode* first = pool.Alloc();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(pool.AllocatedCount(), 1000u);
  EXPECT_EQ(pool.FreeCount(), 999u);
  EXPECT_EQ(pool.LiveCount(), 1u);

  const WideNode* next = pool.FreeNodes().head;
  pool.Free(first);  // joins the tail, behind the 999 older ones
  EXPECT_EQ(pool.FreeNodes().Tail(), first);
  WideNode* second = pool.Alloc();
  EXPECT_EQ(second, next);
  EXPECT_EQ(pool.LiveCount(), 1u);
  pool.Free(second);
  pool.Free(nullptr);
  EXPECT_EQ(pool.FreeCount(), 1000u);
  EXPECT_EQ(pool.AllocatedCount(), 1000u);
}

TEST(MNodeFreeListTest, ClearDeletesOnlyTheFreeNodes) {
  MNodeFreeList<WideNode, 10> pool;
  std::vector<WideNode*> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(pool.Alloc());
  }
  ASSERT_EQ(pool.FreeCount(), 6u);
  pool.Clear();
  EXPECT_EQ(pool.FreeCount(), 0u);
  EXPECT_EQ(pool.AllocatedCount(), 4u);
  EXPECT_EQ(pool.LiveCount(), 4u);

  // Nodes that come back after a clear are reused before any refill.
  for (WideNode* node : held) {
    pool.Free(node);
  }
  EXPECT_EQ(FreeNodes(pool.FreeNodes()), (std::vector<const WideNode*>(held.begin(), held.end())));
  EXPECT_EQ(pool.Alloc(), held[0]);
  EXPECT_EQ(pool.AllocatedCount(), 4u);
  pool.Free(held[0]);
}  // the destructor deletes the four: the leak check would report them otherwise

TEST(MNodeFreeListTest, DeleteDropsAHandedOutNodeFromTheCounts) {
  MNodeFreeList<WideNode, 10> pool;
  WideNode* a = pool.Alloc();
  WideNode* b = pool.Alloc();
  ASSERT_EQ(pool.LiveCount(), 2u);
  pool.Delete(a);
  EXPECT_EQ(pool.LiveCount(), 1u);
  EXPECT_EQ(pool.AllocatedCount(), 9u);
  EXPECT_EQ(pool.FreeCount(), 8u) << "the free nodes are not touched";
  pool.Delete(nullptr);
  EXPECT_EQ(pool.AllocatedCount(), 9u);
  pool.Free(b);
  EXPECT_EQ(pool.LiveCount(), 0u);
  EXPECT_EQ(pool.FreeCount(), 9u);
}  // the destructor deletes the nine: the leak check would report a node counted twice or lost

TEST(MNodeFreeListTest, AnExhaustedHeapGivesAShortRefillOrNull) {
  const struct {
    int budget;
    bool gotNode;
    uint32_t freeAfter;
  } cases[] = {{0, false, 0}, {1, true, 0}, {3, true, 2}, {50, true, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.budget);
    MNodeFreeList<ScarceNode, 10> pool;
    ScarceNode::budget = c.budget;
    ScarceNode* node = pool.Alloc();
    EXPECT_EQ(node != nullptr, c.gotNode);
    EXPECT_EQ(pool.FreeCount(), c.freeAfter);
    EXPECT_EQ(pool.AllocatedCount(), c.freeAfter + (c.gotNode ? 1u : 0u));
    pool.Free(node);
  }
  ScarceNode::budget = 0;
}

// A node kind used only by the exit test below, so that its global free list is created there.
struct ExitNode {
  uint32_t value = 0;
  ExitNode* next = nullptr;
  ExitNode* prev = nullptr;
};
using ExitPool = MNodeFreeList<ExitNode, 10>;
ExitNode* heldAtExit = nullptr;

// Registered before the global free list exists, so it runs after the list was emptied: it
// stands for a list destroyed late in the exit sequence.
void ReturnNodeAfterTheEmptying() {
  ExitPool& pool = ExitPool::Global();
  if (pool.FreeCount() != 0 || pool.AllocatedCount() != 1) {
    std::_Exit(3);  // the nine free nodes were not deleted at exit
  }
  pool.Free(heldAtExit);
  if (pool.AllocatedCount() != 0 || pool.FreeCount() != 0) {
    std::_Exit(4);  // the late node was kept instead of deleted
  }
}

TEST(MNodeFreeListDeathTest, TheGlobalFreeListIsEmptiedOnceAtExit) {
  EXPECT_EXIT(
      {
        std::atexit(&ReturnNodeAfterTheEmptying);
        heldAtExit = ExitPool::Global().Alloc();
        std::exit(heldAtExit != nullptr && ExitPool::Global().FreeCount() == 9 ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
