#include "imaging/MaskReslice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "imaging/MImageVolume.h"
#include "imaging/MRasterIterator.h"
#include "imaging/MSegmentation.h"
#include "imaging/tests/MaskEditFixture.h"
#include "scene/MGreyWindow12.h"

namespace {

using namespace maskfixture;

struct Overlay {
  uint8_t addValue = 40;
  uint8_t paletteBase = 200;
  uint32_t activeMask = 0x4;
  uint32_t visibleMask = 0xFFFFFFFF;
  uint16_t activeOnly = 0;
};

// The paint rule, written out bit by bit.
uint8_t Painted(uint8_t pixel, uint32_t bits, const Overlay& o) {
  const uint32_t shown = bits & o.visibleMask;
  if (shown == 0) return pixel;
  if ((shown & o.activeMask) != 0) return uint8_t(pixel + o.addValue);
  if (o.activeOnly != 0) return pixel;
  for (int k = 0; k < 16; ++k)
    if ((shown >> k) & 1u) return uint8_t(o.paletteBase + k);
  return pixel;
}

bool Paint(MSegmentation& s, const MRasterIterator& raster, const Overlay& o, const float p[3],
           const float n[3], const float u[3], const float v[3]) {
  return Reslice(s, raster, o.addValue, o.paletteBase, o.activeMask, o.visibleMask, p, n, u, v,
                 o.activeOnly);
}

struct Raster {
  MNdArray<uint8_t> array;
  MRasterIterator view;

  Raster(uint32_t columns, uint32_t rows) {
    EXPECT_TRUE(array.SetSize(columns, rows, 0));
    EXPECT_TRUE(view.Init(array));
  }
  std::vector<uint8_t> Pixels() const {
    const uint8_t* p = array.GetData();
    return std::vector<uint8_t>(p, p + array.GetElementCount());
  }
  void Fill(const std::vector<uint8_t>& pixels) {
    for (uint32_t i = 0; i < array.GetElementCount(); ++i) array.GetData()[i] = pixels[i];
  }
};

// --- the paint rule ---------------------------------------------------------------------------

TEST(MaskReslice, PaintsEachVoxelByTheOverlayRule) {
  struct Case {
    uint32_t bits, visible, active;
    uint16_t activeOnly;
    uint8_t add, base, pixel, result;
  };
  const Case cases[] = {
      {0x0, 0xFFFF, 0x2, 0, 30, 200, 100, 100},  // no mask
      {0x2, 0x1, 0x2, 0, 30, 200, 100, 100},     // not visible
      {0x2, 0x0, 0x2, 0, 30, 200, 100, 100},     // nothing visible
      {0x2, 0xFFFF, 0x2, 0, 30, 200, 100, 130},  // the active mask brightens
      {0x2, 0xFFFF, 0x2, 0, 10, 200, 250, 4},    // ... modulo 256
      {0x6, 0xFFFF, 0x2, 0, 30, 200, 100, 130},  // any active bit brightens
      {0x6, 0xFFFF, 0x1, 0, 30, 200, 100, 201},  // else the lowest mask's colour
      {0x6, 0xFFFB, 0x2, 0, 30, 200, 100, 130},  // hidden bits do not count
      {0x6, 0xFFFD, 0x2, 0, 30, 200, 100, 202},
      {0x6, 0xFFFF, 0x1, 1, 30, 200, 100, 100},  // only the active mask
      {0x1, 0xFFFF, 0x1, 1, 30, 200, 100, 130},
      {0x10000, 0xFFFFFFFF, 0x1, 0, 30, 200, 100, 100},  // no mask's colour above bit 15
      {0x18000, 0xFFFFFFFF, 0x1, 0, 30, 200, 100, 215},
      {0x200, 0xFFFF, 0x1, 0, 30, 250, 100, 3},           // palette index modulo 256
      {0x10000, 0xFFFFFFFF, 0x10000, 1, 5, 0, 100, 105},  // active bits above 15 brighten
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "bits " << c.bits << " visible " << c.visible
                                    << " active " << c.active);
    MSegmentation s;
    ASSERT_TRUE(s.Create(3, 1, 1, 0, 0, 0));
    ASSERT_TRUE(s.SetSliceOrder(MakeOrder(1, {0})));
    if (c.bits != 0) {
      ASSERT_TRUE(s.GetRow(0, 0)->InsertRun(1, 1, c.bits, 0));
    }
    Raster raster(3, 1);
    raster.Fill({c.pixel, c.pixel, c.pixel});
    const Overlay o{c.add, c.base, c.active, c.visible, c.activeOnly};
    const float p[3] = {0, 0, 0}, n[3] = {0, 0, 1}, u[3] = {3, 0, 0}, v[3] = {0, 1, 0};
    ASSERT_TRUE(Paint(s, raster.view, o, p, n, u, v));
    EXPECT_EQ(raster.Pixels(), (std::vector<uint8_t>{c.pixel, c.result, c.pixel}));
    EXPECT_EQ(c.result, Painted(c.pixel, c.bits, o));
  }
}

// --- the planes, voxel for voxel against the image volume -------------------------------------

constexpr uint16_t kX = 40, kY = 30;
// Irregular positions: eight grid slices over six stored slices.
const std::vector<float> kPositions = {0, 1, 2, 4, 5, 7};
const std::vector<uint32_t> kPalette = {0x1, 0x2, 0x4, 0x8, 0x3, 0x10000, 0x8004, 0x20008};

// A volume whose voxel (x, y, stored slice z) shows 1 + x, 1 + y or 1 + z (axis 0, 1, 2), so
// that three reslices of the same plane name the voxel behind every pixel; 0 is background.
void MakeCoordinateVolume(MImageVolume& volume, int axis) {
  MGreyWindow12 window;
  window.SetRange(0, 255);  // display value = grey value below 256
  const uint16_t slices = uint16_t(kPositions.size());
  ASSERT_TRUE(volume.Create(kX, kY, slices));
  std::vector<uint16_t> pixels(kX);
  uint16_t min = 4096, max = 0;
  for (uint16_t z = 0; z < slices; ++z) {
    ASSERT_TRUE(volume.SetSlicePosition(z, kPositions[z]));
    for (uint16_t y = 0; y < kY; ++y) {
      for (uint16_t x = 0; x < kX; ++x)
        pixels[x] = uint16_t(1 + (axis == 0 ? x : axis == 1 ? y : z));
      ASSERT_EQ(volume.SetRun(y, z, pixels.data(), 0, kX - 1, window, min, max), kX);
    }
  }
  ASSERT_TRUE(volume.BuildSliceGrid());
}

struct Plane {
  const char* what;
  float p[3], n[3], u[3], v[3];
  uint32_t columns, rows;
  bool served;
};

class MaskResliceAlignment : public testing::Test {
 protected:
  void SetUp() override {
    for (int axis = 0; axis < 3; ++axis) MakeCoordinateVolume(volumes_[axis], axis);
    ASSERT_EQ(volumes_[0].GetGridSize(2), 8);
    masks_ = RandomMasks(kX, kY, uint32_t(kPositions.size()), 31, kPalette);
    ASSERT_TRUE(segmentation_.Create(kX, kY, uint16_t(kPositions.size()), 0, 0, 0));
    ASSERT_TRUE(segmentation_.SetSliceOrder(volumes_[0].GetSliceOrder()));
    WriteMasks(segmentation_, masks_, 32);
    for (int i = 0; i < 256; ++i) identity_[i] = uint8_t(i);
  }

  // Paints the plane over grey noise and compares each pixel with the rule applied to the voxel
  // the image volume shows there. `prepare` turns the raster views the same way before the call.
  void Check(const Plane& plane, const Overlay& o, void (*prepare)(MRasterIterator&) = nullptr) {
    SCOPED_TRACE(plane.what);
    std::vector<Raster> coordinates;
    bool volumeServed = true;
    for (int axis = 0; axis < 3; ++axis) {
      coordinates.emplace_back(plane.columns, plane.rows);
      if (prepare != nullptr) prepare(coordinates.back().view);
      volumeServed = volumes_[axis].Reslice(coordinates.back().view, identity_, plane.p, plane.n,
                                            plane.u, plane.v, 1.0f) &&
                     volumeServed;
    }
    ASSERT_EQ(volumeServed, plane.served) << "the image volume's answer";

    Raster overlay(plane.columns, plane.rows);
    Noise noise(uint32_t(plane.columns * 131 + plane.rows));
    std::vector<uint8_t> grey(plane.columns * plane.rows);
    for (uint8_t& g : grey) g = uint8_t(noise.Next(256));
    overlay.Fill(grey);
    if (prepare != nullptr) prepare(overlay.view);
    EXPECT_EQ(Paint(segmentation_, overlay.view, o, plane.p, plane.n, plane.u, plane.v),
              plane.served);
    const std::vector<uint8_t> painted = overlay.Pixels();
    if (!plane.served) {
      EXPECT_EQ(painted, grey);
      return;
    }
    const std::vector<uint8_t> xs = coordinates[0].Pixels(), ys = coordinates[1].Pixels(),
                               zs = coordinates[2].Pixels();
    uint32_t voxels = 0, changed = 0;
    for (size_t i = 0; i < grey.size(); ++i) {
      uint8_t expected = grey[i];
      if (xs[i] != 0) {
        ++voxels;
        expected = Painted(grey[i], masks_.At(xs[i] - 1u, ys[i] - 1u, zs[i] - 1u), o);
      }
      changed += expected != grey[i];
      ASSERT_EQ(painted[i], expected) << "pixel " << i % plane.columns << "," << i / plane.columns;
    }
    EXPECT_GT(voxels, 0u);
    EXPECT_GT(changed, 0u);
  }

  MImageVolume volumes_[3];
  MSegmentation segmentation_;
  DenseMasks masks_;
  uint8_t identity_[256];
};

const Plane kPlanes[] = {
    {"axial", {0, 0, 2.7f}, {0, 0, 1}, {40, 0, 0}, {0, 30, 0}, 40, 30, true},
    {"axial, raster larger than the slice",
     {0, 0, 7},
     {0, 0, 1},
     {40, 0, 0},
     {0, 30, 0},
     50,
     36,
     true},
    {"axial, raster smaller than the slice",
     {0, 0, 5},
     {0, 0, 1},
     {40, 0, 0},
     {0, 30, 0},
     17,
     9,
     true},
    {"coronal", {0, 12.5f, 0}, {0, -1, 0}, {40, 0, 0}, {0, 0, 8}, 40, 8, true},
    {"coronal, raster larger", {0, 29, 0}, {0, -1, 0}, {40, 0, 0}, {0, 0, 8}, 44, 11, true},
    {"sagittal", {17.2f, 0, 0}, {1, 0, 0}, {0, 30, 0}, {0, 0, 8}, 30, 8, true},
    {"sagittal, raster larger", {39, 0, 0}, {1, 0, 0}, {0, 30, 0}, {0, 0, 8}, 33, 10, true},
    {"n = (0, 1, 0) is a line in the slice plane",
     {3, 5, 1},
     {0, 1, 0},
     {20, 7, 0},
     {0, 0, 5},
     24,
     6,
     true},
    {"slice-plane line given backwards",
     {20, 5, 0},
     {0.3f, 0.9f, 0},
     {-10, 4, 0},
     {0, 0, 8},
     12,
     8,
     true},
    {"steep falling slice-plane line",
     {2.5f, 25.5f, 0},
     {0.9f, 0.2f, 0},
     {5, -20, 0},
     {0, 0, 8},
     22,
     8,
     true},
    {"diagonal slice-plane line",
     {4.7f, 4.2f, 2},
     {-0.7f, 0.7f, 0},
     {10, 10, 0},
     {0, 0, 3},
     12,
     4,
     true},
    {"shallow line in (x, z)", {2, 4, 1}, {0.6f, 0, 0.8f}, {30, 0, 5}, {0, 10, 0}, 32, 12, true},
    {"falling line in (x, z)",
     {2, 4, 6.5f},
     {0.6f, 0, 0.8f},
     {30, 0, -5},
     {0, 10, 0},
     32,
     10,
     true},
    {"steep line in (x, z) given backwards",
     {30.5f, 0, 1},
     {0.6f, 0, 0.8f},
     {-3, 0, 6},
     {0, 20, 0},
     8,
     20,
     true},
    {"line in (y, z)", {5, 2, 0.5f}, {0, 0.6f, 0.8f}, {0, 25, 6}, {12, 0, 0}, 27, 12, true},
    {"line in (y, z) given backwards",
     {5, 25, 1},
     {0, 0.6f, 0.8f},
     {0, -20, 4},
     {12, 0, 0},
     22,
     12,
     true},
    {"diagonal line in (y, z)",
     {0, 1.3f, 1.6f},
     {0, 0.6f, 0.8f},
     {0, 6, 6},
     {40, 0, 0},
     8,
     40,
     true},
    {"line leaving the volume", {2, 4, 1}, {0, 1, 0}, {100, 0, 0}, {0, 0, 2}, 64, 4, false},
    {"rows past the grid", {2, 4, 3}, {0, 1, 0}, {10, 0, 0}, {0, 0, 9}, 12, 12, false},
    {"axial slice past the grid", {0, 0, 8}, {0, 0, 1}, {40, 0, 0}, {0, 30, 0}, 40, 30, false},
    {"coronal row past the volume", {0, 30, 0}, {0, -1, 0}, {40, 0, 0}, {0, 0, 8}, 40, 8, false},
    {"sagittal column before the volume",
     {-1, 0, 0},
     {1, 0, 0},
     {0, 30, 0},
     {0, 0, 8},
     30,
     8,
     false},
    {"a plane in general position", {2, 2, 2}, {1, 1, 1}, {10, 0, 0}, {0, 10, 0}, 10, 10, false},
    {"a start that is not a number", {NAN, 2, 2}, {0, 1, 0}, {10, 0, 0}, {0, 0, 2}, 10, 2, false},
};

TEST_F(MaskResliceAlignment, PaintsTheVoxelUnderEveryGreyPixel) {
  for (const Plane& plane : kPlanes) Check(plane, Overlay{});
}

TEST_F(MaskResliceAlignment, PaintsOnlyTheActiveMaskWhenAsked) {
  Overlay o;
  o.activeOnly = 1;
  o.visibleMask = 0x1000D;
  for (const Plane& plane : kPlanes) Check(plane, o);
}

TEST_F(MaskResliceAlignment, FollowsTurnedRasterViews) {
  auto reverseRows = [](MRasterIterator& view) { ASSERT_TRUE(view.ReverseAxis(1)); };
  auto exchange = [](MRasterIterator& view) {
    const uint32_t order[2] = {1, 0};
    ASSERT_TRUE(view.PermuteAxes(order));
  };
  Check(kPlanes[0], Overlay{}, reverseRows);
  Check(kPlanes[8], Overlay{}, reverseRows);
  Check(
      {"axial into an exchanged view", {0, 0, 3}, {0, 0, 1}, {40, 0, 0}, {0, 30, 0}, 30, 40, true},
      Overlay{}, exchange);
  Check({"(y, z) line into an exchanged view",
         {5, 2, 0.5f},
         {0, 0.6f, 0.8f},
         {0, 25, 6},
         {12, 0, 0},
         12,
         27,
         true},
        Overlay{}, exchange);
}

TEST(MaskReslice, PaintsNothingWithoutSliceMapsOrArguments) {
  MSegmentation s;
  ASSERT_TRUE(s.Create(4, 4, 2, 0, 0, 0));
  ASSERT_TRUE(s.GetRow(1, 0)->InsertRun(0, 3, 0x1, 0));
  Raster raster(4, 4);
  raster.Fill(std::vector<uint8_t>(16, 9));
  const float p[3] = {0, 0, 0}, n[3] = {0, 0, 1}, u[3] = {4, 0, 0}, v[3] = {0, 4, 0};
  EXPECT_FALSE(Paint(s, raster.view, Overlay{}, p, n, u, v));
  ASSERT_TRUE(s.SetSliceOrder(MakeOrder(2, {0, 1})));
  EXPECT_FALSE(Paint(s, raster.view, Overlay{}, nullptr, n, u, v));
  EXPECT_FALSE(Paint(s, raster.view, Overlay{}, p, nullptr, u, v));
  EXPECT_FALSE(Paint(s, raster.view, Overlay{}, p, n, nullptr, v));
  EXPECT_FALSE(Paint(s, raster.view, Overlay{}, p, n, u, nullptr));
  EXPECT_FALSE(Paint(s, MRasterIterator(), Overlay{}, p, n, u, v));
  EXPECT_EQ(raster.Pixels(), std::vector<uint8_t>(16, 9));

  // A grid slice without a stored slice behind it.
  ASSERT_TRUE(s.SetSliceOrder(MakeOrder(2, {0, 1, 5})));
  EXPECT_FALSE(Paint(s, raster.view, Overlay{}, p, n, u, v));
  EXPECT_EQ(raster.Pixels(), std::vector<uint8_t>(16, 9));

  ASSERT_TRUE(s.SetSliceOrder(MakeOrder(2, {0, 1})));
  EXPECT_TRUE(Paint(s, raster.view, Overlay{}, p, n, u, v));
  EXPECT_EQ(raster.Pixels()[4], 200);
}

}  // namespace
