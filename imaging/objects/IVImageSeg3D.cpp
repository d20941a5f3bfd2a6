/*
 * Works out what a view's record shows of the image volume: the slice's size in pixels, its scale,
 * corners, section lines and viewing frame. Sizes and spacings come from the shared volume and its
 * geometry record, while the plane itself lives in the record, where stepping moves it.
 * Axis-aligned types reduce to one origin component chosen by SliceAxis; oblique planes are
 * handled through origin, u, v and normal, with the near-zero normal component deciding the case.
 * ShowInView runs the whole chain for one view: it selects the scene entry, frames the slice with
 * LookAt, sizes the frame, renders and then sends the position hint.
 */
#include "imaging/objects/IVImageSeg3D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "foundation/MGeometryRecord.h"
#include "foundation/MImageOrder.h"
#include "foundation/MTransform.h"
#include "foundation/NumericHelpers.h"
#include "objects/IVScene.h"
#include "objects/IVViewPoint.h"
#include "objects/MUpdateInfo.h"
#include "scene/render/MRenderEngine.h"

MDynClass IVImageSeg3D::classIVImageSeg3D =
    MDynClass::Register("IVImageSeg3D", &IVImageSeg3D::Create, "IVObjectMouse");

// The non-throwing new makes a failed allocation come back as null instead of an exception.
MDynBase* IVImageSeg3D::Create() { return new (std::nothrow) IVImageSeg3D; }

// IVObject is a virtual base, so the most derived class initialises it and its pass mask has to be
// given here; a class derived from this one would have to pass its own.
IVImageSeg3D::IVImageSeg3D() : IVObject(kPassBackground | kPassDirect) {}

namespace {

// An absolute tolerance: it is compared with the normal's components as stored, without dividing
// by the normal's length.
constexpr float kSmall = 0.001f;

// The finite test is needed besides the sign test, because an infinite spacing is also greater
// than 0. Spacings that pass can be divided by without a check for 0.
bool Usable(float v) { return std::isfinite(v) && v > 0.0f; }

// The index of the axis a type's slice index runs along (x 0, y 1, z 2); -1 for other types.
int SliceAxis(uint32_t type) {
  switch (type) {
    case IVParImageSeg3D::kAxial:
      return 2;
    case IVParImageSeg3D::kSagittal:
      return 0;
    case IVParImageSeg3D::kCoronal:
      return 1;
    default:
      return -1;
  }
}

// size − 1, 0 for an empty axis.
float LastIndex(uint32_t size) { return size > 0 ? float(size - 1) : 0.0f; }

// The contained axis of an oblique normal: the first component, in the order z, y, x, whose
// magnitude is below 0.001, set to exactly 0 → its index; -1 when there is none.
int ContainedAxis(float normal[3]) {
  // The zero is written through the pointer into the record itself, so GetSliceSize and
  // GetPixelScale both change the normal they are asked about. HasSwappedFrame compares with
  // exactly 0 and depends on this. At most one component is set per call: (0.0004, 0.9, 0.0002)
  // becomes (0.0004, 0.9, 0) and yields 2.
  for (int axis : {2, 1, 0}) {
    if (std::fabs(normal[axis]) < kSmall) {
      normal[axis] = 0.0f;
      return axis;
    }
  }
  return -1;
}

// A span or extent in 0 .. 65535; 0 for a value that is not a number.
int32_t ClampSpan(double v) { return v > 0.0 ? int32_t(std::min(v, 65535.0)) : 0; }

}  // namespace

// --- The project's data ----------------------------------------------------------------------------

uint32_t IVImageSeg3D::GetAxisSize(uint32_t axis) {
  const MImageVolume* volume = GetVolume();
  return volume != nullptr ? volume->GetGridSize(axis) : 0;
}

float IVImageSeg3D::GetPixelSize() {
  MImageVolume* volume = GetVolume();
  if (volume == nullptr) return 1.0f;
  const MGeometryRecord* geometry = volume->GetGeometry().Get();
  // The fallback to 1 covers both a missing geometry record and an unusable value, so
  // GetPixelScale can divide by the result.
  return geometry != nullptr && Usable(geometry->pixelSize) ? geometry->pixelSize : 1.0f;
}

float IVImageSeg3D::GetSliceDistance() {
  MImageVolume* volume = GetVolume();
  if (volume == nullptr) return 1.0f;
  const MGeometryRecord* geometry = volume->GetGeometry().Get();
  return geometry != nullptr && Usable(geometry->tiltedSliceDistance)
             ? geometry->tiltedSliceDistance
             : 1.0f;
}

// --- Slice geometry ----------------------------------------------------------------------------------

bool IVImageSeg3D::GetSliceSize(IVParImageSeg3D& record, int32_t& width, int32_t& height) {
  const int32_t x = int32_t(GetAxisSize(0)), y = int32_t(GetAxisSize(1)),
                z = int32_t(GetAxisSize(2));
  switch (record.orientationType) {
    case IVParImageSeg3D::kAxial:
      width = x, height = y;
      return true;
    case IVParImageSeg3D::kSagittal:
      width = y, height = z;
      return true;
    case IVParImageSeg3D::kCoronal:
      width = x, height = z;
      return true;
    case IVParImageSeg3D::kOblique:
      break;
    default:
      return false;
  }
  // Only oblique planes get here. The remaining cases depend on u running across the contained
  // axis and v along it.
  const int32_t sizes[3] = {x, y, z};
  const float* origin = record.Origin();
  const float* u = record.U();
  const float* v = record.V();
  // The span of u along axis a.
  const auto span = [&](int a) {
    // Counts the voxel steps u covers along one axis. With origin 10.5 and u 20.2 it is
    // trunc(31.6999) − trunc(10.5) = 21. A negative u is measured from the far end of the axis:
    // size 100, origin 80 and u −30 give s = 20 and l = 30, so trunc(50.9999) − 20 = 30.
    double s = origin[a], l = u[a];
    if (u[a] <= 0.0f) s = double(sizes[a]) - origin[a], l = -double(u[a]);
    return std::min(ClampSpan(std::trunc(s + l + 0.9999) - std::trunc(s)), sizes[a]);
  };
  const auto extent = [&](int a) {
    return std::min(ClampSpan(std::trunc(std::fabs(double(v[a])))), sizes[a]);
  };
  // The image gets one pixel per voxel step along the dominant axis of u, so a slanted line is not
  // sampled more finely than that axis. For contained axis 0 the roles turn: v supplies the width
  // and u the height, which matches the swapped frame in LookAt.
  switch (ContainedAxis(record.Normal())) {
    case 2:
      width = span(std::fabs(u[1]) > std::fabs(u[0]) ? 1 : 0);
      height = extent(2);
      return true;
    case 1:
      width = span(std::fabs(u[2]) > std::fabs(u[0]) ? 2 : 0);
      height = extent(1);
      return true;
    case 0:
      width = extent(0);
      height = span(std::fabs(u[1]) > std::fabs(u[2]) ? 1 : 2);
      return true;
    default:
      return false;
  }
}

void IVImageSeg3D::GetPixelScale(IVParImageSeg3D& record, float& sx, float& sy) {
  const float p = GetPixelSize(), d = GetSliceDistance();
  sx = 1.0f, sy = 1.0f;
  switch (record.orientationType) {
    case IVParImageSeg3D::kSagittal:
    case IVParImageSeg3D::kCoronal:
      // Rows of these slices lie d apart and columns p apart, expressed here in units of p: p =
      // 0.5 and d = 2 give 4, so each pixel is shown four times as high as wide.
      sy = d / p;
      return;
    case IVParImageSeg3D::kOblique:
      break;
    default:
      return;
  }
  const float* u = record.U();
  switch (ContainedAxis(record.Normal())) {
    case 2: {
      // One image column is one voxel step along the larger component m, and its real width is the
      // physical length of u divided by m. For u = (30, 40, 0) and p = 0.5 that is 50 · 0.5 / 40 =
      // 0.625. A u without x and y parts gives 0 / 0, which GetAspectRatio turns into 1.
      const float m = std::fabs(u[0]) <= std::fabs(u[1]) ? u[1] : u[0];
      sx = std::fabs(std::sqrt(u[0] * u[0] + u[1] * u[1]) * p / m);
      sy = d;
      return;
    }
    case 1: {
      const float a = p * p * u[0] * u[0], b = d * d * u[2] * u[2];
      const float f = a <= b ? (a / b + 1.0f) * d * d : (b / a + 1.0f) * p * p;
      sx = std::sqrt(f) / p;
      sy = 1.0f;
      return;
    }
    case 0: {
      // f is the squared physical length of u. Dividing its root by the larger component gives the
      // height of one row, then in units of p. With p = 1, d = 2 and u = (0, 10, 5), f = 200 and
      // sy = 14.14 / 10 = 1.414.
      const float f = p * p * u[1] * u[1] + d * d * u[2] * u[2];
      sy = std::fabs(u[1]) < std::fabs(u[2]) ? std::sqrt(f) / std::fabs(u[2]) / p
                                             : std::sqrt(f) / std::fabs(u[1]) / p;
      sx = 1.0f;
      return;
    }
    default:
      return;
  }
}

float IVImageSeg3D::GetAspectRatio(IVParImageSeg3D& record) {
  float sx, sy;
  GetPixelScale(record, sx, sy);
  // A degenerate plane can make either scale 0 or NaN; the quotient is tested once here rather
  // than in each case of GetPixelScale.
  const float aspect = sy / sx;
  return Usable(aspect) ? aspect : 1.0f;
}

bool IVImageSeg3D::SetSliceIndex(IVParImageSeg3D& record, int32_t index) {
  const int axis = SliceAxis(record.orientationType);
  if (axis < 0) return false;
  const uint32_t size = GetAxisSize(uint32_t(axis));
  // An empty axis is handled apart because size is unsigned and size − 1 would wrap; clamp also
  // needs its upper bound to be no smaller than 0.
  const int32_t last = size > 0 ? int32_t(size - 1) : 0;
  record.Origin()[axis] = float(std::clamp(index, 0, last));
  return true;
}

int32_t IVImageSeg3D::GetSliceIndex(const IVParImageSeg3D& record) const {
  const int axis = SliceAxis(record.orientationType);
  // Unlike SetSliceIndex this does not clamp, so an origin outside the volume gives an index
  // outside it; StepSlice checks for that.
  return axis < 0 ? 0 : TruncateSaturated(record.Origin()[axis]);
}

uint32_t IVImageSeg3D::GetSliceCount(const IVParImageSeg3D& record) {
  const int axis = SliceAxis(record.orientationType);
  return axis < 0 ? 0 : GetAxisSize(uint32_t(axis));
}

namespace {

// The stored slice that grid slice g shows; g itself without a slice order.
int32_t StoredSliceOf(const MImageOrder* order, int32_t g) {
  // The order is indexed with 16 bits, so g has to be a valid grid index; StepSlice tests the
  // bounds before it calls this.
  return order != nullptr && order->gridCount > 0 ? order->GetIndex(uint16_t(g)) : g;
}

}  // namespace

// One step along the record's axis (+1 or −1).
static bool StepSlice(IVImageSeg3D& object, IVParImageSeg3D& record, int32_t step) {
  const int axis = SliceAxis(record.orientationType);
  if (axis < 0) return false;
  const int32_t size = int32_t(object.GetAxisSize(uint32_t(axis)));
  const int32_t at = object.GetSliceIndex(record);
  // A position outside the volume (or an empty axis) does not step.
  if (at < 0 || at >= size) return false;
  // For x and y this single step is already the result; only z can need more, since several grid
  // slices may show the same stored slice.
  int32_t next = at + step;
  if (axis == 2) {
    MImageVolume* volume = object.GetVolume();
    const MShared<MImageOrder>* body =
        volume != nullptr ? volume->GetSliceOrder().GetPtr() : nullptr;
    const MImageOrder* order = body != nullptr ? &body->GetPayload() : nullptr;
    // The loop below skips the grid slices that repeat this stored slice. If grid slices 0 to 5
    // show 0, 0, 1, 1, 1, 2, a step forward from 2 lands on 5, and a step back from 4 lands on 1,
    // the near end of the previous run.
    const int32_t shown = StoredSliceOf(order, at);
    while (next >= 0 && next < size && StoredSliceOf(order, next) == shown) next += step;
  }
  // A run that reaches the end of the grid leaves the origin as it was, so the view stays on its
  // slice. On success the origin becomes a whole number and a former fraction is lost.
  if (next < 0 || next >= size) return false;
  record.Origin()[axis] = float(next);
  return true;
}

bool IVImageSeg3D::NextSlice(IVParImageSeg3D& record) { return StepSlice(*this, record, 1); }

bool IVImageSeg3D::PreviousSlice(IVParImageSeg3D& record) { return StepSlice(*this, record, -1); }

bool IVImageSeg3D::GetCorners(const IVParImageSeg3D& record, float corners[4][3]) {
  const float x = LastIndex(GetAxisSize(0)), y = LastIndex(GetAxisSize(1)),
              z = LastIndex(GetAxisSize(2));
  const float* o = record.Origin();
  const auto set = [&](int i, float a, float b, float c) {
    corners[i][0] = a, corners[i][1] = b, corners[i][2] = c;
  };
  // The corners go round the rectangle, so neighbours in the array share an edge and 0 to 1 is the
  // direction of u or of the first in-plane axis.
  switch (record.orientationType) {
    case IVParImageSeg3D::kAxial:
      set(0, 0, 0, o[2]), set(1, x, 0, o[2]), set(2, x, y, o[2]), set(3, 0, y, o[2]);
      return true;
    case IVParImageSeg3D::kSagittal:
      set(0, o[0], 0, 0), set(1, o[0], y, 0), set(2, o[0], y, z), set(3, o[0], 0, z);
      return true;
    case IVParImageSeg3D::kCoronal:
      set(0, 0, o[1], 0), set(1, x, o[1], 0), set(2, x, o[1], z), set(3, 0, o[1], z);
      return true;
    case IVParImageSeg3D::kOblique: {
      const float* u = record.U();
      const float* v = record.V();
      for (int k = 0; k < 3; ++k) {
        corners[0][k] = o[k];
        corners[1][k] = o[k] + u[k];
        corners[2][k] = o[k] + u[k] + v[k];
        corners[3][k] = o[k] + v[k];
      }
      return true;
    }
    default:
      return false;
  }
}

bool IVImageSeg3D::HasSwappedFrame(const IVParImageSeg3D& record) {
  // The comparison is exact and the record const, so a tiny component such as 0.0005 counts as 0
  // only once ContainedAxis has overwritten it.
  return record.orientationType == IVParImageSeg3D::kOblique && record.Normal()[0] == 0.0f;
}

int32_t IVImageSeg3D::GetSectionLine(const IVParImageSeg3D& other, const IVParImageSeg3D& shown,
                                     float points[2][3]) {
  const float lx = LastIndex(GetAxisSize(0)), ly = LastIndex(GetAxisSize(1)),
              lz = LastIndex(GetAxisSize(2));
  const auto line = [&](float x0, float y0, float z0, float x1, float y1, float z1) {
    points[0][0] = x0, points[0][1] = y0, points[0][2] = z0;
    points[1][0] = x1, points[1][1] = y1, points[1][2] = z1;
    return 2;
  };
  const uint32_t a = other.orientationType, b = shown.orientationType;
  const float* ao = other.Origin();
  if (b >= IVParImageSeg3D::kAxial && b <= IVParImageSeg3D::kCoronal) {
    if (a == IVParImageSeg3D::kOblique) {
      // The viewing axis of the shown slice: z, x, y.
      const int axis = SliceAxis(b);
      // An oblique plane appears as a line only when it contains the viewing axis, that is when
      // its normal has almost no component along it. Otherwise it would cover an area and no line
      // is returned. The line is the plane's edge from origin + v to origin + u + v.
      if (std::fabs(other.Normal()[axis]) >= kSmall) return 0;
      const float* u = other.U();
      const float* v = other.V();
      return line(ao[0] + v[0], ao[1] + v[1], ao[2] + v[2], ao[0] + u[0] + v[0],
                  ao[1] + u[1] + v[1], ao[2] + u[2] + v[2]);
    }
    if (b == IVParImageSeg3D::kAxial) {
      if (a == IVParImageSeg3D::kSagittal) return line(ao[0], 0, lz, ao[0], ly, lz);
      if (a == IVParImageSeg3D::kCoronal) return line(lx, ao[1], lz, 0, ao[1], lz);
    } else if (b == IVParImageSeg3D::kSagittal) {
      if (a == IVParImageSeg3D::kAxial) return line(lx, 0, ao[2], lx, ly, ao[2]);
      if (a == IVParImageSeg3D::kCoronal) return line(lx, ao[1], 0, lx, ao[1], lz);
    } else {
      if (a == IVParImageSeg3D::kAxial) return line(lx, ly, ao[2], 0, ly, ao[2]);
      if (a == IVParImageSeg3D::kSagittal) return line(ao[0], ly, 0, ao[0], ly, lz);
    }
    // Slices of the same type are parallel and have no common line, so they end here, as do other
    // types without a plane.
    return 0;
  }
  if (b != IVParImageSeg3D::kOblique) return 0;
  const float* bo = shown.Origin();
  const float* bu = shown.U();
  const float* n = shown.Normal();
  // Uses the same order z, y, x as ContainedAxis but leaves the normal alone, as the record is
  // const. Only the aligned type whose slice index runs along the contained axis gives a line: it
  // follows u at the height of the other slice, and any other type returns 0.
  for (int axis : {2, 1, 0}) {
    if (std::fabs(n[axis]) >= kSmall) continue;
    switch (axis) {
      case 2:
        if (a != IVParImageSeg3D::kAxial) return 0;
        return line(bo[0], bo[1], ao[2], bo[0] + bu[0], bo[1] + bu[1], ao[2]);
      case 1:
        if (a != IVParImageSeg3D::kCoronal) return 0;
        return line(bo[0], ao[1], bo[2], bo[0] + bu[0], ao[1], bo[2] + bu[2]);
      default:
        if (a != IVParImageSeg3D::kSagittal) return 0;
        return line(ao[0], bo[1], bo[2], ao[0], bo[1] + bu[1], bo[2] + bu[2]);
    }
  }
  return 0;
}

bool IVImageSeg3D::IsInsideVolume(const IVParImageSeg3D* record, IVEngine& engine, float x,
                                  float y, float z) {
  if (const IVScene* scene = engine.GetScene()) {
    const IVPar* current = scene->GetCurrentPar();
    // Records are compared by address, not by content: two views with equal planes still count as
    // different slices. A scene without a current entry does not restrict the position.
    if (current != nullptr && current != static_cast<const IVPar*>(record)) return false;
  }
  return x >= 0.0f && x < float(GetAxisSize(0)) && y >= 0.0f && y < float(GetAxisSize(1)) &&
         z >= 0.0f && z < float(GetAxisSize(2));
}

void IVImageSeg3D::LookAt(IVViewPoint& viewPoint, IVParImageSeg3D& record) {
  const auto unit = [](const float* v, float out[3]) {
    const double length = std::sqrt(SquareF(v[0]) + SquareF(v[1]) + SquareF(v[2]));
    if (!(length > 0.0) || !std::isfinite(length)) return false;
    for (int k = 0; k < 3; ++k) out[k] = float(v[k] / length);
    return true;
  };
  float u[3], v[3], n[3];
  // All three vectors must normalise before any rotation is set, because the angles are taken from
  // the complete frame.
  if (unit(record.U(), u) && unit(record.V(), v) && unit(record.Normal(), n)) {
    float rows[9];
    if (HasSwappedFrame(record)) {
      // Swapping two rows alone would turn a right-handed frame into a mirrored one, which no
      // rotation angles can express; negating the normal restores the handedness.
      for (int k = 0; k < 3; ++k) rows[k] = v[k], rows[3 + k] = u[k], rows[6 + k] = -n[k];
    } else {
      for (int k = 0; k < 3; ++k) rows[k] = u[k], rows[3 + k] = v[k], rows[6 + k] = n[k];
    }
    // For unit vectors at right angles to each other the inverse of a rotation is its transpose,
    // so it is copied rather than computed. This relies on u, v and the normal being
    // perpendicular.
    float inverse[9];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) inverse[3 * c + r] = rows[3 * r + c];
    MTransform frame;
    frame.SetMatrixPair(rows, inverse);
    float ax, ay, az;
    frame.GetRotationAngles(ax, ay, az);
    viewPoint.SetRotation(ax, ay, az);
  }
  const float* o = record.Origin();
  viewPoint.SetCentreTarget(o[0], o[1], o[2], 0.0f, 0.0f, 0.0f);
  int32_t width = 0, height = 0;
  GetSliceSize(record, width, height);
  viewPoint.SetWindow(0.0f, 0.0f, float(width - 1), float(height - 1));
}

bool IVImageSeg3D::PrepareEditRaster(IVParImageSeg3D& record) {
  // Starting from 0 makes the ignored result harmless: GetSliceSize leaves both values untouched
  // when it refuses a record, and the size test below then returns false. The brush gets its
  // aspect even in that case.
  int32_t width = 0, height = 0;
  GetSliceSize(record, width, height);
  record.editBrush.SetAspect(GetAspectRatio(record));
  return width > 0 && height > 0 && record.editRaster.Resize(uint32_t(width), uint32_t(height), 0);
}

bool IVImageSeg3D::ShowInView(IVParImageSeg3D& record, IVEngine& engine) {
  IVScene* scene = engine.GetScene();
  if (scene == nullptr) return false;
  const uint32_t entry = scene->FindObjectByPar(this, &record);
  // An index at or past the object count is how the search reports that the pair was not found.
  // This test comes before the first change to the view.
  if (entry >= scene->GetObjectCount()) return false;
  // The entry must be current before the rest, since IsInsideVolume accepts positions only for the
  // scene's current record. The scene itself then serves as the view point for LookAt.
  scene->SetCurrentEntry(entry);
  LookAt(*scene, record);
  engine.Invalidate(0xFF);
  // An 8-bit frame is made only with a palette.
  engine.SetPalette(record.GetPalette());
  int32_t width = 0, height = 0;
  GetSliceSize(record, width, height);
  // Only a render engine has a frame to size; others skip this step. It precedes the aspect and
  // the rendering, so the picture is drawn at the new size, and a slice without pixels keeps the
  // old frame.
  if (MRenderEngine* renderer = dynamic_cast<MRenderEngine*>(&engine)) {
    if (width > 0 && height > 0) renderer->Resize(width, height);
  }
  engine.SetViewportAspect(GetAspectRatio(record));
  engine.Render();
  // Sent after rendering, so receivers of the hint find the view already showing the new slice.
  // Oblique records have no slice index, hence the zeros.
  MUpdateInfo hint(engine);
  hint.SetCode(MUpdateInfo::kSlicePosition);
  hint.SetSubCode(3);
  const bool aligned = SliceAxis(record.orientationType) >= 0;
  hint.SetInt(0, 0);
  hint.SetInt(1, aligned ? int32_t(GetSliceCount(record)) : 0);
  hint.SetInt(2, aligned ? GetSliceIndex(record) : 0);
  hint.Send();
  return true;
}

// --- IVObject ----------------------------------------------------------------------------------------

void IVImageSeg3D::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                                  float& maxZ) const {
  // Reading a size may first create the volume's body, so the size methods are not const. The cast
  // lets this const override use them.
  IVImageSeg3D& self = const_cast<IVImageSeg3D&>(*this);
  minX = minY = minZ = 0.0f;
  maxX = float(self.GetAxisSize(0));
  maxY = float(self.GetAxisSize(1));
  maxZ = float(self.GetAxisSize(2));
}

MObjectRef IVImageSeg3D::CreatePar() const { return MObjectRef("IVParImageSeg3D"); }

bool IVImageSeg3D::Draw3D(IVEngine&, IVPar*) { return true; }

// Reports success without moving anything: the slice's position belongs to the record, in voxel
// units.
bool IVImageSeg3D::ApplyTransform(const MTransform&) { return true; }

// --- Registry operations -----------------------------------------------------------------------------

MDynBase* IVImageSeg3D::CreateNew() const { return CopyObject(*this, classIVImageSeg3D); }

const MDynClass* IVImageSeg3D::GetDynClass() const { return &classIVImageSeg3D; }

void* IVImageSeg3D::Cast(const MDynClass* descriptor) {
  // Descriptors are compared by address. The pointer returned as void* is that of this exact
  // class, which From relies on when it casts back; with a virtual base, a base pointer could have
  // a different address.
  return descriptor == &classIVImageSeg3D ? this : IVObjectMouse::Cast(descriptor);
}

IVImageSeg3D* IVImageSeg3D::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVImageSeg3D*>(object->Cast(&classIVImageSeg3D))
                           : nullptr;
}
