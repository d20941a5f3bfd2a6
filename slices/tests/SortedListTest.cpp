#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <vector>

#include "slices/formats/MSliceScanInfo.h"
#include "slices/formats/MSortedList.h"

namespace {

std::vector<int32_t> Heights(const MSortedList& list) {
  std::vector<int32_t> z;
  for (const MSliceScanInfo* r = list.First(); r != nullptr; r = MSortedList::Next(r))
    z.push_back(r->z);
  return z;
}

std::vector<int32_t> HeightsBackward(const MSortedList& list) {
  std::vector<int32_t> z;
  for (const MSliceScanInfo* r = list.Last(); r != nullptr; r = MSortedList::Previous(r))
    z.insert(z.begin(), r->z);
  return z;
}

// The list against a set of the heights it should hold, walked both ways and searched.
void ExpectHolds(const MSortedList& list, const std::set<int32_t>& heights) {
  const std::vector<int32_t> expected(heights.begin(), heights.end());
  ASSERT_EQ(Heights(list), expected);
  ASSERT_EQ(HeightsBackward(list), expected);
  ASSERT_EQ(list.Count(), int32_t(expected.size()));
  for (int32_t z : expected) {
    const MSliceScanInfo* r = list.Find(z);
    ASSERT_NE(r, nullptr) << z;
    ASSERT_EQ(r->z, z);
  }
}

}  // namespace

TEST(SliceScanInfo, UnsetSlotsReadFreshAndMemoryGrowsWithSlotsInUse) {
  MSliceScanInfo record(2500);
  EXPECT_EQ(record.Slot(7).markA, 0);
  EXPECT_EQ(record.Slot(7).markB, 1);
  EXPECT_EQ(record.Slot(7).offset, -1);
  EXPECT_TRUE(record.Slot(7).box.IsEmpty());
  EXPECT_TRUE(record.IsEmpty());
  const size_t bare = record.MemoryBytes();

  for (uint16_t slot : {200, 3, 255, 0}) {
    MSliceScanSlot* s = record.EditSlot(slot);
    ASSERT_NE(s, nullptr);
    s->offset = slot * 10;
  }
  EXPECT_EQ(record.EditSlot(256), nullptr);
  EXPECT_EQ(record.Slot(3).offset, 30);
  EXPECT_EQ(record.Slot(255).offset, 2550);
  EXPECT_EQ(record.Slot(0).offset, 0);
  EXPECT_EQ(record.Slot(4).offset, -1);
  EXPECT_FALSE(record.IsEmpty());
  EXPECT_LT(record.MemoryBytes() - bare, 4 * 40u);

  record.ResetSlot(3);
  EXPECT_EQ(record.Slot(3).offset, -1);
  EXPECT_EQ(record.Slot(200).offset, 2000);
}

TEST(SortedList, KeepsHeightsInOrderWhateverTheInsertionOrder) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> height(-100000, 100000);
    MSortedList list;
    std::set<int32_t> heights;
    for (int i = 0; i < 3000; ++i) {
      const int32_t z = i % 7 == 0 ? i * 2500 : height(random);
      MSliceScanInfo* r = list.FindOrInsert(z);
      ASSERT_NE(r, nullptr);
      ASSERT_EQ(r->z, z);
      ASSERT_EQ(list.FindOrInsert(z), r);  // a height is stored once
      heights.insert(z);
    }
    ExpectHolds(list, heights);
    EXPECT_EQ(list.Find(100001), nullptr);
  }
  MSortedList extremes;
  for (int32_t z : {0, INT32_MAX, INT32_MIN, -1, 1}) extremes.FindOrInsert(z);
  ExpectHolds(extremes, {INT32_MIN, -1, 0, 1, INT32_MAX});
}

TEST(SortedList, RemoveKeepsTheIndexRightInEveryBranch) {
  MSortedList list;
  list.Init(2, 4);  // small buckets, so removals empty and shift many of them
  std::set<int32_t> heights;
  for (int32_t z = 0; z < 200; ++z) {
    list.FindOrInsert(z * 10);
    heights.insert(z * 10);
  }
  std::mt19937 random(7);
  int additions = 10;
  while (!heights.empty()) {
    int32_t z;
    switch (heights.size() % 3) {
      case 0:
        z = *heights.begin();  // the first record
        break;
      case 1:
        z = *heights.rbegin();  // the last record
        break;
      default: {
        auto it = heights.begin();
        std::advance(it, random() % heights.size());
        z = *it;
      }
    }
    ASSERT_TRUE(list.Remove(list.Find(z))) << z;
    heights.erase(z);
    ExpectHolds(list, heights);
    // Inserting after a removal still finds the right place.
    if (additions > 0 && heights.size() % 17 == 5) {
      --additions;
      const int32_t added = z + 5;
      list.FindOrInsert(added);
      heights.insert(added);
      ExpectHolds(list, heights);
    }
  }
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);

  MSortedList other;
  MSliceScanInfo* foreign = other.FindOrInsert(10);
  list.FindOrInsert(10);
  EXPECT_FALSE(list.Remove(foreign));
  EXPECT_FALSE(list.Remove(nullptr));
  EXPECT_EQ(list.Count(), 1);
}

TEST(SortedList, ClearEmptiesAndTheListFillsAgain) {
  MSortedList list;
  for (int32_t z = 100; z > 0; --z) list.FindOrInsert(z);
  EXPECT_GT(list.MemoryBytes(), 0u);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.MemoryBytes(), 0u);
  list.FindOrInsert(5);
  list.FindOrInsert(3);
  ExpectHolds(list, {3, 5});
}
