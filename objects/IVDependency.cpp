/*
 * Writes and reads a name and dependency links as one nested chunk, and copies or refreshes such
 * objects. Write and Read only forward to WriteData and ReadData. ReadData fills the object step
 * by step, links before name, so it can return false after the links were read.
 */
#include "objects/IVDependency.h"

#include <new>

#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"

MDynClass IVDependency::classIVDependency = MDynClass::RegisterTagged(
    "IVDependency", "IVDEPD", 2, 0, &IVDependency::Create, "IVObjectMouse", "MDependency");

MDynBase* IVDependency::Create() { return new (std::nothrow) IVDependency; }

bool IVDependency::ApplyTransform(const MTransform&) { return true; }

bool IVDependency::WriteData(MBinaryFile& stream) {
  MChunkHeader outer, data;
  return BeginPart(stream, classIVDependency, outer) && WritePart(stream) &&
         BeginData(stream, classIVDependency, data) && WriteName(stream) &&
         EndPart(stream, data, outer);
}

bool IVDependency::ReadData(MBinaryFile& stream) {
  PartReader part(stream, classIVDependency);
  if (!part.Open() || !part.IsNested()) return false;
  if (part.FindBase(classMDependency) && !ReadPart(stream)) return false;
  // A record without a data chunk is accepted too; the name then stays as it was.
  if (!part.FindData()) return true;
  const MChunkHeader& data = part.GetData();
  return ReadName(stream, data.GetMajor(), classIVDependency.GetMajor(), data.GetLength());
}

bool IVDependency::WriteName(MBinaryFile& stream) const { return name_.Write(stream); }

bool IVDependency::ReadName(MBinaryFile& stream, uint8_t chunkMajor, uint8_t expectedMajor,
                            uint32_t available) {
  // The length word alone takes two bytes; refusing less also keeps the unsigned available - 2
  // below from wrapping round to a huge limit.
  if (chunkMajor != expectedMajor || available < 2) return false;
  const int32_t start = stream.Tell();
  uint16_t length = 0;
  // Peeks at the length, then seeks back because the string's Read starts at the length word. With
  // available 10, a length of 8 passes and 9 fails.
  if (start < 0 || stream.Read16(&length, 1) != 1 || length > available - 2 ||
      !stream.Seek(start, 0))
    return false;
  // Reading into a local keeps the old name when the read fails.
  MString name;
  if (!name.Read(stream)) return false;
  name_ = name;
  return true;
}

MDynBase* IVDependency::CreateNew() const { return Duplicate(*this, classIVDependency); }

bool IVDependency::Write(MBinaryFile& stream) { return WriteData(stream); }

bool IVDependency::Read(MBinaryFile& stream) { return ReadData(stream); }

bool IVDependency::TakeStateFrom(MDynBase& read) {
  if (GetDynClass() != &classIVDependency || read.GetDynClass() != &classIVDependency) return false;
  TakeDependentState(*From(&read));
  return true;
}

const MDynClass* IVDependency::GetDynClass() const { return &classIVDependency; }

void* IVDependency::Cast(const MDynClass* descriptor) {
  if (descriptor == &classIVDependency) return static_cast<IVDependency*>(this);
  if (void* part = IVObjectMouse::Cast(descriptor)) return part;
  // Both base paths lead to the same virtual MDynBase, so asking IVObjectMouse first does not
  // change the root that is found.
  return MDependency::Cast(descriptor);
}

IVDependency* IVDependency::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVDependency*>(object->Cast(&classIVDependency)) : nullptr;
}
