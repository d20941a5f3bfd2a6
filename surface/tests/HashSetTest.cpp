#include "surface/HashSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "surface/MTriangleMesh.h"

namespace {

using Key = std::tuple<int32_t, int32_t, int32_t>;  // (z, x, y): the set's order

Key KeyOf(const MVertex& v) { return {v.z, v.x, v.y}; }

// Checks the directory against the list it indexes: entry 0 at the head, entry last at the
// tail with count 1, every segment's count equal to its nodes and within the limit, the counts
// summing to the set's count, and the list strictly ascending.
void ExpectConsistent(const HashSet& set)
{
  const HashBuckets& d = *set.Directory();
  if (set.Count() == 0) {
    EXPECT_EQ(set.Head(), nullptr);
    EXPECT_EQ(set.Tail(), nullptr);
    EXPECT_EQ(d.Last(), 1);
    return;
  }
  EXPECT_EQ(d.Entry(0).node, set.Head());
  EXPECT_EQ(d.Entry(d.Last()).node, set.Tail());
  EXPECT_EQ(d.Entry(d.Last()).count, 1);
  int32_t total = d.Entry(d.Last()).count;
  for (int32_t i = 0; i < d.Last(); ++i) {
    int32_t nodes = 0;
    for (const HashSetNode* n = d.Entry(i).node; n != d.Entry(i + 1).node; n = n->next) {
      ASSERT_NE(n, nullptr) << "segment " << i << " runs off the list";
      ++nodes;
    }
    EXPECT_EQ(nodes, d.Entry(i).count) << "segment " << i;
    EXPECT_LE(nodes, d.SegmentLimit()) << "segment " << i;
    total += nodes;
  }
  EXPECT_EQ(total, set.Count());
  int32_t listed = 0;
  const HashSetNode* previous = nullptr;
  for (const HashSetNode* n = set.Head(); n != nullptr; n = n->next) {
    if (previous != nullptr) {
      EXPECT_LT(KeyOf(previous->vertex), KeyOf(n->vertex));
    }
    previous = n;
    ++listed;
  }
  EXPECT_EQ(previous, set.Tail());
  EXPECT_EQ(listed, set.Count());
}

struct VertexSet : HashSet {
  explicit VertexSet(int32_t capacity = 200, int32_t limit = 20)
  {
    EXPECT_EQ(Init(CompareVertexKey, capacity, limit), 0);
  }
};

TEST(HashSet, InitOnlyOnceAndRefusesUnusableValues)
{
  HashSet set;
  EXPECT_EQ(set.Insert(MVertex(1, 2, 3)), nullptr) << "no comparator yet";
  const struct {
    HashSetComparator comparator;
    int32_t capacity, limit;
  } unusable[] = {{nullptr, 200, 20}, {CompareVertexKey, 1, 20}, {CompareVertexKey, 200, 1},
                  {CompareVertexKey, 200, 40000}};
  for (const auto& u : unusable) {
    EXPECT_EQ(set.Init(u.comparator, u.capacity, u.limit), -1);
    EXPECT_EQ(set.Comparator(), nullptr);
  }
  EXPECT_EQ(set.Init(CompareVertexKey, 200, 20), 0);
  EXPECT_EQ(set.Directory()->Capacity(), 200);
  EXPECT_EQ(set.Directory()->SegmentLimit(), 20);
  EXPECT_EQ(set.Directory()->First(), 0);
  EXPECT_EQ(set.Directory()->Last(), 1);
  EXPECT_EQ(set.Init(CompareVertexKey, 50, 4), 1);
  EXPECT_EQ(set.Directory()->Capacity(), 200);
}

TEST(HashSet, EqualCoordinatesAreOneRecord)
{
  VertexSet set;
  MVertex* first = set.Insert(MVertex(5, 6, 7));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(set.Insert(MVertex(5, 6, 7)), first);
  EXPECT_EQ(set.Count(), 1);
  EXPECT_EQ(set.Find(MVertex(5, 6, 7)), first);
  EXPECT_EQ(set.Find(MVertex(5, 6, 8)), nullptr);
  EXPECT_EQ(first->count, 0);
  EXPECT_EQ(first->incident, nullptr);
}

TEST(HashSet, OrdersByZThenXThenY)
{
  VertexSet set;
  const int32_t points[][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 5, 0}, {0, 0, -1}, {1, -1, 0}};
  for (const auto& p : points) {
    set.Insert(MVertex(p[0], p[1], p[2]));
  }
  std::vector<Key> listed;
  for (const HashSetNode* n = set.Head(); n != nullptr; n = n->next) {
    listed.push_back(KeyOf(n->vertex));
  }
  const std::vector<Key> expected = {{-1, 0, 0}, {0, -1, 5}, {0, 0, 1}, {0, 1, -1}, {0, 1, 0}, {1, 0, 0}};
  EXPECT_EQ(listed, expected);
  ExpectConsistent(set);
}

TEST(HashSet, SplitsASegmentThatPassesTheLimit)
{
  VertexSet set;
  // The first node is the tail entry's; 21 more fill segment 0 past the limit of 20.
  for (int32_t i = 0; i < 22; ++i) {
    set.Insert(MVertex(0, 0, i));
  }
  const HashBuckets& d = *set.Directory();
  ASSERT_EQ(d.Last(), 2);
  EXPECT_EQ(d.Entry(0).count, 10);
  EXPECT_EQ(d.Entry(1).count, 11);
  EXPECT_EQ(d.Entry(1).node->vertex.z, 10);
  EXPECT_EQ(d.Entry(2).node->vertex.z, 21);
  EXPECT_EQ(d.Entry(2).count, 1);
  ExpectConsistent(set);
}

TEST(HashSet, ASmallerRecordBecomesHeadAndEntryZero)
{
  VertexSet set;
  for (int32_t i = 10; i < 40; ++i) {
    set.Insert(MVertex(0, 0, i));
  }
  MVertex* smallest = set.Insert(MVertex(0, 0, -3));
  EXPECT_EQ(&set.Head()->vertex, smallest);
  EXPECT_EQ(set.Directory()->Entry(0).node, set.Head());
  EXPECT_EQ(set.Current(), set.Head());
  ExpectConsistent(set);
}

TEST(HashSet, DirectoryGrowth)
{
  // Each split adds one entry; with a limit of 2 every insertion past the tail splits soon.
  const struct {
    int32_t capacity;
    std::vector<int32_t> expected;  // capacities seen, in order
  } cases[] = {{200, {200, 400, 800, 1600}}, {1000, {1000, 2000, 3000}}};
  for (const auto& c : cases) {
    VertexSet set(c.capacity, 2);
    std::vector<int32_t> seen = {set.Directory()->Capacity()};
    for (int32_t i = 0; seen.size() < c.expected.size(); ++i) {
      set.Insert(MVertex(0, 0, i));
      if (set.Directory()->Capacity() != seen.back()) {
        // Growth happens exactly when the last entry would pass the end.
        EXPECT_EQ(set.Directory()->Last(), seen.back()) << "capacity " << seen.back();
        seen.push_back(set.Directory()->Capacity());
      }
    }
    EXPECT_EQ(seen, c.expected);
    ExpectConsistent(set);
  }
}

TEST(HashSet, RandomInsertionsAndRemovalsKeepTheDirectoryTrue)
{
  for (const int32_t limit : {2, 3, 20}) {
    VertexSet set(4, limit);
    std::set<Key> model;
    std::mt19937 random(limit);
    std::uniform_int_distribution<int32_t> coordinate(-30, 30);
    for (int round = 0; round < 3000; ++round) {
      const int32_t x = coordinate(random), y = coordinate(random), z = coordinate(random);
      if (random() % 3 != 0) {
        MVertex* v = set.Insert(MVertex(x, y, z));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(KeyOf(*v), Key(z, x, y));
        model.insert({z, x, y});
      } else {
        MVertex* v = set.Find(MVertex(x, y, z));
        EXPECT_EQ(v != nullptr, model.count({z, x, y}) == 1);
        if (v != nullptr) {
          EXPECT_TRUE(set.Remove(v));
          model.erase({z, x, y});
        }
      }
      if (round % 100 == 0) {
        ExpectConsistent(set);
      }
    }
    ExpectConsistent(set);
    std::vector<Key> listed;
    for (const HashSetNode* n = set.Head(); n != nullptr; n = n->next) {
      listed.push_back(KeyOf(n->vertex));
    }
    EXPECT_EQ(listed, std::vector<Key>(model.begin(), model.end()));

    // Emptying in random order returns to the state of a new set.
    std::vector<Key> order(model.begin(), model.end());
    std::shuffle(order.begin(), order.end(), random);
    for (const Key& k : order) {
      MVertex* v = set.Find(MVertex(std::get<1>(k), std::get<2>(k), std::get<0>(k)));
      ASSERT_NE(v, nullptr);
      ASSERT_TRUE(set.Remove(v));
    }
    EXPECT_EQ(set.Count(), 0);
    ExpectConsistent(set);
    EXPECT_NE(set.Insert(MVertex(1, 1, 1)), nullptr);
    ExpectConsistent(set);
  }
}

TEST(HashSet, RemovingTheHeadOfATwoNodeSetLeavesTheOneNodeLayout)
{
  VertexSet set;
  MVertex* a = set.Insert(MVertex(0, 0, 1));
  MVertex* b = set.Insert(MVertex(0, 0, 2));
  ASSERT_TRUE(set.Remove(a));
  const HashBuckets& d = *set.Directory();
  EXPECT_EQ(d.Last(), 1);
  EXPECT_EQ(d.Entry(0).node, HashSetNode::Of(b));
  EXPECT_EQ(d.Entry(0).count, 0);
  EXPECT_EQ(d.Entry(1).node, HashSetNode::Of(b));
  EXPECT_EQ(d.Entry(1).count, 1);
  ExpectConsistent(set);
}

TEST(HashSet, RemoveRefusesAVertexOfAnotherSet)
{
  VertexSet one;
  VertexSet other;
  one.Insert(MVertex(0, 0, 0));
  one.Insert(MVertex(0, 0, 9));
  MVertex* foreign = other.Insert(MVertex(0, 0, 5));
  EXPECT_FALSE(one.Remove(foreign));
  EXPECT_EQ(one.Count(), 2);
  ExpectConsistent(one);
}

TEST(HashSet, InsertNodeLinksOrReturnsTheEqualNode)
{
  VertexSet set;
  MVertex* stored = set.Insert(MVertex(3, 3, 3));
  HashSetNode* node = new HashSetNode(3, 3, 3);
  EXPECT_EQ(set.InsertNode(node), HashSetNode::Of(stored));
  EXPECT_EQ(set.Count(), 1);
  node->vertex.x = 4;
  EXPECT_EQ(set.InsertNode(node), node);
  EXPECT_EQ(set.Count(), 2);
  EXPECT_EQ(set.Find(MVertex(4, 3, 3)), &node->vertex);
}

TEST(HashSet, DetachAllHandsOverTheChain)
{
  VertexSet set;
  for (int32_t i = 0; i < 30; ++i) {
    set.Insert(MVertex(i, 0, 0));
  }
  HashSetNode* chain = set.DetachAll();
  EXPECT_EQ(set.Count(), 0);
  ExpectConsistent(set);
  int32_t nodes = 0;
  while (chain != nullptr) {
    HashSetNode* next = chain->next;
    EXPECT_EQ(chain->vertex.x, nodes);
    delete chain;
    chain = next;
    ++nodes;
  }
  EXPECT_EQ(nodes, 30);
}

}  // namespace
