/*
 * Ties a mesh object without fields of its own to the class registry, its record form and the STL
 * import. Nearly all the work is done by IVSTLBased: the code here sets the draw passes and the
 * surface colour, and brackets the base part with this class's chunks.
 */
#include "surface/objects/IVSTLLink.h"

#include <new>

#include "foundation/MChunkHeader.h"

MDynClass IVSTLLink::classIVSTLLink =
    MDynClass::RegisterTagged("IVSTLLink", "STLINK", 1, 0, &IVSTLLink::Create, "IVSTLBased");

MDynBase* IVSTLLink::Create() { return new (std::nothrow) IVSTLLink; }

IVSTLLink::IVSTLLink()
    : IVObject(kPass3D | kPassOverlay | kPassDirect),
      IVSTLBased(kPass3D | kPassOverlay | kPassDirect, true) {
  surfaceColor = MColor(204, 255, 255, 16);
}

bool IVSTLLink::LoadFile(const char* path, MString* error) {
  if (!OpenSTLFile(path, error)) return false;
  SetName(path);
  return true;
}

bool IVSTLLink::Write(MBinaryFile& stream) {
  MChunkHeader outer, data;
  return BeginPart(stream, classIVSTLLink, outer) && IVSTLBased::WriteData(stream) &&
         BeginData(stream, classIVSTLLink, data) && EndPart(stream, data, outer);
}

bool IVSTLLink::Read(MBinaryFile& stream) {
  PartReader part(stream, classIVSTLLink);
  if (!part.Open()) return false;
  if (!part.IsNested()) return true;
  return !part.FindBase(classIVSTLBased) || IVSTLBased::ReadData(stream);
}

const MDynClass* IVSTLLink::GetDynClass() const { return &classIVSTLLink; }

void* IVSTLLink::Cast(const MDynClass* descriptor) {
  // The static_cast comes before the conversion to void* because From turns that void* straight
  // back into an IVSTLLink*, which is valid only for the address of the IVSTLLink itself.
  return descriptor == &classIVSTLLink ? static_cast<IVSTLLink*>(this)
                                       : IVSTLBased::Cast(descriptor);
}

IVSTLLink* IVSTLLink::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVSTLLink*>(object->Cast(&classIVSTLLink)) : nullptr;
}
