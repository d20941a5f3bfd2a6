#include "foundation/MShortList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::vector<uint16_t> Values(const MShortList& list) {
  std::vector<uint16_t> values;
  for (const MShortNode* node = list.head; node != nullptr; node = node->next) {
    values.push_back(node->value);
  }
  EXPECT_EQ(values.size(), list.count);
  return values;
}

std::vector<uint16_t> Extras(const MShortList& list) {
  std::vector<uint16_t> extras;
  for (const MShortNode* node = list.head; node != nullptr; node = node->next) {
    extras.push_back(node->extra);
  }
  return extras;
}

struct ShortList {
  MShortList list;
  explicit ShortList(std::vector<uint16_t> values) {
    for (uint16_t v : values) {
      EXPECT_NE(MShortList::Append(&list, v), nullptr);
    }
  }
  ~ShortList() { MShortList::Clear(&list); }
};

// A full list (65535 nodes) linked by hand: appending would walk the chain for every node.
void FillToCapacity(MShortList* list) {
  MShortNode** link = &list->head;
  for (uint32_t i = 0; i < 65535; ++i) {
    MShortNode* node = static_cast<MShortNode*>(std::calloc(1, sizeof(MShortNode)));
    ASSERT_NE(node, nullptr);
    node->value = static_cast<uint16_t>(i);
    *link = node;
    link = &node->next;
  }
  list->count = 65535;
}

TEST(MShortListTest, ValuesCompareUnsigned) {
  ShortList l({});
  for (uint16_t v : {1, 65535, 0, 32768, 1}) {
    ASSERT_NE(MShortList::InsertSorted(&l.list, v), nullptr);
  }
  EXPECT_EQ(Values(l.list), (std::vector<uint16_t>{0, 1, 1, 32768, 65535}));
}

TEST(MShortListTest, InsertSortedReturnsTheNewNodeInFrontOfEqualValues) {
  ShortList l({3, 5, 7});
  MShortNode* oldFive = l.list.head->next;
  MShortNode* node = MShortList::InsertSorted(&l.list, 5);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->value, 5);
  EXPECT_EQ(node->extra, 0);
  EXPECT_EQ(l.list.head->next, node);
  EXPECT_EQ(node->next, oldFive);
}

TEST(MShortListTest, InsertSortedUniqueReturnsNullForAValueAlreadyThere) {
  ShortList l({3, 5, 7});
  EXPECT_EQ(MShortList::InsertSortedUnique(&l.list, 5), nullptr);
  EXPECT_EQ(MShortList::InsertSortedUnique(&l.list, 7), nullptr);
  EXPECT_EQ(Values(l.list), (std::vector<uint16_t>{3, 5, 7}));
  MShortNode* node = MShortList::InsertSortedUnique(&l.list, 65535);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->next, nullptr);
  EXPECT_EQ(Values(l.list), (std::vector<uint16_t>{3, 5, 7, 65535}));
}

TEST(MShortListTest, PairOperationsWriteTheExtraAndCopiesKeepIt) {
  ShortList l({});
  ASSERT_TRUE(MShortList::InsertSortedPair(&l.list, 9, 90));
  ASSERT_TRUE(MShortList::InsertSortedPair(&l.list, 2, 20));
  ASSERT_TRUE(MShortList::AppendPair(&l.list, 1, 10));
  ASSERT_NE(MShortList::Append(&l.list, 4), nullptr);
  EXPECT_EQ(Values(l.list), (std::vector<uint16_t>{2, 9, 1, 4}));
  EXPECT_EQ(Extras(l.list), (std::vector<uint16_t>{20, 90, 10, 0}));

  ShortList copy({6});
  ASSERT_TRUE(MShortList::CopyFrom(&copy.list, l.list));
  EXPECT_EQ(Values(copy.list), Values(l.list));
  EXPECT_EQ(Extras(copy.list), Extras(l.list));

  MShortList* clone = nullptr;
  ASSERT_TRUE(MShortList::Clone(&clone, &l.list));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(Extras(*clone), Extras(l.list));
  MShortList::Clear(clone);
  std::free(clone);
}

TEST(MShortListTest, CopyFromASourceWithCountZeroGivesAnEmptyDestination) {
  ShortList source({1, 2});
  MShortList view = source.list;
  view.count = 0;
  ShortList destination({5, 6});
  ASSERT_TRUE(MShortList::CopyFrom(&destination.list, view));
  EXPECT_EQ(destination.list.head, nullptr);
  EXPECT_EQ(destination.list.count, 0);
}

TEST(MShortListTest, UnionIntervalsComparesUnsigned) {
  const struct {
    std::vector<uint16_t> a, b, expected;
  } cases[] = {
      {{1, 65535}, {2, 3}, {1, 65535}},
      {{40000, 50000}, {10, 40000}, {10, 50000}},
      {{10, 40000}, {40000, 50000}, {10, 40000, 40000, 50000}},
      {{40000, 50000}, {45000, 60000}, {40000, 60000}},
  };
  for (const auto& c : cases) {
    ShortList a(c.a), b(c.b), result({});
    ASSERT_TRUE(MShortList::UnionIntervals(&result.list, &a.list, &b.list));
    EXPECT_EQ(Values(result.list), c.expected);
  }
}

TEST(MShortListTest, AFullListRefusesMoreNodesAndStaysAsItWas) {
  MShortList full;
  FillToCapacity(&full);
  MShortNode* second = full.head->next;
  EXPECT_EQ(MShortList::Append(&full, 1), nullptr);
  EXPECT_EQ(MShortList::InsertSorted(&full, 0), nullptr);
  EXPECT_FALSE(MShortList::InsertSortedPair(&full, 0, 1));
  EXPECT_FALSE(MShortList::AppendPair(&full, 0, 1));
  EXPECT_EQ(full.count, 65535);
  EXPECT_EQ(full.head->value, 0);
  EXPECT_EQ(full.head->next, second);

  ShortList a({1, 2});
  EXPECT_FALSE(MShortList::UnionIntervals(&full, &a.list, nullptr));
  EXPECT_EQ(full.count, 65535);
  EXPECT_EQ(Values(full).size(), 65535u);
  MShortList::Clear(&full);
}

}  // namespace
