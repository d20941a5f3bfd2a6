/*
 * Checks, on vertices held on the stack, that the list links pointers in the order appended, moves
 * its tail and current node along, and starts afresh after being cleared.
 */
#include "surface/mesh/PointerList.h"

#include <gtest/gtest.h>

#include <vector>

#include "surface/mesh/MVertex.h"

namespace {

TEST(PointerList, KeepsAppendOrderAndEmpties) {
  MVertex a, b, c;
  PointerList<MVertex> list;
  EXPECT_EQ(list.Head(), nullptr);
  // The first vertex comes twice, so merging duplicates would give a count of 3.
  for (MVertex* v : {&a, &b, &c, &a}) {
    ASSERT_TRUE(list.Append(v));
    EXPECT_EQ(list.Tail()->value, v);
    EXPECT_EQ(list.Current(), list.Tail());
  }
  std::vector<const MVertex*> listed;
  for (auto* n = list.Head(); n != nullptr; n = n->next) listed.push_back(n->value);
  EXPECT_EQ(listed, (std::vector<const MVertex*>{&a, &b, &c, &a})) << "no ordering, no merging";
  EXPECT_EQ(list.Count(), 4);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Head(), nullptr);
  EXPECT_EQ(list.Tail(), nullptr);
  EXPECT_EQ(list.Current(), nullptr);
  ASSERT_TRUE(list.Append(&b));
  EXPECT_EQ(list.Head()->value, &b);
}

}  // namespace
