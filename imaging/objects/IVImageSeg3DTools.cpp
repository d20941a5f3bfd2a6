// The segmentation tools of the image slice: the mouse slots of IVImageSeg3D. The hit test
// answers a part code by the active mode; the drags turn into seed points, brush strokes into
// the current mask, section-line moves, profile lines, oblique slices and orientation letters,
// most of them announced as update hints that the document or the bars carry out.
#include "imaging/objects/IVImageSeg3DTools.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "foundation/Geometry3D.h"
#include "foundation/MGeometryRecord.h"
#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "foundation/NumericHelpers.h"
#include "foundation/OrientationCode.h"
#include "imaging/MRasterIterator.h"
#include "imaging/MaskSliceEdit.h"
#include "imaging/objects/IVImageProfile.h"
#include "imaging/objects/IVImageSeg3D.h"
#include "objects/ObjectCursor.h"
#include "objects/IVAxis.h"
#include "objects/IVEngine.h"
#include "objects/IVParParts.h"
#include "objects/IVScene.h"
#include "objects/MUpdateInfo.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiConstants.h"

namespace {

// One set of callbacks shared by all slices and views. Each pointer may be null and is tested
// before its call: without moveCursor the mouse stays where it is, and without greySlice16 the
// grey values are derived here.
SliceToolHooks gHooks;

bool IsAligned(uint32_t type) {
  // Relies on the axial, sagittal and coronal values being consecutive; an oblique slice fails the
  // test.
  return type >= IVParImageSeg3D::kAxial && type <= IVParImageSeg3D::kCoronal;
}

// The volume axis along the slice normal of an axis-aligned type: z, x, y for types 1, 2, 3.
int NormalAxis(uint32_t type) {
  switch (type) {
    case IVParImageSeg3D::kAxial: return 2;
    case IVParImageSeg3D::kSagittal: return 0;
    case IVParImageSeg3D::kCoronal: return 1;
    // Callers use the result as an array index, so -1 has to be excluded first, either by testing
    // it or by an IsAligned check beforehand.
    default: return -1;
  }
}

// The mask plane of an axis-aligned type (MaskSliceEdit.h).
uint8_t PlaneCode(uint32_t type) {
  switch (type) {
    case IVParImageSeg3D::kSagittal: return kPlaneColumn;
    case IVParImageSeg3D::kCoronal: return kPlaneRow;
    // Other types fall back to the slice plane, so callers check IsAligned before they read or
    // write a mask.
    default: return kPlaneSlice;
  }
}

// Truncation toward zero into the 16-bit range of the drag fields; 0 for a value not finite.
int16_t Trunc16(float v) {
  // The test comes first because converting NaN or infinity to an integer is undefined. 12.9
  // becomes 12, -12.9 becomes -12 and 40000 becomes 32767.
  if (!std::isfinite(v)) return 0;
  if (v <= -32768.0f) return -32768;
  if (v >= 32767.0f) return 32767;
  return int16_t(v);
}

// Rounding with halves away from zero into the 16-bit range; 0 for a value not finite.
int32_t Round16(float v) {
  // 2.5 becomes 3 and -2.5 becomes -3. The result is 32 bits wide for arithmetic, but its range
  // lets callers store it in the int16_t drag fields without loss.
  if (!std::isfinite(v)) return 0;
  if (v <= -32768.0f) return -32768;
  if (v >= 32767.0f) return 32767;
  return int32_t(std::lround(v));
}

// Rounding with halves away from zero into 32 bits with saturation; 0 for NaN.
int32_t RoundSaturated(double v) { return TruncateSaturated(v < 0 ? v - 0.5 : v + 0.5); }

// The mouse point (device coordinates and depth) in volume coordinates.
void ToVolume(IVEngine& engine, float x, float y, float z, float out[3]) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
  engine.DeviceToObject(out[0], out[1], out[2]);
}

// Volume coordinates into slice-image coordinates (column, row): the two in-plane axes of an
// axis-aligned slice; for an oblique slice the position along u and v scaled to the slice's
// pixels.
void ToSliceImage(IVImageSeg3D& slice, IVParImageSeg3D& record, const float p[3], float& column,
                  float& row) {
  switch (record.orientationType) {
    case IVParImageSeg3D::kAxial: column = p[0], row = p[1]; return;
    case IVParImageSeg3D::kSagittal: column = p[1], row = p[2]; return;
    case IVParImageSeg3D::kCoronal: column = p[0], row = p[2]; return;
    default: break;
  }
  int32_t width = 0, height = 0;
  slice.GetSliceSize(record, width, height);
  const float* o = record.Origin();
  const float* u = record.U();
  const float* v = record.V();
  double du = 0, dv = 0, uu = 0, vv = 0;
  // Projects the offset from the origin on u and v. Both vectors span the whole slice, so du / uu
  // is the fraction of the width.
  for (int k = 0; k < 3; ++k) {
    du += double(p[k] - o[k]) * u[k];
    dv += double(p[k] - o[k]) * v[k];
    uu += double(u[k]) * u[k];
    vv += double(v[k]) * v[k];
  }
  // With u = (200, 0, 0), a width of 200 and an offset of (50, 0, 0), du is 10000 and uu is 40000,
  // which gives 0.25 * 200 = column 50. An axis of zero length gives 0 instead of a division by
  // zero.
  column = uu > 0 ? float(du / uu * width) : 0.0f;
  row = vv > 0 ? float(dv / vv * height) : 0.0f;
}

// The volume point of slice-image pixel (column, row).
void FromSliceImage(IVImageSeg3D& slice, IVParImageSeg3D& record, float column, float row,
                    float out[3]) {
  const float* o = record.Origin();
  // The inverse of ToSliceImage: the coordinate missing from the image comes from the record's
  // origin, so the point lies in the slice plane.
  switch (record.orientationType) {
    case IVParImageSeg3D::kAxial: out[0] = column, out[1] = row, out[2] = o[2]; return;
    case IVParImageSeg3D::kSagittal: out[0] = o[0], out[1] = column, out[2] = row; return;
    case IVParImageSeg3D::kCoronal: out[0] = column, out[1] = o[1], out[2] = row; return;
    default: break;
  }
  int32_t width = 0, height = 0;
  slice.GetSliceSize(record, width, height);
  // An empty slice maps every pixel to the origin instead of dividing by zero.
  const float s = width > 0 ? column / float(width) : 0.0f;
  const float t = height > 0 ? row / float(height) : 0.0f;
  for (int k = 0; k < 3; ++k) out[k] = o[k] + s * record.U()[k] + t * record.V()[k];
}

// The mouse point as the nearest slice pixel (halves away from zero).
void ToSlicePixel(IVImageSeg3D& slice, IVParImageSeg3D& record, IVEngine& engine, float x,
                  float y, float z, int32_t& column, int32_t& row) {
  float p[3], c = 0, r = 0;
  // The conversion goes from device to volume to image and uses whatever mapping the engine holds
  // at the moment, so the device mapping must be in force.
  ToVolume(engine, x, y, z, p);
  ToSliceImage(slice, record, p, c, r);
  column = Round16(c);
  row = Round16(r);
}

// The device point of a volume point under the engine's current object-to-device transform.
void ToDevice(IVEngine& engine, const float p[3], int32_t& x, int32_t& y) {
  float q[3] = {p[0], p[1], p[2]};
  engine.GetViewTransform(IVEngine::kObjectToDevice).Apply(q[0], q[1], q[2]);
  x = RoundSaturated(q[0]);
  y = RoundSaturated(q[1]);
}

// Draws the record's brush outline at slice pixel (column, row) in the engine's object pass
// (frame) mapping, moving the outline shown before; the device mapping is back afterwards.
void DrawBrushAt(IVImageSeg3D& slice, IVParImageSeg3D& record, IVEngine& engine, int32_t column,
                 int32_t row, COLORREF fill) {
  CDC* dc = engine.GetDC();
  if (dc == nullptr) return;
  float p[3];
  FromSliceImage(slice, record, float(column), float(row), p);
  // The outline is placed with the frame mapping, the one under which the slice pixels were
  // painted.
  engine.BuildViewTransform(IVEngine::kModeFrame);
  engine.GetViewTransform(IVEngine::kObjectToDevice).Apply(p[0], p[1], p[2]);
  record.editBrush.DrawOutline(*dc, Round16(p[0]), Round16(p[1]), true, fill);
  // The other mouse code reads the engine's current transform; left in the frame mapping, later
  // hit tests and cursor moves would land in the wrong place.
  engine.BuildViewTransform(IVEngine::kModeDevice);
}

// The current mask when its slot is in use, else null (the project has no active mask).
MMask* CurrentMask(IVImageSeg3D& slice) {
  MSegmentation* segmentation = slice.GetSegmentation();
  MMask* mask = segmentation != nullptr ? segmentation->GetMask(MMaskTable::kCurrentMask) : nullptr;
  // A slot can exist without being in use, so both the pointer and IsUsed are tested.
  return mask != nullptr && mask->IsUsed() ? mask : nullptr;
}

// The byte an edit operation stamps: draw 1, erase 0, threshold 2.
uint8_t StampValue(uint32_t operation) {
  switch (operation) {
    case IVParImageSeg3D::kEditErase: return 0;
    // 2 is a provisional mark: LButtonUp decides those pixels by their grey value before the mask
    // is written. Any unknown operation counts as draw.
    case IVParImageSeg3D::kEditThreshold: return 2;
    default: return 1;
  }
}

// The outline colour of an edit operation: the current mask's colour, dark grey for erase.
COLORREF OutlineColour(IVImageSeg3D& slice, uint32_t operation) {
  if (operation == IVParImageSeg3D::kEditErase) return RGB(64, 64, 64);
  const MMask* mask = CurrentMask(slice);
  // Black when there is no current mask.
  return mask != nullptr ? mask->GetColor().GetColorRef() : 0;
}

// Hint code 11 sub-code 1: the brush geometry, the height in the user's units (times the
// slice's aspect, truncated).
void SendBrushGeometry(IVImageSeg3D& slice, IVParImageSeg3D& record, IVEngine& engine) {
  const MEditBrush& brush = record.editBrush;
  MUpdateInfo hint(engine);
  hint.SetCode(MUpdateInfo::kEditSettings);
  hint.SetSubCode(1);
  // The slots mirror what ApplyEditSettings reads: 0 for the shape (1 circle, 0 square), 1 and 2
  // for width and height, 3 for the same-size flag.
  hint.SetInt(0, brush.GetShape() == MEditBrush::kCircle ? 1 : 0);
  hint.SetInt(1, brush.GetWidth());
  // Brush heights are kept in slice pixels, which need not be square: a height of 10 at aspect 2.5
  // is sent as 25.
  hint.SetInt(2, TruncateSaturated(double(brush.GetHeight()) * slice.GetAspectRatio(record)));
  hint.SetInt(3, brush.IsSameSize() ? 1 : 0);
  hint.Send();
}

// Limits the brush to the slice for the given width and height (in brush pixels) → whether
// the brush changed.
bool FitBrush(IVImageSeg3D& slice, IVParImageSeg3D& record, int32_t width, int32_t height) {
  const float r = slice.GetAspectRatio(record);
  int32_t sliceWidth = 0, sliceHeight = 0;
  slice.GetSliceSize(record, sliceWidth, sliceHeight);
  // Both heights are scaled by the aspect so that SetSize compares like with like: at aspect 2.5,
  // a brush height of 10 in a slice of 40 rows is passed as 25 against 100. Widths need no
  // scaling.
  return record.editBrush.SetSize(width, TruncateSaturated(double(height) * r), sliceWidth,
                                  TruncateSaturated(double(sliceHeight) * r));
}

// The 8-bit slice through the record's plane (identity window) into `image`, sized to the
// slice → false when the slice has no pixels or the raster cannot be had.
bool SampleSlice(IVImageSeg3D& slice, IVParImageSeg3D& record, MNdArray<uint8_t>& image) {
  int32_t width = 0, height = 0;
  slice.GetSliceSize(record, width, height);
  MImageVolume* volume = slice.GetVolume();
  if (width <= 0 || height <= 0 || volume == nullptr) return false;
  // The size call alone is not enough; the array must also hold every element before the memset
  // and the reslice write to it.
  if (!image.SetSize(uint32_t(width), uint32_t(height), 0) || !image.HoldsAllElements()) return false;
  // Pixels the reslice does not write read as 0.
  std::memset(image.GetData(), 0, image.GetElementCount());
  uint8_t identity[256];
  // The identity table passes the volume's bytes through unchanged, so profiles and thresholds do
  // not depend on the record's grey window. The counter is an int because a uint8_t would never
  // reach 256.
  for (int i = 0; i < 256; ++i) identity[i] = uint8_t(i);
  MRasterIterator raster;
  if (!raster.Init(image)) return false;
  volume->Reslice(raster, identity, record.Origin(), record.Normal(), record.U(), record.V(), 1.0f);
  return true;
}

// The 16-bit grey values of the slice for the local threshold: the hook's, else the grey
// table's 12-bit value of each display byte of the volume.
bool GreySlice16(IVImageSeg3D& slice, IVParImageSeg3D& record, MNdArray<uint16_t>& grey) {
  // The callback takes precedence, and its failure is final: the 8-bit route below is not tried
  // after it.
  if (gHooks.greySlice16 != nullptr) return gHooks.greySlice16(slice, record, grey);
  MNdArray<uint8_t> bytes;
  const MGreyWindow12* table = slice.GetGreyTable();
  if (table == nullptr || !SampleSlice(slice, record, bytes)) return false;
  // Both arrays get the same dimensions, so one running index addresses the same pixel in each.
  if (!grey.SetSize(bytes.GetSize(0), bytes.GetSize(1), 0) || !grey.HoldsAllElements()) return false;
  const uint8_t* in = bytes.GetData();
  uint16_t* out = grey.GetData();
  for (uint32_t i = 0, n = bytes.GetElementCount(); i < n; ++i) out[i] = table->GreyOf(in[i]);
  return true;
}


void MoveCursorTo(IVEngine& engine, const float volumePoint[3]) {
  if (gHooks.moveCursor == nullptr) return;
  int32_t x = 0, y = 0;
  // The target is computed with the engine's current mapping, so this must be called while the
  // device mapping is in force.
  ToDevice(engine, volumePoint, x, y);
  gHooks.moveCursor(engine, x, y);
}

// Draws the rubber-band line from start to current in the inverting mode.
void DrawBand(CDC& dc, const int16_t start[2], const int16_t current[2]) {
  // The caller sets the drawing mode. Under R2_NOT, drawing the same line a second time restores
  // the pixels below it.
  dc.MoveTo(start[0], start[1]);
  dc.LineTo(current[0], current[1]);
}

}  // namespace

// Replaces the whole set at once; callbacks from an earlier call are not merged in.
void SetSliceToolHooks(const SliceToolHooks& hooks) { gHooks = hooks; }

// The receiving side of SendBrushGeometry. The sub-code is a set of bits, 1 for the brush and 2
// for the operation and threshold pair, so 3 applies both. False means only that the hint has
// another code.
bool ApplyEditSettings(IVImageSeg3D& slice, IVParImageSeg3D& record, const MUpdateInfo& hint) {
  if (hint.GetCode() != MUpdateInfo::kEditSettings) return false;
  const int32_t subCode = hint.GetSubCode();
  MEditBrush& brush = record.editBrush;
  if (subCode & 1) {
    uint16_t shape = brush.GetShape();
    // A value other than 0 or 1 keeps the present shape.
    if (hint.GetInt(0) == 1) shape = MEditBrush::kCircle;
    if (hint.GetInt(0) == 0) shape = MEditBrush::kSquare;
    brush.SetSameSize(hint.GetInt(3) != 0);
    brush.SetAspect(slice.GetAspectRatio(record));
    const MBrushRaster& raster = record.editRaster;
    // The brush is rebuilt for the row length of the raster it will be stamped into; while that
    // raster is empty, the brush keeps its own stride.
    const int32_t rowLength =
        raster.GetElementCount() != 0 ? int32_t(raster.GetSize(0)) : brush.GetRowStride();
    brush.Rebuild(hint.GetInt(1), hint.GetInt(2), rowLength, shape);
  }
  if (subCode & 2) {
    const int32_t operation = hint.GetInt(4);
    // Values outside 0 to 2 are ignored, so the former setting stays in force.
    if (operation >= 0 && operation <= 2) record.editOperation = uint32_t(operation);
    const int32_t pair = hint.GetInt(5);
    if (pair >= 0 && pair <= 2) record.thresholdIndex = uint16_t(pair);
  }
  return true;
}
const SliceToolHooks& GetSliceToolHooks() { return gHooks; }

bool IVImageSeg3D::AppendPopupMenu(IVPar*, CMenu&, uint32_t) {
  // The items ("&Look At" 16384 for part 1, "&Delete" 16385 for part 4) are the window
  // layer's entry for this class (ObjectUiRegistry); the object itself adds none.
  return true;
}

// Answers the part code on which SetCursor and the three button methods switch, or 0 for no hit.
// Markers are tested in selection mode on the shown slice, then section lines on other slices, and
// only then the tool of the active mode.
uint32_t IVImageSeg3D::HitTest(IVPar* par, IVEngine& engine, float x, float y, float z,
                               uint32_t modeId) {
  IVParImageSeg3D* record = IVParImageSeg3D::From(par);
  if (record == nullptr) return 0;
  const IVScene* scene = engine.GetScene();
  IVParImageSeg3D* current =
      scene != nullptr ? IVParImageSeg3D::From(scene->GetCurrentPar()) : nullptr;
  const uint32_t type = record->orientationType;

  if (modeId == kSliceModeSelection && record == current) {
    if (!(record->displayFlags & IVParImageSeg3D::kShowMarkers) || !IsAligned(type)) return 0;
    POINT point{Trunc16(x), Trunc16(y)};
    // The markers are compared with the mouse in the DC's device units, so the logical point is
    // converted first.
    if (CDC* dc = engine.GetDC()) dc->LPtoDP(&point);
    bool hit = false;
    // Every marker updates its hover flag; the popup command takes the first hovered one.
    for (MSliceMarker& marker : record->markers) hit = marker.HitTest(point.x, point.y) || hit;
    return hit ? kPartMarker : 0;
  }

  // Tested before the mode tools, so a section line under the mouse wins over an edit or a seed.
  if (record != current && current != nullptr &&
      (current->displayFlags & IVParImageSeg3D::kShowSectionLines)) {
    float points[2][3];
    const int32_t count = GetSectionLine(*record, *current, points);
    const MTransform& t = engine.GetViewTransform(IVEngine::kObjectToDevice);
    const Point3f mouse{x, y, 0.0f};
    // The points are taken in pairs, each pair one segment; a lone point forms none. The test is
    // flat and allows 3 device units of distance.
    for (int32_t i = 0; i + 1 < count; i += 2) {
      Point3f a{points[i][0], points[i][1], points[i][2]};
      Point3f b{points[i + 1][0], points[i + 1][1], points[i + 1][2]};
      t.Apply(a.x, a.y, a.z);
      t.Apply(b.x, b.y, b.z);
      if (IsPointOnSegment2D(a, b, mouse, 3.0f)) return kPartSectionLine;
    }
  }

  float p[3];
  ToVolume(engine, x, y, z, p);
  const bool inside = IsInsideVolume(record, engine, p[0], p[1], p[2]);
  MSegmentation* segmentation = GetSegmentation();
  const bool perpendicular = type == IVParImageSeg3D::kAxial || type == IVParImageSeg3D::kCoronal;
  switch (modeId) {
    // A sagittal slice takes a seed only when the segmentation's multi-layer setting for that tool
    // is on; an oblique slice takes none.
    case kSliceModeCavityFill:
      return inside && (perpendicular || (type == IVParImageSeg3D::kSagittal &&
                                          segmentation != nullptr &&
                                          segmentation->GetCavityMultiLayer() != 0))
                 ? kPartCavitySeed
                 : 0;
    case kSliceModeRegionGrowing:
      return inside && (perpendicular || (type == IVParImageSeg3D::kSagittal &&
                                          segmentation != nullptr &&
                                          segmentation->GetGrowMultiLayer() != 0))
                 ? kPartGrowSeed
                 : 0;
    // These three modes ask only for a point inside the volume. On an oblique slice an edit moves
    // just the brush outline, and a reslice drag creates nothing at release.
    case kSliceModeEdit: return inside ? kPartEdit : 0;
    case kSliceModeReslice: return inside ? kPartReslice : 0;
    case kSliceModeProfile: return inside ? kPartProfile : 0;
    default: return 0;
  }
}

void IVImageSeg3D::SetCursor(IVPar* par, IVEngine& engine, float x, float y, float z,
                             uint32_t part) {
  IVParImageSeg3D* record = IVParImageSeg3D::From(par);
  if (record == nullptr) return;
  // Remembers the part last hit, also when the switch below has no cursor for it.
  record->currentPart = part;
  switch (part) {
    case kPartSectionLine: object_cursor::Show(object_cursor::kSizeAll); break;
    case kPartGrowSeed: object_cursor::Show(kSliceCursorGrowSeed); break;
    case kPartCavitySeed: object_cursor::Show(kSliceCursorCavitySeed); break;
    case kPartMarker: object_cursor::Show(kSliceCursorMarker); break;
    case kPartReslice: object_cursor::Show(object_cursor::kUpArrow); break;
    case kPartProfile: object_cursor::Show(kSliceCursorProfile); break;
    case kPartEdit: {
      // The mouse cursor is hidden because the brush outline takes its place; while hovering, the
      // outline is drawn with colour 0.
      object_cursor::Show(kSliceCursorHidden);
      int32_t column = 0, row = 0;
      ToSlicePixel(*this, *record, engine, x, y, z, column, row);
      DrawBrushAt(*this, *record, engine, column, row, 0);
      break;
    }
    default: break;
  }
}

// Starts a drag and answers whether the part accepted the press. The start state goes into members
// that LDragMove and LButtonUp read, and the meaning of startPoint_, firstPoint_ and secondPoint_
// depends on the part.
bool IVImageSeg3D::LButtonDown(IVPar* par, IVEngine& engine, uint32_t keyFlags, float x, float y,
                               float z, uint32_t part) {
  IVParImageSeg3D* record = IVParImageSeg3D::From(par);
  if (record == nullptr) return false;
  const IVScene* scene = engine.GetScene();
  const IVPar* current = scene != nullptr ? scene->GetCurrentPar() : nullptr;
  const uint32_t type = record->orientationType;
  float p[3];
  switch (part) {
    case kPartSectionLine: {
      // A slice cannot be dragged by its line in the view that shows the slice itself.
      if (current == par) return false;
      ToVolume(engine, x, y, z, p);
      const int axis = NormalAxis(type);
      if (axis >= 0) {
        // The hit test accepts a press up to 3 units beside the line. Putting the slice's own
        // coordinate in and moving the mouse there keeps the slice from jumping at the first move.
        p[axis] = record->Origin()[axis];
        MoveCursorTo(engine, p);
      }
      return true;
    }
    case kPartGrowSeed:
    case kPartCavitySeed: {
      ToVolume(engine, x, y, z, p);
      GetSegmentation();
      MUpdateInfo hint(engine);
      hint.SetCode(part == kPartGrowSeed ? MUpdateInfo::kRegionGrowing : MUpdateInfo::kCavityFill);
      hint.SetSubCode(0);
      hint.SetPointer(0, GetSegmentationHandle().GetBody());
      // The seed travels in volume coordinates in slots 1 to 3, with the slice type in slot 4. The
      // growing or filling is left to the receiver of the hint.
      for (int k = 0; k < 3; ++k) hint.SetFloat(1 + k, p[k]);
      hint.SetInt(4, int32_t(type));
      hint.Send();
      return true;
    }
    case kPartMarker: {
      if (!(record->displayFlags & IVParImageSeg3D::kShowMarkers)) return false;
      POINT point{Trunc16(x), Trunc16(y)};
      if (CDC* dc = engine.GetDC()) dc->LPtoDP(&point);
      CWnd* window = gHooks.viewWindow != nullptr ? gHooks.viewWindow(engine) : nullptr;
      bool taken = false;
      // As in HitTest, the call comes first so that every marker sees the click even after one has
      // taken it.
      for (MSliceMarker& marker : record->markers) taken = marker.OnClick(window, point.x, point.y) || taken;
      return taken;
    }
    case kPartEdit: {
      int32_t column = 0, row = 0;
      ToSlicePixel(*this, *record, engine, float(Trunc16(x)), float(Trunc16(y)), z, column, row);
      MEditBrush& brush = record->editBrush;
      // The size at the press is the base for a resize drag, where each move is measured from here
      // and not from the previous move.
      brushWidthAtStart_ = brush.GetWidth();
      brushHeightAtStart_ = brush.GetHeight();
      if (keyFlags & kSliceKeyControl) {
        // For the brush, startPoint_ holds slice pixels; in the reslice and profile drags it holds
        // device coordinates.
        startPoint_[0] = int16_t(column);
        startPoint_[1] = int16_t(row);
        resizingBrush_ = 1;
        return true;
      }
      resizingBrush_ = 0;
      if (IsAligned(type)) {
        // No active mask: the stroke has nowhere to go (the Edit command refuses then).
        if (CurrentMask(*this) == nullptr) return false;
        MSegmentation* segmentation = GetSegmentation();
        // The mask's current slice is loaded into the edit raster, and the whole stroke works on
        // that copy. The mask itself changes only at button up, so a failure here can refuse the
        // press without side effects on it.
        if (!PrepareEditRaster(*record) ||
            !DrawSlice(*segmentation, record->editRaster, PlaneCode(type),
                       uint32_t(GetSliceIndex(*record)),
                       segmentation->GetMaskBit(MMaskTable::kCurrentMask))) {
          return false;
        }
      }
      // The brush is limited to the slice before the first stamp, so that stamp already has its
      // final size; the hint goes out only when the limit changed something.
      if (FitBrush(*this, *record, brushWidthAtStart_, brushHeightAtStart_)) {
        SendBrushGeometry(*this, *record, engine);
      }
      // Stamping at the press makes a plain click paint one spot without a drag.
      if (IsAligned(type)) record->editRaster.Stamp(brush, column, row, StampValue(record->editOperation));
      DrawBrushAt(*this, *record, engine, column, row,
                  OutlineColour(*this, record->editOperation));
      return true;
    }
    case kPartReslice:
      // -FLT_MAX means "not set". LButtonUp looks for it in the second point to tell a click from
      // a drag.
      secondPoint_[0] = secondPoint_[1] = secondPoint_[2] = -FLT_MAX;
      firstPoint_[2] = -FLT_MAX;
      ToVolume(engine, x, y, z, p);
      if (!IsInsideVolume(record, engine, p[0], p[1], p[2])) return false;
      for (int k = 0; k < 3; ++k) firstPoint_[k] = p[k];
      startPoint_[0] = Trunc16(x);
      startPoint_[1] = Trunc16(y);
      // No line is on the screen yet, so the first move must not try to erase one.
      lineDrawn_ = 0;
      return true;
    case kPartProfile: {
      firstPoint_[2] = secondPoint_[2] = -FLT_MAX;
      ToVolume(engine, x, y, z, p);
      if (!IsInsideVolume(record, engine, p[0], p[1], p[2])) return false;
      // Unlike the reslice drag, the profile keeps its end points in slice-image pixels, with 0 in
      // the third place.
      ToSliceImage(*this, *record, p, firstPoint_[0], firstPoint_[1]);
      firstPoint_[2] = 0.0f;
      startPoint_[0] = Trunc16(x);
      startPoint_[1] = Trunc16(y);
      lineDrawn_ = 0;
      return true;
    }
    default: return false;
  }
}

void IVImageSeg3D::LDragMove(IVPar* par, IVEngine& engine, uint32_t, float x, float y, float z,
                             uint32_t part) {
  IVParImageSeg3D* record = IVParImageSeg3D::From(par);
  if (record == nullptr) return;
  IVScene* scene = engine.GetScene();
  switch (part) {
    case kPartSectionLine: {
      if (scene == nullptr || scene->GetCurrentPar() == par) return;
      const int axis = NormalAxis(record->orientationType);
      if (axis < 0) return;
      float p[3];
      ToVolume(engine, x, y, z, p);
      const uint32_t size = GetAxisSize(uint32_t(axis));
      const float last = size > 0 ? float(size - 1) : 0.0f;
      float value = p[axis];
      if (!(value >= 0.0f)) value = 0.0f;  // negative, or not a number
      // The slice stays within the volume: with 512 positions along the axis, a drag to 600 gives
      // 511. An axis of size 0 gives 0.
      if (value >= last) value = last;
      // Only the coordinate along the normal changes; the slice keeps its place in the other two
      // directions.
      record->Origin()[axis] = value;
      const uint32_t entry = scene->FindObjectByPar(this, record);
      engine.Invalidate(IVObject::kPassDirect);
      // This view is redrawn with the moved line before the hint announces the move together with
      // the slice's entry in the scene.
      engine.Render();
      MUpdateInfo hint(engine);
      hint.SetCode(MUpdateInfo::kSliceMoved);
      hint.SetSubCode(0);
      hint.SetInt(0, int32_t(entry));
      hint.SetPointer(1, scene);
      hint.Send();
      return;
    }
    case kPartEdit: {
      int32_t column = 0, row = 0;
      ToSlicePixel(*this, *record, engine, x < 0 ? 0.0f : x, y < 0 ? 0.0f : y, z, column, row);
      if (resizingBrush_) {
        currentPoint_[0] = int16_t(column);
        currentPoint_[1] = int16_t(row);
        // The size follows the distance from the press, in 64 bits so the sum cannot overflow.
        // Dragging past zero makes the brush grow again: a start width of 10 and a move of -14
        // columns give 4.
        const int64_t width = int64_t(brushWidthAtStart_) + column - startPoint_[0];
        const int64_t height = int64_t(brushHeightAtStart_) + row - startPoint_[1];
        FitBrush(*this, *record, int32_t(width < 0 ? -width : width),
                 int32_t(height < 0 ? -height : height));
        // The outline stays at the press point during a resize, although the mouse moves away from
        // it.
        DrawBrushAt(*this, *record, engine, startPoint_[0], startPoint_[1], 0);
        return;
      }
      if (IsAligned(record->orientationType)) {
        // Each move adds a stamp to the edit raster; the mask is not touched until LButtonUp.
        record->editRaster.Stamp(record->editBrush, column, row, StampValue(record->editOperation));
      }
      DrawBrushAt(*this, *record, engine, column, row,
                  OutlineColour(*this, record->editOperation));
      return;
    }
    case kPartReslice:
    case kPartProfile: {
      CDC* dc = engine.GetDC();
      if (dc == nullptr) return;
      float p[3];
      ToVolume(engine, x, y, z, p);
      // A reslice drag that leaves the volume keeps its last end point inside; a profile line may
      // end outside.
      if (part == kPartReslice && !IsInsideVolume(record, engine, p[0], p[1], p[2])) return;
      const int32_t mode = dc->SetROP2(R2_NOT);
      // Inverting the old line again removes it. This has to happen before currentPoint_ is
      // overwritten, or a different line would be inverted and the old one would stay on the
      // screen.
      if (lineDrawn_) DrawBand(*dc, startPoint_, currentPoint_);
      if (part == kPartReslice) {
        for (int k = 0; k < 3; ++k) secondPoint_[k] = p[k];
      } else {
        ToSliceImage(*this, *record, p, secondPoint_[0], secondPoint_[1]);
        secondPoint_[2] = 0.0f;
      }
      currentPoint_[0] = Trunc16(x);
      currentPoint_[1] = Trunc16(y);
      DrawBand(*dc, startPoint_, currentPoint_);
      lineDrawn_ = 1;
      // The DC goes back to its former drawing mode, or later drawing would invert as well.
      dc->SetROP2(mode);
      return;
    }
    default: return;
  }
}

void IVImageSeg3D::LButtonUp(IVPar* par, IVEngine& engine, uint32_t, float x, float y, float z,
                             uint32_t part) {
  IVParImageSeg3D* record = IVParImageSeg3D::From(par);
  if (record == nullptr) return;
  const uint32_t type = record->orientationType;
  switch (part) {
    case kPartEdit: {
      if (resizingBrush_) {
        float p[3];
        // After a resize the mouse is away from the brush; moving it back to the press point keeps
        // the outline from jumping at the next move.
        FromSliceImage(*this, *record, startPoint_[0], startPoint_[1], p);
        MoveCursorTo(engine, p);
        resizingBrush_ = 0;
        SendBrushGeometry(*this, *record, engine);
        return;
      }
      MSegmentation* segmentation = GetSegmentation();
      const MMask* mask = CurrentMask(*this);
      if (IsAligned(type) && mask != nullptr && segmentation != nullptr) {
        bool write = true;
        if (record->editOperation == IVParImageSeg3D::kEditThreshold) {
          MNdArray<uint16_t> grey;
          const uint16_t pair = record->thresholdIndex;
          // Without the slice's grey values the stroke cannot be decided: nothing is written.
          write = GreySlice16(*this, *record, grey);
          // Settles the pixels marked 2 with the current mask's low and high limits of the chosen
          // threshold pair, which is why it runs before EditSlice.
          if (write) record->editRaster.ThresholdMarked(grey, mask->GetLow(pair), mask->GetHigh(pair));
        }
        if (write) {
          // Writes the raster back to the plane, index and mask bit that LButtonDown loaded it
          // from.
          EditSlice(*segmentation, record->editRaster, PlaneCode(type),
                    uint32_t(GetSliceIndex(*record)),
                    segmentation->GetMaskBit(MMaskTable::kCurrentMask));
        }
      }
      MUpdateInfo hint(engine);
      hint.SetCode(MUpdateInfo::kModified);
      hint.SetSubCode(0);
      // Sent at the end of every stroke, whether or not mask pixels were written.
      hint.Send();
      return;
    }
    case kPartReslice: {
      // The second point is still unset when no move inside the volume followed the press, so a
      // plain click creates no slice.
      if (secondPoint_[0] == -FLT_MAX || secondPoint_[1] == -FLT_MAX) return;
      if (!IsAligned(type)) return;
      float u[3], normal[3];
      double length = 0;
      for (int k = 0; k < 3; ++k) {
        // u keeps its full length because it spans the new slice; only the copy in `normal` is
        // brought to length 1.
        u[k] = secondPoint_[k] - firstPoint_[k];
        length += double(u[k]) * u[k];
      }
      length = std::sqrt(length);
      // Written as a negation so that NaN is refused along with 0, before the division below.
      if (!(length > 0) || !std::isfinite(length)) return;
      for (int k = 0; k < 3; ++k) normal[k] = float(u[k] / length);
      MObjectRef made("IVParImageSeg3D");
      IVParImageSeg3D* oblique = IVParImageSeg3D::From(made.GetObject());
      IVScene* scene = engine.GetScene();
      if (oblique == nullptr || scene == nullptr) return;
      for (int k = 0; k < 3; ++k) {
        oblique->Origin()[k] = firstPoint_[k];
        oblique->U()[k] = u[k];
        oblique->V()[k] = 0.0f;
      }
      // The new slice takes over window, palette and mask display, so it looks like the slice it
      // was drawn on.
      oblique->greyWindow = record->greyWindow;
      oblique->reservedLowCopy = record->reservedLowCopy;
      oblique->greyRampStart = record->greyRampStart;
      oblique->overlayRampStart = record->overlayRampStart;
      oblique->rampLength = record->rampLength;
      oblique->shadeChoice = record->shadeChoice;
      oblique->maskDisplayChoice = record->maskDisplayChoice;
      oblique->visibleMasks = record->visibleMasks;
      oblique->GetPalette() = record->GetPalette();
      const int axis = NormalAxis(type);
      // Turning the line's direction by a quarter about the old slice's axis gives a vector square
      // to both the line and that axis: a line along x on an axial slice gets a normal along y.
      RotateVectorAboutAxis(normal, axis, -90.0f);
      for (int k = 0; k < 3; ++k) oblique->Normal()[k] = normal[k];
      // The new plane runs through the whole volume along the old normal. A line from (10, 20, 5)
      // to (110, 20, 5) on an axial slice with 60 slices gives origin (10, 20, 0), u (100, 0, 0)
      // and v (0, 0, 60).
      oblique->Origin()[axis] = 0.0f;
      oblique->V()[axis] = float(GetAxisSize(uint32_t(axis)));
      oblique->orientationType = IVParImageSeg3D::kOblique;
      MObjectRef self;
      self.AssignObject(this);
      // The same image object enters the scene again with the new record, so both slices share one
      // volume. This precedes the hint and ShowInView, which refer to the new record.
      scene->AddObject(self, made);
      MUpdateInfo hint(engine);
      hint.SetCode(MUpdateInfo::kObjectCreated);
      hint.SetSubCode(0);
      hint.SetObject(0, this);
      hint.SetObject(1, made.GetObject());
      hint.Send();
      ShowInView(*oblique, engine);
      return;
    }
    case kPartProfile: {
      float p[3];
      ToVolume(engine, x, y, z, p);
      ToSliceImage(*this, *record, p, secondPoint_[0], secondPoint_[1]);
      secondPoint_[2] = 0.0f;
      currentPoint_[0] = Trunc16(x);
      currentPoint_[1] = Trunc16(y);
      // A press and release on the same device pixel has no length and makes no profile.
      if (currentPoint_[0] == startPoint_[0] && currentPoint_[1] == startPoint_[1]) return;
      MNdArray<uint8_t> grey;
      MRasterIterator image;
      if (!SampleSlice(*this, *record, grey) || !image.Init(grey)) return;
      MObjectRef made("IVImageProfile");
      IVImageProfile* profile = IVImageProfile::From(made.GetObject());
      if (profile == nullptr) return;
      profile->CloneAxisFrom(*this);
      profile->Set(firstPoint_, secondPoint_, startPoint_, currentPoint_);
      // `image` walks over the memory of `grey`, so the profile is computed here while that local
      // array still exists.
      profile->ComputeProfile(image, GetGreyTableHandle());
      profile->orientation = int32_t(type);
      MObjectRef line("IVParBaseLine");
      if (IVParBaseLine* style = IVParBaseLine::From(line.GetObject())) {
        style->color = MColor(255, 0, 0);
      }
      MUpdateInfo created(engine);
      created.SetCode(MUpdateInfo::kObjectCreated);
      created.SetSubCode(0);
      created.SetObject(0, made.GetObject());
      created.SetObject(1, line.GetObject());
      // The creation hint, with the profile and its red line style, goes out before the hint that
      // announces the profile as such.
      created.Send();
      MUpdateInfo announced(engine);
      announced.SetCode(MUpdateInfo::kImageProfile);
      announced.SetSubCode(0);
      announced.SetObject(0, made.GetObject());
      announced.Send();
      return;
    }
    default: return;
  }
}

bool IVImageSeg3D::OnPopupCommand(uint32_t commandId, IVPar* par, IVEngine& engine) {
  IVParImageSeg3D* record = IVParImageSeg3D::From(par);
  if (record == nullptr) return false;
  if (commandId == kCommandLookAt) return ShowInView(*record, engine);
  if (commandId == kCommandDelete) {
    // Deletion is only requested here; the object and its record are still in use by this call.
    MUpdateInfo hint(engine);
    hint.SetCode(MUpdateInfo::kSlicePair);
    hint.SetSubCode(0);
    hint.SetObject(0, this);
    hint.SetObject(1, par);
    hint.Send();
    return true;
  }
  // The range test also keeps the index into kLetters within its six entries, so the command
  // numbers must stay in the order of that table.
  if (commandId < kSliceCommandFirstLetter || commandId > kSliceCommandLastLetter) return false;
  static const char kLetters[] = {'L', 'R', 'A', 'P', 'T', 'B'};
  char letter = kLetters[commandId - kSliceCommandFirstLetter];
  const MSliceMarker* marker = nullptr;
  for (const MSliceMarker& m : record->markers) {
    // The hover flags date from the last HitTest in selection mode; where several are set, the
    // first marker wins.
    if (m.hover) {
      marker = &m;
      break;
    }
  }
  if (marker == nullptr || marker->axis < 0 || marker->axis > 2) return false;
  // The code stores the letter of side 0, so a choice made on side 1 is inverted first. Choosing R
  // on the right marker of an axial slice stores L for x, and DrawAnnotations then shows R there
  // again.
  if (marker->side == 1) letter = OrientationOpposite(letter);
  MImageVolume* volume = GetVolume();
  MGeometryRecord* geometry = volume != nullptr ? volume->GetGeometry().Get() : nullptr;
  if (geometry == nullptr) return false;
  char code[4] = {geometry->orientation[0], geometry->orientation[1], geometry->orientation[2], 0};
  code[marker->axis] = letter;
  // Runs after the new letter is in place and is told which axis was just set, so that the three
  // letters can be made consistent.
  OrientationResolveConflicts(code, marker->axis);
  // The code belongs to the volume's geometry record, so all slices of that volume show the new
  // letters, not just this one.
  std::memcpy(geometry->orientation, code, 3);
  if (IVAxisOrient* axis = GetAxisOrient()) {
    char flipped[4] = {code[0], code[1], code[2], 0};
    // The axis object gets the y letter reversed; this is done on a copy, so the geometry record
    // keeps the unreversed code.
    flipped[1] = OrientationOpposite(flipped[1]);
    axis->SetCode(flipped);
  }
  engine.Render();
  MUpdateInfo hint(engine);
  hint.SetCode(MUpdateInfo::kImageOrientation);
  hint.SetSubCode(0);
  hint.SetBuffer(0, geometry->orientation, 4);
  hint.Send();
  return true;
}
