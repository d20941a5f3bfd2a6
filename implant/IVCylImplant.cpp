/*
 * Models a cylinder by its start and end points, radius and length in millimetres, with a triangle
 * mesh of it in mesh units. RebuildMesh derives the mesh from those values, and slice views cut it
 * through a section that depends on it. Code that changes the values therefore has to rebuild the
 * mesh, or move it alike as ApplyTransform does. A mouse drag works on copies and writes the
 * points back on button up, followed by a change hint. The implant also writes itself as a text
 * line and as versioned chunks.
 */
#include "implant/IVCylImplant.h"

#include <inttypes.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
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
#include "objects/IVAxis.h"
#include "objects/IVEngine.h"
#include "objects/MUpdateInfo.h"
#include "objects/SlicePlane.h"
#include "platform/ReplacingFile.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiConstants.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/objects/IVParSTLData.h"
#include "surface/objects/IVParSection.h"
#include "surface/objects/IVSTLBased.h"

// MObjectRef("IVCylImplant") asks for the class by this name, so the two strings have to stay
// equal.
MDynClass IVCylImplant::classIVCylImplant = MDynClass::RegisterTagged(
    "IVCylImplant", "IVCYL", 1, 2, &IVCylImplant::Create, "IVObjectMouse");

namespace {

constexpr double kUnitsPerMm = kMeshUnitsPerMm;
constexpr double kRadiansPerDegree = 3.14159265359 * 0.005555555555555556;
// The largest coordinate magnitude a mesh holds, in mm.
constexpr double kMaxMeshMillimetres = 214748.0;
// The Manhattan distance within which a pick takes an end point, mm.
constexpr float kEndPointReach = 4.0f;
constexpr float kAxisReach = 0.1f;

// Raised by each constructor, so the first implant is I1. CreateNew gives a copy the name of its
// source, so names need not be unique.
uint32_t g_implantCounter = 0;


// The products are formed in double, so that large float differences do not overflow when squared.
double Distance(const float a[3], const float b[3]) {
  return std::sqrt(double(b[0] - a[0]) * (b[0] - a[0]) + double(b[1] - a[1]) * (b[1] - a[1]) +
                   double(b[2] - a[2]) * (b[2] - a[2]));
}

// Offsets of 1, 1 and 1.5 give 3.5, which is still within kEndPointReach; 2, 1 and 1 give 4, which
// is not.
float Manhattan(const float a[3], const float b[3]) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

// The sign the axis keeps in z: that of (p2 − p1).z, +1 for 0.
double ZSign(const float p1[3], const float p2[3]) { return p2[2] - p1[2] < 0.0f ? -1.0 : 1.0; }

}  // namespace

MDynBase* IVCylImplant::Create() { return new (std::nothrow) IVCylImplant; }

// Mesh and section are members, not heap objects, so they get the permanent count before a handle
// to the mesh is made; releasing a handle must not delete them. The section then takes the mesh as
// its source.
IVCylImplant::IVCylImplant() : IVObject(kPass3D | kPassDirect) {
  mesh_.SetRefCount(MRefCounted::kPermanentCount);
  section_.SetRefCount(MRefCounted::kPermanentCount);
  section_.AddSource(MeshHandle());
  name_.Format("I%" PRIu32, ++g_implantCounter);
}

// The section refers to the mesh member, so the link is cut while both still exist; members are
// destroyed only after this body.
IVCylImplant::~IVCylImplant() { section_.ClearDependencies(); }

// Makes an implant from two drawn points and announces it with its record. Everything that can
// fail comes before the announcement. The points give place and direction, while radius and length
// are the defaults of ResetCatalogueData, which must run before RebuildMesh reads them.
bool IVCylImplant::CreateDrawn(const MUpdateBase& source, MDynBase* axis, const float first[3],
                               const float second[3]) {
  if (!EndPointDrag::IsLine(first, second)) return false;
  MObjectRef object("IVCylImplant");
  IVCylImplant* implant = From(object);
  if (implant == nullptr) return false;
  MObjectRef record = implant->CreatePar();
  if (record.GetObject() == nullptr) return false;
  if (axis != nullptr) implant->SetAxis(axis);
  std::memcpy(implant->p1, first, sizeof implant->p1);
  std::memcpy(implant->p2, second, sizeof implant->p2);
  implant->ResetCatalogueData();
  implant->RebuildMesh();
  AnnounceCreated(source, object.GetObject(), record.GetObject());
  return true;
}

MObjectRef IVCylImplant::MeshHandle() {
  MObjectRef handle;
  handle.AssignObject(&mesh_);
  return handle;
}

// Takes over place, axis system and reslice relation but no measures; those come with
// CopyCatalogueData. The mesh is not rebuilt here.
void IVCylImplant::CopyFrom(const IVCylImplant& other) {
  CloneAxisFrom(other);
  std::memcpy(p1, other.p1, sizeof p1);
  std::memcpy(p2, other.p2, sizeof p2);
  resliceAngle = other.resliceAngle;
  inReslice = other.inReslice;
}

void IVCylImplant::CopyCatalogueData(const IVCylImplant& other) {
  radius = other.radius;
  // Derived from the radius, not copied from the other implant's diameter.
  diameter = radius * 2.0f;
  length = other.length;
  extra = other.extra;
  system = other.system;
  type = other.type;
  active = other.active;
  visible = other.visible;
  shading = other.shading;
}

void IVCylImplant::ResetCatalogueData() {
  radius = 1.875f;
  diameter = 3.75f;
  length = 13.0f;
  extra = 200.0f;
  system = 0;
  type = 0;
  active = true;
  visible = true;
  shading = kShaded;
}

// Gives mesh and section the implant's axis system, scaled by 1 / kUnitsPerMm so that their mesh
// units come out as millimetres. The scale is set after the clone, which would otherwise bring the
// implant's own scale back.
void IVCylImplant::SyncMemberAxes() {
  for (IVObject* member : {static_cast<IVObject*>(&mesh_), static_cast<IVObject*>(&section_)}) {
    member->CloneAxisFrom(*this);
    if (IVAxisOrient* axis = member->GetAxisOrient())
      axis->SetScale(float(1.0 / kUnitsPerMm), float(1.0 / kUnitsPerMm), float(1.0 / kUnitsPerMm));
  }
}

// Makes the cylinder afresh from p1, the direction to p2, radius and length. The distance between
// the points plays no part: the height comes from length alone. Values that do not fit leave an
// empty mesh, never the previous one.
void IVCylImplant::RebuildMesh() {
  SyncMemberAxes();
  MTriangleMesh& mesh = mesh_.GetMesh();
  mesh.Clear();
  const double r = double(radius) * kUnitsPerMm;
  const double h = double(length) * kUnitsPerMm;
  // The cylinder's farthest point from p1 is within length + radius of it.
  const double reach = double(length) + double(radius);
  // Checked before the casts to int32_t below, since NaN or too large a value has no defined
  // conversion. With length 13 and radius 1.875 the reach is 14.875, so a coordinate of p1 may go
  // up to 214733.125 in magnitude.
  bool placeable = std::isfinite(r) && std::isfinite(h) && r >= 0.0 && h >= 0.0 &&
                   reach <= kMaxMeshMillimetres && AllFinite(p1, 3) && AllFinite(p2, 3);
  for (int k = 0; k < 3 && placeable; ++k)
    placeable = std::fabs(double(p1[k])) + reach <= kMaxMeshMillimetres;
  if (!placeable ||
      !mesh.MakeCylinder(int32_t(std::trunc(r)), int32_t(std::trunc(h)),
                         int32_t(std::trunc(r * 0.025)))) {
    mesh.Clear();
    return;
  }
  // MakeCylinder centres the body on the origin, so it is lifted by half its height, 6.5 mm for a
  // length of 13. That puts its lower end at the origin, the point which placing then turns about
  // and moves to p1.
  MTransform lift;
  lift.SetIdentity();
  lift.SetTranslationFor(0, 0, 0, 0, 0, float(h * 0.5));
  const float d[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  float angles[3] = {0.0f, 0.0f, 0.0f};
  // Coinciding points give no direction: the cylinder keeps to the z axis.
  if (d[0] != 0.0f || d[1] != 0.0f || d[2] != 0.0f) RotationAnglesToAxis(angles, d, 2);
  MTransform placing;
  placing.SetRotationTranslation(angles[0], angles[1], angles[2], 0, 0, 0);
  placing.SetTranslationFor(0, 0, 0, float(p1[0] * kUnitsPerMm), float(p1[1] * kUnitsPerMm),
                            float(p1[2] * kUnitsPerMm));
  MTransform whole;
  // Lift has to act first and placing second; swapped, the lift would go along z and not along the
  // implant's axis.
  whole.Compose(placing, lift);
  mesh.Transform(whole);
}

// Gives the unit vector from p1 to p2. On false, for coinciding or non-finite points, direction
// holds the plain difference and must not be used.
bool IVCylImplant::GetAxisDirection(float direction[3]) const {
  for (int k = 0; k < 3; ++k) direction[k] = p2[k] - p1[k];
  const double norm = Distance(p1, p2);
  if (!(norm > 0.0) || !std::isfinite(norm)) return false;
  for (int k = 0; k < 3; ++k) direction[k] = float(direction[k] / norm);
  return true;
}

void IVCylImplant::SetActive(bool on) {
  active = on;
  MUpdateInfo hint;
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.SetObject(0, this);
  hint.Send();
}

void IVCylImplant::SetVisible(bool on) {
  visible = on;
  MUpdateInfo hint;
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.SetObject(0, this);
  hint.Send();
}

// Splits the axis into a tilt within the reslice plane and one across it, in degrees, as the
// inverse of SetOrientation. For reslice angle 0 and direction (0, 0.5, −0.866) the cross tilt is
// 0 and the in-plane tilt 30. False leaves both outputs unchanged.
bool IVCylImplant::GetAnglesInReslice(float& inPlaneTilt, float& crossTilt) const {
  float u[3];
  if (!inReslice || !GetAxisDirection(u)) return false;
  const double a = double(resliceAngle) * kRadiansPerDegree;
  const double s = ZSign(p1, p2);
  // Rounding can push the value just beyond 1, where asin would give NaN.
  const double sine = std::clamp(u[1] * std::sin(a) - u[0] * std::cos(a), -1.0, 1.0);
  crossTilt = float(std::asin(sine) / kRadiansPerDegree);
  // Multiplying by the sign of z makes an implant that points straight down read as tilt 0, not
  // 180.
  inPlaneTilt =
      float(std::atan2(u[0] * std::sin(a) + u[1] * std::cos(a), s * u[2]) / kRadiansPerDegree);
  return true;
}

// Turns the axis about p1 to the given tilts and puts p2 at exactly length from it. With angle 0,
// in-plane tilt 30, cross tilt 0 and length 13, a downward implant gets p2 = p1 + (0, 6.5,
// −11.258). The angle is not stored in resliceAngle, and no hint is sent.
bool IVCylImplant::SetOrientation(float angle, float inPlaneTilt, float crossTilt) {
  if (!std::isfinite(angle) || !std::isfinite(inPlaneTilt) || !std::isfinite(crossTilt))
    return false;
  const double a = angle * kRadiansPerDegree;
  const double b = inPlaneTilt * kRadiansPerDegree;
  const double c = crossTilt * kRadiansPerDegree;
  // Read from the old p2, before the loop below overwrites it, so a downward implant stays
  // downward for tilts under 90 degrees.
  const double s = ZSign(p1, p2);
  const double u[3] = {std::sin(a) * std::cos(c) * std::sin(b) - std::sin(c) * std::cos(a),
                       std::cos(a) * std::cos(c) * std::sin(b) + std::sin(c) * std::sin(a),
                       s * std::cos(b) * std::cos(c)};
  for (int k = 0; k < 3; ++k) p2[k] = float(p1[k] + double(length) * u[k]);
  RebuildMesh();
  return true;
}

// --- Export --------------------------------------------------------------------------------

bool IVCylImplant::WriteExportHeader(FILE* stream) {
  return std::fputs("# Cylinder : float diameter, float length, float[3] p1, float[3] p2, "
                    "Implant system-type\n",
                    stream) >= 0;
}

// Flips y within an image of 512 pixels: with pixel size 0.5, a y of 100 becomes 256 − 100 = 156.
// The offset is added to z only.
bool IVCylImplant::WriteExportLine(FILE* stream, float offset, float pixelSize) const {
  return WriteExportLineAs(stream, -1.0f, 512.0f * pixelSize, offset);
}

bool IVCylImplant::WriteExportLineAs(FILE* stream, float yScale, float yShift,
                                     float zShift) const {
  // Has to live until fprintf is done; in a locale with a decimal comma, %f would otherwise mix
  // commas into the comma-separated line.
  const CNumberLocale numbers;
  const auto y = [&](float value) { return double(yScale) * value + yShift; };
  const auto z = [&](float value) { return double(value) + zShift; };
  return std::fprintf(stream, "Cylinder %f,%f, %f %f %f, %f %f %f, %" PRIu32 "-%" PRId32 "\n",
                      double(radius) + radius, double(length), double(p1[0]), y(p1[1]), z(p1[2]),
                      double(p2[0]), y(p2[1]), z(p2[2]), system, type) > 0;
}

// Writes a one-implant file with y negated but not shifted. Commit is the last link of the chain,
// so it is not reached after a failed header or line. An inactive implant returns false without
// setting the error text.
bool IVCylImplant::ExportToFile(const char* path, MString* error) const {
  if (!active) return false;
  vx::platform::ReplacingFile file;
  const bool written = file.Open(path, false) && WriteExportHeader(file.Stream()) &&
                       WriteExportLineAs(file.Stream(), -1.0f, 0.0f, 0.0f) && file.Commit();
  if (!written && error != nullptr) error->Format("Saving of file %s failed !", path ? path : "");
  return written;
}

// --- Mouse ---------------------------------------------------------------------------------

uint32_t IVCylImplant::HitTest(IVPar*, IVEngine& engine, float x, float y, float z, uint32_t) {
  if (z == -FLT_MAX || !active) return 0;
  engine.DeviceToObject(x, y, z);
  const float m[3] = {x, y, z};
  if (!AllFinite(m, 3)) return 0;
  if (Manhattan(p1, m) < kEndPointReach) return kPartStart;
  if (Manhattan(p2, m) < kEndPointReach) return kPartEnd;
  const Point3f a(p1[0], p1[1], p1[2]), b(p2[0], p2[1], p2[2]), q(x, y, z);
  return IsPointNearSegment(a, b, q, kAxisReach) ? kPartAxis : 0;
}

// Only the two ends can be dragged. A hit on the axis returns false and starts nothing.
bool IVCylImplant::LButtonDown(IVPar*, IVEngine& engine, uint32_t, float, float, float,
                               uint32_t part) {
  if (part != kPartStart && part != kPartEnd) return false;
  drag_.Begin(engine, p1, p2, part == kPartStart ? 0 : 1);
  return true;
}

void IVCylImplant::LDragMove(IVPar*, IVEngine& engine, uint32_t, float x, float y, float z,
                             uint32_t) {
  if (z != -FLT_MAX) drag_.Move(engine, x, y);
}

void IVCylImplant::LButtonUp(IVPar*, IVEngine& engine, uint32_t, float, float, float, uint32_t) {
  if (!drag_.IsActive()) return;
  // When End fails, p1 and p2 keep their old values, and the rebuild and hint below just repeat
  // the state before the drag.
  drag_.End(engine, p1, p2);
  RebuildMesh();
  MUpdateInfo hint(engine);
  hint.SetCode(MUpdateInfo::kObjectChanged);
  hint.SetObject(0, this);
  hint.Send();
}

void IVCylImplant::CancelDrag(IVEngine& engine) { drag_.Cancel(engine); }

bool IVCylImplant::OnPopupCommand(uint32_t commandId, IVPar* record, IVEngine& engine) {
  // Built only when called, after the change, so that receivers find the new state.
  const auto changed = [&] {
    MUpdateInfo hint(engine);
    hint.SetCode(MUpdateInfo::kObjectChanged);
    hint.SetObject(0, this);
    hint.Send();
  };
  switch (commandId) {
    case kDeleteCommand:
      if (!active) return false;
      // The object is not touched again after this call, since handling the deletion may release
      // it.
      AnnounceDeletion(engine);
      return true;
    case kShadeCommand: {
      IVParSTLData* par = IVParSTLData::From(record);
      // The record decides when there is one, otherwise the implant's own shading. Both are
      // switched together, because Draw3D and Draw2D write shading into the record and would undo
      // a change made there alone.
      const bool shaded = par != nullptr ? (par->displayMode & 1) != 0 : shading == kShaded;
      if (par != nullptr) par->displayMode = shaded ? IVParSTLData::kModeLines
                                                    : IVParSTLData::kModeSurface;
      shading = shaded ? kUnshaded : kShaded;
      changed();
      return true;
    }
    case kActiveCommand:
      SetActive(!active);
      return true;
    // Showing and hiding, like deleting, is refused while the implant is inactive; the active
    // command itself works in both states.
    case kVisibleCommand:
      if (!active) return false;
      visible = !visible;
      changed();
      return true;
    default:
      return false;
  }
}

bool IVCylImplant::IsPopupChecked(uint32_t commandId, const IVPar* record) const {
  switch (commandId) {
    case kActiveCommand:
      return active;
    case kVisibleCommand:
      return visible;
    case kShadeCommand: {
      // Const is cast away just to call From; the record is only read.
      const IVParSTLData* par = IVParSTLData::From(const_cast<IVPar*>(record));
      return par != nullptr && (par->displayMode & 1) != 0;
    }
    default:
      return false;
  }
}

// --- IVObject ------------------------------------------------------------------------------

void IVCylImplant::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY,
                                  float& minZ, float& maxZ) const {
  // The mesh gives its box in mesh units; each bound is then brought to millimetres in place.
  mesh_.GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
  for (float* v : {&minX, &maxX, &minY, &maxY, &minZ, &maxZ}) *v = float(*v / kUnitsPerMm);
}

MObjectRef IVCylImplant::CreatePar() const {
  MObjectRef record("IVParSTLData");
  if (IVParSTLData* par = IVParSTLData::From(record.GetObject())) {
    par->IVParBaseLine::color = MColor(255, 64, 64);
    par->IVParTriangle::count = 1;
    par->displayMode = IVParSTLData::kModeSurface;
  }
  return record;
}

// Draws the axis line and the mesh in space; an invisible implant or a slice view counts as done.
// The line needs the object's transform and the mesh its scaled one, so the order of the transform
// calls matters, and the last one puts the object's back.
bool IVCylImplant::Draw3D(IVEngine& engine, IVPar* record) {
  if (!visible || engine.IsSliceState()) return true;
  IVParSTLData* par = IVParSTLData::From(record);
  if (par != nullptr) par->displayMode = int16_t(shading);
  if (record != nullptr) engine.SetDrawParameters(*record, 1);
  engine.SetTransformForObject(*this, 0);
  float a[3] = {p1[0], p1[1], p1[2]};
  float b[3] = {p2[0], p2[1], p2[2]};
  const MTransform& toFrame = engine.GetViewTransform(IVEngine::kObjectToDevice);
  toFrame.Apply(a[0], a[1], a[2]);
  toFrame.Apply(b[0], b[1], b[2]);
  engine.DrawLine(Point3f(a[0], a[1], a[2]), Point3f(b[0], b[1], b[2]));
  IVSTLBased::SetMeshTransform(engine);
  mesh_.Draw3D(engine, record);
  engine.SetTransformForObject(*this, 0);
  return true;
}

// Draws the cut of the cylinder with the current slice, then both ends and the axis over it. An
// inactive implant gets other colours but is still drawn.
bool IVCylImplant::Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) {
  if (!visible) return false;
  if (!engine.IsSliceState()) return true;
  if (IVParSTLData* par = IVParSTLData::From(record)) par->displayMode = int16_t(shading);
  // Set before the plane is fetched, so that point and normal come out in the coordinates of the
  // mesh that is cut.
  IVSTLBased::SetMeshTransform(engine);
  float point[3], normal[3];
  SlicePlaneInObject(engine, point, normal);
  section_.SetPlane(point, normal);
  section_.Cut();
  IVParSection outline;
  outline.color = MColor(active ? 2 : 1, 0, 0, MColor::kPaletteIndex);
  section_.Draw2D(engine, &outline, dc, pass);

  // Back to millimetres, in which p1 and p2 are given.
  engine.SetTransformForObject(*this, 0);
  const MTransform& toDevice = engine.GetViewTransform(IVEngine::kObjectToDevice);
  CPen pen(PS_SOLID, 1, active ? RGB(0, 230, 0) : RGB(200, 50, 50));
  const HPEN oldPen = dc.SelectObject(&pen);
  const HGDIOBJ oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
  const POINT a = DevicePoint(toDevice, p1[0], p1[1], p1[2], 0);
  const POINT b = DevicePoint(toDevice, p2[0], p2[1], p2[2], 0);
  for (const POINT& p : {a, b}) dc.Ellipse(p.x - 2, p.y - 2, p.x + 2, p.y + 2);
  float before[3], after[3];
  for (int k = 0; k < 3; ++k) {
    // Extends the axis by its own length at both ends: for heights 0 and −13 the line runs from 13
    // to −26.
    before[k] = 2.0f * p1[k] - p2[k];
    after[k] = 2.0f * p2[k] - p1[k];
  }
  dc.MoveTo(DevicePoint(toDevice, before[0], before[1], before[2], 0));
  dc.LineTo(DevicePoint(toDevice, after[0], after[1], after[2], 0));
  // The old pen and brush go back in before pen is destroyed, as GDI cannot properly delete an
  // object still selected in a context.
  dc.SelectObject(oldPen);
  dc.SelectObject(static_cast<HBRUSH>(oldBrush));
  return true;
}

// Moves the points and the existing mesh alike without a rebuild. Rotation is the same in both
// units, but the shift must be scaled, or the mesh would hardly move with its points.
bool IVCylImplant::ApplyTransform(const MTransform& t) {
  t.Apply(p1[0], p1[1], p1[2]);
  t.Apply(p2[0], p2[1], p2[2]);
  MTransform units = t;
  const float* shift = t.Translation();
  units.SetTranslationFor(0, 0, 0, float(shift[0] * kUnitsPerMm), float(shift[1] * kUnitsPerMm),
                          float(shift[2] * kUnitsPerMm));
  return mesh_.ApplyTransform(units);
}

// --- Registry operations -------------------------------------------------------------------

MDynBase* IVCylImplant::CreateNew() const {
  return CreateFilledCopy<IVCylImplant>(&classIVCylImplant, [this](IVCylImplant& copy) {
    static_cast<IVObject&>(copy) = *this;
    copy.name_ = name_;
    std::memcpy(copy.p1, p1, sizeof p1);
    std::memcpy(copy.p2, p2, sizeof p2);
    copy.resliceAngle = resliceAngle;
    copy.inReslice = inReslice;
    copy.CopyCatalogueData(*this);
    // CopyCatalogueData derived the diameter from the radius; the stored value replaces it, so the
    // copy is exact.
    copy.diameter = diameter;
    copy.mesh_.CopyMeshFrom(mesh_);
    // The copy's section already has the copy's own mesh as source from the constructor; only the
    // axes remain to be set.
    copy.SyncMemberAxes();
  });
}

// Writes eleven 32-bit values, 44 bytes, in the order in which ReadFields takes them. The first
// failing step stops the chain and gives false.
bool IVCylImplant::Write(MBinaryFile& stream) {
  float points[6] = {p1[0], p1[1], p1[2], p2[0], p2[1], p2[2]};
  float measures[3] = {radius, length, extra};
  uint32_t systemField = system;
  int32_t typeField = type;
  MChunkHeader outer, data;
  return BeginPart(stream, classIVCylImplant, outer) &&
         BeginData(stream, classIVCylImplant, data) && stream.Write32(points, 6) == 6 &&
         stream.Write32(measures, 3) == 3 && stream.Write32(&systemField, 1) == 1 &&
         stream.Write32(&typeField, 1) == 1 && EndPart(stream, data, outer);
}

bool IVCylImplant::Read(MBinaryFile& stream) {
  PartReader part(stream, classIVCylImplant);
  if (!part.Open()) return false;
  // A part that is not nested is checked against the outer header and takes length and minor
  // version from it; a nested one uses the header of its data chunk.
  if (!part.IsNested()) {
    const MChunkHeader& outer = part.GetOuter();
    if (outer.GetMajor() != classIVCylImplant.GetMajor()) return false;
    return part.FindData() && ReadFields(stream, outer.GetLength(), outer.GetMinor());
  }
  // A "DATA" chunk of another major version fails the read; without one the fields stay.
  if (!part.HoldsData()) return true;
  return part.FindData() &&
         ReadFields(stream, part.GetData().GetLength(), part.GetData().GetMinor());
}

// Reads into locals and assigns only after all checks, so a refused part leaves the implant
// unchanged. Minor version 0 lacks system and type, 8 bytes less, and both are then set to 0. The
// mesh is not rebuilt here.
bool IVCylImplant::ReadFields(MBinaryFile& stream, uint32_t available, uint8_t minor) {
  const bool catalogued = minor != 0;
  const uint32_t needed = catalogued ? kFieldBytes : kFieldBytes - 8;
  if (available < needed) return false;
  float points[6], measures[3];
  uint32_t systemField = 0;
  int32_t typeField = 0;
  if (stream.Read32(points, 6) != 6 || stream.Read32(measures, 3) != 3) return false;
  if (catalogued && (stream.Read32(&systemField, 1) != 1 || stream.Read32(&typeField, 1) != 1))
    return false;
  if (!AllFinite(points, 6) || !AllFinite(measures, 3) || !(measures[0] > 0.0f) ||
      !(measures[1] > 0.0f) || systemField > kHighestSystem)
    return false;
  std::memcpy(p1, points, sizeof p1);
  std::memcpy(p2, points + 3, sizeof p2);
  radius = measures[0];
  length = measures[1];
  extra = measures[2];
  system = systemField;
  type = typeField;
  return true;
}

const MDynClass* IVCylImplant::GetDynClass() const { return &classIVCylImplant; }

// Answers for its own descriptor and passes others up to the base class, so a cast to a base type
// works too.
void* IVCylImplant::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVCylImplant ? static_cast<IVCylImplant*>(this)
                                          : IVObjectMouse::Cast(descriptor);
}

IVCylImplant* IVCylImplant::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVCylImplant*>(object->Cast(&classIVCylImplant))
                           : nullptr;
}
