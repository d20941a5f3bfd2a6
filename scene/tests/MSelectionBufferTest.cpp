// The layered fragment buffer on plain arrays, and against a naive reference on random scenes.
#include "scene/raster/MSelectionBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "scene/raster/MZBuffer.h"
#include "scene/tests/RasterFixtures.h"

namespace {

using Fragment = MSelectionBuffer::Fragment;

// A COLORREF with an opacity of 0 … 31 in its top five bits.
uint32_t Value(uint32_t red, uint32_t green, uint32_t blue, uint32_t opacity = 0) {
  return red | (green << 8) | (blue << 16) | (opacity << 27);
}

// The frame pixel of red, green, blue: blue, green, red, 0 in memory.
uint32_t Pixel(uint32_t red, uint32_t green, uint32_t blue) {
  return blue | (green << 8) | (red << 16);
}

std::vector<float> Depths(const MSelectionBuffer& buffer, int32_t x, int32_t y) {
  std::vector<float> depths;
  const Fragment* list = buffer.CellList(x, y);
  for (int32_t k = 0; k < buffer.Layers(); ++k) depths.push_back(list[k].depth);
  return depths;
}

std::vector<uint32_t> Values(const MSelectionBuffer& buffer, int32_t x, int32_t y) {
  std::vector<uint32_t> values;
  const Fragment* list = buffer.CellList(x, y);
  for (int32_t k = 0; k < buffer.Layers(); ++k) values.push_back(list[k].value);
  return values;
}

const float kNone = -FLT_MAX;

TEST(MSelectionBuffer, SizesClearsAndDepthReadBack) {
  MSelectionBuffer buffer;
  EXPECT_FALSE(buffer.Reallocate(0, 5, 3));
  EXPECT_FALSE(buffer.Reallocate(5, 5, 0));
  EXPECT_FALSE(buffer.Reallocate(50000, 50000, 1));
  EXPECT_FALSE(buffer.Reallocate(40000, 40000, 3));
  EXPECT_EQ(buffer.Width(), 0);
  EXPECT_EQ(buffer.GetDepth(0, 0), kNone);
  ASSERT_TRUE(buffer.Reallocate(6, 4, 3));
  buffer.Clear(Value(1, 2, 3));
  EXPECT_EQ(buffer.GetDepth(2, 2), kNone);
  EXPECT_EQ(buffer.GetDepth(6, 0), kNone);
  EXPECT_EQ(buffer.GetDepth(uint32_t(-1), 0), kNone);
  buffer.ClearToDepth(4.0f);
  EXPECT_EQ(buffer.GetDepth(2, 2), 4.0f);
  EXPECT_EQ(buffer.GetDepth(0, 4), kNone);
  EXPECT_EQ(buffer.Range().min, 4.0f);
  EXPECT_EQ(buffer.Range().max, 4.0f);
  // A fragment behind the cleared depth is not kept, a nearer one takes the first entry.
  EXPECT_EQ(buffer.InsertFragment(0, 3.0f), nullptr);
  ASSERT_NE(buffer.InsertFragment(0, 6.0f), nullptr);
  EXPECT_EQ(Depths(buffer, 0, 0), (std::vector<float>{6, kNone, kNone}));
  EXPECT_EQ(buffer.ListCount(), 1u);
  // Every clear empties every cell.
  buffer.ClearToDepth(1.0f);
  EXPECT_EQ(buffer.ListCount(), 0u);
  EXPECT_EQ(buffer.GetDepth(0, 0), 1.0f);
  // A cleared depth below −FLT_MAX or not a number is that of nothing drawn: −FLT_MAX is never
  // kept.
  for (const float odd :
       {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    buffer.ClearToDepth(odd);
    EXPECT_EQ(buffer.GetDepth(0, 0), kNone);
    EXPECT_EQ(buffer.InsertFragment(0, kNone), nullptr);
    EXPECT_NE(buffer.InsertFragment(0, -1e30f), nullptr);
    EXPECT_TRUE(buffer.Range().IsEmpty());
  }
  buffer.FreeCells();
  EXPECT_EQ(buffer.Width(), 0);
}

TEST(MSelectionBuffer, InsertionKeepsTheNearestFragmentsInOrder) {
  const struct {
    std::vector<float> inserted;
    std::vector<bool> kept;
    std::vector<float> depths;
    std::vector<uint32_t> values;  // the number of the insertion that each entry holds
  } cases[] = {
      {{5, 7, 6, 1}, {true, true, true, false}, {7, 6, 5}, {2, 3, 1}},
      // An equal depth goes behind the one already there …
      {{5, 5}, {true, true}, {5, 5, kNone}, {1, 2, 0}},
      {{7, 6, 5, 6}, {true, true, true, true}, {7, 6, 6}, {1, 2, 4}},
      // … and is dropped when it would come last in a full list.
      {{7, 6, 5, 5}, {true, true, true, false}, {7, 6, 5}, {1, 2, 3}},
      {{7, 6, 5, 9}, {true, true, true, true}, {9, 7, 6}, {4, 1, 2}},
      // Depths never kept, into an empty cell or a list.
      {{kNone}, {false}, {kNone, kNone, kNone}, {0, 0, 0}},
      {{-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 2,
        std::numeric_limits<float>::quiet_NaN(), kNone},
       {false, false, true, false, false},
       {2, kNone, kNone},
       {3, 0, 0}},
  };
  for (const auto& c : cases) {
    MSelectionBuffer buffer;
    ASSERT_TRUE(buffer.Reallocate(4, 1, 3));
    buffer.Clear(0);
    for (size_t i = 0; i < c.inserted.size(); ++i) {
      uint32_t* word = buffer.InsertFragment(1, c.inserted[i]);
      EXPECT_EQ(word != nullptr, c.kept[i]) << i;
      if (word != nullptr) *word = uint32_t(i + 1);
    }
    EXPECT_EQ(Depths(buffer, 1, 0), c.depths);
    EXPECT_EQ(Values(buffer, 1, 0), c.values);
    // Only a kept fragment gives a cell its list.
    EXPECT_EQ(buffer.ListCount(), c.depths[0] == kNone ? 0u : 1u);
  }
}

TEST(MSelectionBuffer, PointsSegmentsAndTriangles) {
  MSelectionBuffer buffer;
  ASSERT_TRUE(buffer.Reallocate(12, 8, 3));
  buffer.Clear(0);
  // The centre of a point receives a fragment from each arm.
  ASSERT_TRUE(buffer.RasterisePoint({3.5f, 2.5f, 1}, 7, 2));
  EXPECT_EQ(Depths(buffer, 3, 2), (std::vector<float>{1, 1, kNone}));
  EXPECT_EQ(Depths(buffer, 4, 2), (std::vector<float>{1, kNone, kNone}));
  EXPECT_EQ(Depths(buffer, 3, 3), (std::vector<float>{1, kNone, kNone}));
  EXPECT_EQ(buffer.ListCount(), 5u);
  EXPECT_FALSE(buffer.RasterisePoint({12, 2, 1}, 7, 2));
  EXPECT_FALSE(buffer.RasterisePoint({std::numeric_limits<float>::quiet_NaN(), 2, 1}, 7, 2));

  // Segments lie 2.0 in front: a horizontal one draws both end columns, (0, 0)–(10, 1) two
  // runs of five, and ends in one pixel nothing.
  buffer.Clear(0);
  ASSERT_TRUE(buffer.RasteriseSegment({2, 5, 1}, {7, 5, 1}, 7));
  for (int32_t x = 0; x < 12; ++x) {
    EXPECT_EQ(buffer.GetDepth(x, 5), x >= 2 && x <= 7 ? 3.0f : kNone) << x;
  }
  buffer.Clear(0);
  ASSERT_TRUE(buffer.RasteriseSegment({0, 0, 0}, {10, 1, 0}, 7));
  for (int32_t x = 0; x < 12; ++x) {
    EXPECT_EQ(buffer.GetDepth(x, 0), x < 5 ? 2.0f : kNone) << x;
    EXPECT_EQ(buffer.GetDepth(x, 1), x >= 5 && x < 10 ? 2.0f : kNone) << x;
  }
  buffer.Clear(0);
  ASSERT_TRUE(buffer.RasteriseSegment({4.2f, 3.1f, 0}, {4.9f, 3.8f, 0}, 7));
  EXPECT_EQ(buffer.ListCount(), 0u);
  EXPECT_FALSE(buffer.RasteriseSegment({-5, 1, 0}, {-1, 6, 0}, 7));

  // A middle vertex on the long edge draws nothing; a triangle's first pixel per span takes the
  // first value.
  EXPECT_FALSE(buffer.PrepareTriangle({0, 0, 0}, {4, 4, 0}, {8, 8, 0}));
  ASSERT_TRUE(buffer.PrepareTriangle({0, -1, 1}, {12, 3, 1}, {0, 9, 1}));
  buffer.FillSpans(5, 6);
  EXPECT_EQ(Values(buffer, 0, 3)[0], 5u);
  EXPECT_EQ(Values(buffer, 1, 3)[0], 6u);
}

TEST(MSelectionBuffer, ClippedPrimitivesKeepWhatLiesBehindThePlane) {
  MSelectionBuffer buffer;
  ASSERT_TRUE(buffer.Reallocate(12, 8, 3));
  buffer.Clear(0);
  EXPECT_FALSE(buffer.RasterisePointClipped({3, 3, 6}, 7, 1, 5.5f, 0, 0));
  EXPECT_TRUE(buffer.RasterisePointClipped({3, 3, 6}, 7, 1, 6.0f, 0, 0));
  EXPECT_EQ(buffer.ListCount(), 1u);
  // The plane 5 − x/2 and a segment at depth 2: kept for x < 6, with the bias added after the
  // test.
  buffer.Clear(0);
  ASSERT_TRUE(buffer.RasteriseSegmentClipped({0, 3, 2}, {11, 3, 2}, 7, 5, -0.5f, 0));
  for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(buffer.GetDepth(x, 3), x < 6 ? 4.0f : kNone) << x;
  // The plane z = 5 over a triangle of depth x.
  buffer.Clear(0);
  ASSERT_TRUE(buffer.PrepareTriangle({0, -1, 0}, {12, 3.5f, 12}, {0, 9, 0}));
  buffer.FillSpansClipped(7, 7, 5, 0, 0);
  for (int32_t x = 0; x < 12; ++x) {
    EXPECT_EQ(buffer.GetDepth(x, 3), x < 5 ? float(x) : kNone) << x;
  }
}

TEST(MSelectionBuffer, ResolveBlendsFromTheFront) {
  MSelectionBuffer buffer;
  ASSERT_TRUE(buffer.Reallocate(5, 1, 3));
  std::vector<uint32_t> pixels(5, 0xDEADBEEF);
  // Nothing drawn: the background colour everywhere.
  buffer.Clear(Value(0x33, 0x22, 0x11));
  buffer.Resolve(pixels.data());
  EXPECT_EQ(pixels, std::vector<uint32_t>(5, Pixel(0x33, 0x22, 0x11)));
  // A point in the last cell makes the frame one with fragments.
  ASSERT_TRUE(buffer.RasterisePoint({4, 0, 0}, Value(1, 2, 3, 31), 0));

  const auto put = [&](uint32_t cell, float depth, uint32_t value) {
    uint32_t* word = buffer.InsertFragment(cell, depth);
    ASSERT_NE(word, nullptr);
    *word = value;
  };
  // Cell 0: an opaque front fragment alone decides (31/32 ≥ 0.96). Cell 1: two of opacity 0
  // average. Cell 2: half opacity over black: 255 / 1.5.
  put(0, 2, Value(200, 0, 0, 31));
  put(0, 1, Value(0, 0, 200, 31));
  put(1, 2, Value(100, 0, 0));
  put(1, 1, Value(0, 0, 200));
  put(2, 2, Value(255, 255, 255, 16));
  put(2, 1, Value(0, 0, 0, 31));
  buffer.Resolve(pixels.data());
  const std::vector<uint32_t> want = {Pixel(200, 0, 0), Pixel(50, 0, 100), Pixel(170, 170, 170),
                                      Pixel(0x33, 0x22, 0x11), Pixel(1, 2, 3)};
  EXPECT_EQ(pixels, want);
}

TEST(MSelectionBuffer, DepthCuedResolve) {
  MSelectionBuffer buffer;
  ASSERT_TRUE(buffer.Reallocate(3, 1, 3));
  buffer.Clear(Value(9, 9, 9));
  std::vector<uint32_t> pixels(3, 0);
  // A frame of points alone: the points widen the range, so they show.
  ASSERT_TRUE(buffer.RasterisePoint({0, 0, 10}, Value(200, 100, 40), 0));
  ASSERT_TRUE(buffer.RasterisePoint({1, 0, 0}, Value(200, 100, 40), 0));
  buffer.Resolve(pixels.data());
  EXPECT_EQ(pixels,
            (std::vector<uint32_t>{Pixel(200, 100, 40), Pixel(200, 100, 40), Pixel(9, 9, 9)}));
  // The nearest keeps its colour, the farthest is darkened to the minimum intensity.
  buffer.ResolveDepthCued(pixels.data(), 0.5f);
  EXPECT_EQ(pixels,
            (std::vector<uint32_t>{Pixel(200, 100, 40), Pixel(100, 50, 20), Pixel(9, 9, 9)}));
  // Equal depths: the factor 1.
  buffer.Clear(Value(9, 9, 9));
  ASSERT_TRUE(buffer.RasterisePoint({0, 0, 3}, Value(200, 100, 40), 0));
  ASSERT_TRUE(buffer.RasterisePoint({1, 0, 3}, Value(20, 10, 4), 0));
  buffer.ResolveDepthCued(pixels.data(), 0.5f);
  EXPECT_EQ(pixels, (std::vector<uint32_t>{Pixel(200, 100, 40), Pixel(20, 10, 4), Pixel(9, 9, 9)}));
}

// Random scenes of triangles: every cell holds the first K of all the fragments drawn on it,
// sorted by depth from the front with equal depths in the order drawn; the front depth is the
// render buffer's depth of the same triangles, and the composite that of the reference lists.
TEST(MSelectionBuffer, RandomScenesMatchANaiveReference) {
  const int32_t width = 40, height = 30, layers = 3;
  std::mt19937 random(29);
  std::uniform_real_distribution<float> across(-8, 48), depth(-5, 5), small(-1.5f, 1.5f);
  std::uniform_int_distribution<uint32_t> colour(1, 0xFFFFFF), opacity(0, 31);
  for (int scene = 0; scene < 25; ++scene) {
    struct Drawn {
      Point3f a, b, c;
      uint32_t first, value;
    };
    std::vector<Drawn> triangles;
    for (int t = 0; t < 60; ++t) {
      Drawn d;
      if (t > 0 && t % 6 == 0) {
        d = triangles[random() % triangles.size()];  // the same fragments again: ties
      } else {
        d.a = {across(random), across(random), depth(random)};
        d.b = {across(random), across(random), depth(random)};
        d.c = {across(random), across(random), depth(random)};
        if (t % 5 == 0) {  // a sliver
          d.b = {d.a.x + small(random), d.a.y + small(random), d.a.z};
        }
      }
      d.value = colour(random) | (opacity(random) << 27);
      d.first = t % 4 == 0 ? (colour(random) | (31u << 27)) : d.value;
      triangles.push_back(d);
    }
    const bool toDepth = scene % 5 == 4;
    MSelectionBuffer buffer;
    ASSERT_TRUE(buffer.Reallocate(width, height, layers));
    Frame all(width, height);
    if (toDepth) {
      buffer.ClearToDepth(-1.0f);
      all.Buffer().Clear(-1.0f);
    } else {
      buffer.Clear(Value(10, 20, 30));
    }
    std::vector<std::vector<Fragment>> reference(size_t(width) * height);
    for (const Drawn& d : triangles) {
      if (buffer.PrepareTriangle(d.a, d.b, d.c)) buffer.FillSpans(d.first, d.value);
      all.Triangle(d.a, d.b, d.c, 1);
      // The fragments of the triangle alone, from the render buffer.
      Frame alone(width, height);
      if (!alone.Buffer().PrepareTriangle(d.a, d.b, d.c)) continue;
      alone.Buffer().FillSpansRGB(d.first, d.value);
      for (int32_t i = 0; i < width * height; ++i) {
        const float z = alone.Depths()[size_t(i)];
        if (z > (toDepth ? -1.0f : kNone) || (!reference[size_t(i)].empty() && z > kNone)) {
          reference[size_t(i)].push_back({z, alone.RgbPixels()[size_t(i)]});
        }
      }
    }
    EXPECT_EQ(buffer.Range().min, all.Buffer().Range().min);
    EXPECT_EQ(buffer.Range().max, all.Buffer().Range().max);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        std::vector<Fragment>& all_ = reference[size_t(y) * width + x];
        std::stable_sort(all_.begin(), all_.end(),
                         [](const Fragment& p, const Fragment& q) { return p.depth > q.depth; });
        const Fragment* list = buffer.CellList(x, y);
        for (int32_t k = 0; k < layers; ++k) {
          const bool has = size_t(k) < all_.size();
          ASSERT_EQ(list[k].depth, has ? all_[size_t(k)].depth : (k == 0 && toDepth ? -1 : kNone))
              << "scene " << scene << " at " << x << "," << y << " entry " << k;
          if (has) {
            ASSERT_EQ(list[k].value, all_[size_t(k)].value);
          }
        }
        ASSERT_EQ(buffer.GetDepth(x, y), all.Buffer().GetDepth(x, y));
      }
    }
    std::vector<uint32_t> pixels(size_t(width) * height);
    buffer.Resolve(pixels.data());
    for (size_t i = 0; i < pixels.size(); ++i) {
      const std::vector<Fragment>& list = reference[i];
      if (list.empty()) continue;
      double opacity = 0, weights = 0, sums[3] = {0, 0, 0};
      for (size_t k = 0; k < list.size() && k < size_t(layers); ++k) {
        const double w = 1 - opacity;
        for (int channel = 0; channel < 3; ++channel) {
          sums[channel] += w * double((list[k].value >> (8 * channel)) & 0xFF);
        }
        weights += w;
        opacity += double(list[k].value >> 27) / 32;
        if (opacity >= 0.96) break;
      }
      ASSERT_EQ(pixels[i], Pixel(uint32_t(sums[0] / weights), uint32_t(sums[1] / weights),
                                 uint32_t(sums[2] / weights)))
          << "scene " << scene << " pixel " << i;
    }
  }
}

}  // namespace
