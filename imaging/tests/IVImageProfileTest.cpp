// The grey-value profile: sampling along lines inside, across and outside an image, drawing and
// hitting only on slices of its orientation, and its duplicate.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "imaging/MRasterIterator.h"
#include "imaging/objects/IVImageProfile.h"
#include "imaging/objects/IVParImageSeg3D.h"
#include "objects/ObjectCursor.h"
#include "imaging/tests/ImageSliceFixture.h"
#include "objects/IVParParts.h"
#include "objects/tests/RecordingEngine.h"
#include "scene/render/MScene.h"

namespace {

// A 512 × 64 image whose byte at (x, y) is (x + y) & 0xFF, viewed as a raster.
struct Image {
  Image() : bytes(512 * 64) {
    for (uint32_t y = 0; y < 64; ++y)
      for (uint32_t x = 0; x < 512; ++x) bytes[y * 512 + x] = uint8_t(x + y);
    const uint32_t sizes[2] = {512, 64};
    raster.Init(bytes.data(), 2, nullptr, sizes);
  }
  std::vector<uint8_t> bytes;
  MRasterIterator raster;
};

void SetLine(IVImageProfile& profile, float x0, float y0, float x1, float y1) {
  const float a[3] = {x0, y0, 0}, b[3] = {x1, y1, 0};
  const int16_t s[2] = {0, 0}, e[2] = {1, 1};
  profile.Set(a, b, s, e);
}

}  // namespace

TEST(IVImageProfileTest, SamplesAlongTheLine) {
  Image image;
  MObjectRef object("IVImageProfile");
  IVImageProfile& profile = *IVImageProfile::From(object);
  // Defaults.
  EXPECT_EQ(profile.GetFirstPoint()[0], -FLT_MAX);
  EXPECT_EQ(profile.GetSecondPoint()[2], FLT_MAX);
  EXPECT_EQ(profile.GetStartWindowPoint()[0], -32767);
  EXPECT_EQ(profile.GetEndWindowPoint()[1], 32767);
  EXPECT_EQ(profile.GetSamples().GetCount(), 0u);
  EXPECT_EQ(profile.GetPassMask(), IVObject::kPassDirect);

  MHandle<MGreyWindowTable> table;
  const MGreyWindow12& grey = *table.Get();
  // Row 10 from column 0 to 511: every column once.
  SetLine(profile, 0, 10, 511, 10);
  ASSERT_TRUE(profile.ComputeProfile(image.raster, table));
  ASSERT_EQ(profile.GetSamples().GetCount(), 512u);
  uint16_t lo = 0xFFFF, hi = 0;
  for (uint32_t i = 0; i < 512; ++i) {
    const uint16_t want = grey.GreyOf(uint8_t(i + 10));
    EXPECT_EQ(*profile.GetSamples().GetAt(i), want) << i;
    lo = std::min(lo, want), hi = std::max(hi, want);
  }
  EXPECT_EQ(profile.GetMinimum(), lo);
  EXPECT_EQ(profile.GetMaximum(), hi);

  struct Case {
    float x0, y0, x1, y1;
    uint32_t outside;  // samples of 1
  };
  const Case cases[] = {
      {600, 100, 900, 200, 512},   // entirely outside
      {-5000, -5, -10, -1, 512},   // negative positions
      {-511, 10, 511, 10, 255},    // the left half before column 0 (i < 255.5)
      {0, 0, 0, 5000, 505},        // down the first column, leaving the rows after 63
  };
  for (const Case& c : cases) {
    SetLine(profile, c.x0, c.y0, c.x1, c.y1);
    ASSERT_TRUE(profile.ComputeProfile(image.raster, table));
    ASSERT_EQ(profile.GetSamples().GetCount(), 512u);
    uint32_t ones = 0;
    for (uint32_t i = 0; i < 512; ++i) ones += *profile.GetSamples().GetAt(i) == 1;
    EXPECT_GE(ones, c.outside) << c.x0;
    if (c.outside == 512) {
      EXPECT_EQ(profile.GetMinimum(), 0xFFFF);
      EXPECT_EQ(profile.GetMaximum(), 0);
    }
  }
  // An empty table handle gets the full window.
  SetLine(profile, 0, 0, 511, 0);
  ASSERT_TRUE(profile.ComputeProfile(image.raster, MHandle<MGreyWindowTable>()));
  EXPECT_EQ(*profile.GetSamples().GetAt(255), MGreyWindow12().GreyOf(255));

  // The duplicate has samples of its own.
  MObjectRef copy;
  copy.AssignObject(profile.CreateNew());
  IVImageProfile* duplicate = IVImageProfile::From(copy);
  ASSERT_NE(duplicate, nullptr);
  ASSERT_EQ(duplicate->GetSamples().GetCount(), 512u);
  EXPECT_NE(duplicate->GetSamples().GetAt(0), profile.GetSamples().GetAt(0));
  EXPECT_EQ(*duplicate->GetSamples().GetAt(255), *profile.GetSamples().GetAt(255));
  EXPECT_EQ(duplicate->GetMaximum(), profile.GetMaximum());
}

TEST(IVImageProfileTest, DrawnAndHitOnlyOnSlicesOfItsOrientation) {
  MObjectRef object("IVImageProfile");
  IVImageProfile& profile = *IVImageProfile::From(object);
  SetLine(profile, 2, 2, 12, 2);
  profile.orientation = IVParImageSeg3D::kAxial;
  MObjectRef slice("IVImageSeg3D");
  MObjectRef axial = slicefixture::Record(1, 0), sagittal = slicefixture::Record(2, 0);
  MScene scene;
  scene.AddObject(slice, axial);
  scene.AddObject(slice, sagittal);
  RecordingEngine engine;
  engine.scene = &scene;
  // Identity transforms and depth 0 at every pixel: the line lies on the shown slice.
  engine.depth = 0.0f;
  scene.SetCurrentEntry(scene.FindObjectByPar(IVImageSeg3D::From(slice), &slicefixture::Par(sagittal)));
  EXPECT_EQ(profile.HitTest(nullptr, engine, 5, 2.5f, 0, 0), 0u);
  scene.SetCurrentEntry(scene.FindObjectByPar(IVImageSeg3D::From(slice), &slicefixture::Par(axial)));
  EXPECT_EQ(profile.HitTest(nullptr, engine, 5, 2.5f, 0, 0), 1u);
  EXPECT_EQ(profile.HitTest(nullptr, engine, 5, 3.5f, 0, 0), 0u);
  // Beyond the second end, on the extended line.
  EXPECT_EQ(profile.HitTest(nullptr, engine, 12.5f, 2, 0, 0), 0u);

  static uintptr_t cursor = 0;
  object_cursor::Install([](uintptr_t id) { cursor = id; });
  profile.SetCursor(nullptr, engine, 0, 0, 0, 0);
  EXPECT_EQ(cursor, 0u);
  profile.SetCursor(nullptr, engine, 0, 0, 0, 1);
  EXPECT_EQ(cursor, object_cursor::kCross);
  object_cursor::Install(nullptr);

  MTransform shift;
  shift.SetTranslationFor(0, 0, 0, 1, 2, 3);
  profile.ApplyTransform(shift);
  EXPECT_EQ(profile.GetFirstPoint()[0], 3.0f);
  EXPECT_EQ(profile.GetSecondPoint()[1], 4.0f);
  EXPECT_EQ(profile.GetSecondPoint()[2], 3.0f);
}
