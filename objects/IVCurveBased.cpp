/*
 * Holds a curve as a polyline and draws it, cuts it with coordinate planes, measures distances to
 * it and stores its colour and flag. Derived classes supply the points through Rebuild, which
 * SetAxis calls after each change of axis. Draw2D carries the slice plane into the curve's
 * coordinates, lets ComputeSection refill the two result arrays and draws from them, so these
 * always belong to the latest cut. The points are not part of the record written here, but
 * CreateNew copies them along with the results.
 */
#include "objects/IVCurveBased.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/Geometry3D.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"
#include "foundation/MTransform.h"
#include "objects/AxisChange.h"
#include "objects/DevicePoint.h"
#include "objects/IVEngine.h"
#include "objects/IVParCurveBased.h"
#include "objects/SlicePlane.h"
#include "platform/gdi/CDC.h"

MDynClass IVCurveBased::classIVCurveBased = MDynClass::RegisterTagged(
    "IVCurveBased", "IVCRVB", 1, 0, &IVCurveBased::Create, "IVDependency");

namespace {

// Four colour bytes and one flag byte, the least a data part must hold for ReadData to accept it.
constexpr uint32_t kOwnFieldBytes = 5;


// Stops at the first failed insertion, which can leave an incomplete triple; the loops in Draw2D
// therefore test for whole triples.
bool AppendTriple(MArray<float>& array, float x, float y, float z) {
  return array.Insert(x, 0, IVCurveBased::kGrowBy) && array.Insert(y, 0, IVCurveBased::kGrowBy) &&
         array.Insert(z, 0, IVCurveBased::kGrowBy);
}

bool CopyArray(MArray<float>& to, const MArray<float>& from) {
  if (!to.SetSize(from.GetCount())) return false;
  if (from.GetCount() != 0)
    std::memcpy(to.GetData(), from.GetData(), from.GetCount() * sizeof(float));
  return true;
}

int32_t Offset(int32_t v, int64_t by) { return TruncateSaturated(double(int64_t(v) + by)); }

}  // namespace

MDynBase* IVCurveBased::Create() { return new (std::nothrow) IVCurveBased; }

// The limit keeps count * 3 from wrapping in 32 bits: 1431655766 points would otherwise ask for
// just 2 floats. With count 0 the source is not read and may be null. It must not point into the
// curve's own buffer, which Alloc resizes before the copy.
bool IVCurveBased::SetPoints(const float* xyz, uint32_t count) {
  if (count > UINT32_MAX / 3 || !points.Alloc(count * 3)) return false;
  if (count != 0) std::memcpy(points.GetData(), xyz, size_t(count) * 3 * sizeof(float));
  return true;
}

// The index is not checked; callers keep it below GetPointCount().
Point3f IVCurveBased::PointAt(uint32_t i) const {
  const float* p = points.GetData() + size_t(i) * 3;
  return Point3f(p[0], p[1], p[2]);
}

bool IVCurveBased::EditProperties() { return false; }

void IVCurveBased::Rebuild(float) {}

// --- Cuts -------------------------------------------------------------------------------------

bool IVCurveBased::ComputeSection(const float q[3], const float n[3]) {
  crossings.SetSize(0);
  planeSegments.SetSize(0);
  bool ok = true;
  // The test is exact, so an oblique normal such as (0.6, 0.8, 0) leaves both results empty, while
  // (0, 0, -1) with q.z = 12 cuts at z = 12. The call stands before "&& ok" so that a failure on
  // one axis does not skip the next.
  for (int a = 0; a < 3; ++a)
    if (std::fabs(n[a]) == 1.0f) ok = ComputeSection(q[a], a + 1) && ok;
  return ok;
}

bool IVCurveBased::ComputeSection(const Point3f& q, const Point3f& n) {
  const float qa[3] = {q.x, q.y, q.z}, na[3] = {n.x, n.y, n.z};
  return ComputeSection(qa, na);
}

bool IVCurveBased::ComputeSection(float s, int axis) {
  if (axis < 1 || axis > 3) return true;
  const int a = axis - 1;
  const uint32_t count = GetPointCount();
  const float* p = points.GetData();
  // -1 below, 0 in the plane, 1 above.
  auto side = [this, s, a](const float* point) {
    // With s = 10 and tolerance 0.01, a coordinate of 10.005 counts as in the plane, 10.5 as above
    // and 9.5 as below.
    if (std::fabs(double(point[a]) - s) < tolerance) return 0;
    return s <= point[a] ? 1 : -1;
  };
  for (uint32_t i = 1; i < count; ++i) {
    const float* previous = p + size_t(i - 1) * 3;
    const float* current = p + size_t(i) * 3;
    const int sp = side(previous), sc = side(current);
    if (sp == 0 && sc == 0) {
      if (!AppendTriple(planeSegments, previous[0], previous[1], previous[2]) ||
          !AppendTriple(planeSegments, current[0], current[1], current[2]))
        return false;
    } else if (sp * sc == -1) {
      // The ends lie on opposite sides, so the divisor cannot be zero. For s = 10 between 9 and
      // 13, t is 0.25. The cut coordinate is then set to s itself rather than interpolated, which
      // keeps the crossing exactly in the plane.
      const double t = (double(s) - previous[a]) / (double(current[a]) - previous[a]);
      float crossing[3];
      for (int k = 0; k < 3; ++k)
        crossing[k] = k == a ? s : float(previous[k] * (1.0 - t) + current[k] * t);
      if (!AppendTriple(crossings, crossing[0], crossing[1], crossing[2])) return false;
    }
  }
  return true;
}

// Fewer than two points form no segment, so the answer is then false.
bool IVCurveBased::IsNearCurve(const Point3f& p, float nearTolerance) const {
  for (uint32_t i = 1; i < GetPointCount(); ++i)
    if (IsPointNearSegment(PointAt(i - 1), PointAt(i), p, nearTolerance)) return true;
  return false;
}

float IVCurveBased::DistanceToCurve(const Point3f& p) const {
  if (GetPointCount() < 2) return FLT_MAX;
  double best = FLT_MAX;
  for (uint32_t i = 1; i < GetPointCount(); ++i) {
    const Point3f a = PointAt(i - 1), b = PointAt(i);
    double d;
    if (PointsEqual3(a, p)) {
      d = 0.0;
    } else if (PointsEqual3(a, b)) {
      // Coincident ends give no direction to project along, so the distance to the start is used.
      d = Distance3(a, p);
    } else {
      Point3f foot;
      // The foot lies on the whole line, possibly beyond the segment: from (0, 0, 0) to (1, 0, 0),
      // the point (5, 3, 0) has distance 3.
      ProjectPointOnLine(foot, p, a, b);
      d = Distance3(foot, p);
    }
    if (d < best) best = d;
  }
  return float(best);
}

bool IVCurveBased::InitTransformFromAxis(MDynBase* axis) { return ReexpressInAxis(*this, axis); }

// --- IVObject ---------------------------------------------------------------------------------

MObjectRef IVCurveBased::CreatePar() const { return MObjectRef("IVParCurveBased"); }

bool IVCurveBased::SetAxis(MDynBase* axis) {
  const bool set = IVDependency::SetAxis(axis);
  // Runs whatever SetAxis answered. The call is virtual, so a derived class refills its points
  // here.
  Rebuild(kRebuildTolerance);
  return set;
}

bool IVCurveBased::Draw3D(IVEngine& engine, IVPar* record) {
  if (engine.IsSliceState()) return true;
  // A local record takes the line settings, so that putting in the object's colour leaves the
  // caller's record unchanged. A record without a line part leaves the defaults in force.
  IVParCurveBased par;
  if (const IVParBaseLine* given = IVParBaseLine::From(record))
    static_cast<IVParBaseLine&>(par) = *given;
  par.IVParBaseLine::color = color;
  engine.SetDrawParameters(par, 1);
  if (GetPointCount() < 2) return true;
  const MTransform& t = engine.GetViewTransform(IVEngine::kObjectToDevice);
  auto mapped = [&t, this](uint32_t i) {
    Point3f p = PointAt(i);
    t.Apply(p.x, p.y, p.z);
    return p;
  };
  // Each vertex is transformed once and reused as the start of the next segment.
  Point3f previous = mapped(0);
  for (uint32_t i = 1; i < GetPointCount(); ++i) {
    const Point3f current = mapped(i);
    engine.DrawLine(previous, current);
    previous = current;
  }
  return true;
}

bool IVCurveBased::Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) {
  const IVParCurveBased defaults;
  const IVParCurveBased* given = IVParCurveBased::From(record);
  // A missing or different record does not suppress drawing; the default settings are used.
  const IVParCurveBased& par = given != nullptr ? *given : defaults;
  if ((!engine.IsSliceState() && showSectionIn3D == 0) || int(par.drawPass) != pass) return true;

  float q[3], n[3];
  SlicePlaneInObject(engine, q, n);
  // The answer is not needed: if memory runs out, whatever was found is still drawn.
  ComputeSection(q, n);
  // Leaves before the pen and mix mode are changed, so there is nothing to restore.
  if (crossings.GetCount() == 0 && planeSegments.GetCount() == 0) return true;

  CPen pen(uint32_t(par.penStyle), par.penWidth, color.GetColorRef());
  const HPEN oldPen = dc.SelectObject(&pen);
  const int32_t oldMix = dc.SetROP2(par.mixMode);
  const MTransform& t = engine.GetViewTransform(IVEngine::kObjectToDevice);
  for (uint32_t i = 0; i + 2 < crossings.GetCount(); i += 3) {
    const float* c = crossings.GetData() + i;
    const POINT at = DevicePoint(t, c[0], c[1], c[2], 0);
    // At (10, 20) the strokes cover x 9 to 11 and y 19 to 21, because LineTo leaves out its end
    // point.
    dc.MoveTo(Offset(at.x, -1), at.y);
    dc.LineTo(Offset(at.x, 2), at.y);
    dc.MoveTo(at.x, Offset(at.y, -1));
    dc.LineTo(at.x, Offset(at.y, 2));
  }
  // A segment takes six floats, the start triple followed by the end triple.
  for (uint32_t i = 0; i + 5 < planeSegments.GetCount(); i += 6) {
    const float* s = planeSegments.GetData() + i;
    dc.MoveTo(DevicePoint(t, s[0], s[1], s[2], 0));
    const POINT end = DevicePoint(t, s[3], s[4], s[5], 0);
    dc.LineTo(end.x, end.y);
  }
  dc.SetROP2(oldMix);
  // Deselects the local pen before its destructor runs.
  dc.SelectObject(oldPen);
  return true;
}

// Changes the points in place. The crossings and in-plane segments keep their old coordinates
// until the next cut.
bool IVCurveBased::ApplyTransform(const MTransform& t) {
  float* p = points.GetData();
  for (uint32_t i = 0; i < GetPointCount(); ++i, p += 3) t.Apply(p[0], p[1], p[2]);
  return true;
}

// --- Records ----------------------------------------------------------------------------------

bool IVCurveBased::WriteData(MBinaryFile& stream) {
  MChunkHeader outer, data;
  // The base part is written before the own data, and the chain stops at the first failure.
  // EndPart closes both chunks once the last field is out.
  return BeginPart(stream, classIVCurveBased, outer) && IVDependency::WriteData(stream) &&
         BeginData(stream, classIVCurveBased, data) && color.Write(stream) &&
         stream.Write8(&showSectionIn3D, 1) == 1 && EndPart(stream, data, outer);
}

bool IVCurveBased::ReadData(MBinaryFile& stream) {
  PartReader part(stream, classIVCurveBased);
  if (!part.Open()) return false;
  if (!part.IsNested() && part.GetOuter().GetMajor() != 1) return false;
  if (part.FindBase(classIVDependency) && !IVDependency::ReadData(stream)) return false;
  // Without a data part the colour and flag keep their present values, and the read still
  // succeeds.
  if (!part.FindData()) return true;
  // Reading into locals first means that a short or failing data part leaves the colour and flag
  // untouched, although the base part may already have been taken over.
  MColor read;
  uint8_t flag = 0;
  if (part.GetData().GetLength() < kOwnFieldBytes || !read.Read(stream) ||
      stream.Read8(&flag, 1) != 1)
    return false;
  color = read;
  showSectionIn3D = flag;
  return true;
}

bool IVCurveBased::Write(MBinaryFile& stream) { return WriteData(stream); }

bool IVCurveBased::Read(MBinaryFile& stream) { return ReadData(stream); }

// --- Copies -----------------------------------------------------------------------------------

bool IVCurveBased::CopyCurveFrom(const IVCurveBased& other) {
  showSectionIn3D = other.showSectionIn3D;
  tolerance = other.tolerance;
  color = other.color;
  // The plain fields are already set when an allocation fails here, so on false the target is only
  // partly filled and the caller has to discard it.
  return SetPoints(other.points.GetData(), other.GetPointCount()) &&
         CopyArray(crossings, other.crossings) && CopyArray(planeSegments, other.planeSegments);
}

MDynBase* IVCurveBased::CreateNew() const {
  // The filling function returns nothing, so it reports a failed copy through this captured flag,
  // and the incomplete object is deleted below.
  bool copied = true;
  MDynBase* made =
      CreateFilledCopy<IVCurveBased>(&classIVCurveBased, [this, &copied](IVCurveBased& copy) {
        static_cast<IVDependency&>(copy) = *this;
        copy.CopySourcesFrom(*this);
        copied = copy.CopyCurveFrom(*this);
      });
  if (made != nullptr && !copied) {
    delete made;
    return nullptr;
  }
  return made;
}

bool IVCurveBased::TakeStateFrom(MDynBase& read) {
  IVCurveBased* other = From(&read);
  // From also accepts derived classes; comparing the descriptors demands exactly the same class on
  // both sides. Nothing is changed before this test passes.
  if (other == nullptr || GetDynClass() != read.GetDynClass()) return false;
  color = other->color;
  showSectionIn3D = other->showSectionIn3D;
  TakeDependentState(*other);
  return true;
}

const MDynClass* IVCurveBased::GetDynClass() const { return &classIVCurveBased; }

// The conversion to IVCurveBased* before void* matters because of the virtual bases: From casts
// back to this type and needs this address.
void* IVCurveBased::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVCurveBased ? static_cast<IVCurveBased*>(this)
                                          : IVDependency::Cast(descriptor);
}

IVCurveBased* IVCurveBased::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVCurveBased*>(object->Cast(&classIVCurveBased))
                           : nullptr;
}
