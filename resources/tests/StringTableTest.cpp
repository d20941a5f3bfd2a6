/*
 * Checks that the lookup finds the text of a present id and gives nullptr for two absent ones.
 */
#include "resources/StringTable.h"

#include <gtest/gtest.h>

#include <string>

TEST(StringTable, FindsKnownIdsAndNothingElse) {
  // A null result must stop the test here, because the next line builds a std::string from it.
  ASSERT_NE(vx::resources::FindString(61465), nullptr);
  EXPECT_EQ(std::string(vx::resources::FindString(61465)).substr(0, 21), "There is no active ma");
  EXPECT_EQ(vx::resources::FindString(0), nullptr);
  EXPECT_EQ(vx::resources::FindString(61467), nullptr);
}
