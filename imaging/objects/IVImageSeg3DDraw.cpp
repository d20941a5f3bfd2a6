// What the image slice puts on the screen: the slice image in the background pass (DrawExtra)
// and, in pass 4, the annotations of the shown slice or the section line on other views
// (Draw2D).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/MGeometryRecord.h"
#include "foundation/OrientationCode.h"
#include "imaging/MRasterIterator.h"
#include "imaging/MaskReslice.h"
#include "imaging/objects/IVImageSeg3D.h"
#include "objects/DevicePoint.h"
#include "objects/IVEngine.h"
#include "objects/IVParParts.h"
#include "objects/IVScene.h"
#include "objects/IVViewPoint.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/GdiObjects.h"
#include "scene/render/MRenderEngine.h"

namespace {

// The slice point whose depth the slice shows: the plane's origin; for an axial slice its z
// from the slice positions, (position of slice trunc(z) − position of slice 0) / d.
void SlicePoint(IVImageSeg3D& object, const IVParImageSeg3D& record, float point[3]) {
  // The origin is the default for every type; the axial branch below replaces only z, and a failed
  // position lookup leaves the origin's z in place.
  for (int k = 0; k < 3; ++k) point[k] = record.Origin()[k];
  if (record.orientationType != IVParImageSeg3D::kAxial) return;
  MImageVolume* volume = object.GetVolume();
  const int32_t z = object.GetSliceIndex(record);
  float at = 0.0f, first = 0.0f;
  // The range test has to come before the cast: an index of -1 would wrap to 65535 as uint16_t.
  // With slice 0 at 10.0, the shown slice at 17.5 and a slice distance of 2.5, the depth becomes
  // 3.0.
  if (volume != nullptr && z >= 0 && z <= 0xFFFF && volume->GetSlicePosition(uint16_t(z), at) &&
      volume->GetSlicePosition(0, first)) {
    point[2] = (at - first) / object.GetSliceDistance();
  }
}

// The volume's 8-bit slice through the record's plane into `raster`, with the masks over it
// unless the record previews a threshold.
void PaintSlice(IVImageSeg3D& object, const IVParImageSeg3D& record,
                const MRasterIterator& raster) {
  MImageVolume* volume = object.GetVolume();
  if (volume == nullptr) return;
  const float* p = record.Origin();
  const float* n = record.Normal();
  const float* u = record.U();
  const float* v = record.V();
  // The grey image goes first because the masks are painted over the same raster afterwards.
  volume->Reslice(raster, record.greyWindow.GetTable(), p, n, u, v, 1.0f);
  if (record.shadeChoice == IVParImageSeg2D::kThresholdPreview) return;
  MSegmentation* segmentation = object.GetSegmentation();
  if (segmentation == nullptr) return;
  // A current slot that is not in use is no current mask: bit 31, which no mask has.
  const MMask* current = segmentation->GetMask(MMaskTable::kCurrentMask);
  const uint32_t active = current != nullptr && current->IsUsed()
                              ? segmentation->GetMaskBit(MMaskTable::kCurrentMask)
                              : 0x80000000u;
  // The mask overlay takes the same origin, normal, u and v as the grey reslice, so the two stay
  // in register.
  Reslice(*segmentation, raster, record.rampLength, record.reservedLowCopy, active,
          record.visibleMasks, p, n, u, v, record.maskDisplayChoice);
}

}  // namespace

// Settles the viewpoint, fills the frame with the slice, then leaves the engine with a depth and a
// clip plane that lie in the slice. The viewpoint is changed in place. The answer is true on every
// path, also when the record is of another class and nothing is done.
bool IVImageSeg3D::DrawExtra(IVFrameImage& frame, IVEngine& engine, IVPar* par,
                             IVViewPoint& viewPoint) {
  IVParImageSeg3D* record = IVParImageSeg3D::From(par);
  if (record == nullptr) return true;
  engine.SetPalette(record->GetPalette());

  IVViewPoint framing;
  LookAt(framing, *record);
  float tx, ty, tz, fx, fy, fz, x0, y0, x1, y1;
  viewPoint.GetTarget(tx, ty, tz);
  framing.GetTarget(fx, fy, fz);
  viewPoint.GetWindow(x0, y0, x1, y1);
  // The caller's viewpoint is kept while it still aims at this slice, so its window survives a
  // redraw. It is replaced when the target differs in any coordinate or when its window is empty
  // (x1 < x0).
  if (tx != fx || ty != fy || tz != fz || x1 < x0) viewPoint.Assign(framing);

  int32_t width = 0, height = 0;
  const bool hasSize = GetSliceSize(*record, width, height);
  const float aspect = GetAspectRatio(*record);
  if (MRenderEngine* renderer = dynamic_cast<MRenderEngine*>(&engine)) {
    // The fit comes after the framing and before SetObject below, where the engine is given the
    // viewpoint.
    if (hasSize && width > 0 && height > 0) renderer->FitZoomRect(viewPoint, width, height, aspect);
  }

  // A frame without pixels skips only the painting; the depth and clip plane further down are
  // still set.
  if (frame.pixels != nullptr && frame.rowLength > 0 && frame.rows > 0) {
    const uint32_t sizes[2] = {uint32_t(frame.rowLength), uint32_t(frame.rows)};
    const size_t count = size_t(sizes[0]) * sizes[1];
    MRasterIterator raster;
    if (frame.bytesPerPixel == 1) {
      if (raster.Init(frame.pixels, 2, nullptr, sizes)) {
        // The background is the display byte of grey 0, so pixels the reslice leaves untouched
        // look like the darkest input value instead of showing the previous image.
        std::fill(frame.pixels, frame.pixels + count, record->greyWindow.GetTable()[0]);
        PaintSlice(*this, *record, raster);
      }
    } else if (frame.bytesPerPixel == 4) {
      // Masks and greys are palette indices, one byte each, so a 32-bit frame is painted into a
      // byte buffer first and translated through the palette afterwards. rowLength counts pixels
      // here, not bytes.
      std::vector<uint8_t> indices(count, record->greyWindow.GetTable()[0]);
      if (raster.Init(indices.data(), 2, nullptr, sizes)) PaintSlice(*this, *record, raster);
      const MPalette* palette = record->GetPalette().Get();
      // Without a palette there are no colours to translate to, and the frame keeps its former
      // contents.
      if (palette != nullptr) {
        const uint32_t* colours = palette->FillColorTable();
        uint32_t* out = reinterpret_cast<uint32_t*>(frame.pixels);
        for (size_t i = 0; i < count; ++i) out[i] = colours[indices[i]];
      }
    }
  }

  float point[3];
  SlicePoint(*this, *record, point);
  engine.SetObject(viewPoint);
  engine.SetTransformForObject(*this, IVEngine::kModeFrame);
  // Apply works in place, so a copy is mapped; the unmapped point is needed again for the clip
  // plane.
  float mapped[3] = {point[0], point[1], point[2]};
  engine.GetViewTransform(IVEngine::kObjectToDevice).Apply(mapped[0], mapped[1], mapped[2]);
  // The depth buffer starts at the slice's own device depth instead of at the far end, so what is
  // drawn later is compared with the slice plane. The object transform must be set before this,
  // because the mapping is read from it.
  engine.ClearDepth(mapped[2]);

  IVParClip clip;
  for (int k = 0; k < 3; ++k) {
    // The clip plane is given in volume coordinates: the slice normal through the point found by
    // SlicePoint, not through the raw origin, which can differ in z on an axial slice.
    clip.normal[k] = record->Normal()[k];
    clip.point[k] = point[k];
  }
  clip.enabled = 1;
  clip.overrideFlag = 1;
  engine.SetDrawParameters(clip, 1);
  return true;
}

namespace {

// The annotations of the shown slice: the position text and the four orientation markers.
void DrawAnnotations(IVImageSeg3D& object, IVParImageSeg3D& record, IVEngine& engine, CDC& dc) {
  const uint32_t type = record.orientationType;
  // Oblique slices get no annotations. The test also keeps type - 1 within the three rows of
  // kMarkers below.
  if (type < IVParImageSeg3D::kAxial || type > IVParImageSeg3D::kCoronal) return;
  int32_t left, top, right, bottom;
  engine.GetDestRect(left, top, right, bottom);
  const int32_t halfWidth = (right - left) / 2, halfHeight = (bottom - top) / 2;

  // X is shown for an axis whose letter is unknown because the volume has no geometry record.
  char code[3] = {'X', 'X', 'X'};
  float position = 0.0f;
  if (MImageVolume* volume = object.GetVolume()) {
    if (const MGeometryRecord* geometry = volume->GetGeometry().Get()) {
      for (int k = 0; k < 3; ++k) code[k] = geometry->orientation[k];
    }
    const int32_t index = object.GetSliceIndex(record);
    // Axial positions are looked up per slice, since slices need not be evenly spaced; the other
    // two directions step by the pixel size, so index 120 at 0.5 reads " 60.00".
    if (type == IVParImageSeg3D::kAxial) {
      if (index < 0 || index > 0xFFFF || !volume->GetSlicePosition(uint16_t(index), position)) {
        position = 0.0f;
      }
    } else {
      position = float(index) * object.GetPixelSize();
    }
  }

  if (record.displayFlags & IVParImageSeg3D::kShowPosition) {
    // " %.2f" of any float fits: at most 1 + 39 + 1 + 2 characters.
    char text[64];
    std::snprintf(text, sizeof text, " %.2f", double(position));
    dc.SetTextColor(RGB(255, 255, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(5, 5, text);
  }
  if (!(record.displayFlags & IVParImageSeg3D::kShowMarkers)) return;

  // Axis, side and letter of markers 1-4 (left, top, right, bottom) by type.
  struct Marker {
    int16_t axis;
    uint8_t side;
  };
  // Rows are axial, sagittal, coronal. Side 0 shows the axis letter itself and side 1 its
  // opposite: with 'L' for x, an axial slice has L on the left ({0, 0}) and R on the right ({0,
  // 1}).
  static const Marker kMarkers[3][4] = {
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
      {{1, 1}, {2, 1}, {1, 0}, {2, 0}},
      {{0, 0}, {2, 1}, {0, 1}, {2, 0}},
  };
  const CSize extent = dc.GetTextExtent("X");
  // Centres sit half a letter inside the edge so the letter is not cut off. An X of 10 by 16 gives
  // m = 16 and h = 8.
  const int32_t m = std::max(extent.cx, extent.cy), h = m / 2;
  const int32_t centres[4][2] = {{left + h, halfHeight},
                                 {halfWidth, top + h},
                                 {right - h, halfHeight},
                                 {halfWidth, bottom - h}};
  for (int i = 0; i < 4; ++i) {
    // The markers live in the record because HitTest later tests the mouse against the places set
    // here, and OnPopupCommand reads their axis and side.
    MSliceMarker& marker = record.markers[i];
    const Marker& spec = kMarkers[type - 1][i];
    marker.axis = spec.axis;
    marker.side = spec.side;
    const char low = code[spec.axis];
    const char letter[2] = {spec.side == 0 ? low : OrientationOpposite(low), '\0'};
    marker.text = letter;
    marker.SetCentre(centres[i][0], centres[i][1], 2 * m);
    marker.Draw(dc);
  }
}

}  // namespace

bool IVImageSeg3D::Draw2D(IVEngine& engine, IVPar* par, CDC& dc, int pass) {
  if (pass != kPassDirect) return false;
  IVParImageSeg3D* record = IVParImageSeg3D::From(par);
  const IVScene* scene = engine.GetScene();
  if (record == nullptr || scene == nullptr) return true;
  IVParImageSeg3D* current = IVParImageSeg3D::From(scene->GetCurrentPar());
  // When the record is the scene's current one, this view shows the slice itself and gets
  // annotations; otherwise the view shows another slice, and this record appears there as a line.
  if (current == record) {
    // The annotations are placed in device pixels, so the device mapping has to be built before
    // they are laid out.
    engine.BuildViewTransform(IVEngine::kModeDevice);
    const int32_t mode = dc.GetBkMode();
    const COLORREF colour = dc.GetTextColor();
    const uint32_t align = dc.GetTextAlign();
    DrawAnnotations(*this, *record, engine, dc);
    dc.SetBkMode(mode);
    dc.SetTextColor(colour);
    dc.SetTextAlign(align);
    // The brush outline is redrawn last, so it lies on top of the annotations.
    record->editBrush.Redraw(dc, 0);
    return true;
  }
  // The switch for section lines is read from the slice being viewed, not from the record whose
  // line would be drawn.
  if (current == nullptr || !(current->displayFlags & IVParImageSeg3D::kShowSectionLines)) {
    return true;
  }
  float points[2][3];
  const int32_t count = GetSectionLine(*record, *current, points);
  if (count < 1) return true;
  const MTransform& t = engine.GetViewTransform(IVEngine::kObjectToDevice);
  // Width 0 gives a pen one pixel wide whatever the mapping scale.
  CPen pen(PS_SOLID, 0, RGB(255, 255, 255));
  const HPEN old = dc.SelectObject(&pen);
  dc.MoveTo(DevicePoint(t, points[0][0], points[0][1], points[0][2], 0));
  for (int32_t i = 1; i < count; ++i) dc.LineTo(DevicePoint(t, points[i][0], points[i][1], points[i][2], 0));
  // The old pen goes back before `pen` is destroyed at the end of the function; GDI cannot delete
  // an object that is still selected.
  dc.SelectObject(old);
  return true;
}
