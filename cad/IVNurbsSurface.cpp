#include "cad/IVNurbsSurface.h"

#include <cinttypes>
#include <new>

#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"

MDynClass IVNurbsSurface::classIVNurbsSurface = MDynClass::RegisterTagged(
    "IVNurbsSurface", "FFSURF", 1, 0, &IVNurbsSurface::Create, "IVSTLBased");
MDynClass IVParNurbsSurface::classIVParNurbsSurface =
    MDynClass::Register("IVParNurbsSurface", &IVParNurbsSurface::Create, "IVParSTLBased");

namespace {

uint32_t nameCounter = 0;

}  // namespace

MDynBase* IVNurbsSurface::Create() { return new (std::nothrow) IVNurbsSurface; }

IVNurbsSurface::IVNurbsSurface() : IVObject(5), IVSTLBased(5, false) {
  MString name;
  name.Format("Nurbs Surface %" PRIu32, ++nameCounter);
  SetName(name.c_str());
}

void IVNurbsSurface::GetDefinition(MNurbsSurface& definition) const {
  definition = nurbs_.Get();
}

void IVNurbsSurface::SetDefinition(const MNurbsSurface& definition) { nurbs_.Take(definition); }

void IVNurbsSurface::RebuildMesh(float tolerance) {
  nurbs_.BuildMesh(GetMesh());
  IVSTLBased::RebuildMesh(tolerance);
}

MObjectRef IVNurbsSurface::CreatePar() const { return MObjectRef("IVParNurbsSurface"); }

bool IVNurbsSurface::ApplyTransform(const MTransform& t) {
  if (GetDependencyCount() != 0) return true;
  if (!IVSTLBased::ApplyTransform(t)) return false;
  nurbs_.ApplyTransform(t);
  return true;
}

bool IVNurbsSurface::Write(MBinaryFile& stream) {
  MChunkHeader outer, data;
  if (!BeginPart(stream, classIVNurbsSurface, outer) || !WriteData(stream)) return false;
  if (!nurbs_.IsUsable()) return outer.EndChunk(stream);
  return BeginData(stream, classIVNurbsSurface, data) && nurbs_.WriteFields(stream) &&
         EndPart(stream, data, outer);
}

bool IVNurbsSurface::Read(MBinaryFile& stream) {
  PartReader part(stream, classIVNurbsSurface);
  if (!part.Open()) return false;
  if (!part.IsNested() && part.GetOuter().GetMajor() != 1) return false;
  if (part.FindBase(classIVSTLBased) && !ReadData(stream)) return false;
  if (!part.FindData()) return true;
  return nurbs_.ReadFields(stream, part.GetData().GetLength());
}

bool IVNurbsSurface::CopyFrom(const IVSTLBased& other) {
  if (!IVSTLBased::CopyFrom(other)) return false;
  const IVNurbsSurface* source = From(const_cast<IVSTLBased*>(&other));
  return source == nullptr || nurbs_.CopyFrom(source->nurbs_);
}

bool IVNurbsSurface::TakeStateFrom(MDynBase& read) {
  IVNurbsSurface* other = From(&read);
  return other != nullptr && IVSTLBased::TakeStateFrom(read) && nurbs_.CopyFrom(other->nurbs_);
}

const MDynClass* IVNurbsSurface::GetDynClass() const { return &classIVNurbsSurface; }

void* IVNurbsSurface::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVNurbsSurface ? static_cast<IVNurbsSurface*>(this)
                                            : IVSTLBased::Cast(descriptor);
}

IVNurbsSurface* IVNurbsSurface::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVNurbsSurface*>(object->Cast(&classIVNurbsSurface))
                           : nullptr;
}

MDynBase* IVParNurbsSurface::Create() { return new (std::nothrow) IVParNurbsSurface; }

MDynBase* IVParNurbsSurface::CreateNew() const {
  return Duplicate(*this, classIVParNurbsSurface);
}

const MDynClass* IVParNurbsSurface::GetDynClass() const { return &classIVParNurbsSurface; }

void* IVParNurbsSurface::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParNurbsSurface ? static_cast<IVParNurbsSurface*>(this)
                                               : IVParSTLBased::Cast(descriptor);
}
