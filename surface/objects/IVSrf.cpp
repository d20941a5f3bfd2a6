/*
 * Adds a quality text and a mask index to the mesh object of IVSTLBased and carries both through
 * records, re-reads and copies. Read splits by record form: the nested one leaves the rest to the
 * base part, while the flat one is unpacked field by field in ReadFlat, where the count of
 * available bytes shrinks with each field so that the mesh gets exactly what remains.
 */
#include "surface/objects/IVSrf.h"

#include <new>

#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"
#include "imaging/MMaskTable.h"
#include "surface/objects/IVParSrf.h"

MDynClass IVSrf::classIVSrf =
    MDynClass::RegisterTagged("IVSrf", "ISRFST", 2, 1, &IVSrf::Create, "IVSTLBased");

namespace {

// A string in its stream form (u16 length, characters) that must lie within `available`
// bytes, which are reduced by what it took.
bool ReadString(MBinaryFile& stream, uint32_t& available, MString& out) {
  const int32_t start = stream.Tell();
  uint16_t length = 0;
  // The length is read ahead only to check it, then the stream goes back, since MString::Read
  // takes the length itself. Testing for 2 bytes first keeps available - 2 from wrapping. With 20
  // available and length 5, 7 bytes are used and 13 remain.
  if (start < 0 || available < 2 || stream.Read16(&length, 1) != 1 ||
      uint32_t(length) > available - 2 || !stream.Seek(start, 0))
    return false;
  MString read;
  if (!read.Read(stream)) return false;
  out = read;
  available -= 2 + uint32_t(length);
  return true;
}

bool ReadIndex(MBinaryFile& stream, uint32_t& available, uint32_t& index) {
  if (available < 4 || stream.Read32(&index, 1) != 1) return false;
  available -= 4;
  return true;
}

}  // namespace

MDynBase* IVSrf::Create() { return new (std::nothrow) IVSrf; }

IVSrf::IVSrf() : IVObject(kPass3D), IVSTLBased(kPass3D, true) { quality_ = "Unknown"; }

void IVSrf::SetQuality(uint8_t level) {
  static const char* const kNames[3] = {"Low", "Medium", "High"};
  // Level 0 gives Low and 2 gives High; from 3 up the old text stays.
  if (level < 3) quality_ = kNames[level];
}

MObjectRef IVSrf::CreatePar() const { return MObjectRef("IVParSrf"); }

// --- Records ----------------------------------------------------------------------------------

bool IVSrf::Write(MBinaryFile& stream) {
  MChunkHeader outer, data;
  return BeginPart(stream, classIVSrf, outer) && IVSTLBased::WriteData(stream) &&
         BeginData(stream, classIVSrf, data) && quality_.Write(stream) &&
         stream.Write32(&maskIndex, 1) == 1 && EndPart(stream, data, outer);
}

bool IVSrf::ReadFlat(MBinaryFile& stream, uint8_t minor, uint32_t available) {
  if (minor > 1) return false;
  uint32_t index = 0;
  if (!ReadIndex(stream, available, index)) return false;
  MString name;
  MColor surface = surfaceColor, second = secondColor;
  // A minor 1 record of 100 bytes with a 4-character name: 4 for the index leave 96, the name
  // takes 6, the two colours 8, and 82 remain for the mesh.
  if (minor == 1) {
    if (!ReadString(stream, available, name) || available < 8 || !surface.Read(stream) ||
        !second.Read(stream))
      return false;
    available -= 8;
  }
  if (!GetMeshObject().ReadMeshData(stream, 1, IVSTLData::classIVSTLData.GetMajor(), available))
    return false;
  // Fields change only from here on, after the last read that can fail, so a failed flat read
  // leaves index, name and colours as they were.
  maskIndex = index;
  if (minor == 1) {
    SetName(name.c_str());
    surfaceColor = surface;
    secondColor = second;
  } else if (index < MMaskTable::kMaskCount) {
    SetName(MMaskTable::DefaultName(uint16_t(index)));
    const MColor table = MMaskTable::DefaultColor(uint16_t(index));
    // Set one by one so that the transparency level already in surfaceColor is kept.
    surfaceColor.red = table.red;
    surfaceColor.green = table.green;
    surfaceColor.blue = table.blue;
  }
  SetMeshLoaded(1);
  return true;
}

bool IVSrf::Read(MBinaryFile& stream) {
  PartReader part(stream, classIVSrf);
  if (!part.Open()) return false;
  if (!part.IsNested()) {
    if (part.GetOuter().GetMajor() != 1 || !part.FindData()) return false;
    return ReadFlat(stream, part.GetOuter().GetMinor(), part.GetOuter().GetLength());
  }
  if (part.FindBase(classIVSTLBased) && !IVSTLBased::ReadData(stream)) return false;
  if (!part.FindData()) return true;
  const MChunkHeader& data = part.GetData();
  uint32_t available = data.GetLength();
  MString quality;
  uint32_t index = 0;
  // Data of minor 0 holds no quality text, and quality_ then keeps its value.
  if (data.GetMinor() >= 1 && !ReadString(stream, available, quality)) return false;
  if (!ReadIndex(stream, available, index)) return false;
  if (data.GetMinor() >= 1) quality_ = quality;
  maskIndex = index;
  return true;
}

bool IVSrf::TakeStateFrom(MDynBase& read) {
  IVSrf* other = From(&read);
  if (other == nullptr || !IVSTLBased::TakeStateFrom(read)) return false;
  quality_ = other->quality_;
  maskIndex = other->maskIndex;
  return true;
}

// --- Registry operations ----------------------------------------------------------------------

bool IVSrf::CopyFrom(const IVSTLBased& other) {
  const bool copied = IVSTLBased::CopyFrom(other);
  // The const_cast only satisfies From's parameter; nothing is written through it. The two fields
  // are copied even when the base reports failure.
  if (const IVSrf* surface = From(const_cast<IVSTLBased*>(&other))) {
    quality_ = surface->quality_;
    maskIndex = surface->maskIndex;
  }
  return copied;
}

const MDynClass* IVSrf::GetDynClass() const { return &classIVSrf; }

void* IVSrf::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVSrf ? static_cast<IVSrf*>(this) : IVSTLBased::Cast(descriptor);
}

IVSrf* IVSrf::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVSrf*>(object->Cast(&classIVSrf)) : nullptr;
}
