// Object records read through the class registry, as an object file is opened: the first
// record of the file (MObjectRef::ReadFile), then every top-level record in turn, all kept
// alive together so that records of one identity meet a live object. The libraries register
// no classes with records yet, so the target registers its own: a shape with an identity and
// fields of its own, a point derived from it, and a group that holds further records in an
// object list. Every object read is walked (class, identity, fields, children), written again
// and read back: the record must give the same objects, and an identity the same live object.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "foundation/MBinaryFile.h"
#include "foundation/MChunkDirectory.h"
#include "foundation/MChunkFile.h"
#include "foundation/MChunkHeader.h"
#include "foundation/MDynBase.h"
#include "foundation/MDynClass.h"
#include "foundation/MFileName.h"
#include "foundation/MMemFile.h"
#include "foundation/MObjectList.h"
#include "foundation/MObjectRef.h"
#include "foundation/MUID.h"
#include "fuzz/FuzzSupport.h"

namespace {

// FZSHAP 2.0 (MUID): u32 flags, int32 colour.
class FzShape : public virtual MUID {
 public:
  static MDynClass classFzShape;
  static MDynBase* Create() { return new (std::nothrow) FzShape; }
  bool Write(MBinaryFile& s) override { return WritePart(s); }
  bool Read(MBinaryFile& s) override { return ReadPart(s); }
  const MDynClass* GetDynClass() const override { return &classFzShape; }
  void* Cast(const MDynClass* d) override {
    return d == &classFzShape ? static_cast<FzShape*>(this) : MUID::Cast(d);
  }

  bool WritePart(MBinaryFile& s) {
    MChunkHeader outer, data;
    return BeginPart(s, classFzShape, outer) && BeginData(s, classFzShape, data) &&
           s.Write32(&flags, 1) == 1 && s.Write32(&colour, 1) == 1 && EndPart(s, data, outer);
  }
  bool ReadPart(MBinaryFile& s) {
    PartReader part(s, classFzShape);
    if (!part.Open()) return false;
    if (!part.FindData() || part.GetData().GetMajor() != 2) return true;
    return part.GetData().GetLength() >= 8 && s.Read32(&flags, 1) == 1 && s.Read32(&colour, 1) == 1;
  }

  uint32_t flags = 0;
  int32_t colour = 0;

 protected:
  bool TakeStateFrom(MDynBase& read) override {
    *this = *static_cast<FzShape*>(read.Cast(&classFzShape));
    return true;
  }
};

// FZPNT 1.0 (FzShape): int32 x, y, z; also in the flat form of older records.
class FzPoint : public FzShape {
 public:
  static MDynClass classFzPoint;
  static MDynBase* Create() { return new (std::nothrow) FzPoint; }
  bool Write(MBinaryFile& s) override { return WritePart(s); }
  bool Read(MBinaryFile& s) override { return ReadPart(s); }
  const MDynClass* GetDynClass() const override { return &classFzPoint; }
  void* Cast(const MDynClass* d) override {
    return d == &classFzPoint ? static_cast<FzPoint*>(this) : FzShape::Cast(d);
  }

  bool WritePart(MBinaryFile& s) {
    MChunkHeader outer, data;
    return BeginPart(s, classFzPoint, outer) && FzShape::WritePart(s) &&
           BeginData(s, classFzPoint, data) && s.Write32(xyz, 3) == 3 && EndPart(s, data, outer);
  }
  bool ReadPart(MBinaryFile& s) {
    PartReader part(s, classFzPoint);
    if (!part.Open()) return false;
    if (part.FindBase(classFzShape) && !FzShape::ReadPart(s)) return false;
    if (!part.FindData() || part.GetData().GetMajor() != 1) return true;
    return part.GetData().GetLength() >= 12 && s.Read32(xyz, 3) == 3;
  }

  int32_t xyz[3] = {0, 0, 0};

 protected:
  bool TakeStateFrom(MDynBase& read) override {
    *this = *static_cast<FzPoint*>(read.Cast(&classFzPoint));
    return true;
  }
};

// Whether the object's registry Write gives a record: the target's own classes always do; of
// the libraries' the mouse hints transfer nothing and a surface whose mesh stayed in its file
// refuses, so such a child read inside a group is not stored with it again.
bool HasRecord(MDynBase& object);

// FZGRP 1.0 (MDynBase): u32 count, then that many object records, which lie inside the data;
// children without a record (HasRecord) are left out.
class FzGroup : public virtual MDynBase {
 public:
  static MDynClass classFzGroup;
  static MDynBase* Create() { return new (std::nothrow) FzGroup; }
  bool Write(MBinaryFile& s) override {
    std::vector<MDynBase*> stored;
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
      MDynBase* child = children.GetAt(i)->GetObject();
      if (HasRecord(*child)) stored.push_back(child);
    }
    MChunkHeader outer, data;
    uint32_t count = uint32_t(stored.size());
    bool ok = BeginPart(s, classFzGroup, outer) && BeginData(s, classFzGroup, data) &&
              s.Write32(&count, 1) == 1;
    for (size_t i = 0; ok && i < stored.size(); ++i) ok = stored[i]->Write(s);
    return ok && EndPart(s, data, outer);
  }
  bool Read(MBinaryFile& s) override {
    // Groups inside groups go no deeper than the chunks the directory follows.
    if (depth_ >= MChunkDirectory::kMaxNestingDepth) return false;
    ++depth_;
    const bool read = ReadPart(s);
    --depth_;
    return read;
  }
  const MDynClass* GetDynClass() const override { return &classFzGroup; }
  void* Cast(const MDynClass* d) override {
    return d == &classFzGroup ? static_cast<FzGroup*>(this) : MDynBase::Cast(d);
  }

  MObjectList children;

 private:
  bool ReadPart(MBinaryFile& s) {
    PartReader part(s, classFzGroup);
    if (!part.Open()) return false;
    if (!part.FindData() || part.GetData().GetMajor() != 1) return true;
    const MChunkHeader& data = part.GetData();
    uint32_t count = 0;
    if (data.GetLength() < 4 || s.Read32(&count, 1) != 1) return false;
    if (count > (data.GetLength() - 4) / uint32_t(MChunkHeader::kSize)) return false;
    MObjectList read;
    for (uint32_t i = 0; i < count; ++i) {
      const int32_t start = s.Tell();
      MChunkHeader child;
      if (start < 0 || child.ReadHeaderWithin(s, data.GetEndPosition()) != MChunkHeader::kRead ||
          !s.Seek(start, 0))
        return false;
      MObjectRef object;
      if (!object.ReadObject(s) || !read.Insert(object, 0, MObjectList::kGrowBy)) return false;
    }
    children.Free();
    for (uint32_t i = 0; i < read.GetCount(); ++i)
      if (!children.Insert(*read.GetAt(i), 0, MObjectList::kGrowBy)) return false;
    return true;
  }

  static inline int32_t depth_ = 0;
};

MDynClass FzShape::classFzShape =
    MDynClass::RegisterTagged("FzShape", "FZSHAP", 2, 0, &FzShape::Create, "MUID");
MDynClass FzPoint::classFzPoint =
    MDynClass::RegisterTagged("FzPoint", "FZPNT", 1, 0, &FzPoint::Create, "FzShape");
MDynClass FzGroup::classFzGroup =
    MDynClass::RegisterTagged("FzGroup", "FZGRP", 1, 0, &FzGroup::Create, "MDynBase");

// The class, identity and fields of an object and its children, as text; aborts when the
// object does not hold together.
void Describe(MDynBase* object, std::string& out, int depth) {
  if (object == nullptr || depth > MChunkDirectory::kMaxNestingDepth + 1) std::abort();
  const MDynClass* own = object->GetDynClass();
  if (own == nullptr || !object->IsKindOf(own) || object->Cast(own) == nullptr) std::abort();
  out += own->GetName();
  if (auto* identity = static_cast<MUID*>(object->Cast(&MUID::classMUID))) {
    // An object read with an identity is the one live object of its class with it.
    if (identity->IsNull()) std::abort();
    const MUID::Identity words = identity->GetID();
    if (MUID::FindLive(words, own) != object) std::abort();
    out += " " + std::to_string(words.first) + ":" + std::to_string(words.second);
  }
  if (auto* shape = static_cast<FzShape*>(object->Cast(&FzShape::classFzShape)))
    out += " " + std::to_string(shape->flags) + " " + std::to_string(shape->colour);
  if (auto* point = static_cast<FzPoint*>(object->Cast(&FzPoint::classFzPoint)))
    for (int32_t v : point->xyz) out += " " + std::to_string(v);
  if (auto* group = static_cast<FzGroup*>(object->Cast(&FzGroup::classFzGroup))) {
    out += " {";
    // Children without a record are not written with the group (FzGroup::Write).
    for (uint32_t i = 0; i < group->children.GetCount(); ++i) {
      MDynBase* child = group->children.GetAt(i)->GetObject();
      if (child == nullptr || HasRecord(*child)) Describe(child, out, depth + 1);
    }
    out += "}";
  }
  out += ";";
}

bool IsOwnClass(MDynBase& object) {
  return object.Cast(&FzShape::classFzShape) != nullptr ||
         object.Cast(&FzGroup::classFzGroup) != nullptr;
}

// A trial write for the libraries' classes only: a group's children are not written twice at
// every level.
bool HasRecord(MDynBase& object) {
  if (IsOwnClass(object)) return true;
  MMemFile scratch;
  return scratch.OpenWrite(0, nullptr) && object.Write(scratch) && scratch.GetLength() > 0;
}

// Walks the object, writes its record and reads it back.
void CheckObject(const MObjectRef& object) {
  std::string before;
  Describe(object.GetObject(), before, 0);
  MMemFile stream;
  if (!stream.OpenWrite(0, nullptr)) return;
  stream.GetByteOrder().SetFileOrder(7);
  if (!object.GetObject()->WriteTo(stream)) {
    // A library class may refuse by design (a surface whose mesh was left in its file is not in
    // memory to be written); the target's own classes always write.
    if (IsOwnClass(*object.GetObject())) std::abort();
    return;
  }
  if (!stream.Seek(0, 0)) std::abort();
  // Classes whose registry Write transfers nothing (the mouse hints) leave nothing to read.
  if (stream.GetLength() == 0) return;
  MObjectRef again;
  if (!again.ReadObject(stream)) std::abort();
  std::string after;
  Describe(again.GetObject(), after, 0);
  if (after != before) std::abort();
  const bool hasIdentity = object.GetObject()->Cast(&MUID::classMUID) != nullptr;
  if (hasIdentity && again.GetObject() != object.GetObject()) std::abort();
}

std::string SavedObject(MDynBase& object) {
  const std::string path = vx::fuzz::ScratchPath("seed.obj");
  std::string bytes;
  if (object.WriteFile(MFileName(path.c_str()))) {
    if (std::FILE* stream = std::fopen(path.c_str(), "rb")) {
      char block[4096];
      size_t n;
      while ((n = std::fread(block, 1, sizeof block, stream)) > 0) bytes.append(block, n);
      std::fclose(stream);
    }
  }
  std::remove(path.c_str());
  return bytes;
}

std::string Header(const char* id, uint8_t major, uint8_t minor, uint32_t length) {
  std::string bytes(12, '\0');
  for (size_t i = 0; id[i] != '\0' && i < 6; ++i) bytes[i] = id[i];
  bytes[6] = char(major);
  bytes[7] = char(minor);
  for (int i = 0; i < 4; ++i) bytes[8 + i] = char(length >> (8 * i));
  return bytes;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  MObjectRef point(&FzPoint::classFzPoint);
  auto* p = static_cast<FzPoint*>(point.GetObject()->Cast(&FzPoint::classFzPoint));
  p->flags = 5;
  p->colour = -1;
  p->xyz[0] = 10;
  p->xyz[1] = -20;
  p->xyz[2] = 30;
  seeds.Add("point.obj", SavedObject(*point.GetObject()));

  MObjectRef shape(&FzShape::classFzShape);
  static_cast<FzShape*>(shape.GetObject()->Cast(&FzShape::classFzShape))->colour = 0xFF00;
  MObjectRef inner(&FzGroup::classFzGroup);
  static_cast<FzGroup*>(inner.GetObject()->Cast(&FzGroup::classFzGroup))
      ->children.Insert(point, 0, MObjectList::kGrowBy);
  MObjectRef group(&FzGroup::classFzGroup);
  MObjectList& children =
      static_cast<FzGroup*>(group.GetObject()->Cast(&FzGroup::classFzGroup))->children;
  children.Insert(point, 0, MObjectList::kGrowBy);
  children.Insert(shape, 0, MObjectList::kGrowBy);
  children.Insert(inner, 0, MObjectList::kGrowBy);
  seeds.Add("group.obj", SavedObject(*group.GetObject()));

  // The flat form of older records: the fields directly in the outer chunk, here a group
  // holding the point record written above.
  const std::string pointRecord = SavedObject(*point.GetObject()).substr(MChunkHeader::kSize);
  const uint32_t one = 1;
  seeds.Add("flat.obj", Header("VEREZU", 2, 1, 0) +
                            Header("FZGRP", 1, 0, uint32_t(4 + pointRecord.size())) +
                            std::string(reinterpret_cast<const char*>(&one), 4) + pointRecord);

  // A group holding a mouse hint record (with an identity part inside, which the hint passes
  // over) and the point: written again, the group holds the point alone.
  const std::string identity = Header("MUID", 0, 2, 8) + std::string(8, '\x41');
  const std::string hint = Header("MUMOUS", 2, 1, uint32_t(identity.size())) + identity;
  const uint32_t two = 2;
  seeds.Add("hint.obj", Header("VEREZU", 2, 1, 0) +
                            Header("FZGRP", 1, 0, uint32_t(4 + hint.size() + pointRecord.size())) +
                            std::string(reinterpret_cast<const char*>(&two), 4) + hint +
                            pointRecord);

  // A surface record without its mesh-based part: it reads, but its mesh counts as left in the
  // file, so it cannot be written again.
  const uint32_t index = 10;
  const std::string surfaceData =
      Header("DATA", 1, 0, 4) + std::string(reinterpret_cast<const char*>(&index), 4);
  seeds.Add("surface.obj",
            Header("VEREZU", 2, 1, 0) +
                Header("ISRFST", 2, 1, uint32_t(identity.size() + surfaceData.size())) + identity +
                surfaceData);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::fuzz::InputFile input(data, size, ".obj");
  if (!input.IsReady()) return 0;
  const MFileName name(input.Path().c_str());
  MObjectList read;
  MObjectRef first;
  if (first.ReadFile(name)) read.Insert(first, 0, MObjectList::kGrowBy);
  MChunkFile file;
  if (file.Open(name, MBinaryFile::ModeRead)) {
    for (MChunkHeader* record = file.NextChunk(nullptr, false); record != nullptr;
         record = file.NextChunk(record, false)) {
      MObjectRef object;
      if (file.Seek(int32_t(record->GetHeaderPosition()), 0) && object.ReadObject(file))
        read.Insert(object, 0, MObjectList::kGrowBy);
    }
    file.Close();
  }
  for (uint32_t i = 0; i < read.GetCount(); ++i) CheckObject(*read.GetAt(i));
  return 0;
}
