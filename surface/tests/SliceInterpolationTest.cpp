#include "surface/calculation/SliceInterpolation.h"

#include <gtest/gtest.h>

#include "imaging/MImage.h"
#include "surface/tests/SliceImageFixtures.h"

namespace {

using Pixels = std::vector<int64_t>;

uint32_t Tag(int32_t position) { return static_cast<uint32_t>(position); }

TEST(InterpolateSliceImages, BlendsLinearlyAtTheOutputsPosition) {
  MImage32 a, b;
  FillImage(a, 1, 5, std::vector<int>{100, -3, 40000, -40000, 7}, Tag(10));
  FillImage(b, 1, 5, std::vector<int>{0, 0, 0, 0, -7}, Tag(0));
  struct Case {
    int32_t z;
    Pixels expected;
  };
  const Case cases[] = {
      {10, {32867, 32764, 65535, 0, 32774}},  // a + 32767, clamped
      {0, {32767, 32767, 32767, 32767, 32760}},
      {1, {32777, 32767, 36767, 28767, 32762}},  // -3 / 10 truncates toward zero
      {5, {32817, 32766, 52767, 12767, 32767}},
      {-10, {32667, 32770, 0, 65535, 32746}},  // beyond b: extrapolated
  };
  for (const Case& c : cases) {
    MImage16 out;
    out.SetPositionTag(Tag(c.z));
    ASSERT_TRUE(InterpolateSliceImages(a, b, &out));
    EXPECT_EQ(out.GetRows(), 1);
    EXPECT_EQ(out.GetColumns(), 5);
    EXPECT_EQ(out.GetPositionTag(), Tag(c.z));
    EXPECT_EQ(PixelsOf(out), c.expected) << "z = " << c.z;
  }
}

TEST(InterpolateSliceImages, HalvesLargePositionDifferencesTogether) {
  // 1 x 2 images: k = 8 + bit length of 2 = 10, so differences above 2^22 are halved. With
  // za - zb = 2^23 and z - zb = 3 one halving gives (b (2^22 - 2) + a) / 2^22: 256 for
  // a = 2^30, where the unhalved 3 a / 2^23 would give 384.
  MImage32 a, b;
  FillImage(a, 1, 2, std::vector<int>{1 << 30, 0}, Tag(1 << 23));
  FillImage(b, 1, 2, std::vector<int>{0, 1000}, Tag(0));
  MImage16 out;
  out.SetPositionTag(Tag(3));
  ASSERT_TRUE(InterpolateSliceImages(a, b, &out));
  EXPECT_EQ(PixelsOf(out), (Pixels{32767 + 256, 32767 + 999}));
}

TEST(InterpolateSliceImages, RefusesEqualPositionsAndUnequalSizes) {
  MImage32 a, b, c;
  FillImage(a, 2, 2, std::vector<int>(4, 1), Tag(4));
  FillImage(b, 2, 2, std::vector<int>(4, 2), Tag(4));
  FillImage(c, 1, 4, std::vector<int>(4, 2), Tag(0));
  MImage16 out;
  FillImage(out, 1, 1, std::vector<int>{77}, Tag(4));
  EXPECT_FALSE(InterpolateSliceImages(a, b, &out));
  EXPECT_FALSE(InterpolateSliceImages(a, c, &out));
  EXPECT_EQ(PixelsOf(out), (Pixels{77}));
}

struct FourSlices {
  MImage32 a, b, c, d;
  FourSlices(std::vector<int> pa, std::vector<int> pb, std::vector<int> pc, std::vector<int> pd) {
    const auto n = static_cast<uint16_t>(pa.size());
    FillImage(a, 1, n, pa, Tag(0));
    FillImage(b, 1, n, pb, Tag(10));
    FillImage(c, 1, n, pc, Tag(20));
    FillImage(d, 1, n, pd, Tag(30));
  }
};

TEST(InterpolateSliceImage, CubicConvolutionLimitedToTheInnerSlices) {
  // At z = 15 the inner weights are 0.5625 and the outer ones -0.0625, all exact in floats.
  FourSlices s({0, 1000, -1000, 0}, {100, 100, 100, -200}, {200, 200, 200, 200},
               {300, 1000, -1000, 0});
  MImage16 out;
  out.SetPositionTag(Tag(15));
  ASSERT_TRUE(InterpolateSliceImage(&out, s.a, s.b, s.c, s.d));
  EXPECT_EQ(PixelsOf(out), (Pixels{
                               32767 + 150,  // 168.75 - 18.75
                               32767 + 100,  // 43.75 limited to b
                               32767 + 200,  // 293.75 limited to c
                               32767 + 0,    // 0
                           }));
}

TEST(InterpolateSliceImage, ReturnsTheInnerSlicesAtTheirPositions) {
  FourSlices s({5, 6}, {-300, 40}, {800, -90}, {1, 2});
  struct Case {
    int32_t z;
    Pixels expected;
  };
  const Case cases[] = {{10, {32767 - 300, 32767 + 40}}, {20, {32767 + 800, 32767 - 90}}};
  for (const Case& c : cases) {
    MImage16 out;
    out.SetPositionTag(Tag(c.z));
    ASSERT_TRUE(InterpolateSliceImage(&out, s.a, s.b, s.c, s.d));
    EXPECT_EQ(PixelsOf(out), c.expected) << "z = " << c.z;
  }
}

TEST(InterpolateSliceImage, APositionOutsideTheInnerSlicesWarnsAndLeavesTheOutput) {
  FourSlices s({1}, {2}, {3}, {4});
  for (int32_t z : {9, 21}) {
    RecordedBoxes boxes;
    MImage16 out;
    FillImage(out, 1, 1, std::vector<int>{1234}, Tag(z));
    EXPECT_FALSE(InterpolateSliceImage(&out, s.a, s.b, s.c, s.d));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Wrong interpolation value."});
    EXPECT_EQ(PixelsOf(out), (Pixels{1234}));
  }
}

TEST(InterpolateSliceImage, CoincidentInnerSlicesGiveTheFirstOfThem) {
  MImage32 a, b, c, d;
  FillImage(a, 1, 1, std::vector<int>{9}, Tag(0));
  FillImage(b, 1, 1, std::vector<int>{-40}, Tag(10));
  FillImage(c, 1, 1, std::vector<int>{60}, Tag(10));
  FillImage(d, 1, 1, std::vector<int>{9}, Tag(20));
  MImage16 out;
  out.SetPositionTag(Tag(10));
  ASSERT_TRUE(InterpolateSliceImage(&out, a, b, c, d));
  EXPECT_EQ(PixelsOf(out), (Pixels{32767 - 40}));
}

TEST(InterpolateDistanceImages, BlendsIntoThirtyTwoBits) {
  MImage32 a;
  MImage16 b;
  FillImage(a, 1, 3, std::vector<int>{-500, 0, 2000000000}, Tag(8));
  FillImage(b, 1, 3, std::vector<int>{65535, 100, 0}, Tag(4));
  struct Case {
    int32_t z;
    Pixels expected;
  };
  const Case cases[] = {
      {8, {-500, 0, 2000000000}},
      {4, {65535, 100, 0}},
      {7, {(65535 * 1 - 500 * 3) / 4, 25, 1500000000}},
      {-4, {(65535 * 12 + 500 * 8) / 4, 300, -2147483648LL}},  // kept to the int32 range
  };
  for (const Case& c : cases) {
    MImage32 out;
    out.SetPositionTag(Tag(c.z));
    ASSERT_TRUE(InterpolateDistanceImages(&out, a, b));
    EXPECT_EQ(PixelsOf(out), c.expected) << "z = " << c.z;
  }
  MImage16 samePosition;
  FillImage(samePosition, 1, 3, std::vector<int>{1, 2, 3}, Tag(8));
  MImage32 out;
  EXPECT_FALSE(InterpolateDistanceImages(&out, a, samePosition));
}

TEST(SubsampleImage, FactorOneKeepsTheSizeWithAnOutsideFrame) {
  MImage32 in;
  std::vector<int> values;
  for (int i = 0; i < 20; ++i) values.push_back(i * 11 - 50);
  FillImage(in, 4, 5, values, Tag(321));
  MImage32 out;
  ASSERT_TRUE(SubsampleImage(&in, &out, 1));
  ASSERT_EQ(out.GetRows(), 4);
  ASSERT_EQ(out.GetColumns(), 5);
  EXPECT_EQ(out.GetPositionTag(), Tag(321));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) {
      const bool frame = r == 0 || c == 0 || r == 3 || c == 4;
      EXPECT_EQ(out.GetPixels()[r * 5 + c], frame ? -32000 : values[r * 5 + c]) << r << ", " << c;
    }
}

TEST(SubsampleImage, InnerPixelsAreBlockMaximaAndLeftoversAreSkipped) {
  // 7 rows x 6 columns by 2: (6 - 2) / 2 + 2 = 4 columns, (7 - 2) / 2 + 2 = 4 rows. Input row 5
  // is left over; input row 6 and column 5 are its frame.
  std::vector<int> values(42, -5);
  auto set = [&](int r, int c, int v) { values[r * 6 + c] = v; };
  set(2, 2, 10);   // block (1, 1): rows 1..2, columns 1..2
  set(1, 3, 20);   // block (1, 2): rows 1..2, columns 3..4
  set(4, 1, -1);   // block (2, 1): rows 3..4, columns 1..2
  set(5, 3, 999);  // left-over row
  set(3, 5, 888);  // input frame column
  MImage32 in;
  FillImage(in, 7, 6, values, Tag(7));
  MImage32 out;
  ASSERT_TRUE(SubsampleImage(&in, &out, 2));
  ASSERT_EQ(out.GetRows(), 4);
  ASSERT_EQ(out.GetColumns(), 4);
  EXPECT_EQ(PixelsOf(out), (Pixels{-32000, -32000, -32000, -32000,  //
                                   -32000, 10, 20, -32000,          //
                                   -32000, -1, -5, -32000,          //
                                   -32000, -32000, -32000, -32000}));
}

TEST(SubsampleImage, MayReplaceItsOwnInput) {
  MImage32 image;
  FillImage(image, 4, 4, std::vector<int>{0, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 0});
  ASSERT_TRUE(SubsampleImage(&image, &image, 2));
  EXPECT_EQ(PixelsOf(image),
            (Pixels{-32000, -32000, -32000, -32000, 4, -32000, -32000, -32000, -32000}));
}

TEST(SubsampleImage, RefusesFactorZeroAndImagesWithoutInnerRows) {
  MImage32 in, out, narrow;
  FillImage(in, 4, 4, std::vector<int>(16, 1));
  FillImage(narrow, 1, 4, std::vector<int>(4, 1));
  FillImage(out, 1, 1, std::vector<int>{5});
  EXPECT_FALSE(SubsampleImage(&in, &out, 0));
  EXPECT_FALSE(SubsampleImage(&narrow, &out, 1));
  EXPECT_EQ(PixelsOf(out), (Pixels{5}));
  MImage32 two;
  FillImage(two, 2, 3, std::vector<int>(6, 1));
  ASSERT_TRUE(SubsampleImage(&two, &out, 5));  // only the frame is left
  EXPECT_EQ(PixelsOf(out), Pixels(4, -32000));
}

}  // namespace
