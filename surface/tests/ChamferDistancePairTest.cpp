// The walk over two images at once gives what two single propagations give, pixel for pixel,
// on images of every small width and height, with values that tie in magnitude often.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "imaging/MImage.h"
#include "surface/calculation/ChamferDistance.h"

namespace {

// Distances as a decoded 3DD slice holds them: band values, many of equal magnitude and either
// sign, among unknown ones of either sign.
std::vector<int32_t> RandomDistances(size_t count, std::mt19937& random) {
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int32_t> band(-127, 127);
  std::uniform_int_distribution<int32_t> tie(-3, 3);
  std::vector<int32_t> v(count);
  for (int32_t& value : v) {
    const int k = kind(random);
    value = k < 4 ? 32000 : k < 5 ? -32000 : k < 8 ? band(random) : tie(random) * 41;
  }
  return v;
}

// An image of its own holding the values.
std::unique_ptr<MImage32> Image(uint16_t rows, uint16_t columns, const std::vector<int32_t>& v) {
  auto image = std::make_unique<MImage32>();
  EXPECT_TRUE(image->Allocate(rows, columns));
  std::copy(v.begin(), v.end(), image->GetPixels());
  return image;
}

std::vector<int32_t> Pixels(const MImage32& image) {
  return std::vector<int32_t>(image.GetPixels(), image.GetPixels() + image.GetPixelCount());
}

// ChamferDistancePair against ChamferDistance twice on the same values.
void ExpectSameAsTwoPropagations(uint16_t rows, uint16_t columns, int32_t edge1, int32_t diagonal1,
                                 int32_t edge2, int32_t diagonal2, std::mt19937& random) {
  const std::vector<int32_t> v1 = RandomDistances(size_t(rows) * columns, random);
  const std::vector<int32_t> v2 = RandomDistances(size_t(rows) * columns, random);
  auto first = Image(rows, columns, v1), second = Image(rows, columns, v2);
  auto expected1 = Image(rows, columns, v1), expected2 = Image(rows, columns, v2);
  ChamferDistance(expected1.get(), edge1, diagonal1);
  ChamferDistance(expected2.get(), edge2, diagonal2);
  ASSERT_TRUE(ChamferDistancePair(*first, edge1, diagonal1, *second, edge2, diagonal2));
  EXPECT_EQ(Pixels(*first), Pixels(*expected1)) << rows << " x " << columns << ", " << edge1;
  EXPECT_EQ(Pixels(*second), Pixels(*expected2)) << rows << " x " << columns << ", " << edge2;
}

TEST(ChamferDistancePair, GivesWhatTwoSinglePropagationsGive) {
  std::mt19937 random(5150);
  struct Steps {
    int32_t edge1, diagonal1, edge2, diagonal2;
  };
  const Steps steps[] = {{100, 141, -100, -141}, {3, 4, 3, 4}, {-100, -141, 100, 141}};
  for (uint16_t rows = 1; rows <= 9; ++rows)
    for (uint16_t columns = 1; columns <= 11; ++columns)
      for (const Steps& s : steps)
        ExpectSameAsTwoPropagations(rows, columns, s.edge1, s.diagonal1, s.edge2, s.diagonal2,
                                    random);
  ExpectSameAsTwoPropagations(512, 512, 100, 141, -100, -141, random);
}

TEST(ChamferDistancePair, RefusesImagesWithoutPixelsOrOfOtherSizes) {
  MImage32 empty;
  std::vector<int32_t> values(12, 32000);
  values[5] = 7;
  auto a = Image(3, 4, values), b = Image(4, 3, values), c = Image(3, 4, values);
  EXPECT_FALSE(ChamferDistancePair(*a, 100, 141, *b, -100, -141));
  EXPECT_FALSE(ChamferDistancePair(*a, 100, 141, empty, -100, -141));
  EXPECT_FALSE(ChamferDistancePair(empty, 100, 141, *c, -100, -141));
  EXPECT_EQ(Pixels(*a), values);
  EXPECT_EQ(Pixels(*b), values);
  EXPECT_TRUE(ChamferDistancePair(*a, 100, 141, *c, -100, -141));
  EXPECT_EQ(Pixels(*a)[0], 7 + 141);
}

}  // namespace
