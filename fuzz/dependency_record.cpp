// Dependency records ("MDEPD") and dependent-object records ("IVDEPD") read through the class
// registry, as the records of a project's object files are: every top-level record of the input
// in turn, all kept alive together, so that references meet live objects, make stand-bys and may
// try to close loops. Afterwards the graph must hold together: every link stands on both sides,
// no object depends on itself, changes and updates end, and every object written again and read
// back is the same object with the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/MChunkHeader.h"
#include "foundation/MDynBase.h"
#include "foundation/MMemFile.h"
#include "foundation/MObjectList.h"
#include "foundation/MObjectRef.h"
#include "foundation/MUID.h"
#include "fuzz/FuzzSupport.h"
#include "objects/IVDependency.h"
#include "objects/IVObject.h"
#include "objects/MDependency.h"

namespace {

constexpr uint8_t kLittleEndian = 7;
// More records than any seed holds, few enough that each input stays quick.
constexpr int kMaxRecords = 64;

std::string Bytes(MMemFile& file) {
  const int32_t length = file.GetLength();
  return std::string(reinterpret_cast<const char*>(file.GetBuffer()),
                     size_t(length > 0 ? length : 0));
}

std::string Written(MDynBase& object) {
  MMemFile stream;
  stream.OpenWrite(0, nullptr);
  stream.GetByteOrder().SetFileOrder(kLittleEndian);
  if (!object.WriteTo(stream)) std::abort();
  return Bytes(stream);
}

int Occurrences(const MDependency& list, bool sources, const MDynBase* object) {
  int n = 0;
  const uint32_t count = sources ? list.GetDependencyCount() : list.GetDependentCount();
  for (uint32_t i = 0; i < count; ++i) {
    const MDynBase* entry = sources ? list.GetDependency(i).GetObject() : list.GetDependent(i);
    n += entry == object;
  }
  return n;
}

// Aborts when the object's links do not hold together.
void CheckLinks(MDynBase* object) {
  MDependency* part = MDependency::From(object);
  if (part == nullptr) std::abort();
  if (part->IsRoot() != (part->GetDependentCount() == 0)) std::abort();
  auto* identity = static_cast<MUID*>(object->Cast(&MUID::classMUID));
  if (identity == nullptr || identity->IsNull()) std::abort();
  for (uint32_t i = 0; i < part->GetDependencyCount(); ++i) {
    MDependency* source = MDependency::From(part->GetDependency(i));
    if (source == nullptr || MDependency::DependsOn(source, part)) std::abort();
    const MDynBase* sourceObject = part->GetDependency(i).GetObject();
    if (Occurrences(*source, false, object) != Occurrences(*part, true, sourceObject)) std::abort();
  }
  for (uint32_t i = 0; i < part->GetDependentCount(); ++i) {
    MDependency* dependent = MDependency::From(part->GetDependent(i));
    if (dependent == nullptr || Occurrences(*dependent, true, object) == 0) std::abort();
  }
  // A dependent object is a visualisation object, a bare dependency is none.
  if (IVDependency* named = IVDependency::From(object)) {
    const char* name = named->GetName().c_str();
    unsigned sum = 0;
    for (uint16_t k = 0; k < named->GetName().GetLength(); ++k) sum += uint8_t(name[k]);
    if (IVObject::From(object) == nullptr || sum > 255u * 65535u) std::abort();
  } else if (IVObject::From(object) != nullptr) {
    std::abort();
  }
}

// Writes the object, reads the record back (into the same live object) and writes it again.
void CheckRecord(const MObjectRef& object) {
  const std::string first = Written(*object.GetObject());
  MMemFile stream;
  stream.OpenRead(int32_t(first.size()), const_cast<char*>(first.data()));
  MObjectRef again;
  if (!again.ReadObject(stream) || again.GetObject() != object.GetObject()) std::abort();
  if (Written(*object.GetObject()) != first) std::abort();
}

MObjectRef Make(const MDynClass& descriptor, uint32_t identity) {
  return MUID::FindOrCreate({identity, 0xC0DE}, &descriptor);
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  // A small graph written as one file of records: a diamond of named dependent objects on a
  // bare dependency, and a chain.
  std::vector<MObjectRef> objects;
  objects.push_back(Make(MDependency::classMDependency, 1));
  for (uint32_t i = 2; i <= 6; ++i) objects.push_back(Make(IVDependency::classIVDependency, i));
  IVDependency::From(objects[1])->SetName("Left");
  IVDependency::From(objects[2])->SetName("Right point 2");
  MDependency::From(objects[1])->AddDependency(objects[0]);
  MDependency::From(objects[2])->AddDependency(objects[0]);
  MDependency::From(objects[3])->AddDependency(objects[1]);
  MDependency::From(objects[3])->AddDependency(objects[2]);
  MDependency::From(objects[4])->AddDependency(objects[3]);
  MDependency::From(objects[5])->AddDependency(objects[4]);
  MDependency::From(objects[5])->AddDependency(objects[4]);
  MDependency::From(objects[3])->SetChanged(0x11);
  MDependency::From(objects[4])->SetDetachWord(1);
  std::string all = std::string(12, '\0');
  all.replace(0, 6, MChunkHeader::kMarkerId);
  all[6] = 2;
  all[7] = 1;
  std::string reversed = all;
  for (size_t i = 0; i < objects.size(); ++i) {
    const std::string record = Written(*objects[i].GetObject());
    all += record;
    reversed.insert(12, record);
    seeds.Add("record" + std::to_string(i) + ".miv", all.substr(0, 12) + record);
  }
  seeds.Add("graph.miv", all);
  seeds.Add("reversed.miv", reversed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  MMemFile stream;
  if (!stream.OpenRead(int32_t(size), const_cast<uint8_t*>(data))) return 0;
  stream.GetByteOrder().SetFileOrder(kLittleEndian);
  MObjectList read;
  for (int records = 0; records < kMaxRecords && stream.Tell() < stream.GetLength(); ++records) {
    const int32_t before = stream.Tell();
    MObjectRef object;
    if (object.ReadObject(stream) && MDependency::From(object) != nullptr)
      read.Insert(object, 0, MObjectList::kGrowBy);
    if (stream.Tell() <= before) break;
  }
  for (uint32_t i = 0; i < read.GetCount(); ++i) CheckLinks(read.GetAt(i)->GetObject());
  // Changes and updates end on any graph reading made.
  for (uint32_t i = 0; i < read.GetCount(); ++i) {
    MDependency* part = MDependency::From(*read.GetAt(i));
    part->SetChanged(1);
    part->Update();
  }
  MDependency::UpdateAll();
  for (uint32_t i = 0; i < read.GetCount(); ++i) CheckRecord(*read.GetAt(i));
  for (uint32_t i = 0; i < read.GetCount(); ++i) CheckLinks(read.GetAt(i)->GetObject());
  return 0;
}
