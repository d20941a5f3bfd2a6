/*
 * Keeps a text label in a volume, with its letters as a triangle mesh, and handles its dragging,
 * drawing and storage. PlaceOnAxis is the centre: it has the font produce an STL of the text,
 * loads it, fits the size and transforms the mesh onto the baseline. The label's points are in
 * millimetres and the mesh in finer units, with kUnitsPerMm between them. Volume limits and font
 * file are shared by all labels, and SetDrawParams must come before fitting. A drag moves copies
 * of the points, which EndDrag writes back before rebuilding the mesh.
 */
#include "surface/objects/IVLabel.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/MBinaryFile.h"
#include "foundation/MChunkDirectory.h"
#include "foundation/MChunkHeader.h"
#include "foundation/MTransform.h"
#include "foundation/NumericHelpers.h"
#include "objects/DevicePoint.h"
#include "objects/IVAxis.h"
#include "objects/IVEngine.h"
#include "objects/MUpdateInfo.h"
#include "objects/SlicePlane.h"
#include "platform/MessageBoxService.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiConstants.h"
#include "surface/labels/MLabelFont.h"
#include "surface/objects/IVParSTLData.h"
#include "surface/objects/IVParSection.h"
#include "surface/objects/IVSTLBased.h"

MDynClass IVLabel::classIVLabel =
    MDynClass::RegisterTagged("IVLabel", "ILABEL", 1, 0, &IVLabel::Create, "IVObjectMouse");

namespace {

constexpr float kUnitsPerMm = float(kLabelUnitsPerMm);
constexpr float kPi = 3.14159265358979f;

// The class-wide volume limits (SetDrawParams).
struct VolumeLimits {
  // Both limits are stored with kVolumeMargin already taken off; zExtent is the full height.
  float xLimit = 0.0f;
  float yLimit = 0.0f;
  float zExtent = 0.0f;
  // 0 selects the upright box in KeepPointsInVolume, another value the slanted band.
  float tiltSine = 0.0f;
  // Read only for a tilted volume, where it takes the place of yLimit.
  float bandHeight = 0.0f;
};

VolumeLimits& Limits() {
  // Built on first use, so it does not depend on the order in which statics are initialised.
  static VolumeLimits limits;
  return limits;
}

// Whether the record's fields are ones the reader takes: start and end, size, length and
// depth finite, size and depth positive, the mask 0 … 15.
bool RecordFieldsSound(const float points[6], const float measures[3], int32_t mask) {
  return AllFinite(points, 6) && AllFinite(measures, 3) && measures[0] > 0.0f &&
         measures[2] > 0.0f && mask >= 0 && mask <= IVLabel::kMaxMask;
}

// The lower y limit of the volume at height z with the gantry tilt's sine s.
float LowerY(float z) {
  const VolumeLimits& v = Limits();
  // With zExtent 100, a sine of −0.5 gives 4 at z 0 and 54 at z 100; a sine of 0.5 gives 54 at z 0
  // and 4 at z 100.
  if (v.tiltSine < 0.0f) return 4.0f - z * v.tiltSine;
  return (v.zExtent - z) * v.tiltSine + 4.0f;
}

// Moves the three points together by the smallest shift that brings them into the volume for
// a text `depth` thick: first against the lower limits, then against the upper ones.
void KeepPointsInVolume(float* start, float* end, float* corner, float depth) {
  const VolumeLimits& v = Limits();
  float* points[3] = {start, end, corner};
  const bool tilted = v.tiltSine != 0.0f;

  // Starting from 0, the shift grows only for a point outside. The largest need of the three
  // points is then applied to all of them, so the label keeps its shape.
  float shift[3] = {0.0f, 0.0f, 0.0f};
  for (float* p : points) {
    shift[0] = std::fmax(shift[0], IVLabel::kVolumeMargin - p[0]);
    shift[2] = std::fmax(shift[2], -p[2]);
    if (!tilted) {
      shift[1] = std::fmax(shift[1], IVLabel::kVolumeMargin - p[1]);
    } else {
      // The slanted limit depends on z, so both the face at z and the one at z + depth must clear
      // it.
      shift[1] = std::fmax(shift[1], LowerY(p[2]) - p[1]);
      shift[1] = std::fmax(shift[1], LowerY(p[2] + depth) - p[1]);
    }
  }
  for (float* p : points)
    for (int k = 0; k < 3; ++k) p[k] += shift[k];

  // The upper limits come second and therefore win when a label is too large for both. With xLimit
  // 100 and points at x 90 and 105 the shift is 5, giving 85 and 100.
  shift[0] = shift[1] = shift[2] = 0.0f;
  for (float* p : points) {
    shift[0] = std::fmax(shift[0], p[0] - v.xLimit);
    shift[2] = std::fmax(shift[2], p[2] - (v.zExtent - depth));
    if (!tilted) {
      shift[1] = std::fmax(shift[1], p[1] - v.yLimit);
    } else {
      // LowerY already contains 4, so taking off 8 leaves the upper bound 4 inside the far edge of
      // the band.
      shift[1] = std::fmax(shift[1], p[1] - (LowerY(p[2]) + v.bandHeight - 8.0f));
      shift[1] = std::fmax(shift[1], p[1] - (LowerY(p[2] + depth) + v.bandHeight - 8.0f));
    }
  }
  for (float* p : points)
    for (int k = 0; k < 3; ++k) p[k] -= shift[k];
}

// The label's font file for the mouse and the dialog (SetFontFile).
MString& ClassFontFile() {
  // Until SetFontFile replaces it, the name is the one a fresh MLabelFont carries.
  static MString name = [] {
    MString initial;
    initial = MLabelFont().fontFile;
    return initial;
  }();
  return name;
}

// Whether (value − first) and (second − value) have the same sign, zero counting as positive.
bool Between(float value, float first, float second) {
  // Works for either order of the ends: 5 between 8 and 2 gives two negative differences and
  // passes, 9 gives one of each sign and fails. In a descending range the ends themselves are
  // outside.
  return (value - first >= 0.0f) == (second - value >= 0.0f);
}

}  // namespace

// Gives null when memory runs out.
MDynBase* IVLabel::Create() { return new (std::nothrow) IVLabel; }

IVLabel::IVLabel() : IVObject(kPass3D | kPassOverlay) {
  // Both members are part of the label itself, so they carry the permanent count: the release of a
  // handle must not delete them.
  textMesh_.SetRefCount(MRefCounted::kPermanentCount);
  section_.SetRefCount(MRefCounted::kPermanentCount);
  section_.AddSource(MeshHandle());
}

// Drops the section's reference to textMesh_ while both members still exist.
IVLabel::~IVLabel() { section_.ClearDependencies(); }

MObjectRef IVLabel::MeshHandle() {
  MObjectRef handle;
  handle.AssignObject(&textMesh_);
  return handle;
}

bool IVLabel::SetText(const char* value) {
  // Null counts as empty text. The mesh still shows the old letters until the label is placed
  // again.
  if (value == nullptr) value = "";
  if (std::strlen(value) > size_t(kMaxTextLength)) return false;
  text_ = value;
  return true;
}

bool IVLabel::SetMask(int32_t index) {
  // Counted from 0 here; FillLabelRecord writes it counted from 1.
  if (index < 0 || index > kMaxMask) return false;
  mask_ = index;
  return true;
}

// --- Placement ---------------------------------------------------------------------------------

void IVLabel::SetDrawParams(float xExtent, float yExtent, float zExtent, float tiltDegrees, float,
                            float bandHeight) {
  VolumeLimits& v = Limits();
  // The margin comes off the far sides here; KeepPointsInVolume applies it to the near ones.
  v.xLimit = xExtent - kVolumeMargin;
  v.yLimit = yExtent - kVolumeMargin;
  v.zExtent = zExtent;
  // Stored as a sine because LowerY needs nothing else of the angle: 30 degrees give 0.5.
  v.tiltSine = std::sin(tiltDegrees * kPi / 180.0f);
  v.bandHeight = bandHeight;
}

float IVLabel::GetXLimit() { return Limits().xLimit; }
float IVLabel::GetYLimit() { return Limits().yLimit; }
float IVLabel::GetZExtent() { return Limits().zExtent; }

bool IVLabel::SetFontFile(const char* name) {
  // A name as long as the size is refused to leave room for the NUL. PlaceWithClassFont copies the
  // name with strcpy, which checks no length, and relies on this test.
  if (name == nullptr || std::strlen(name) >= size_t(kLabelFontFileSize)) return false;
  ClassFontFile() = name;
  return true;
}

const char* IVLabel::GetFontFile() { return ClassFontFile().c_str(); }

bool IVLabel::PlaceWithClassFont(MString* error) {
  MLabelFont font;
  std::strcpy(font.fontFile, ClassFontFile().c_str());
  return PlaceOnAxis(font, error);
}

void IVLabel::SyncMemberAxes() {
  for (IVObject* member : {static_cast<IVObject*>(&textMesh_), static_cast<IVObject*>(&section_)}) {
    member->CloneAxisFrom(*this);
    // The members take over the label's axis, but their geometry is in the finer units; without
    // this scale they would appear too large by kUnitsPerMm.
    if (IVAxisOrient* axis = member->GetAxisOrient())
      axis->SetScale(1.0f / kUnitsPerMm, 1.0f / kUnitsPerMm, 1.0f / kUnitsPerMm);
  }
}

bool IVLabel::BuildMesh(MLabelFont& font, MString* error) {
  const float none[3] = {0.0f, 0.0f, 0.0f};
  // The section is reset with a zero normal before its source mesh changes; Draw2D sets a real
  // plane before it draws.
  section_.SetPlane(none, none);
  section_.Cut();
  // A file left by an earlier build is removed first, so that old letters cannot be loaded for the
  // new text.
  font.RemoveTextFile();
  if (!font.CreateTextStl(text_.c_str())) {
    if (error != nullptr) error->Format("Cannot build the text of the label \"%s\"", text_.c_str());
    return false;
  }
  // The mesh keeps its contents when the read fails; the read does not rename it.
  MString name;
  name = textMesh_.GetMesh().Name();
  const bool read = textMesh_.LoadSTLFile(font.textStlFile.GetPath(), error);
  textMesh_.GetMesh().SetName(name.c_str());
  font.RemoveTextFile();
  // The glyph facets may carry zero normals; the shading needs them.
  if (read) textMesh_.GetMesh().RecomputeAllNormals();
  return read;
}

void IVLabel::FitSize() {
  const MMeshBox& box = textMesh_.GetMesh().Box();
  const float w = float(box.maxX) - float(box.minX);
  const float h = float(box.maxY) - float(box.minY);
  // The added 1 keeps the quotient defined for a box without height. A ratio below 1 is inverted,
  // so the length is at least the size.
  float r = (w + 1.0f) / (h + 1.0f);
  if (r < 1.0f) r = 1.0f / r;
  length = r * size;
  // Box sides 399 and 99 give r = 4, so size 10 asks for length 40. If the smaller limit is 33,
  // length becomes 30, size trunc(7.5 + 0.1) = 7 and the final length 28.
  length = std::fmin(length, std::fmin(Limits().xLimit - 3.0f, Limits().yLimit - 3.0f));
  // The 0.1 keeps a quotient just under a whole number, such as 9.9999, from losing a whole step.
  size = std::trunc(length / r + 0.1f);
  // Written as a negation so that NaN also ends at 1.
  if (!(size >= 1.0f)) size = 1.0f;
  length = r * size;
}

bool IVLabel::PlaceOnAxis(MLabelFont& font, MString* error) {
  // The mesh comes first because FitSize takes the proportions from its box. After a failed build
  // the placement goes on with the mesh at hand, and the failure is returned at the end.
  const bool built = BuildMesh(font, error);
  SyncMemberAxes();
  FitSize();

  // The baseline's direction in the xy plane (+x when start and end coincide).
  float d[3] = {end[0] - start[0], end[1] - start[1], 0.0f};
  const float norm = std::hypot(d[0], d[1]);
  if (norm > 0.0f && std::isfinite(norm)) {
    d[0] /= norm;
    d[1] /= norm;
  } else {
    d[0] = 1.0f;
    d[1] = 0.0f;
  }
  // The text's upward direction, at a right angle to the baseline: for d = (1, 0) it is (0, 1)
  // seen from the top and (0, −1) otherwise.
  const float u[3] = {viewFromTop != 0 ? -d[1] : d[1], viewFromTop != 0 ? d[0] : -d[0], 0.0f};
  for (int k = 0; k < 3; ++k) {
    // The points follow from start, the direction and the fitted measures. Start (0, 0), length 40
    // and size 10 seen from the top give end (40, 0), corner (0, 10) and centre (20, 5). The end
    // also takes over the z of start.
    end[k] = start[k] + d[k] * length;
    corner[k] = start[k] + u[k] * size;
    centre[k] = (corner[k] + end[k]) / 2.0f;
  }

  MTriangleMesh& mesh = textMesh_.GetMesh();
  const MMeshBox& box = mesh.Box();
  const float yExtent = float(box.maxY) - float(box.minY);
  const float zExtent = float(box.maxZ) - float(box.minZ);
  // The extents are divisors below. The label's points are already updated when this returns.
  if (mesh.TriangleCount() == 0 || yExtent <= 0.0f || zExtent <= 0.0f) return built;
  const float m[3] = {float(box.minX), float(box.minY), float(box.minZ)};
  MTransform scaling;
  // x and y share one factor so that the letters keep their proportions; z is stretched on its own
  // to the depth. Letters 5 mm tall with size 10 get a factor of 2.
  const float fxy = kUnitsPerMm * size / yExtent, fz = kUnitsPerMm * depth / zExtent;
  // Scaling about the box's low corner leaves that corner in place, so the placing below can carry
  // the same point to start.
  scaling.SetScaling(fxy, fxy, fz, m[0], m[1], m[2]);
  // Columns d, u and z: a rotation about z, its transpose the inverse.
  const float rotation[9] = {d[0], u[0], 0.0f, d[1], u[1], 0.0f, 0.0f, 0.0f, 1.0f};
  // The transpose stays the inverse when viewFromTop is 0, where u is reversed and the matrix
  // mirrors the letters.
  const float inverse[9] = {d[0], d[1], 0.0f, u[0], u[1], 0.0f, 0.0f, 0.0f, 1.0f};
  MTransform placing;
  placing.SetMatrixPair(rotation, inverse);
  placing.SetTranslationFor(m[0], m[1], m[2], start[0] * kUnitsPerMm, start[1] * kUnitsPerMm,
                            start[2] * kUnitsPerMm);
  const MTransform whole(placing, scaling);
  textMesh_.ApplyTransform(whole);
  return built;
}

void IVLabel::Relayout(bool vertical, bool fromTop) {
  // Fitted first, since the positions below are built from size and length.
  FitSize();
  if (vertical) {
    // The baseline goes on the side from which the text's upward direction leads back over the
    // centre. From the top, centre (50, 50), size 10 and length 40 give start (55, 30) and end
    // (55, 70).
    start[0] = fromTop ? centre[0] + size / 2.0f : centre[0] - size / 2.0f;
    start[1] = centre[1] - length / 2.0f;
    end[0] = start[0];
    end[1] = start[1] + length;
  } else {
    start[0] = centre[0] - length / 2.0f;
    start[1] = fromTop ? centre[1] - size / 2.0f : centre[1] + size / 2.0f;
    end[0] = start[0] + length;
    end[1] = start[1];
  }
  viewFromTop = fromTop ? 1 : 0;
  end[2] = start[2];
  KeepInVolume();
}

void IVLabel::KeepInVolume() {
  const VolumeLimits& v = Limits();
  // Otherwise the upper z limit, zExtent − depth, would be negative. An extent of 0 leaves the
  // depth alone.
  if (v.zExtent > 0.0f && depth > v.zExtent) depth = v.zExtent;
  KeepPointsInVolume(start, end, corner, depth);
}

// --- Mouse -------------------------------------------------------------------------------------

uint32_t IVLabel::PartForView(IVEngine& engine) {
  // The result names the axis a drag holds fixed, the one the slice looks along; 0 means that the
  // label cannot be dragged in this view.
  if (!engine.IsSliceState()) return 0;
  float point[3], normal[3];
  SlicePlaneInObject(engine, point, normal);
  const float ax = std::fabs(normal[0]), ay = std::fabs(normal[1]), az = std::fabs(normal[2]);
  const float largest = std::fmax(ax, std::fmax(ay, az));
  if (!(largest > 0.0f) || !std::isfinite(largest)) return 0;
  // Only the largest component may be more than rounding noise.
  const float noise = largest * 1e-5f;
  // A normal of (0, 0.000001, 1) counts as one axis and gives kKeepZ; (0, 0.1, 1) is oblique and
  // gives 0.
  const int across = int(ax > noise) + int(ay > noise) + int(az > noise);
  if (across != 1) return 0;
  if (az == largest) return kKeepZ;
  return ay == largest ? kKeepY : kKeepX;
}

uint32_t IVLabel::HitTest(IVPar*, IVEngine& engine, float x, float y, float z, uint32_t) {
  // This value stands for a missing z and is refused before the conversion.
  if (z == -FLT_MAX) return 0;
  engine.DeviceToObject(x, y, z);
  if (!(z >= start[2] && z <= start[2] + depth)) return 0;
  // The baseline runs along x or y. The text covers start to end along it and start to corner
  // across it: start (10, 20), end (50, 20) and corner (10, 30) contain (30, 25).
  const bool horizontal = end[0] != start[0];
  const bool inside = horizontal ? Between(x, start[0], end[0]) && Between(y, start[1], corner[1])
                                 : Between(x, start[0], corner[0]) && Between(y, start[1], end[1]);
  return inside ? PartForView(engine) : 0;
}

bool IVLabel::BeginDrag(IVEngine& engine, float x, float y, uint32_t part) {
  if (part != kKeepZ && part != kKeepY && part != kKeepX) return false;
  // The drag works on copies, so the label's own points stay valid until EndDrag and need no undo
  // in CancelDrag.
  std::memcpy(dragStart_, start, sizeof start);
  std::memcpy(dragEnd_, end, sizeof end);
  std::memcpy(dragCorner_, corner, sizeof corner);
  float c[3], q[3];
  DragCentre(c);
  MousePoint(engine, x, y, q);
  // Remembers where the label was gripped, so that its centre does not jump to the mouse. Centre
  // (20, 5) gripped at (25, 6) keeps (5, 1); with the mouse at (35, 6) the shift is 35 − 5 − 20 =
  // 10 in x and 0 in y.
  for (int k = 0; k < 3; ++k) dragGrab_[k] = q[k] - c[k];
  // An unusable offset becomes 0, and the centre then follows the mouse directly.
  if (!AllFinite(dragGrab_, 3)) dragGrab_[0] = dragGrab_[1] = dragGrab_[2] = 0.0f;
  dragPart_ = part;
  bandShown = 0;
  return true;
}

void IVLabel::DragCentre(float c[3]) const {
  // Taken from the dragged copies, because `centre` does not change during a drag.
  for (int k = 0; k < 3; ++k) c[k] = (dragEnd_[k] + dragCorner_[k]) / 2.0f;
}

void IVLabel::MousePoint(IVEngine& engine, float x, float y, float q[3]) const {
  float c[3];
  DragCentre(c);
  // The mouse has no depth of its own. It borrows the device z of the label's centre, so that the
  // way back to object space ends at the label's depth.
  engine.GetViewTransform(IVEngine::kObjectToDevice).Apply(c[0], c[1], c[2]);
  q[0] = x;
  q[1] = y;
  q[2] = c[2];
  engine.DeviceToObject(q[0], q[1], q[2]);
}

void IVLabel::BandOutline(IVEngine& engine, const float s[3], const float e[3], const float c[3],
                          float thickness, uint32_t part, POINT out[4]) {
  const MTransform& toDevice = engine.GetViewTransform(IVEngine::kObjectToDevice);
  const POINT a = DevicePoint(toDevice, s[0], s[1], s[2], 0);
  const POINT b = DevicePoint(toDevice, e[0], e[1], e[2], 0);
  POINT d = DevicePoint(toDevice, c[0], c[1], c[2], 0);
  if (part == kKeepY || part == kKeepX) {
    // Seen from the side the text's height may project onto its baseline: the edge into the
    // depth shows the box then.
    const POINT deep = DevicePoint(toDevice, s[0], s[1], s[2] + thickness, 0);
    // The longer of the two projected edges is used, so that the outline does not collapse to a
    // line when the other points at the viewer.
    const double up = std::hypot(double(d.x) - a.x, double(d.y) - a.y);
    const double down = std::hypot(double(deep.x) - a.x, double(deep.y) - a.y);
    if (down > up) d = deep;
  }
  out[0] = a;
  out[1] = b;
  // The corner opposite a is b + d − a: (0, 0), (40, 0) and (0, 10) give (40, 10). The sum is
  // formed in doubles and saturated, so extreme coordinates cannot overflow.
  out[2] =
      POINT{TruncateSaturated(double(b.x) + d.x - a.x), TruncateSaturated(double(b.y) + d.y - a.y)};
  out[3] = d;
}

void IVLabel::DrawBand(IVEngine& engine) {
  CDC* dc = engine.GetDC();
  if (dc == nullptr) return;
  POINT outline[4];
  BandOutline(engine, dragStart_, dragEnd_, dragCorner_, depth, dragPart_, outline);
  // R2_NOT inverts the pixels, so drawing the same outline a second time removes it.
  const int32_t previous = dc->SetROP2(R2_NOT);
  dc->MoveTo(outline[0]);
  // The index wraps to 0 on the last step and closes the outline.
  for (int k = 1; k <= 4; ++k) dc->LineTo(outline[k % 4]);
  dc->SetROP2(previous);
}

void IVLabel::HideBand(IVEngine& engine) {
  // Removal is a second drawing, so the drag points and the view must be the same as when the band
  // was drawn.
  if (bandShown != 0) DrawBand(engine);
  bandShown = 0;
}

void IVLabel::Drag(IVEngine& engine, float x, float y) {
  if (dragPart_ == 0) return;
  float c[3], q[3];
  DragCentre(c);
  MousePoint(engine, x, y, q);
  // Measured from the current dragged centre, not from the start of the drag, so a label stopped
  // at a limit follows again as soon as the mouse allows it.
  float shift[3] = {q[0] - dragGrab_[0] - c[0], q[1] - dragGrab_[1] - c[1],
                    q[2] - dragGrab_[2] - c[2]};
  // Movement along the view direction is dropped; the other two axes stay free.
  shift[dragPart_ == kKeepZ ? 2 : dragPart_ == kKeepY ? 1 : 0] = 0.0f;
  if (!AllFinite(shift, 3)) return;
  // Must come before the points move, or the old outline would stay on the screen.
  HideBand(engine);
  for (int k = 0; k < 3; ++k) {
    dragStart_[k] += shift[k];
    dragEnd_[k] += shift[k];
    dragCorner_[k] += shift[k];
  }
  // Limited on each move, so the band shows where the label would really be dropped.
  KeepPointsInVolume(dragStart_, dragEnd_, dragCorner_, depth);
  DrawBand(engine);
  bandShown = 1;
}

bool IVLabel::EndDrag(IVEngine& engine, float x, float y, MString* error) {
  if (dragPart_ == 0) return true;
  // Takes in the release position, which may differ from the last move. The band must be hidden
  // before dragPart_ is cleared, since BandOutline depends on it.
  Drag(engine, x, y);
  HideBand(engine);
  std::memcpy(start, dragStart_, sizeof start);
  std::memcpy(end, dragEnd_, sizeof end);
  std::memcpy(corner, dragCorner_, sizeof corner);
  dragPart_ = 0;
  // Rebuilds the mesh at the new start and derives end, corner and centre again.
  return PlaceWithClassFont(error);
}

void IVLabel::CancelDrag(IVEngine& engine) {
  if (dragPart_ == 0) return;
  HideBand(engine);
  dragPart_ = 0;
}

bool IVLabel::LButtonDown(IVPar*, IVEngine& engine, uint32_t, float x, float y, float,
                          uint32_t part) {
  return BeginDrag(engine, x, y, part);
}

void IVLabel::LDragMove(IVPar*, IVEngine& engine, uint32_t, float x, float y, float, uint32_t) {
  Drag(engine, x, y);
}

void IVLabel::LButtonUp(IVPar*, IVEngine& engine, uint32_t, float x, float y, float, uint32_t) {
  if (dragPart_ == 0) return;
  MString error;
  // A failure is reported, but the change is announced all the same, because the label's points
  // have already moved.
  if (!EndDrag(engine, x, y, &error))
    vx::platform::ShowMessageBox(error.c_str(), MB_OK | MB_ICONEXCLAMATION);
  MUpdateInfo hint(engine);
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.SetObject(0, this);
  hint.Send();
}

bool IVLabel::OnPopupCommand(uint32_t commandId, IVPar*, IVEngine& engine) {
  if (commandId != kDeleteCommand) return false;
  AnnounceDeletion(engine);
  return true;
}

// --- The 3DD label record ----------------------------------------------------------------------

bool IVLabel::FillLabelRecord(MLabelFont& record, float pixelSize, float firstSliceZ,
                              float tiltDegrees, float zExtent, MString* error) const {
  // The negated test also refuses NaN, and the division below needs a positive size.
  if (!(pixelSize > 0.0f) || !std::isfinite(pixelSize)) {
    if (error != nullptr)
      error->Format("The label \"%s\" is skipped: the pixel size is not set", text_.c_str());
    return false;
  }
  // Factor from label lengths to record positions: a pixel size of 0.5 gives 240, so a start x of
  // 10 becomes 2400.
  const float k = 120.0f / pixelSize;
  const float radians = tiltDegrees * kPi / 180.0f;
  const float s = std::sin(radians), c = std::cos(radians);
  // The shift in y that the tilt causes at the label's height. With zExtent 100 and z 20, a tilt
  // of 30 gives 0.5 · 80 = 40 and one of −30 gives 0.5 · 20 = 10.
  const float e = tiltDegrees >= 0.0f ? s * (zExtent - start[2]) : -s * start[2];

  const int32_t x = int32_t(std::trunc(start[0] * k));
  const int32_t y = int32_t(std::trunc((start[1] - e) * k));
  record.startX = record.endX = x;
  record.startY = record.endY = y;
  record.pixelSize = pixelSize / k;
  // Heights are stretched by the cosine of the tilt: at 60 degrees z 10 becomes 20, before the
  // first slice's z is added.
  record.zBottom = start[2] / c + firstSliceZ;
  record.zTop = (start[2] + depth) / c + firstSliceZ;
  // The record knows four directions, chosen by comparing the end points, x before y. The end
  // starts as a copy of the start and is moved along the chosen axis.
  if (end[0] > start[0]) {
    record.angle = 0;
    record.endX += int32_t(std::trunc(length * k));
  } else if (end[0] < start[0]) {
    record.angle = 180;
    record.endX -= int32_t(std::trunc(length * k));
  } else if (end[1] > start[1]) {
    record.angle = 90;
    record.endY += int32_t(std::trunc((length - e) * k));
  } else {
    record.angle = 270;
    record.endY -= int32_t(std::trunc((length - e) * k));
  }
  // The text holds at most kMaxTextLength characters (SetText, Read): it fits the record's 256
  // bytes with its NUL.
  static_assert(kMaxTextLength < kLabelTextSize);
  record.SetText(text_.c_str());
  record.maskNumber = mask_ + 1;
  // The opposite of viewFromTop, in line with the reversed upward direction in PlaceOnAxis.
  record.mirrored = viewFromTop != 0 ? 0 : 1;
  return true;
}

// --- IVObject ------------------------------------------------------------------------------------

void IVLabel::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                             float& maxZ) const {
  textMesh_.GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
  // The mesh reports its box in the finer units; the label's box is in millimetres.
  for (float* v : {&minX, &maxX, &minY, &maxY, &minZ, &maxZ}) *v /= kUnitsPerMm;
}

MObjectRef IVLabel::CreatePar() const {
  MObjectRef record("IVParSTLData");
  // If the record could not be created as this class, it is returned without the label's settings.
  if (IVParSTLData* par = IVParSTLData::From(record.GetObject())) {
    par->displayMode = IVParSTLData::kModeSurface;
    par->colors[1] = MColor(0, 0, 0);
    par->colors[2] = par->IVParBaseLine::color;
  }
  return record;
}

bool IVLabel::Draw3D(IVEngine& engine, IVPar* record) {
  // Slice views are drawn by Draw2D, which returns early in the opposite case; having nothing to
  // draw counts as success.
  if (engine.IsSliceState()) return true;
  IVSTLBased::SetMeshTransform(engine);
  textMesh_.Draw3D(engine, record);
  // Puts the label's own transform back after the mesh transform, so that later drawing does not
  // inherit the mesh scale.
  engine.SetTransformForObject(*this, 0);
  return true;
}

bool IVLabel::Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) {
  if (!engine.IsSliceState()) return true;
  IVSTLBased::SetMeshTransform(engine);
  float point[3], normal[3];
  SlicePlaneInObject(engine, point, normal);
  // Cut anew for each drawing, because the slice plane or the mesh may have changed since the last
  // one.
  section_.SetPlane(point, normal);
  section_.Cut();
  const bool meshDrawn = textMesh_.Draw2D(engine, record, dc, pass);
  IVParSection outline;
  if (const IVParSTLData* given = IVParSTLData::From(record))
    outline.color = given->IVParBaseLine::color;
  // Both results are stored before they are combined; a direct || would skip the section once the
  // mesh was drawn.
  const bool sectionDrawn = section_.Draw2D(engine, &outline, dc, pass);
  engine.SetTransformForObject(*this, 0);
  return meshDrawn || sectionDrawn;
}

bool IVLabel::ApplyTransform(const MTransform& t) {
  MTransform units = t;
  const float* shift = t.Translation();
  // The shift of t is in millimetres and must be scaled for the mesh; its rotation does not depend
  // on the unit.
  units.SetTranslationFor(0, 0, 0, shift[0] * kUnitsPerMm, shift[1] * kUnitsPerMm,
                          shift[2] * kUnitsPerMm);
  return textMesh_.ApplyTransform(units);
}

// --- Registry operations -------------------------------------------------------------------------

MDynBase* IVLabel::CreateNew() const {
  return CreateFilledCopy<IVLabel>(&classIVLabel, [this](IVLabel& copy) {
    static_cast<IVObject&>(copy) = *this;
    std::memcpy(copy.start, start, sizeof start);
    std::memcpy(copy.end, end, sizeof end);
    std::memcpy(copy.corner, corner, sizeof corner);
    std::memcpy(copy.centre, centre, sizeof centre);
    copy.size = size;
    copy.length = length;
    copy.depth = depth;
    copy.viewFromTop = viewFromTop;
    copy.bandShown = bandShown;
    copy.text_ = text_;
    copy.mask_ = mask_;
    copy.textMesh_.CopyMeshFrom(textMesh_);
    // Lines the copy's members up with its own axis, so it follows the assignment of the base
    // class.
    copy.SyncMemberAxes();
  });
}

bool IVLabel::Write(MBinaryFile& stream) {
  float points[6] = {start[0], start[1], start[2], end[0], end[1], end[2]};
  float measures[3] = {size, length, depth};
  int32_t mask = mask_;
  // The same test as in ReadFields, so that values the reader would refuse are not written.
  if (!RecordFieldsSound(points, measures, mask)) return false;
  MChunkHeader outer, data;
  // The chain stops at the first failed step. ReadFields takes the values back in this order;
  // corner and centre are not stored, since PlaceOnAxis derives them.
  return BeginPart(stream, classIVLabel, outer) && BeginData(stream, classIVLabel, data) &&
         stream.Write32(points, 6) == 6 && stream.Write32(measures, 3) == 3 &&
         stream.Write32(&mask, 1) == 1 && stream.Write8(&viewFromTop, 1) == 1 &&
         text_.Write(stream) && EndPart(stream, data, outer);
}

bool IVLabel::Read(MBinaryFile& stream) {
  PartReader part(stream, classIVLabel);
  if (!part.Open()) return false;
  // Two layouts are accepted: an outer chunk that holds the fields directly, measured by its own
  // length, and one with a nested data chunk, measured by that chunk's length.
  if (!part.IsNested()) {
    if (part.GetOuter().GetMajor() != classIVLabel.GetMajor()) return false;
    return part.FindData() && ReadFields(stream, part.GetOuter().GetLength());
  }
  // A "DATA" chunk of another major version fails the read; without one the fields stay.
  if (!part.HoldsData()) return true;
  return part.FindData() && ReadFields(stream, part.GetData().GetLength());
}

bool IVLabel::ReadFields(MBinaryFile& stream, uint32_t available) {
  if (available < kFixedFieldBytes) return false;
  float points[6], measures[3];
  int32_t mask;
  uint8_t fromTop;
  uint16_t count;
  // These reads take 24 + 12 + 4 + 1 + 2 = 43 bytes ahead of the characters.
  if (stream.Read32(points, 6) != 6 || stream.Read32(measures, 3) != 3 ||
      stream.Read32(&mask, 1) != 1 || stream.Read8(&fromTop, 1) != 1 ||
      stream.Read16(&count, 1) != 1)
    return false;
  // The count is checked against the buffer and the chunk before a character is read.
  if (count > kMaxTextLength || kFixedFieldBytes + count > available) return false;
  char characters[kMaxTextLength + 1];
  if (count > 0 && stream.Read8(characters, count) != count) return false;
  characters[count] = '\0';
  // Everything is read into locals and tested before the first assignment, so a refused record
  // leaves the label as it was. The mesh is not rebuilt here; that takes a placement.
  if (!RecordFieldsSound(points, measures, mask)) return false;
  std::memcpy(start, points, sizeof start);
  std::memcpy(end, points + 3, sizeof end);
  size = measures[0];
  length = measures[1];
  depth = measures[2];
  mask_ = mask;
  viewFromTop = fromTop;
  text_ = characters;
  return true;
}

const MDynClass* IVLabel::GetDynClass() const { return &classIVLabel; }

void* IVLabel::Cast(const MDynClass* descriptor) {
  // The pointer leaves as void*, so it must be exactly an IVLabel*: From casts it straight back to
  // that type. Other descriptors are passed on to the base class.
  return descriptor == &classIVLabel ? static_cast<IVLabel*>(this)
                                     : IVObjectMouse::Cast(descriptor);
}

IVLabel* IVLabel::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVLabel*>(object->Cast(&classIVLabel)) : nullptr;
}
