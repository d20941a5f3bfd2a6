/*
 * Checks that the plain name "a" counts as a relative part.
 */
#include "setup/SetupPaths.h"

#include <gtest/gtest.h>

TEST(SetupPathsTest, Placeholder) { EXPECT_TRUE(vx::setup::IsRelativePart("a")); }
