/*
 * Exercises the ordered vertex set and the directory that divides its linked list into segments.
 * The smaller tests check returned pointers, counts and entries directly, and several end with a
 * walk that compares the directory with the list. The larger ones feed the same keys to a
 * reference, which is a std::set, a flat array that follows the same splitting rules, or a second
 * set filled one record at a time. Random generators have fixed seeds, so a failing run can be
 * repeated.
 */
#include "surface/mesh/HashSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "surface/mesh/MTriangleMesh.h"

namespace {

using Key = std::tuple<int32_t, int32_t, int32_t>;  // (z, x, y): the set's order

// Tuples compare element by element, so plain < on these keys is the list order: the point x = 0,
// y = 5, z = 0 gives (0, 0, 5), which sorts before (0, 1, 0).
Key KeyOf(const MVertex& v) { return {v.z, v.x, v.y}; }

// Checks the directory against the list it indexes: entry 0 at the head, entry last at the
// tail with count 1, every segment's count equal to its nodes and within the limit, the counts
// summing to the set's count, and the list strictly ascending.
void ExpectConsistent(const HashSet& set) {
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
  // The tail node belongs to no segment, because each segment ends just before the next entry's
  // node. Starting the sum at 0 would leave it one short of the set's count.
  int32_t total = d.Entry(d.Last()).count;
  for (int32_t i = 0; i < d.Last(); ++i) {
    int32_t nodes = 0;
    // A segment runs from its entry's node up to, but not including, the next entry's node. In a
    // one-node set both entries name the same node, so the body does not run and the count must be
    // 0.
    for (const HashSetNode* n = d.Entry(i).node; n != d.Entry(i + 1).node; n = n->next) {
      // An entry whose node the list does not reach leads the walk to null; the fatal assertion
      // returns before the loop step would dereference it.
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

// A set ready for use. The check on Init is an EXPECT because GoogleTest's fatal ASSERT macros
// cannot be used in a constructor.
struct VertexSet : HashSet {
  explicit VertexSet(int32_t capacity = 200, int32_t limit = 20) {
    EXPECT_EQ(Init(CompareVertexKey, capacity, limit), 0);
  }
};

TEST(HashSet, InitOnlyOnceAndRefusesUnusableValues) {
  HashSet set;
  EXPECT_EQ(set.Insert(MVertex(1, 2, 3)), nullptr) << "no comparator yet";
  const struct {
    HashSetComparator comparator;
    int32_t capacity, limit;
  } unusable[] = {{nullptr, 200, 20},
                  {CompareVertexKey, 1, 20},
                  {CompareVertexKey, 200, 1},
                  {CompareVertexKey, 200, 40000}};
  // A refused Init must leave the set as it was. The comparator stays null, and the valid call
  // after the loop still counts as the first one and returns 0.
  for (const auto& u : unusable) {
    EXPECT_EQ(set.Init(u.comparator, u.capacity, u.limit), -1);
    EXPECT_EQ(set.Comparator(), nullptr);
  }
  EXPECT_EQ(set.Init(CompareVertexKey, 200, 20), 0);
  EXPECT_EQ(set.Directory()->Capacity(), 200);
  EXPECT_EQ(set.Directory()->SegmentLimit(), 20);
  EXPECT_EQ(set.Directory()->First(), 0);
  EXPECT_EQ(set.Directory()->Last(), 1);
  // A repeated Init answers 1, as opposed to 0 for success and -1 for unusable values, and its
  // capacity of 50 is ignored.
  EXPECT_EQ(set.Init(CompareVertexKey, 50, 4), 1);
  EXPECT_EQ(set.Directory()->Capacity(), 200);
}

TEST(HashSet, EqualCoordinatesAreOneRecord) {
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

TEST(HashSet, OrdersByZThenXThenY) {
  VertexSet set;
  const int32_t points[][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {-1, 5, 0}, {0, 0, -1}, {1, -1, 0}};
  for (const auto& p : points) {
    set.Insert(MVertex(p[0], p[1], p[2]));
  }
  std::vector<Key> listed;
  for (const HashSetNode* n = set.Head(); n != nullptr; n = n->next) {
    listed.push_back(KeyOf(n->vertex));
  }
  const std::vector<Key> expected = {{-1, 0, 0}, {0, -1, 5}, {0, 0, 1},
                                     {0, 1, -1}, {0, 1, 0},  {1, 0, 0}};
  EXPECT_EQ(listed, expected);
  ExpectConsistent(set);
}

TEST(HashSet, SplitsASegmentThatPassesTheLimit) {
  VertexSet set;
  // The first node is the tail entry's; 21 more fill segment 0 past the limit of 20.
  for (int32_t i = 0; i < 22; ++i) {
    set.Insert(MVertex(0, 0, i));
  }
  const HashBuckets& d = *set.Directory();
  ASSERT_EQ(d.Last(), 2);
  // Segment 0 reaches 21 nodes, z = 0 to 20. The split keeps half the limit, 20 / 2 = 10 nodes,
  // and a new entry starting at z = 10 takes the other 11. With the tail at z = 21 the counts give
  // 10 + 11 + 1 = 22.
  EXPECT_EQ(d.Entry(0).count, 10);
  EXPECT_EQ(d.Entry(1).count, 11);
  EXPECT_EQ(d.Entry(1).node->vertex.z, 10);
  EXPECT_EQ(d.Entry(2).node->vertex.z, 21);
  EXPECT_EQ(d.Entry(2).count, 1);
  ExpectConsistent(set);
}

TEST(HashSet, ASmallerRecordBecomesHeadAndEntryZero) {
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

TEST(HashSet, DirectoryGrowth) {
  // Each split adds one entry; with a limit of 2 every insertion past the tail splits soon.
  const struct {
    int32_t capacity;
    std::vector<int32_t> expected;  // capacities seen, in order
  } cases[] = {{200, {200, 400, 800, 1600}}, {1000, {1000, 2000, 3000}}};
  // Below 1000 the capacity doubles, and from 1000 on it rises by 1000: 800 becomes 1600, while
  // 1000 becomes 2000 and then 3000.
  for (const auto& c : cases) {
    // With a limit of 2, the fourth ascending key brings segment 0 to 3 nodes, which split into 1
    // and 2. The segment before the tail is then full again, so each later key adds another entry.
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

TEST(HashSet, RandomInsertionsAndRemovalsKeepTheDirectoryTrue) {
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

TEST(HashSet, RemovingTheHeadOfATwoNodeSetLeavesTheOneNodeLayout) {
  VertexSet set;
  MVertex* a = set.Insert(MVertex(0, 0, 1));
  MVertex* b = set.Insert(MVertex(0, 0, 2));
  ASSERT_TRUE(set.Remove(a));
  const HashBuckets& d = *set.Directory();
  EXPECT_EQ(d.Last(), 1);
  // Both entries now name b. Entry 0 moved from a to its successor and its count fell to 0, but it
  // is not dropped, since Last does not go below 1.
  EXPECT_EQ(d.Entry(0).node, HashSetNode::Of(b));
  EXPECT_EQ(d.Entry(0).count, 0);
  EXPECT_EQ(d.Entry(1).node, HashSetNode::Of(b));
  EXPECT_EQ(d.Entry(1).count, 1);
  ExpectConsistent(set);
}

TEST(HashSet, RemoveRefusesAVertexOfAnotherSet) {
  VertexSet one;
  VertexSet other;
  one.Insert(MVertex(0, 0, 0));
  one.Insert(MVertex(0, 0, 9));
  // With z = 5 this vertex lies between the stored ones at 0 and 9, so comparing it with head and
  // tail would not exclude it. The set has to notice that the node is not its own.
  MVertex* foreign = other.Insert(MVertex(0, 0, 5));
  EXPECT_FALSE(one.Remove(foreign));
  EXPECT_EQ(one.Count(), 2);
  ExpectConsistent(one);
}

TEST(HashSet, InsertNodeLinksOrReturnsTheEqualNode) {
  VertexSet set;
  MVertex* stored = set.Insert(MVertex(3, 3, 3));
  HashSetNode* node = new HashSetNode(3, 3, 3);
  // InsertNode returns the stored equal node and leaves the passed one unlinked. That one still
  // belongs to the caller, which is why the test may change its x and offer it again.
  EXPECT_EQ(set.InsertNode(node), HashSetNode::Of(stored));
  EXPECT_EQ(set.Count(), 1);
  node->vertex.x = 4;
  EXPECT_EQ(set.InsertNode(node), node);
  EXPECT_EQ(set.Count(), 2);
  EXPECT_EQ(set.Find(MVertex(4, 3, 3)), &node->vertex);
}

TEST(HashSet, DetachAllHandsOverTheChain) {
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

// --- The directory against a flat model ----------------------------------------------------------

// The directory as a plain array of entries, maintained step by step as the set's insertion and
// removal rules describe, over a sorted array of keys standing for the list. The set stores its
// entries in blocks; whatever order keys come in, its directory must read exactly like this.
class FlatDirectory {
 public:
  FlatDirectory(int32_t capacity, int32_t limit) : capacity_(capacity), limit_(limit) { Reset(); }

  // A key goes before the head, after the tail, or inside, where a binary search over the entries
  // finds its segment. A new key raises that segment's count by one, and Resize then splits the
  // segment if it has passed the limit.
  void Insert(const Key& k) {
    if (keys_.empty()) {
      keys_.push_back(k);
      entries_[0] = {k, 0};
      entries_[last_] = {k, 1};
      current_ = k;
      return;
    }
    if (k == keys_.front() || k == keys_.back()) {
      return;
    }
    if (k < keys_.front()) {
      keys_.insert(keys_.begin(), k);
      entries_[0].key = k;
      ++entries_[0].count;
      current_ = k;
      Resize(0);
      return;
    }
    if (k > keys_.back()) {
      keys_.push_back(k);
      // The last entry follows the new tail, so the old tail falls into the segment before it.
      // With keys 1 and 2, adding 3 moves the tail entry to 3 and raises entry 0 from 1 to 2.
      entries_[last_].key = k;
      ++entries_[last_ - 1].count;
      current_ = k;
      Resize(last_ - 1);
      return;
    }
    int32_t lo = 0;
    int32_t hi = last_;
    // The search keeps entries_[lo].key < k < entries_[hi].key. This holds at the start because k
    // lies strictly between head and tail, and it makes lo end as the segment that contains k's
    // place.
    while (hi - lo > 1) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (k == entries_[mid].key) {
        return;
      }
      (k < entries_[mid].key ? hi : lo) = mid;
    }
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), k);
    // current_ moves before the test for equality, so a repeated key met inside a segment becomes
    // current, while one that opens a segment has already returned from the search without moving
    // it. With entries at z = 0, 10 and 21, repeating 5 moves current_ to 5 and repeating 10
    // leaves it alone. Reading *at is valid because k is below the last key.
    current_ = k;
    if (*at == k) {
      return;
    }
    keys_.insert(at, k);
    ++entries_[lo].count;
    Resize(lo);
  }

  void Remove(const Key& k) {
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), k);
    ASSERT_TRUE(at != keys_.end() && *at == k);
    if (keys_.size() == 1) {
      Reset();
      return;
    }
    const bool isHead = at == keys_.begin();
    const bool isTail = at + 1 == keys_.end();
    // The neighbours are copied first because the erase below invalidates the iterator. A default
    // key fills in for a missing neighbour and is not read.
    const Key before = isHead ? Key() : *(at - 1);
    const Key after = isTail ? Key() : *(at + 1);
    int32_t segment = 0;
    if (!isHead) {
      segment = last_ - 1;
      while (segment > 0 && entries_[segment].key > k) {
        --segment;
      }
    }
    keys_.erase(at);
    if (current_ == k) {
      current_ = isHead ? keys_.front() : before;
    }
    // The predecessor becomes the tail and so leaves its segment. That segment's count drops by
    // one, although the removed key itself was never counted in it.
    if (isTail) {
      entries_[last_].key = before;
      --entries_[last_ - 1].count;
      Resize(last_ - 1);
      return;
    }
    // If k opened its segment, the entry moves on to the next key. Where k was the segment's sole
    // key, that next key already belongs to the following entry; Resize then sees a count of 0 and
    // drops this entry, or keeps it as the one-node layout when last_ is 1.
    if (entries_[segment].key == k) {
      entries_[segment].key = after;
    }
    --entries_[segment].count;
    Resize(segment);
  }

  void Expect(const HashSet& set, const char* what) const {
    const HashBuckets& d = *set.Directory();
    ASSERT_EQ(set.Count(), int32_t(keys_.size())) << what;
    ASSERT_EQ(d.Last(), last_) << what;
    EXPECT_EQ(d.Capacity(), capacity_) << what;
    if (keys_.empty()) {
      return;
    }
    EXPECT_EQ(KeyOf(set.Current()->vertex), current_) << what;
    for (int32_t i = 0; i <= last_; ++i) {
      ASSERT_NE(d.Entry(i).node, nullptr) << what << ", entry " << i;
      ASSERT_EQ(KeyOf(d.Entry(i).node->vertex), entries_[size_t(i)].key) << what << ", entry " << i;
      ASSERT_EQ(d.Entry(i).count, entries_[size_t(i)].count) << what << ", entry " << i;
    }
  }

  const std::vector<Key>& Keys() const { return keys_; }

 private:
  struct Entry {
    Key key;
    int32_t count;
  };

  // capacity_ is left alone, so a directory that has grown stays that size after the last key is
  // removed.
  void Reset() {
    keys_.clear();
    last_ = 1;
    entries_.assign(2, Entry{Key(), 0});
  }

  void Resize(int32_t i) {
    const int32_t count = entries_[size_t(i)].count;
    if (count == 0) {
      if (i < last_) {
        if (last_ == 1) {
          entries_[0] = {keys_.back(), 0};
        } else {
          entries_.erase(entries_.begin() + i);
          --last_;
        }
      }
      return;
    }
    if (count <= limit_) {
      return;
    }
    // The new entry needs a free index. With capacity 4 and last_ 3 it would get index 4, so the
    // capacity becomes 8 before the split.
    if (last_ == capacity_ - 1) {
      capacity_ = capacity_ < 1000 ? capacity_ * 2 : capacity_ + 1000;
    }
    // Half the limit, rounded down, stays: limit 2 splits 3 keys into 1 and 2, limit 3 splits 4
    // into 1 and 3. A limit of 1 would keep 0, and the recursive call below would meet the same
    // count again without end.
    const int32_t kept = limit_ / 2;
    const auto first = std::lower_bound(keys_.begin(), keys_.end(), entries_[size_t(i)].key);
    entries_.insert(entries_.begin() + i + 1, Entry{*(first + kept), count - kept});
    entries_[size_t(i)].count = kept;
    ++last_;
    Resize(i + 1);
  }

  std::vector<Key> keys_;
  std::vector<Entry> entries_;
  Key current_;
  int32_t last_ = 1;
  int32_t capacity_;
  int32_t limit_;
};

MVertex VertexAt(const Key& k) { return MVertex(std::get<1>(k), std::get<2>(k), std::get<0>(k)); }

TEST(HashSet, DirectoryReadsLikeTheFlatArrayInEveryInsertionOrder) {
  // Enough keys for the directory to fill many blocks of 256 entries, inserted ascending,
  // descending, and at random, then thinned out at random so that blocks empty and merge.
  struct Case {
    const char* name;
    int32_t capacity, limit;
    int order;  // 0 ascending, 1 descending, 2 random
  };
  const Case cases[] = {{"ascending, limit 2", 4, 2, 0},      {"descending, limit 2", 4, 2, 1},
                        {"random, limit 2", 4, 2, 2},         {"random, limit 3", 200, 3, 2},
                        {"descending, limit 20", 200, 20, 1}, {"random, limit 20", 200, 20, 2}};
  for (const Case& c : cases) {
    VertexSet set(c.capacity, c.limit);
    FlatDirectory flat(c.capacity, c.limit);
    std::mt19937 random(uint32_t(c.limit * 7 + c.order));
    std::vector<Key> keys;
    const int32_t n = c.limit == 20 ? 8000 : 3000;
    for (int32_t i = 0; i < n; ++i) {
      // y is the running index, so no two keys are equal even where z and x repeat.
      keys.emplace_back(int32_t(random() % 50), int32_t(random() % 1000) - 500, int32_t(i));
    }
    std::sort(keys.begin(), keys.end());
    if (c.order == 1) {
      std::reverse(keys.begin(), keys.end());
    } else if (c.order == 2) {
      std::shuffle(keys.begin(), keys.end(), random);
    }
    for (size_t i = 0; i < keys.size(); ++i) {
      ASSERT_NE(set.Insert(VertexAt(keys[i])), nullptr);
      flat.Insert(keys[i]);
      // Equal keys again: found, nothing changes.
      if (i % 7 == 0) {
        // i / 2 is not above i, so both sides already hold this key. Contents and entries stay the
        // same, but the current record may move, and then it has to move in the set and the model
        // alike.
        set.Insert(VertexAt(keys[i / 2]));
        flat.Insert(keys[i / 2]);
      }
      if (i % 499 == 0) {
        flat.Expect(set, c.name);
      }
    }
    flat.Expect(set, c.name);
    ExpectConsistent(set);

    std::shuffle(keys.begin(), keys.end(), random);
    // Ten keys are left over, so the last comparison sees a shrunken directory and not an empty
    // one.
    for (size_t i = 0; i + 10 < keys.size(); ++i) {
      MVertex* v = set.Find(VertexAt(keys[i]));
      ASSERT_NE(v, nullptr) << c.name;
      ASSERT_TRUE(set.Remove(v)) << c.name;
      flat.Remove(keys[i]);
      if (i % 499 == 0) {
        flat.Expect(set, c.name);
      }
    }
    flat.Expect(set, c.name);
    ExpectConsistent(set);
  }
}

// Random distinct keys in the set's order.
std::vector<Key> SortedRandomKeys(std::mt19937& random, int32_t n, int32_t spread) {
  std::set<Key> keys;
  std::uniform_int_distribution<int32_t> coordinate(-spread, spread);
  // Repeated keys are dropped by the set, hence a loop on its size. It can finish only if the
  // range offers at least n distinct keys, (2 · spread + 1) cubed.
  while (int32_t(keys.size()) < n) {
    keys.insert({coordinate(random), coordinate(random), coordinate(random)});
  }
  return std::vector<Key>(keys.begin(), keys.end());
}

std::vector<HashSetNode*> NewNodes(const std::vector<Key>& keys, size_t from, size_t to) {
  std::vector<HashSetNode*> nodes;
  for (size_t i = from; i < to; ++i) {
    nodes.push_back(
        new HashSetNode(std::get<1>(keys[i]), std::get<2>(keys[i]), std::get<0>(keys[i])));
  }
  return nodes;
}

// Both sets hold the same keys, in the same list, with the same directory.
void ExpectSameSet(const HashSet& a, const HashSet& b, const char* what) {
  ASSERT_EQ(a.Count(), b.Count()) << what;
  const HashBuckets& da = *a.Directory();
  const HashBuckets& db = *b.Directory();
  ASSERT_EQ(da.Last(), db.Last()) << what;
  EXPECT_EQ(da.Capacity(), db.Capacity()) << what;
  for (int32_t i = 0; i <= da.Last(); ++i) {
    ASSERT_EQ(da.Entry(i).count, db.Entry(i).count) << what << ", entry " << i;
    ASSERT_EQ(da.Entry(i).node == nullptr, db.Entry(i).node == nullptr) << what << ", entry " << i;
    if (da.Entry(i).node != nullptr) {
      ASSERT_EQ(KeyOf(da.Entry(i).node->vertex), KeyOf(db.Entry(i).node->vertex))
          << what << ", entry " << i;
    }
  }
  std::vector<Key> listedA, listedB;
  for (const HashSetNode* n = a.Head(); n != nullptr; n = n->next)
    listedA.push_back(KeyOf(n->vertex));
  for (const HashSetNode* n = b.Head(); n != nullptr; n = n->next)
    listedB.push_back(KeyOf(n->vertex));
  EXPECT_EQ(listedA, listedB) << what;
  if (a.Count() > 0) {
    EXPECT_EQ(KeyOf(a.Current()->vertex), KeyOf(b.Current()->vertex)) << what;
    EXPECT_EQ(KeyOf(a.Tail()->vertex), KeyOf(b.Tail()->vertex)) << what;
  }
}

TEST(HashSet, AppendSortedNodesEqualsInsertingOneByOne) {
  std::mt19937 random(11);
  struct Case {
    const char* name;
    int32_t capacity, limit;
    int32_t before;  // keys inserted one by one, in random order, first
    int32_t appended;
  };
  const Case cases[] = {{"one node into an empty set", 200, 20, 0, 1},
                        {"two nodes", 200, 20, 0, 2},
                        {"21 nodes: the first split", 200, 20, 0, 21},
                        {"many, limit 20", 200, 20, 0, 60000},
                        {"many, limit 2, small directory", 2, 2, 0, 5000},
                        {"odd limit", 7, 5, 0, 3333},
                        {"after one node", 200, 20, 1, 500},
                        {"after random inserts", 200, 20, 4000, 4000},
                        {"after random inserts, limit 3", 4, 3, 1500, 2500},
                        {"nothing appended", 200, 20, 300, 0}};
  for (const Case& c : cases) {
    const std::vector<Key> keys = SortedRandomKeys(random, c.before + c.appended, 100000);
    // The keys are sorted, so this prefix lies below everything appended later, as
    // AppendSortedNodes requires. Shuffling it gives both sets the same unevenly filled segments
    // to start from.
    std::vector<Key> first(keys.begin(), keys.begin() + c.before);
    std::shuffle(first.begin(), first.end(), random);
    VertexSet one(c.capacity, c.limit);
    VertexSet bulk(c.capacity, c.limit);
    for (const Key& k : first) {
      one.Insert(VertexAt(k));
      bulk.Insert(VertexAt(k));
    }
    for (size_t i = size_t(c.before); i < keys.size(); ++i) {
      one.Insert(VertexAt(keys[i]));
    }
    const std::vector<HashSetNode*> nodes = NewNodes(keys, size_t(c.before), keys.size());
    ASSERT_TRUE(bulk.AppendSortedNodes(nodes.data(), int32_t(nodes.size()))) << c.name;
    ExpectSameSet(one, bulk, c.name);
    ExpectConsistent(bulk);
    if (!nodes.empty()) {
      EXPECT_EQ(bulk.Tail(), nodes.back()) << c.name << ": the nodes themselves are linked";
    }
    // The bulk-loaded set goes on like any other.
    for (int i = 0; i < 200; ++i) {
      const Key k(int32_t(random() % 200000) - 100000, int32_t(random() % 200000) - 100000, 0);
      one.Insert(VertexAt(k));
      bulk.Insert(VertexAt(k));
    }
    ExpectSameSet(one, bulk, c.name);
  }
}

TEST(HashSet, AppendSortedNodesRefusesNodesOutOfOrder) {
  std::mt19937 random(5);
  const std::vector<Key> keys = SortedRandomKeys(random, 40, 1000);
  struct Case {
    const char* name;
    std::vector<size_t> picks;  // indices into keys, in the order passed
  };
  // The set holds keys 10 … 19 first.
  const Case cases[] = {
      {"descending pair", {30, 25}},   {"a repeated key", {25, 26, 26, 27}},
      {"equal to the tail", {19, 20}}, {"before the tail", {15, 30}},
      {"before the head", {2, 30}},    {"out of order at the end", {21, 22, 23, 39, 38}}};
  // A batch is refused as a whole. In 21, 22, 23, 39, 38 the order breaks at the last node, yet
  // the earlier four must not be linked either, so the set has to equal its untouched twin down to
  // the current record.
  for (const Case& c : cases) {
    VertexSet set;
    for (size_t i = 10; i < 20; ++i) {
      set.Insert(VertexAt(keys[i]));
    }
    VertexSet same;
    for (size_t i = 10; i < 20; ++i) {
      same.Insert(VertexAt(keys[i]));
    }
    std::vector<HashSetNode*> nodes;
    for (size_t pick : c.picks) {
      nodes.push_back(NewNodes(keys, pick, pick + 1)[0]);
    }
    EXPECT_FALSE(set.AppendSortedNodes(nodes.data(), int32_t(nodes.size()))) << c.name;
    ExpectSameSet(set, same, c.name);
    // The nodes of a refused batch still belong to the caller, so they are deleted here and not by
    // the set.
    for (HashSetNode* n : nodes) {
      EXPECT_EQ(n->next, nullptr) << c.name << ": left unlinked";
      delete n;
    }
  }
  HashSet uninitialised;
  HashSetNode node(1, 2, 3);
  HashSetNode* one[] = {&node};
  EXPECT_FALSE(uninitialised.AppendSortedNodes(one, 1));
  VertexSet set;
  EXPECT_FALSE(set.AppendSortedNodes(one, -1));
  EXPECT_TRUE(set.AppendSortedNodes(one, 0));
  EXPECT_EQ(set.Count(), 0);
}

}  // namespace
