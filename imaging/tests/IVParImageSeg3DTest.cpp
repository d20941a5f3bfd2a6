// The image slice records: defaults, orientations, the palette layouts of the shade choices and
// the threshold preview, the sharing of the palette by clones, and the orientation markers'
// hot spots.
#include <gtest/gtest.h>

#include "foundation/MObjectRef.h"
#include "imaging/MMaskTable.h"
#include "imaging/objects/IVParImageSeg3D.h"
#include "imaging/objects/MSliceMarker.h"
#include "objects/ObjectCursor.h"
#include "objects/MPalette.h"
#include "scene/MGreyWindow12.h"

namespace {

MColor Entry(IVParImageSeg2D& record, uint16_t index) {
  const PALETTEENTRY* e = record.GetPalette().Get()->GetEntryAddress(index);
  return MColor(e->peRed, e->peGreen, e->peBlue);
}

bool Same(const MColor& a, const MColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

TEST(IVParImageSeg3DTest, DefaultsAndOrientations) {
  MObjectRef handle("IVParImageSeg3D");
  IVParImageSeg3D* record = IVParImageSeg3D::From(handle.GetObject());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->orientationType, 5u);
  EXPECT_EQ(record->displayFlags, 7u);
  EXPECT_EQ(record->editOperation, 0u);
  EXPECT_EQ(record->rampLength, 0);
  EXPECT_EQ(record->greyRampStart, 0);
  EXPECT_EQ(record->visibleMasks, 0xFFFFFFFFu);
  for (const MSliceMarker& m : record->markers) EXPECT_EQ(m.axis, MSliceMarker::kNoAxis);
  EXPECT_NE(IVParImageSeg2D::From(handle.GetObject()), nullptr);
  EXPECT_NE(IVPar::From(handle.GetObject()), nullptr);

  struct Case {
    uint32_t type;
    int32_t result;
    float plane[12];
  };
  const Case cases[] = {
      {1, 0, {0, 0, 4, 0, 0, 1, 1, 0, 0, 0, 1, 0}},
      {2, 0, {4, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {3, 0, {0, 4, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(record->SetOrientation(c.type, 4.0f), c.result);
    EXPECT_EQ(record->orientationType, c.type);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(record->plane[k], c.plane[k]) << c.type << " " << k;
  }
  for (uint32_t type : {0u, 4u, 5u, 6u}) {
    record->SetOrientation(3, 4.0f);
    EXPECT_NE(record->SetOrientation(type, 1.0f), 0) << type;
    EXPECT_EQ(record->orientationType, 5u) << type;
    EXPECT_EQ(record->plane[1], 4.0f) << "the plane stays";
  }
}

TEST(IVParImageSeg3DTest, PaletteLayoutsOfTheShadeChoices) {
  MObjectRef handle("IVParImageSeg3D");
  IVParImageSeg3D& record = *IVParImageSeg3D::From(handle.GetObject());
  MPalette& palette = *record.GetPalette().Get();
  // No hardware palette here: no reserved entries.
  ASSERT_EQ(palette.GetLowReserved(), 0);
  ASSERT_EQ(palette.GetHighReserved(), 0);
  MMaskTable masks;
  masks.SetCurrent(2);
  const MColor c = masks.GetMask(2)->GetColor();
  const MGreyWindow12 grey;

  record.UpdatePalette(masks, grey);
  EXPECT_EQ(record.reservedLowCopy, 0);
  EXPECT_EQ(record.greyRampStart, 16);
  EXPECT_EQ(record.rampLength, 120);
  EXPECT_EQ(record.overlayRampStart, 136);
  EXPECT_EQ(record.greyWindow.GetOutputMinimum(), 16);
  EXPECT_EQ(record.greyWindow.GetOutputMaximum(), 135);
  for (uint16_t i = 0; i < 16; ++i) EXPECT_TRUE(Same(Entry(record, i), masks.GetMask(i)->GetColor())) << i;
  EXPECT_TRUE(Same(Entry(record, 16), MColor(0, 0, 0)));
  EXPECT_TRUE(Same(Entry(record, 135), MColor(255, 255, 255)));
  EXPECT_TRUE(Same(Entry(record, 136), MColor(c.red / 4, c.green / 4, c.blue / 4)));
  EXPECT_TRUE(Same(Entry(record, 255), c));

  // Shade choices 1 and 2 darken the grey ramp; 2 starts its overlay at C·0.25 too.
  record.shadeChoice = 2;
  record.UpdatePalette(masks, grey);
  EXPECT_TRUE(Same(Entry(record, 135), MColor(0, 0, 0)));
  EXPECT_TRUE(Same(Entry(record, 136), MColor(c.red / 4, c.green / 4, c.blue / 4)));
  record.maskDisplayChoice = 2;
  record.UpdatePalette(masks, grey);
  EXPECT_TRUE(Same(Entry(record, 136), MColor(255, 255, 255)));
  record.maskDisplayChoice = 0;

  // The threshold preview: the plain layout, the grey ramp over the threshold range in C.
  record.shadeChoice = IVParImageSeg2D::kThresholdPreview;
  ASSERT_TRUE(masks.GetMask(2)->SetThreshold(0, 4095, 0, 1));
  record.UpdatePalette(masks, grey);
  EXPECT_EQ(record.greyRampStart, 0);
  EXPECT_EQ(record.rampLength, 128);
  EXPECT_EQ(record.overlayRampStart, 128);
  EXPECT_EQ(record.greyWindow.GetOutputMaximum(), 127);
  EXPECT_TRUE(Same(Entry(record, 0), MColor(0, 0, 0)));
  EXPECT_TRUE(Same(Entry(record, 127), MColor(uint8_t(c.red * 127 / 128.0f),
                                              uint8_t(c.green * 127 / 128.0f),
                                              uint8_t(c.blue * 127 / 128.0f))));

  // hi < lo changes no entry: the grey ramp stays as it is.
  ASSERT_TRUE(masks.GetMask(2)->SetThreshold(3000, 1000, 0, 1));
  record.UpdatePalette(masks, grey);
  EXPECT_TRUE(Same(Entry(record, 127), MColor(255, 255, 255)));

  // Back to choice 0: the mask colours again.
  record.shadeChoice = 0;
  record.UpdatePalette(masks, grey);
  EXPECT_EQ(record.greyRampStart, 16);
  for (uint16_t i = 0; i < 16; ++i) EXPECT_TRUE(Same(Entry(record, i), masks.GetMask(i)->GetColor())) << i;
  // A choice out of range changes nothing.
  record.shadeChoice = 7;
  record.greyRampStart = 99;
  record.UpdatePalette(masks, grey);
  EXPECT_EQ(record.greyRampStart, 99);
}

TEST(IVParImageSeg3DTest, AClonesPaletteIsTheFirstRecordsPalette) {
  MObjectRef handle("IVParImageSeg3D");
  IVParImageSeg3D& record = *IVParImageSeg3D::From(handle.GetObject());
  record.SetOrientation(2, 9.0f);
  record.markers[1].text = "A";
  record.thresholdIndex = 2;
  record.editBrush.SetAspect(2.0f);
  ASSERT_TRUE(record.editBrush.Rebuild(9, 9, 40, MEditBrush::kSquare));
  ASSERT_TRUE(record.editRaster.Resize(40, 30, 1));
  MObjectRef copyHandle;
  copyHandle.AssignObject(record.CreateNew());
  IVParImageSeg3D* copy = IVParImageSeg3D::From(copyHandle.GetObject());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetRefCount(), 1);
  EXPECT_EQ(copy->orientationType, 2u);
  EXPECT_EQ(copy->plane[0], 9.0f);
  EXPECT_STREQ(copy->markers[1].text.c_str(), "A");
  EXPECT_EQ(copy->thresholdIndex, 2);
  EXPECT_EQ(copy->GetPalette().Get(), record.GetPalette().Get());
  // The brush's sizes as they were (9 × 9 / 2 → 9 × 3), the raster's bytes shared.
  EXPECT_EQ(copy->editBrush.GetWidth(), 9);
  EXPECT_EQ(copy->editBrush.GetHeight(), record.editBrush.GetHeight());
  EXPECT_EQ(copy->editBrush.GetHeight(), 3);
  EXPECT_EQ(copy->editBrush.GetShape(), MEditBrush::kSquare);
  EXPECT_EQ(copy->editBrush.GetRowStride(), 40);
  EXPECT_EQ(copy->editBrush.GetAspect(), 2.0f);
  EXPECT_EQ(copy->editBrush.GetOffsetCount(), 27u);
  EXPECT_EQ(copy->editRaster.GetData(), record.editRaster.GetData());
  MMaskTable masks;
  copy->UpdatePalette(masks, MGreyWindow12());
  EXPECT_TRUE(Same(Entry(record, 0), masks.GetMask(0)->GetColor()));
  EXPECT_TRUE(Same(Entry(record, 135), MColor(255, 255, 255)));
}

TEST(IVParImageSeg3DTest, MarkerHotSpots) {
  MSliceMarker marker;
  marker.SetCentre(10, 20, 7);
  EXPECT_EQ(marker.left, 7);
  EXPECT_EQ(marker.right, 13);
  EXPECT_EQ(marker.top, 17);
  EXPECT_EQ(marker.bottom, 23);
  EXPECT_TRUE(marker.HitTest(7, 17));
  EXPECT_EQ(marker.hover, 1);
  EXPECT_FALSE(marker.HitTest(13, 20));
  EXPECT_EQ(marker.hover, 0);
  // Without the window layer's hooks a click is not taken; the cursor test still answers.
  EXPECT_FALSE(marker.OnClick(nullptr, 10, 20));
  EXPECT_TRUE(marker.SetCursor(10, 20));
  EXPECT_FALSE(marker.SetCursor(30, 20));
  static int shownAt = -1;
  static uintptr_t cursor = 0;
  MSliceMarker::SetMenuHook([](CWnd*, int32_t x, int32_t) { return shownAt = x, true; });
  object_cursor::Install([](uintptr_t id) { cursor = id; });
  EXPECT_TRUE(marker.OnClick(nullptr, 11, 20));
  EXPECT_EQ(shownAt, 11);
  EXPECT_FALSE(marker.OnClick(nullptr, 40, 20));
  EXPECT_TRUE(marker.SetCursor(10, 20));
  EXPECT_EQ(cursor, 10004u);
  MSliceMarker::SetMenuHook(nullptr);
  object_cursor::Install(nullptr);
}
