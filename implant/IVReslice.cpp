/*
 * Keeps a straight cut line between the ends p1 and p2 and lets it be created, picked, dragged,
 * drawn, exported and stored. SetKind decides the name and, with the active flag, the look that
 * Draw2D gives the line. A mouse edit runs from HitTest, which names the part, through LButtonDown
 * and LDragMove, which work on drag_, to LButtonUp, where the ends change and the views are told.
 * Popup commands end in the same change hint. The name counters are shared by all reslices of the
 * program, while a record carries only the ends and the dependency part.
 */
#include "implant/IVReslice.h"

#include <inttypes.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/Geometry3D.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MChunkDirectory.h"
#include "foundation/MChunkHeader.h"
#include "foundation/MTransform.h"
#include "foundation/NumericHelpers.h"
#include "foundation/Point3.h"
#include "implant/CNumberLocale.h"
#include "objects/AnnounceCreated.h"
#include "objects/DevicePoint.h"
#include "objects/IVEngine.h"
#include "objects/IVParParts.h"
#include "objects/MUpdateInfo.h"
#include "objects/SlicePlane.h"
#include "platform/ReplacingFile.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiConstants.h"

MDynClass IVReslice::classIVReslice =
    MDynClass::RegisterTagged("IVReslice", "IVRESL", 1, 2, &IVReslice::Create, "IVDependency");
// CreateDrawn and CreatePar ask for the record class by this same string, so the spellings have to
// stay alike.
MDynClass IVParReslice::classIVParReslice =
    MDynClass::Register("IVParReslice", &IVParReslice::Create, "IVPar");

namespace {

// The second factor is 1/180, so 90 degrees become about 1.5708 radians.
constexpr double kRadiansPerDegree = 3.14159265359 * 0.005555555555555556;
constexpr double kDegreesPerRadian = 180.0 / 3.14159265359;
// Squared reach, compared with a squared distance to save the root: 1.9 mm gives 3.61 and hits,
// exactly 2 mm gives 4 and misses. kLineReach below is a plain distance.
constexpr float kEndReach2 = 4.0f;
constexpr float kLineReach = 0.1f;

// The name counters of the kinds.
uint32_t g_counters[5] = {0, 0, 0, 0, 0};

// The name of a Reformat reslice read as a number is a multiple of 5.
bool EveryFifth(const MString& name) {
  // strtol leaves end at the start when there are no leading digits, so "F5" is refused, while
  // "10" is accepted and "12" fails the remainder test.
  char* end = nullptr;
  const long number = std::strtol(name.c_str(), &end, 10);
  return end != name.c_str() && number % 5 == 0;
}

}  // namespace

MDynBase* IVReslice::Create() { return new (std::nothrow) IVReslice; }

// No name or number is taken here. The counters move only in SetKind, so objects made through the
// registry use none up.
IVReslice::IVReslice() : IVObject(kPass3D | kPassDirect) {}

// The base parts start from their defaults, so the copy takes over neither the source's dependency
// nor a drag in progress. The name is copied as it stands, without SetKind, so source and copy
// share it and no counter moves.
IVReslice::IVReslice(const IVReslice& other)
    : MUID(),
      IVObject(kPass3D | kPassDirect),
      IVDependency(),
      active(other.active),
      visible(other.visible),
      kind_(other.kind_) {
  std::memcpy(p1, other.p1, sizeof p1);
  std::memcpy(p2, other.p2, sizeof p2);
  std::memcpy(direction, other.direction, sizeof direction);
  std::memcpy(centre, other.centre, sizeof centre);
  SetName(other.GetName().c_str());
}

bool IVReslice::CreateDrawn(const MUpdateBase& source, MDynBase* axis, const float first[3],
                            const float second[3]) {
  if (!EndPointDrag::IsLine(first, second)) return false;
  MObjectRef object("IVReslice"), record("IVParReslice");
  IVReslice* reslice = From(object);
  // Both objects must exist before SetKind runs below; a failed creation therefore uses up no
  // number.
  if (reslice == nullptr || record.GetObject() == nullptr) return false;
  if (axis != nullptr) reslice->SetAxis(axis);
  std::memcpy(reslice->p1, first, sizeof reslice->p1);
  std::memcpy(reslice->p2, second, sizeof reslice->p2);
  reslice->SetKind(kFree);
  // Announced last, when axis, ends, kind and name are all set, so receivers see the finished
  // reslice.
  AnnounceCreated(source, object.GetObject(), record.GetObject());
  return true;
}

// Each call takes a new number, even when the kind stays the same: a free reslice "F3" set to
// kFree again becomes "F4" if no other was numbered in between. The kind indexes g_counters
// directly, so a new enumerator needs a larger array as well as a case here.
void IVReslice::SetKind(Kind kind) {
  kind_ = kind;
  const uint32_t number = ++g_counters[kind];
  char name[32] = "";
  switch (kind) {
    case kFree:
      std::snprintf(name, sizeof name, "F%" PRIu32, number);
      break;
    case kReformat:
      std::snprintf(name, sizeof name, "%" PRIu32, number);
      break;
    case kPlaced:
      std::snprintf(name, sizeof name, "P%" PRIu32, number);
      break;
    case kThrough:
      std::snprintf(name, sizeof name, "T%" PRIu32, number);
      break;
    case kSide:
      break;
  }
  SetName(name);
}

float IVReslice::GetAngle() const {
  const double dx = double(p2[0]) - p1[0], dy = double(p2[1]) - p1[1];
  const double length = std::hypot(dx, dy);
  // Written as a negated comparison so that a NaN length is caught too, before the division.
  if (!(length > 0.0) || !std::isfinite(length)) return 0.0f;
  // Rounding can push the quotient just past 1, where acos would give NaN; the clamp prevents
  // that.
  const double alpha = std::acos(std::clamp(dy / length, -1.0, 1.0)) * kDegreesPerRadian;
  if (p1[1] <= p2[1]) return float(p1[0] < p2[0] ? alpha : -alpha);
  // Folds a line that runs towards smaller y. From (0, 0) to (-1, -1) alpha is 135, and 180 - 135
  // gives 45, the same as for the line from (0, 0) to (1, 1).
  return float(p1[0] > p2[0] ? 180.0 - alpha : alpha - 180.0);
}

void IVReslice::SetAngleAboutCentre(float degrees) {
  if (!std::isfinite(degrees)) return;
  // Midpoint and half length are taken before an end is overwritten, since both depend on the old
  // ends.
  const double cx = (double(p1[0]) + p2[0]) * 0.5, cy = (double(p1[1]) + p2[1]) * 0.5;
  const double r = std::hypot(p1[0] - cx, p1[1] - cy);
  const double theta = degrees * kRadiansPerDegree;
  // p1 goes to the side the angle points to, whichever end lay there before. A line from (0, 0) to
  // (0, 10) set to 0 degrees has p1 at (0, 10) and p2 at (0, 0) afterwards.
  p1[0] = float(cx + r * std::sin(theta));
  p1[1] = float(cy + r * std::cos(theta));
  p2[0] = float(cx - r * std::sin(theta));
  p2[1] = float(cy - r * std::cos(theta));
}

void IVReslice::InitAtPoint(float x, float y, float degrees) {
  SetKind(kThrough);
  // A non-finite angle counts as 0, which lays the line along y from y + 50 to y - 50.
  const double theta = std::isfinite(degrees) ? degrees * kRadiansPerDegree : 0.0;
  p1[0] = float(x + 50.0 * std::sin(theta));
  p1[1] = float(y + 50.0 * std::cos(theta));
  p1[2] = 0.0f;
  p2[0] = float(x - 50.0 * std::sin(theta));
  p2[1] = float(y - 50.0 * std::cos(theta));
  p2[2] = 0.0f;
}

bool IVReslice::DependOnPolyline(const MObjectRef& polyline) {
  if (!AddDependency(polyline)) return false;
  SetDetachWord(kOnPolyline);
  return true;
}

bool IVReslice::DependOnReslice(const MObjectRef& reslice) {
  if (!AddDependency(reslice)) return false;
  SetDetachWord(kOnReslice);
  return true;
}

// --- Export --------------------------------------------------------------------------------

bool IVReslice::WriteExportHeader(FILE* stream) {
  return std::fputs("# Reslice :  float float[3] p1, float[3] p2\n", stream) >= 0;
}

bool IVReslice::WriteExportLine(FILE* stream) const {
  // Has to live until fprintf returns. With a decimal comma the numbers would run into the comma
  // that separates the two points.
  const CNumberLocale numbers;
  return std::fprintf(stream, "Reslice  %f %f %f, %f %f %f\n", double(p1[0]), double(p1[1]),
                      double(p1[2]), double(p2[0]), double(p2[1]), double(p2[2])) > 0;
}

bool IVReslice::ExportToFile(const char* path, MString* error) const {
  if (!active) return false;
  vx::platform::ReplacingFile file;
  // Each step runs only if the one before succeeded, so Commit is not reached after a failed
  // write.
  const bool written = file.Open(path, false) && WriteExportHeader(file.Stream()) &&
                       WriteExportLine(file.Stream()) && file.Commit();
  if (!written && error != nullptr) error->Format("Saving of file %s failed !", path ? path : "");
  return written;
}

// --- Mouse ---------------------------------------------------------------------------------

uint32_t IVReslice::HitTest(IVPar*, IVEngine& engine, float x, float y, float z, uint32_t) {
  // A z of -FLT_MAX is treated as no usable position: nothing is hit here, and LDragMove skips the
  // move.
  if (!active || z == -FLT_MAX) return 0;
  engine.DeviceToObject(x, y, z);
  if (!std::isfinite(x) || !std::isfinite(y)) return 0;
  const auto near = [&](const float p[3]) {
    const double dx = double(p[0]) - x, dy = double(p[1]) - y;
    return dx * dx + dy * dy < kEndReach2;
  };
  // p1 is tested first and wins where both reaches overlap: with ends 3 mm apart, a point midway
  // is 1.5 mm from each and picks the start. The ends come before the line because they lie on it
  // and would otherwise be reported as kPartLine.
  if (near(p1)) return kPartStart;
  if (near(p2)) return kPartEnd;
  const Point3f a(p1[0], p1[1], p1[2]), b(p2[0], p2[1], p2[2]);
  return IsPointOnSegment2D(a, b, Point3f(x, y, z), kLineReach) ? kPartLine : 0;
}

bool IVReslice::LButtonDown(IVPar*, IVEngine& engine, uint32_t, float, float, float,
                            uint32_t part) {
  if (part != kPartStart && part != kPartEnd) return false;
  drag_.Begin(engine, p1, p2, part == kPartStart ? 0 : 1);
  return true;
}

void IVReslice::LDragMove(IVPar*, IVEngine& engine, uint32_t, float x, float y, float z, uint32_t) {
  if (z != -FLT_MAX) drag_.Move(engine, x, y);
}

void IVReslice::CancelDrag(IVEngine& engine) { drag_.Cancel(engine); }

// Callers change the fields first and send afterwards, so receivers read the new state.
void IVReslice::SendChanged(IVEngine& engine) {
  MUpdateInfo hint(engine);
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.SetObject(0, this);
  hint.Send();
}

void IVReslice::LButtonUp(IVPar*, IVEngine& engine, uint32_t, float, float, float, uint32_t) {
  // The hint goes out only when End reports true, with p1 and p2 already handed to it for writing
  // back.
  if (drag_.End(engine, p1, p2)) SendChanged(engine);
}

bool IVReslice::OnPopupCommand(uint32_t commandId, IVPar*, IVEngine& engine) {
  switch (commandId) {
    case kDeleteCommand:
      if (!active) return false;
      AnnounceDeletion(engine);
      return true;
    case kPropertiesCommand:
      // Does nothing itself; the result only tells the caller whether properties apply.
      return active;
    case kShadeCommand:
      if (!active) return false;
      SendChanged(engine);
      return true;
    case kActiveCommand:
      // Apart from this test the command works on inactive reslices as well, since it is the one
      // that switches them on again.
      if (kind_ == kSide) return false;
      active = !active;
      SendChanged(engine);
      return true;
    case kVisibleCommand:
      if (!active) return false;
      visible = !visible;
      SendChanged(engine);
      return true;
    default:
      return false;
  }
}

bool IVReslice::IsPopupChecked(uint32_t commandId) const {
  if (commandId == kActiveCommand) return active;
  if (commandId == kVisibleCommand) return visible;
  return false;
}

// --- IVObject ------------------------------------------------------------------------------

void IVReslice::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                               float& maxZ) const {
  minX = maxX = minY = maxY = minZ = maxZ = 0.0f;
}

MObjectRef IVReslice::CreatePar() const { return MObjectRef("IVParReslice"); }

bool IVReslice::Draw2D(IVEngine& engine, IVPar*, CDC& dc, int) {
  if (!visible) return false;
  if (!ShowsAxialSlice(engine)) return true;
  // The object's transform must be set before the device matrix is fetched, because every point
  // below goes through that matrix.
  engine.SetTransformForObject(*this, 0);
  const MTransform& toDevice = engine.GetViewTransform(IVEngine::kObjectToDevice);
  const auto at = [&](const float p[3]) {
    float x = p[0], y = p[1], z = p[2];
    toDevice.Apply(x, y, z);
    // Rounded to the nearest pixel before the integer conversion, so 9.7 lands on 10 and not on 9.
    return POINT{TruncateSaturated(std::round(double(x))),
                 TruncateSaturated(std::round(double(y)))};
  };
  // The shared line styles: 0 red, 1 green, 2 yellow, 3 blue dashed.
  int style = 0;
  if (kind_ == kSide) {
    style = 3;
  } else if (active) {
    style = kind_ == kReformat ? 2 : 1;
  }
  const IVParBaseLine& line = IVParBaseLine::LineStyle(style);
  CPen pen(uint32_t(line.penStyle), 1, line.color.GetColorRef());
  CPen red(PS_SOLID, 1, IVParBaseLine::LineStyle(0).color.GetColorRef());
  const HPEN oldPen = dc.SelectObject(&pen);
  // The null brush keeps the circles hollow, so the image under the ends stays visible.
  const HGDIOBJ oldBrush = dc.SelectStockObject(NULL_BRUSH);
  const POINT a = at(p1), b = at(p2);
  if (kind_ != kSide) {
    for (const POINT& p : {a, b}) dc.Ellipse(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
  }
  const bool labelled = kind_ != kReformat || EveryFifth(GetName());
  POINT from = a, to = b;
  if (kind_ == kReformat && labelled) {
    float longer1[3], longer2[3];
    for (int k = 0; k < 3; ++k) {
      // Extends each end by a fifth of the length: ends at 0 and 10 move to -2 and 12. The circles
      // keep using a and b and so stay at the true ends.
      longer1[k] = 1.2f * p1[k] - 0.2f * p2[k];
      longer2[k] = 1.2f * p2[k] - 0.2f * p1[k];
    }
    from = at(longer1);
    to = at(longer2);
  }
  dc.MoveTo(from);
  dc.LineTo(to);
  // The length test skips empty names, such as the one SetKind gives side reslices. The text
  // starts at the second drawn end, which for a labelled Reformat line is the extended one.
  if (labelled && GetName().GetLength() > 0) {
    const COLORREF oldText = dc.SetTextColor(RGB(255, 0, 0));
    const int32_t oldMode = dc.SetBkMode(TRANSPARENT);
    dc.TextOut(to.x, to.y, GetName().c_str());
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldText);
  }
  if (kind_ == kReformat || kind_ == kPlaced) {
    dc.SelectObject(&red);
    const POINT c = at(centre);
    dc.Ellipse(c.x - 2, c.y - 2, c.x + 2, c.y + 2);
  }
  // The old pen goes back before pen and red are destroyed, as GDI must not delete a pen still
  // selected into a context. This covers both pens, whichever was selected last.
  dc.SelectObject(oldPen);
  dc.SelectObject(static_cast<HBRUSH>(oldBrush));
  return true;
}

bool IVReslice::ApplyTransform(const MTransform&) { return true; }

// --- Registry operations -------------------------------------------------------------------

MDynBase* IVReslice::CreateNew() const { return Duplicate(*this, classIVReslice); }

bool IVReslice::Write(MBinaryFile& stream) {
  MChunkHeader outer, data;
  float ends[6] = {p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]};
  return BeginPart(stream, classIVReslice, outer) && IVDependency::WriteData(stream) &&
         BeginData(stream, classIVReslice, data) && stream.Write32(ends, 6) == 6 &&
         EndPart(stream, data, outer);
}

bool IVReslice::Read(MBinaryFile& stream) {
  PartReader part(stream, classIVReslice);
  if (!part.Open()) return false;
  // A flat record checks the room for the ends against the outer chunk's length, a nested one
  // against that of its data chunk.
  if (!part.IsNested()) {
    if (part.GetOuter().GetMajor() != 1) return false;
    return part.FindData() && ReadEnds(stream, part.GetOuter().GetLength());
  }
  // A missing dependency part is accepted, while one that is present but unreadable fails the
  // read.
  if (part.FindBase(classIVDependency) && !IVDependency::ReadData(stream)) return false;
  // A "DATA" chunk of another major version fails the read; without one the fields stay.
  if (!part.HoldsData()) return true;
  return part.FindData() && ReadEnds(stream, part.GetData().GetLength());
}

bool IVReslice::ReadEnds(MBinaryFile& stream, uint32_t available) {
  // Read into a local array first, so p1 and p2 change together or not at all. At least 24 bytes
  // must be available; 20 fail before anything is read, and a longer chunk is accepted.
  float ends[6];
  if (available < sizeof ends || stream.Read32(ends, 6) != 6 || !AllFinite(ends, 6)) return false;
  std::memcpy(p1, ends, sizeof p1);
  std::memcpy(p2, ends + 3, sizeof p2);
  return true;
}

bool IVReslice::TakeStateFrom(MDynBase& read) {
  IVReslice* other = From(&read);
  // The classes must match exactly; an object of a derived class is refused although From accepts
  // it. Kind, flags, centre and direction keep their present values.
  if (other == nullptr || GetDynClass() != read.GetDynClass()) return false;
  std::memcpy(p1, other->p1, sizeof p1);
  std::memcpy(p2, other->p2, sizeof p2);
  TakeDependentState(*other);
  return true;
}

const MDynClass* IVReslice::GetDynClass() const { return &classIVReslice; }

void* IVReslice::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVReslice ? static_cast<IVReslice*>(this)
                                       : IVDependency::Cast(descriptor);
}

// The void pointer may be cast straight back because Cast converted it from IVReslice* first.
// Returning plain this from another base in Cast could give a different address.
IVReslice* IVReslice::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVReslice*>(object->Cast(&classIVReslice)) : nullptr;
}

MDynBase* IVParReslice::Create() { return new (std::nothrow) IVParReslice; }

MDynBase* IVParReslice::CreateNew() const { return Duplicate(*this, classIVParReslice); }

const MDynClass* IVParReslice::GetDynClass() const { return &classIVParReslice; }

void* IVParReslice::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParReslice ? static_cast<IVParReslice*>(this)
                                          : IVPar::Cast(descriptor);
}
