/*
 * Holds one position, set by a caller, read from a stream or computed as the intersection of a
 * plane and a line, and draws and hit-tests it. The position stays in object coordinates: drawing
 * transforms a copy to the device, and hit-testing carries the pointer back instead. Recomputing
 * either stores a finite result and marks the point valid, or marks it invalid and leaves the last
 * position alone. The engine's slice state decides which of the two drawing methods does anything,
 * so both may be called for the same view.
 */
#include "objects/IVPoint.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"
#include "foundation/MTransform.h"
#include "foundation/Point3.h"
#include "objects/AxisChange.h"
#include "objects/DevicePoint.h"
#include "objects/IVEngine.h"
#include "objects/IVLineSource.h"
#include "objects/IVParPoint.h"
#include "objects/IVPlaneSource.h"
#include "objects/SlicePlane.h"
#include "platform/gdi/CDC.h"

MDynClass IVPoint::classIVPoint =
    MDynClass::RegisterTagged("IVPoint", "POINT", 1, 0, &IVPoint::Create, "IVDependency");

namespace {

// Serves twice: as SafeDot's answer for tiny input and as the limit for a parallel line. The limit
// is tested with a strict comparison, so that answer itself counts as parallel.
constexpr double kEpsilon = 1.1920928955078125e-07;
constexpr double kSmall = 0.0003452669770922512;
constexpr double kLarge = 6.148914324732641e18;
// The lowest finite float, compared exactly, so the depth must reach HitTest unmodified.
constexpr float kNoDepth = -3.4028234663852886e38f;
// Slice views show the cross within this distance of the slice plane.
constexpr float kSliceReach = 0.1f;

uint32_t& PointCounter() {
  static uint32_t counter = 0;
  return counter;
}


// The sum is formed in 64 bits, so a coordinate near the int32_t limit plus an arm length cannot
// overflow before it is converted back.
int32_t Offset(int32_t v, int64_t by) { return TruncateSaturated(double(int64_t(v) + by)); }

}  // namespace

// The small case needs all six components: (0, 0, 1) with (0, 0, 0.00001) still gives the true
// product 0.00001. Its substitute is positive whatever the signs of the input. A NaN component
// fails both comparisons and comes out as a NaN product, which callers have to reject.
double SafeDot(const float a[3], const float b[3]) {
  bool allSmall = true, anyLarge = false;
  for (int k = 0; k < 3; ++k) {
    for (double v : {std::fabs(double(a[k])), std::fabs(double(b[k]))}) {
      allSmall = allSmall && v < kSmall;
      anyLarge = anyLarge || v > kLarge;
    }
  }
  if (allSmall) return kEpsilon;
  if (anyLarge) return 3.4028234663852886e38;
  return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}

MDynBase* IVPoint::Create() { return new (std::nothrow) IVPoint; }

// The counter only rises, so a number is not reused when a point is destroyed. IVObject is a
// virtual base: a class derived from this one must pass the pass mask itself.
IVPoint::IVPoint() : IVObject(kPass3D | kPassOverlay | kPassDirect), color(255, 255, 255) {
  char name[32];
  std::snprintf(name, sizeof name, "Point %lu", static_cast<unsigned long>(++PointCounter()));
  SetName(name);
}

IVPoint::IVPoint(float x, float y, float z) : IVObject(kPass3D | kPassOverlay | kPassDirect) {
  SetPosition(x, y, z);
}

IVPoint::IVPoint(const float position[3]) : IVPoint(position[0], position[1], position[2]) {}

// Only the position is taken. The base is default-constructed, so a copy of an intersection point
// has no sources and does not follow the originals.
IVPoint::IVPoint(const IVPoint& other)
    : IVObject(kPass3D | kPassOverlay | kPassDirect), IVDependency() {
  SetPosition(other.position_[0], other.position_[1], other.position_[2]);
}

void IVPoint::SetPosition(float x, float y, float z) {
  position_[0] = x;
  position_[1] = y;
  position_[2] = z;
}

void IVPoint::GetPosition(float& x, float& y, float& z) const {
  x = position_[0];
  y = position_[1];
  z = position_[2];
}

bool IVPoint::SetPlaneAndLine(const MObjectRef& plane, const MObjectRef& line) {
  if (GetDetachWord() != 0) return false;
  // The order matters: UpdateFromDependencies expects the plane at index 0 and the line at index
  // 1.
  const MObjectRef sources[2] = {plane, line};
  return AddDependencies(2, sources);
}

bool IVPoint::InitTransformFromAxis(MDynBase* axis) { return ReexpressInAxis(*this, axis); }

// --- MDependency ------------------------------------------------------------------------------

void IVPoint::UpdateFromDependencies() {
  // A detached point keeps both its position and its validity as they are.
  if (GetDetachWord() != 0) return;
  if (GetDependencyCount() < 2) {
    SetValidity(0);
    return;
  }
  const MObjectRef& planeRef = GetDependency(0);
  const MObjectRef& lineRef = GetDependency(1);
  const IVPlaneSource* plane = IVPlaneSource::From(planeRef);
  const IVLineSource* line = IVLineSource::From(lineRef);
  const MDependency* planeLinks = MDependency::From(planeRef.GetObject());
  const MDependency* lineLinks = MDependency::From(lineRef.GetObject());
  if (plane == nullptr || line == nullptr || planeLinks == nullptr || lineLinks == nullptr ||
      planeLinks->GetValidity() == 0 || lineLinks->GetValidity() == 0) {
    SetValidity(0);
    return;
  }
  float p0[3], n[3], a[3], b[3];
  plane->GetPoint(p0);
  plane->GetNormal(n);
  line->GetStart(a);
  line->GetEnd(b);
  const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double den = SafeDot(n, d);
  // Written as a negated "greater than" so that a NaN product is refused too. A line lying within
  // the plane is refused like any other parallel one.
  if (!(std::fabs(den) > kEpsilon)) {
    SetValidity(0);
    return;
  }
  const float ap[3] = {a[0] - p0[0], a[1] - p0[1], a[2] - p0[2]};
  // Example: plane point (0, 0, 2), normal (0, 0, 1), line from (0, 0, 0) to (0, 0, 4). The
  // divisor is 4, the numerator -2, s is -0.5 and z becomes 0 + 0.5 * 4 = 2. The normal's length
  // cancels in the quotient, so it need not be a unit vector. s is not limited, so the
  // intersection may lie beyond the line's two end points.
  const double s = SafeDot(n, ap) / den;
  float next[3];
  for (int k = 0; k < 3; ++k) next[k] = float(double(a[k]) - s * double(d[k]));
  // Checked before SetPosition, so a NaN source or a result too large for a float cannot replace
  // the last good position.
  if (!std::isfinite(next[0]) || !std::isfinite(next[1]) || !std::isfinite(next[2])) {
    SetValidity(0);
    return;
  }
  SetPosition(next[0], next[1], next[2]);
  SetValidity(1);
}

void IVPoint::UpdateChangedFlag() {
  uint32_t bits = 0;
  if (GetDetachWord() == 0) {
    // Whatever bits a source has set, this point reports just 1. A source without a dependency
    // part counts as unchanged.
    for (uint32_t i = 0; i < 2 && i < GetDependencyCount(); ++i) {
      const MDependency* source = MDependency::From(GetDependency(i).GetObject());
      if (source != nullptr && source->GetChangedBits() != 0) bits = 1;
    }
  }
  SetChangedBits(bits);
}

// --- IVObject ---------------------------------------------------------------------------------

MObjectRef IVPoint::CreatePar() const { return MObjectRef("IVParPoint"); }

bool IVPoint::Draw3D(IVEngine& engine, IVPar* record) {
  if (engine.IsSliceState()) return true;
  // A local record is filled and coloured, so the caller's record keeps its own colour. A null
  // record, or one without a point part, leaves the defaults in place.
  IVParPoint par;
  if (const IVParBasePoint* given = IVParBasePoint::From(record))
    static_cast<IVParBasePoint&>(par) = *given;
  par.IVParBasePoint::color = color;
  engine.SetDrawParameters(par, 1);
  // Apply overwrites its arguments, hence the copies.
  float x = position_[0], y = position_[1], z = position_[2];
  engine.GetViewTransform(IVEngine::kObjectToDevice).Apply(x, y, z);
  engine.DrawPoint(Point3f(x, y, z));
  return true;
}

bool IVPoint::Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) {
  const IVParPoint defaults;
  const IVParPoint* given = IVParPoint::From(record);
  const IVParPoint& par = given != nullptr ? *given : defaults;
  if (!engine.IsSliceState() || int(par.drawPass) != pass) return true;

  float q[3], n[3];
  SlicePlaneInObject(engine, q, n);
  const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
  // Without a usable normal there is no distance to measure; the negated test also catches NaN.
  if (!(length > 0.0)) return true;
  double along = 0.0;
  // The normal need not be of unit length, because the sum is divided by its length below. With
  // normal (0, 0, 2), plane z 5 and point z 5.05 the sum is 0.1 and the distance 0.05, so the
  // cross is drawn.
  for (int k = 0; k < 3; ++k) along += double(n[k]) * (double(position_[k]) - double(q[k]));
  // Compared as floats, the point's and the slice's precision: a slice 0.1 away shows the cross.
  if (!(std::fabs(float(along / length)) <= kSliceReach)) return true;

  CPen pen(uint32_t(par.penStyle), 0, color.GetColorRef());
  const HPEN oldPen = dc.SelectObject(&pen);
  const int32_t oldMix = dc.SetROP2(par.mixMode);
  const POINT at = DevicePoint(engine.GetViewTransform(IVEngine::kObjectToDevice), position_[0],
                               position_[1], position_[2], 0);
  // LineTo leaves out its end pixel, hence the extra 1. Marker size 3 gives h = 1; at x = 10 the
  // line runs from 9 to 12 and covers pixels 9, 10 and 11.
  const int64_t h = par.markerSize / 2;
  dc.MoveTo(Offset(at.x, -h), at.y);
  dc.LineTo(Offset(at.x, h + 1), at.y);
  dc.MoveTo(at.x, Offset(at.y, -h));
  dc.LineTo(at.x, Offset(at.y, h + 1));
  dc.SetROP2(oldMix);
  // The old pen goes back before the local pen is destroyed, since GDI does not delete a pen that
  // is still selected.
  dc.SelectObject(oldPen);
  return true;
}

bool IVPoint::ApplyTransform(const MTransform& t) {
  // A point with sources gets its position from them, so moving it here would be undone by the
  // next update.
  if (GetDependencyCount() == 0) t.Apply(position_[0], position_[1], position_[2]);
  return true;
}

// --- IVObjectMouse ----------------------------------------------------------------------------

uint32_t IVPoint::HitTest(IVPar*, IVEngine& engine, float x, float y, float z, uint32_t) {
  // Must precede DeviceToObject, which overwrites z and with it the marker value.
  if (z == kNoDepth) return 0;
  engine.DeviceToObject(x, y, z);
  const double dx = double(x) - position_[0], dy = double(y) - position_[1],
               dz = double(z) - position_[2];
  // Squared distances are compared, which saves the root; a distance of exactly 1.0 is a miss.
  return dx * dx + dy * dy + dz * dz < 1.0 ? kHitPart : 0;
}

bool IVPoint::OnPopupCommand(uint32_t commandId, IVPar*, IVEngine& engine) {
  if (commandId != kDeleteCommand) return false;
  AnnounceDeletion(engine);
  return true;
}

// --- Registry operations ----------------------------------------------------------------------

MDynBase* IVPoint::CreateNew() const {
  return CreateFilledCopy<IVPoint>(&classIVPoint, [this](IVPoint& copy) {
    copy.SetPosition(position_[0], position_[1], position_[2]);
  });
}

bool IVPoint::Write(MBinaryFile& stream) {
  MChunkHeader outer, data;
  // The chain stops at the first failure. The dependency part goes before the position, in the
  // order Read looks for them.
  return BeginPart(stream, classIVPoint, outer) && IVDependency::WriteData(stream) &&
         BeginData(stream, classIVPoint, data) && stream.Write32(position_, 3) == 3 &&
         EndPart(stream, data, outer);
}

bool IVPoint::Read(MBinaryFile& stream) {
  PartReader part(stream, classIVPoint);
  if (!part.Open()) return false;
  if (!part.IsNested() && part.GetOuter().GetMajor() != 1) return false;
  if (part.FindBase(classIVDependency) && !IVDependency::ReadData(stream)) return false;
  if (!part.FindData()) return true;
  // Read into a buffer first, so a short or non-finite record leaves the position unchanged.
  float read[3];
  if (part.GetData().GetLength() < sizeof read || stream.Read32(read, 3) != 3) return false;
  for (float v : read)
    if (!std::isfinite(v)) return false;
  SetPosition(read[0], read[1], read[2]);
  return true;
}

bool IVPoint::TakeStateFrom(MDynBase& read) {
  IVPoint* other = From(&read);
  // The classes must match exactly: an object of a derived class passes From but is refused here.
  if (other == nullptr || GetDynClass() != read.GetDynClass()) return false;
  SetPosition(other->position_[0], other->position_[1], other->position_[2]);
  TakeDependentState(*other);
  return true;
}

const MDynClass* IVPoint::GetDynClass() const { return &classIVPoint; }

void* IVPoint::Cast(const MDynClass* descriptor) {
  // Converted to IVPoint* before becoming void*, because From casts it straight back to that type
  // and a virtual base may lie at another address.
  return descriptor == &classIVPoint ? static_cast<IVPoint*>(this)
                                     : IVDependency::Cast(descriptor);
}

IVPoint* IVPoint::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVPoint*>(object->Cast(&classIVPoint)) : nullptr;
}
