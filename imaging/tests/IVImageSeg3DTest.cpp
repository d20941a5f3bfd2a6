// The image slice's geometry on a small synthetic project: sizes and scales of the three
// orientations and of oblique planes, stepping and clamping, corners and section lines, the
// inside test, the framing of a view point, showing a slice in a view, and cloning.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "foundation/MObjectRef.h"
#include "imaging/objects/IVImageSeg3D.h"
#include "imaging/tests/ImageSliceFixture.h"
#include "objects/IVViewPoint.h"
#include "objects/tests/RecordingEngine.h"
#include "scene/render/MScene.h"

using namespace slicefixture;

namespace {

struct Project {
  Project() { FillProject(*slice); }
  MObjectRef object{"IVImageSeg3D"};
  IVImageSeg3D* slice = IVImageSeg3D::From(object);
};

}  // namespace

TEST(IVImageSeg3DTest, SizesAndAspectOfTheThreeOrientations) {
  Project p;
  struct Case {
    uint32_t type;
    int32_t width, height;
    float aspect;
    uint32_t count;
  };
  // d / p = 2 / 0.5 = 4 for the slices through z.
  const Case cases[] = {{1, kX, kY, 1.0f, kZ}, {2, kY, kZ, 4.0f, kX}, {3, kX, kZ, 4.0f, kY}};
  for (const Case& c : cases) {
    MObjectRef record = Record(c.type, 3);
    int32_t w = -1, h = -1;
    EXPECT_TRUE(p.slice->GetSliceSize(Par(record), w, h)) << c.type;
    EXPECT_EQ(w, c.width) << c.type;
    EXPECT_EQ(h, c.height) << c.type;
    EXPECT_FLOAT_EQ(p.slice->GetAspectRatio(Par(record)), c.aspect) << c.type;
    EXPECT_EQ(p.slice->GetSliceCount(Par(record)), c.count) << c.type;
  }
  // Type 5 keeps the sizes passed in.
  MObjectRef none("IVParImageSeg3D");
  int32_t w = 7, h = 9;
  EXPECT_FALSE(p.slice->GetSliceSize(Par(none), w, h));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 9);
  EXPECT_FLOAT_EQ(p.slice->GetAspectRatio(Par(none)), 1.0f);
  // A pixel size of 0 counts as 1: the aspect becomes d = 2.
  p.slice->GetVolume()->GetGeometry().Get()->pixelSize = 0.0f;
  MObjectRef sagittal = Record(2, 3);
  EXPECT_FLOAT_EQ(p.slice->GetAspectRatio(Par(sagittal)), 2.0f);
}

TEST(IVImageSeg3DTest, ObliqueSizesTakeTheSpanAlongTheDominantAxis) {
  // 128 columns so that the line from x = 100 lies inside.
  MObjectRef object("IVImageSeg3D");
  IVImageSeg3D* slice = IVImageSeg3D::From(object);
  Shape shape;
  shape.x = 128, shape.y = 4;
  FillProject(*slice, shape);
  MObjectRef record("IVParImageSeg3D");
  IVParImageSeg3D& r = Par(record);
  r.orientationType = IVParImageSeg3D::kOblique;
  // A plane of constant z made by the reslice tool: u = (−10, 3, 0) at origin x = 100; the normal
  // has a z component just below 0.001, which becomes exactly 0.
  const float plane[12] = {100, 1, 0, 0.28734789f, 0.95782629f, 0.0009f, -10, 3, 0, 0, 0, 8};
  for (int k = 0; k < 12; ++k) r.plane[k] = plane[k];
  int32_t w = 0, h = 0;
  ASSERT_TRUE(slice->GetSliceSize(r, w, h));
  EXPECT_EQ(r.Normal()[2], 0.0f);
  // Dominant axis x (|u.x| > |u.y|), u.x < 0: s = X − 100 = 28, l = 10.
  EXPECT_EQ(w, int32_t(std::trunc(28 + 10 + 0.9999)) - 28);
  EXPECT_EQ(h, 8);
  // The framing swaps nothing here (the normal's x is not 0); a normal without a small
  // component gives no size.
  EXPECT_FALSE(IVImageSeg3D::HasSwappedFrame(r));
  r.Normal()[0] = 0.5f, r.Normal()[1] = 0.5f, r.Normal()[2] = 0.7f;
  w = 5, h = 6;
  EXPECT_FALSE(slice->GetSliceSize(r, w, h));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 6);
  // A plane containing x: width |v.x|, the span of u along z; the frame is swapped.
  const float alongX[12] = {0, 1, 0, 0, 0.6f, -0.8f, 0, 4, 3, 128, 0, 0};
  for (int k = 0; k < 12; ++k) r.plane[k] = alongX[k];
  ASSERT_TRUE(slice->GetSliceSize(r, w, h));
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 4);
  EXPECT_TRUE(IVImageSeg3D::HasSwappedFrame(r));
}

TEST(IVImageSeg3DTest, SteppingAndClampingStayInsideTheVolume) {
  Project p;
  for (uint32_t type : {1u, 2u, 3u}) {
    MObjectRef record = Record(type, 0);
    IVParImageSeg3D& r = Par(record);
    const int32_t size = int32_t(p.slice->GetSliceCount(r));
    EXPECT_TRUE(p.slice->SetSliceIndex(r, -5));
    EXPECT_EQ(p.slice->GetSliceIndex(r), 0) << type;
    EXPECT_FALSE(p.slice->PreviousSlice(r)) << type;
    EXPECT_TRUE(p.slice->NextSlice(r)) << type;
    EXPECT_EQ(p.slice->GetSliceIndex(r), 1) << type;
    EXPECT_TRUE(p.slice->SetSliceIndex(r, size));
    EXPECT_EQ(p.slice->GetSliceIndex(r), size - 1) << type;
    EXPECT_FALSE(p.slice->NextSlice(r)) << type;
    EXPECT_EQ(p.slice->GetSliceIndex(r), size - 1) << type;
    EXPECT_TRUE(p.slice->PreviousSlice(r)) << type;
    EXPECT_EQ(p.slice->GetSliceIndex(r), size - 2) << type;
  }
  // Types 4 and 5 have no slice index.
  MObjectRef none("IVParImageSeg3D");
  EXPECT_FALSE(p.slice->SetSliceIndex(Par(none), 2));
  EXPECT_FALSE(p.slice->NextSlice(Par(none)));
  EXPECT_FALSE(p.slice->PreviousSlice(Par(none)));
  EXPECT_EQ(p.slice->GetSliceIndex(Par(none)), 0);
  // Before a project is attached every axis is empty: index 0, no step.
  MObjectRef bare("IVImageSeg3D");
  MObjectRef axial = Record(1, 0);
  EXPECT_TRUE(IVImageSeg3D::From(bare)->SetSliceIndex(Par(axial), 5));
  EXPECT_EQ(Par(axial).Origin()[2], 0.0f);
  EXPECT_FALSE(IVImageSeg3D::From(bare)->NextSlice(Par(axial)));
  EXPECT_FALSE(IVImageSeg3D::From(bare)->PreviousSlice(Par(axial)));
}

TEST(IVImageSeg3DTest, AxialSteppingPassesOverGridSlicesOfTheSameStoredSlice) {
  // Slices at 0, 2, 3: the grid of spacing 1 has 4 slices, grid slices 0 and 1 both show
  // stored slice 0.
  MObjectRef object("IVImageSeg3D");
  IVImageSeg3D* slice = IVImageSeg3D::From(object);
  MImageVolume& volume = *slice->GetVolume();
  ASSERT_TRUE(volume.Create(4, 4, 3));
  const float positions[3] = {0, 2, 3};
  for (uint16_t k = 0; k < 3; ++k) ASSERT_TRUE(volume.SetSlicePosition(k, positions[k]));
  ASSERT_TRUE(volume.BuildSliceGrid());
  ASSERT_EQ(volume.GetGridSize(2), 4);
  const MImageOrder& order = *volume.GetSliceOrder().Get();
  MObjectRef record = Record(1, 0);
  IVParImageSeg3D& r = Par(record);
  std::vector<int32_t> visited{slice->GetSliceIndex(r)};
  while (slice->NextSlice(r)) visited.push_back(slice->GetSliceIndex(r));
  std::vector<uint16_t> shown;
  for (int32_t g : visited) shown.push_back(order.GetIndex(uint16_t(g)));
  EXPECT_EQ(shown, (std::vector<uint16_t>{0, 1, 2}));
  while (slice->PreviousSlice(r)) shown.push_back(order.GetIndex(uint16_t(slice->GetSliceIndex(r))));
  EXPECT_EQ(shown, (std::vector<uint16_t>{0, 1, 2, 1, 0}));
}

TEST(IVImageSeg3DTest, CornersAndSectionLines) {
  Project p;
  MObjectRef axial = Record(1, 3), sagittal = Record(2, 7), coronal = Record(3, 5);
  float corners[4][3];
  ASSERT_TRUE(p.slice->GetCorners(Par(coronal), corners));
  const float want[4][3] = {{0, 5, 0}, {15, 5, 0}, {15, 5, 7}, {0, 5, 7}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(corners[i][k], want[i][k]) << i << k;
  MObjectRef none("IVParImageSeg3D");
  EXPECT_FALSE(p.slice->GetCorners(Par(none), corners));

  struct Case {
    MObjectRef* other;
    MObjectRef* shown;
    float line[2][3];
  };
  const Case cases[] = {
      {&sagittal, &axial, {{7, 0, 7}, {7, 11, 7}}},
      {&coronal, &axial, {{15, 5, 7}, {0, 5, 7}}},
      {&axial, &sagittal, {{15, 0, 3}, {15, 11, 3}}},
      {&coronal, &sagittal, {{15, 5, 0}, {15, 5, 7}}},
      {&axial, &coronal, {{15, 11, 3}, {0, 11, 3}}},
      {&sagittal, &coronal, {{7, 11, 0}, {7, 11, 7}}},
  };
  for (const Case& c : cases) {
    float points[2][3];
    ASSERT_EQ(p.slice->GetSectionLine(Par(*c.other), Par(*c.shown), points), 2);
    for (int i = 0; i < 2; ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(points[i][k], c.line[i][k])
            << Par(*c.other).orientationType << " in " << Par(*c.shown).orientationType;
  }
  // Two slices of one type, and type 5, give no line.
  MObjectRef axial2 = Record(1, 5);
  float points[2][3];
  EXPECT_EQ(p.slice->GetSectionLine(Par(axial2), Par(axial), points), 0);
  EXPECT_EQ(p.slice->GetSectionLine(Par(axial), Par(axial2), points), 0);
  EXPECT_EQ(p.slice->GetSectionLine(Par(none), Par(axial), points), 0);

  // An oblique plane containing z: on the axial view its far edge; within it, the axial slice.
  MObjectRef oblique("IVParImageSeg3D");
  IVParImageSeg3D& o = Par(oblique);
  o.orientationType = IVParImageSeg3D::kOblique;
  const float plane[12] = {2, 1, 0, 0.6f, -0.8f, 0, 8, 6, 0, 0, 0, 8};
  for (int k = 0; k < 12; ++k) o.plane[k] = plane[k];
  ASSERT_EQ(p.slice->GetSectionLine(o, Par(axial), points), 2);
  EXPECT_EQ(points[0][0], 2);
  EXPECT_EQ(points[0][2], 8);
  EXPECT_EQ(points[1][0], 10);
  EXPECT_EQ(p.slice->GetSectionLine(o, Par(sagittal), points), 0);
  ASSERT_EQ(p.slice->GetSectionLine(Par(axial), o, points), 2);
  EXPECT_EQ(points[0][0], 2);
  EXPECT_EQ(points[0][1], 1);
  EXPECT_EQ(points[0][2], 3);
  EXPECT_EQ(points[1][0], 10);
  EXPECT_EQ(points[1][1], 7);
  EXPECT_EQ(points[1][2], 3);
  EXPECT_EQ(p.slice->GetSectionLine(Par(coronal), o, points), 0);
}

TEST(IVImageSeg3DTest, InsideMeansInsideTheVolumeOfTheShownSlice) {
  Project p;
  MObjectRef axial = Record(1, 3), coronal = Record(3, 5);
  MScene scene;
  RecordingEngine engine;
  engine.scene = &scene;
  const IVParImageSeg3D* r = &Par(axial);
  // Without a shown slice any record's points count.
  EXPECT_TRUE(p.slice->IsInsideVolume(r, engine, 0, 0, 0));
  EXPECT_TRUE(p.slice->IsInsideVolume(r, engine, 15.99f, 11.99f, 7.99f));
  EXPECT_FALSE(p.slice->IsInsideVolume(r, engine, 16.0f, 3, 3));
  EXPECT_FALSE(p.slice->IsInsideVolume(r, engine, -0.0001f, 3, 3));
  EXPECT_FALSE(p.slice->IsInsideVolume(r, engine, 3, 12.0f, 3));
  EXPECT_FALSE(p.slice->IsInsideVolume(r, engine, 3, 3, 8.0f));
  scene.AddObject(p.object, axial);
  scene.AddObject(p.object, coronal);
  scene.SetCurrentEntry(scene.FindObjectByPar(p.slice, &Par(coronal)));
  EXPECT_FALSE(p.slice->IsInsideVolume(r, engine, 3, 3, 3));
  EXPECT_TRUE(p.slice->IsInsideVolume(&Par(coronal), engine, 3, 3, 3));
}

TEST(IVImageSeg3DTest, LookAtFramesTheSliceStraightOn) {
  Project p;
  struct Case {
    uint32_t type;
    float point[3];
    float view[3];
  };
  // Type 1: columns x, rows y; type 2: columns y, rows z, depth x − 7; type 3: columns x, rows z,
  // depth −(y − 5) (the normal points to −y).
  const Case cases[] = {{1, {4, 6, 3}, {4, 6, 0}}, {2, {7, 6, 3}, {6, 3, 0}},
                        {2, {9, 6, 3}, {6, 3, 2}}, {3, {4, 5, 2}, {4, 2, 0}},
                        {3, {4, 6, 2}, {4, 2, -1}}};
  const float positions[4] = {0, 3, 7, 5};
  for (const Case& c : cases) {
    MObjectRef record = Record(c.type, positions[c.type]);
    IVViewPoint view;
    p.slice->LookAt(view, Par(record));
    float x = c.point[0], y = c.point[1], z = c.point[2];
    view.GetViewTransform().Apply(x, y, z);
    EXPECT_NEAR(x, c.view[0], 1e-4) << c.type;
    EXPECT_NEAR(y, c.view[1], 1e-4) << c.type;
    EXPECT_NEAR(z, c.view[2], 1e-4) << c.type;
    float x0, y0, x1, y1;
    view.GetWindow(x0, y0, x1, y1);
    int32_t w = 0, h = 0;
    p.slice->GetSliceSize(Par(record), w, h);
    EXPECT_EQ(x0, 0.0f);
    EXPECT_EQ(y0, 0.0f);
    EXPECT_EQ(x1, float(w - 1));
    EXPECT_EQ(y1, float(h - 1));
  }
}

TEST(IVImageSeg3DTest, ShowInViewMakesTheRecordTheCurrentEntry) {
  Project p;
  MObjectRef axial = Record(1, 3), sagittal = Record(2, 7);
  MScene scene;
  RecordingEngine engine;
  engine.scene = &scene;
  EXPECT_FALSE(p.slice->ShowInView(Par(axial), engine));
  scene.AddObject(p.object, axial);
  scene.AddObject(p.object, sagittal);
  ASSERT_TRUE(p.slice->ShowInView(Par(axial), engine));
  EXPECT_EQ(scene.GetCurrentPar(), static_cast<IVPar*>(&Par(axial)));
  EXPECT_EQ(engine.pending, 0xFF);
  ASSERT_TRUE(p.slice->ShowInView(Par(sagittal), engine));
  EXPECT_EQ(scene.GetCurrentPar(), static_cast<IVPar*>(&Par(sagittal)));
  float x0, y0, x1, y1;
  scene.GetWindow(x0, y0, x1, y1);
  EXPECT_EQ(x1, float(kY - 1));
  EXPECT_EQ(y1, float(kZ - 1));
}

TEST(IVImageSeg3DTest, TheEditRasterTakesTheSliceSize) {
  Project p;
  MObjectRef sagittal = Record(2, 3);
  IVParImageSeg3D& r = Par(sagittal);
  ASSERT_TRUE(p.slice->PrepareEditRaster(r));
  EXPECT_EQ(r.editRaster.GetSize(0), uint32_t(kY));
  EXPECT_EQ(r.editRaster.GetSize(1), uint32_t(kZ));
  EXPECT_EQ(r.editBrush.GetAspect(), 4.0f);
  // Before a project is attached the slice has no pixels.
  MObjectRef bare("IVImageSeg3D");
  EXPECT_FALSE(IVImageSeg3D::From(bare)->PrepareEditRaster(r));
}

TEST(IVImageSeg3DTest, ACloneSharesTheProjectData) {
  Project p;
  // The document gives every handle its body before anything is cloned.
  ASSERT_NE(p.slice->GetGreyTable(), nullptr);
  MObjectRef clone;
  clone.AssignObject(p.slice->CreateNew());
  IVImageSeg3D* copy = IVImageSeg3D::From(clone);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetVolume(), p.slice->GetVolume());
  EXPECT_EQ(copy->GetSegmentation(), p.slice->GetSegmentation());
  EXPECT_EQ(copy->GetGreyTable(), p.slice->GetGreyTable());
  float box[6];
  copy->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  EXPECT_EQ(box[1], float(kX));
  EXPECT_EQ(box[3], float(kY));
  EXPECT_EQ(box[5], float(kZ));
  EXPECT_EQ(copy->GetPassMask(), IVObject::kPassBackground | IVObject::kPassDirect);
  EXPECT_NE(IVParImageSeg3D::From(copy->CreatePar().GetObject()), nullptr);
  EXPECT_NE(IVObjectMouse::From(clone.GetObject()), nullptr);
}

TEST(IVImageSeg3DTest, MalformedRecordsGiveBoundedResults) {
  Project p;
  const float inf = INFINITY, nan = NAN, big = FLT_MAX;
  struct Case {
    const char* name;
    uint32_t type;
    float plane[12];
  };
  // Planes as a broken reslice or a stray write could leave them.
  const Case cases[] = {
      {"nan origin", 1, {nan, nan, nan, 0, 0, 1, 1, 0, 0, 0, 1, 0}},
      {"infinite index", 2, {inf, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"huge negative index", 3, {0, -big, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1}},
      {"oblique nan u", 4, {0, 0, 0, 0, 1, 0, nan, nan, 0, 0, 0, 8}},
      {"oblique infinite v", 4, {0, 0, 0, 0, 1, 0, 5, 0, 0, 0, 0, inf}},
      {"oblique huge u", 4, {big, 0, 0, 1, 0.0001f, 0, 0, -big, big, big, 0, 0}},
      {"oblique zero vectors", 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"oblique nan normal", 4, {0, 0, 0, nan, nan, nan, 1, 0, 0, 0, 0, 1}},
      {"type out of range", 77, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  MObjectRef axial = Record(1, 3), sagittal = Record(2, 3), coronal = Record(3, 3);
  for (const Case& c : cases) {
    MObjectRef handle("IVParImageSeg3D");
    IVParImageSeg3D& r = Par(handle);
    r.orientationType = c.type;
    for (int k = 0; k < 12; ++k) r.plane[k] = c.plane[k];
    int32_t w = 0, h = 0;
    if (p.slice->GetSliceSize(r, w, h)) {
      EXPECT_GE(w, 0) << c.name;
      // No slice is larger than the volume's largest axis.
      EXPECT_LE(w, kX) << c.name;
      EXPECT_GE(h, 0) << c.name;
      EXPECT_LE(h, kX) << c.name;
    }
    const float aspect = p.slice->GetAspectRatio(r);
    EXPECT_TRUE(std::isfinite(aspect) && aspect > 0) << c.name;
    p.slice->NextSlice(r);
    p.slice->PreviousSlice(r);
    for (MObjectRef* other : {&axial, &sagittal, &coronal}) {
      float points[2][3];
      const int32_t a = p.slice->GetSectionLine(Par(*other), r, points);
      const int32_t b = p.slice->GetSectionLine(r, Par(*other), points);
      EXPECT_TRUE(a == 0 || a == 2) << c.name;
      EXPECT_TRUE(b == 0 || b == 2) << c.name;
    }
    IVViewPoint view;
    p.slice->LookAt(view, r);
    float x0, y0, x1, y1;
    view.GetWindow(x0, y0, x1, y1);
    EXPECT_TRUE(std::isfinite(x1) && std::isfinite(y1)) << c.name;
  }
}
