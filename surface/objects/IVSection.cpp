/*
 * Cuts the mesh of its first dependency with a stored plane and draws the resulting polylines. The
 * caller must keep the order: AddSource, then SetPlane or CopyPlane, then Cut, then Draw2D, which
 * draws what cutter_ holds and does not notice a plane changed since. Draw3D works from the plane
 * alone and needs no cut. Records carry the links and the plane but not the polylines, so a
 * section that was read must be cut before it shows an outline.
 */
#include "surface/objects/IVSection.h"

#include <new>

#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"
#include "objects/DevicePoint.h"
#include "objects/IVEngine.h"
#include "platform/gdi/CDC.h"
#include "surface/objects/IVParSection.h"
#include "surface/objects/IVSTLData.h"

MDynClass IVSection::classIVSection =
    MDynClass::RegisterTagged("IVSection", "IVSEC", 1, 0, &IVSection::Create, "IVDependency");

MDynBase* IVSection::Create() { return new (std::nothrow) IVSection; }

IVSection::IVSection() : IVObject(kPassOverlay) {}

IVSection::~IVSection() = default;

bool IVSection::AddSource(const MObjectRef& source) { return AddDependency(source); }

void IVSection::SetPlane(const float point[3], const float normal[3]) {
  for (int k = 0; k < 3; ++k) {
    planePoint[k] = point[k];
    planeNormal[k] = normal[k];
  }
}

void IVSection::CopyPlane(const IVSection& other) { SetPlane(other.planePoint, other.planeNormal); }

bool IVSection::Cut() {
  IVSTLData* mesh = GetDependencyCount() > 0 ? IVSTLData::From(GetDependency(0)) : nullptr;
  // A null mesh is handed over too: skipping the call would leave the cutter on the mesh of the
  // previous cut, whose source may since be gone.
  cutter_.SetMesh(mesh != nullptr ? &mesh->GetMesh() : nullptr);
  // The cutter takes the normal before the point, the reverse of SetPlane and of the record.
  return cutter_.Run(planeNormal[0], planeNormal[1], planeNormal[2], planePoint[0], planePoint[1],
                     planePoint[2]);
}

bool IVSection::ReadPlaneData(MBinaryFile& stream, uint8_t storedMajor, uint8_t classMajor,
                              uint32_t available) {
  if (storedMajor != classMajor || available < kPlaneBytes) return false;
  // Read into locals first, so a short read leaves the plane as it was; floats 0 to 2 are the
  // point, 3 to 5 the normal.
  float values[6];
  if (stream.Read32(values, 6) != 6) return false;
  SetPlane(values, values + 3);
  return true;
}

bool IVSection::WritePlaneData(MBinaryFile& stream) {
  float values[6] = {planePoint[0],  planePoint[1],  planePoint[2],
                     planeNormal[0], planeNormal[1], planeNormal[2]};
  return stream.Write32(values, 6) == 6;
}

// --- IVObject ---------------------------------------------------------------------------------

MObjectRef IVSection::CreatePar() const {
  MObjectRef handle("IVParSection");
  if (IVParSection* par = IVParSection::From(handle.GetObject())) par->color = MColor(255, 0, 0);
  return handle;
}

bool IVSection::Draw3D(IVEngine& engine, IVPar*) {
  IVParClip clip;
  for (int k = 0; k < 3; ++k) {
    clip.normal[k] = planeNormal[k];
    clip.point[k] = planePoint[k];
  }
  clip.enabled = 1;
  clip.overrideFlag = 1;
  return engine.SetDrawParameters(clip, 1);
}

bool IVSection::Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int) {
  const IVParBaseLine* given = IVParBaseLine::From(record);
  const IVParSection defaults;
  const IVParBaseLine& line = given != nullptr ? *given : defaults;
  CPen pen(uint32_t(line.penStyle), line.penWidth, line.color.GetColorRef());
  const HPEN old = dc.SelectObject(&pen);
  const MTransform& t = engine.GetViewTransform(IVEngine::kObjectToDevice);
  for (const MSectionPolyline* polyline = cutter_.Polylines().First(); polyline != nullptr;
       polyline = polyline->next) {
    const MSectionPoint* first = polyline->First();
    if (first == nullptr) continue;
    // The shift of 1 applies to y: a point transformed to (10.7, 20.3) lands on device pixel (10,
    // 21).
    dc.MoveTo(DevicePoint(t, first->x, first->y, first->z, 1));
    const MSectionPoint* p = first;
    // Starts at 1 because MoveTo has used the first point. A closed polyline of 4 points gets 3
    // lines here and a fourth back to the first below; an open one stops after 3.
    for (uint32_t k = 1; k < polyline->Count(); ++k) {
      p = p->next;
      const POINT at = DevicePoint(t, p->x, p->y, p->z, 1);
      dc.LineTo(at.x, at.y);
    }
    if (polyline->IsClosed()) {
      const POINT at = DevicePoint(t, first->x, first->y, first->z, 1);
      dc.LineTo(at.x, at.y);
    }
  }
  // The pen is destroyed when the function returns, and GDI needs it out of the device context
  // before that.
  dc.SelectObject(old);
  return true;
}

bool IVSection::ApplyTransform(const MTransform&) { return true; }

// --- Registry operations ----------------------------------------------------------------------

MDynBase* IVSection::CreateNew() const {
  return CreateFilledCopy<IVSection>(&classIVSection,
                                     [this](IVSection& copy) { copy.CopyPlane(*this); });
}

bool IVSection::Write(MBinaryFile& stream) {
  MChunkHeader outer, data;
  return BeginPart(stream, classIVSection, outer) && IVDependency::WriteData(stream) &&
         BeginData(stream, classIVSection, data) && WritePlaneData(stream) &&
         EndPart(stream, data, outer);
}

bool IVSection::Read(MBinaryFile& stream) {
  PartReader part(stream, classIVSection);
  if (!part.Open()) return false;
  if (!part.IsNested() && part.GetOuter().GetMajor() != 1) return false;
  if (part.FindBase(classIVDependency) && !IVDependency::ReadData(stream)) return false;
  if (!part.FindData()) return true;
  return ReadPlaneData(stream, 1, classIVSection.GetMajor(), part.GetData().GetLength());
}

bool IVSection::TakeStateFrom(MDynBase& read) {
  IVSection* other = From(&read);
  // From also accepts derived classes, so the descriptors are compared as well: state is taken
  // only from an object of exactly the same class.
  if (other == nullptr || GetDynClass() != read.GetDynClass()) return false;
  CopyPlane(*other);
  TakeDependentState(*other);
  return true;
}

const MDynClass* IVSection::GetDynClass() const { return &classIVSection; }

void* IVSection::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVSection ? static_cast<IVSection*>(this)
                                       : IVDependency::Cast(descriptor);
}

IVSection* IVSection::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVSection*>(object->Cast(&classIVSection)) : nullptr;
}
