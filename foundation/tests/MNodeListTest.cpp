#include "foundation/MNodeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "foundation/MNodeListList.h"
#include "foundation/MNodePool.h"

namespace {

// The values from the head on, after checking the ring in both directions.
std::vector<uintptr_t> Values(const MNodeList& list) {
  std::vector<uintptr_t> values;
  if (list.head == nullptr) {
    EXPECT_EQ(list.count, 0u);
    return values;
  }
  const MNode* node = list.head;
  for (uint32_t i = 0; i < list.count; ++i) {
    values.push_back(node->value);
    EXPECT_EQ(node->next->prev, node);
    node = node->next;
  }
  EXPECT_EQ(node, list.head) << "the ring does not close after count nodes";
  return values;
}

std::vector<const MNode*> Nodes(const MNodeList& list) {
  std::vector<const MNode*> nodes;
  const MNode* node = list.head;
  for (uint32_t i = 0; i < list.count; ++i, node = node->next) {
    nodes.push_back(node);
  }
  return nodes;
}

// Takes every free node out of the pool, so that the next Alloc refills it.
void DrainPool(MNodeList* holder) {
  while (MNodePool::FreeCount() > 0) {
    ASSERT_NE(holder->AddValue(0), nullptr);
  }
}

TEST(MNodeListTest, NewListIsEmptyAndClosed) {
  MNodeList list;
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.closed, 1);
  EXPECT_EQ(list.nextList, nullptr);
  EXPECT_EQ(list.prevList, nullptr);
}

TEST(MNodeListTest, AddValueBuildsARing) {
  MNodeList list;
  MNode* first = list.AddValue(10);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->next, first);
  EXPECT_EQ(first->prev, first);
  for (uintptr_t v : {20u, 30u}) {
    ASSERT_NE(list.AddValue(v), nullptr);
  }
  EXPECT_EQ(Values(list), (std::vector<uintptr_t>{10, 20, 30}));
  EXPECT_EQ(list.head, first);
  EXPECT_EQ(list.Tail()->value, 30u);
  EXPECT_EQ(first->prev, list.Tail());
}

TEST(MNodeListTest, ValueHoldsAPointer) {
  MNodeList list;
  int anchor = 0;
  ASSERT_NE(list.AddValue(reinterpret_cast<uintptr_t>(&anchor)), nullptr);
  EXPECT_EQ(reinterpret_cast<int*>(list.head->value), &anchor);
}

TEST(MNodeListTest, AddTailOfNullChangesNothing) {
  MNodeList list;
  list.AddTail(nullptr);
  EXPECT_EQ(list.count, 0u);
  ASSERT_NE(list.AddValue(1), nullptr);
  list.AddTail(nullptr);
  EXPECT_EQ(Values(list), std::vector<uintptr_t>{1});
}

TEST(MNodeListTest, RemoveHead) {
  MNodeList list;
  EXPECT_EQ(list.RemoveHead(), nullptr);

  ASSERT_NE(list.AddValue(1), nullptr);
  MNode* only = list.RemoveHead();
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.count, 0u);
  MNodePool::Free(only);

  for (uintptr_t v : {1u, 2u, 3u}) {
    ASSERT_NE(list.AddValue(v), nullptr);
  }
  MNode* tail = list.Tail();
  MNode* head = list.RemoveHead();
  EXPECT_EQ(head->value, 1u);
  EXPECT_EQ(head->prev, tail);  // the removed node keeps its own links
  EXPECT_EQ(head->next, list.head);
  EXPECT_EQ(Values(list), (std::vector<uintptr_t>{2, 3}));
  MNodePool::Free(head);

  MNode* two = list.RemoveHead();
  EXPECT_EQ(list.count, 1u);
  EXPECT_EQ(list.head->next, list.head);  // the one node left points to itself both ways
  EXPECT_EQ(list.head->prev, list.head);
  MNodePool::Free(two);
}

TEST(MNodeListTest, ClearReturnsTheNodesToThePoolsTailInOrder) {
  MNodeList list;
  for (uintptr_t v : {1u, 2u, 3u, 4u, 5u}) {
    ASSERT_NE(list.AddValue(v), nullptr);
  }
  list.closed = 0;
  const std::vector<const MNode*> nodes = Nodes(list);
  const uint32_t freeBefore = MNodePool::FreeCount();
  const uint32_t allocatedBefore = MNodePool::AllocatedCount();

  list.Clear();
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.closed, 1);
  EXPECT_EQ(MNodePool::FreeCount(), freeBefore + 5);
  EXPECT_EQ(MNodePool::AllocatedCount(), allocatedBefore);

  std::vector<const MNode*> poolTail;
  const MNode* node = MNodePool::FreeNodes().Tail();
  for (int i = 0; i < 5; ++i, node = node->prev) {
    poolTail.insert(poolTail.begin(), node);
  }
  EXPECT_EQ(poolTail, nodes);
}

TEST(MNodeListTest, PoolRefillsAHundredNodesOnlyWhenEmpty) {
  MNodeList holder;
  DrainPool(&holder);
  const uint32_t allocated = MNodePool::AllocatedCount();
  const uint32_t live = MNodePool::LiveCount();

  MNodeList list;
  MNode* node = list.AddValue(42);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(MNodePool::AllocatedCount(), allocated + 100);
  EXPECT_EQ(MNodePool::FreeCount(), 99u);
  EXPECT_EQ(MNodePool::LiveCount(), live + 1);

  // While nodes are free, no refill.
  for (int i = 0; i < 99; ++i) {
    ASSERT_NE(list.AddValue(i), nullptr);
  }
  EXPECT_EQ(MNodePool::FreeCount(), 0u);
  EXPECT_EQ(MNodePool::AllocatedCount(), allocated + 100);
  ASSERT_NE(list.AddValue(0), nullptr);
  EXPECT_EQ(MNodePool::AllocatedCount(), allocated + 200);
  EXPECT_EQ(MNodePool::FreeCount(), 99u);
}

TEST(MNodeListTest, ReturnedNodesAreHandedOutAfterTheOlderFreeOnes) {
  MNodeList older;
  ASSERT_NE(older.AddValue(0), nullptr);
  older.Clear();  // at least one free node older than the five below

  MNodeList five;
  for (uintptr_t v = 0; v < 5; ++v) {
    ASSERT_NE(five.AddValue(v), nullptr);
  }
  const std::vector<const MNode*> returned = Nodes(five);
  const uint32_t olderFree = MNodePool::FreeCount();
  ASSERT_GT(olderFree, 0u);
  five.Clear();

  MNodeList taken;
  for (uint32_t i = 0; i < olderFree; ++i) {
    const MNode* node = taken.AddValue(1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(std::find(returned.begin(), returned.end(), node), returned.end());
  }
  for (const MNode* expected : returned) {
    EXPECT_EQ(taken.AddValue(2), expected);
  }
}

TEST(MNodeListTest, PoolNodesComeOutWithNullLinks) {
  MNodeList list;
  for (uintptr_t v = 0; v < 3; ++v) {
    ASSERT_NE(list.AddValue(v), nullptr);
  }
  list.Clear();
  MNode* node = MNodePool::Alloc();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->next, nullptr);
  EXPECT_EQ(node->prev, nullptr);
  MNodePool::Free(node);
  MNodePool::Free(nullptr);
}

TEST(MNodeListTest, DestroyingAListReturnsItsNodes) {
  const uint32_t live = MNodePool::LiveCount();
  {
    MNodeList list;
    for (uintptr_t v = 0; v < 7; ++v) {
      ASSERT_NE(list.AddValue(v), nullptr);
    }
    EXPECT_EQ(MNodePool::LiveCount(), live + 7);
  }
  EXPECT_EQ(MNodePool::LiveCount(), live);
}

std::vector<const MNodeList*> Lists(const MNodeListList& lists) {
  std::vector<const MNodeList*> out;
  const MNodeList* previous = nullptr;
  for (const MNodeList* l = lists.first; l != nullptr; l = l->nextList) {
    EXPECT_EQ(l->prevList, previous);
    out.push_back(l);
    previous = l;
  }
  EXPECT_EQ(lists.last, previous);
  EXPECT_EQ(out.size(), lists.count);
  return out;
}

TEST(MNodeListListTest, AppendAndRemoveHeadKeepTheLinks) {
  MNodeListList lists;
  EXPECT_EQ(lists.first, nullptr);
  EXPECT_EQ(lists.last, nullptr);
  EXPECT_EQ(lists.count, 0u);
  EXPECT_EQ(lists.RemoveHead(), nullptr);
  EXPECT_EQ(lists.Append(nullptr), nullptr);

  MNodeList* a = lists.AddNew();
  ASSERT_NE(a, nullptr);
  MNodeList* b = new MNodeList();
  b->nextList = b;  // stale link: Append clears it
  EXPECT_EQ(lists.Append(b), b);
  MNodeList* c = lists.AddNew();
  EXPECT_EQ(Lists(lists), (std::vector<const MNodeList*>{a, b, c}));

  MNodeList* removed = lists.RemoveHead();
  EXPECT_EQ(removed, a);
  EXPECT_EQ(a->nextList, nullptr);
  EXPECT_EQ(a->prevList, nullptr);
  EXPECT_EQ(Lists(lists), (std::vector<const MNodeList*>{b, c}));
  delete a;

  delete lists.RemoveHead();
  MNodeList* last = lists.RemoveHead();
  EXPECT_EQ(last, c);
  EXPECT_EQ(lists.first, nullptr);
  EXPECT_EQ(lists.last, nullptr);
  EXPECT_EQ(lists.count, 0u);
  delete last;
}

TEST(MNodeListListTest, DeleteAllReturnsEveryNodeToThePool) {
  const uint32_t live = MNodePool::LiveCount();
  {
    MNodeListList lists;
    for (int l = 0; l < 3; ++l) {
      MNodeList* list = lists.AddNew();
      ASSERT_NE(list, nullptr);
      for (uintptr_t v = 0; v < 4; ++v) {
        ASSERT_NE(list->AddValue(v), nullptr);
      }
    }
    EXPECT_EQ(MNodePool::LiveCount(), live + 12);
    lists.DeleteAll();
    EXPECT_EQ(lists.count, 0u);
    EXPECT_EQ(lists.first, nullptr);
    EXPECT_EQ(MNodePool::LiveCount(), live);
    ASSERT_NE(lists.AddNew()->AddValue(9), nullptr);
  }
  // The destructor deleted the list made after DeleteAll, and its node came back too.
  EXPECT_EQ(MNodePool::LiveCount(), live);
}

}  // namespace
