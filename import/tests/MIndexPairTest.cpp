#include "import/MIndexPair.h"

#include <gtest/gtest.h>

namespace {

TEST(MIndexPairTest, SetRevertAndToggle) {
  MIndexPair pair(3);
  EXPECT_EQ(pair.GetCurrent(), 3);
  EXPECT_EQ(pair.Revert(), 3) << "both start as the one value";
  EXPECT_EQ(pair.Set(7), 3) << "Set answers the old current";
  EXPECT_EQ(pair.GetCurrent(), 7);
  EXPECT_EQ(pair.Revert(), 3);
  EXPECT_EQ(pair.GetCurrent(), 3);

  // A different value acts as Set (answering the old current); the current value swaps.
  MIndexPair toggled(1);
  EXPECT_EQ(toggled.Toggle(5), 1);
  EXPECT_EQ(toggled.GetCurrent(), 5);
  EXPECT_EQ(toggled.Toggle(5), 1) << "the same value swaps back";
  EXPECT_EQ(toggled.Toggle(1), 5);
  EXPECT_EQ(toggled.GetCurrent(), 5);
  EXPECT_EQ(toggled.Revert(), 1);
  EXPECT_EQ(MIndexPair(65535).Set(0), 65535);
}

}  // namespace
