#pragma once
// Classes for the tests of dependency links and their records:
//   TestNode   an unregistered MDependency that logs its updates; its changed bits follow its
//              sources as a point's do (the lowest bit when not detached and a source changed)
//   TestPoint  "TestPoint", tag "TSTPNT", version 1.0, base "IVDependency": a dependent object
//              with three floats of its own, the shape of the program's point records
// and the bytes of their records (RecordBytes.h).
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/MChunkHeader.h"
#include "foundation/MObjectRef.h"
#include "foundation/tests/RecordBytes.h"
#include "objects/IVDependency.h"
#include "objects/MDependency.h"

inline std::vector<std::string>& UpdateLog() {
  static std::vector<std::string> log;
  return log;
}

class TestNode : public MDependency {
 public:
  explicit TestNode(std::string name) : name_(std::move(name)) {}
  void UpdateFromDependencies() override { UpdateLog().push_back(name_); }
  void UpdateChangedFlag() override {
    uint32_t bits = 0;
    for (uint32_t i = 0; GetDetachWord() == 0 && i < GetDependencyCount(); ++i)
      if (MDependency::From(GetDependency(i))->GetChangedBits() != 0) bits = 1;
    SetChangedBits(bits);
  }

 private:
  std::string name_;
};

// A handle holding a new node.
inline MObjectRef Node(const char* name) {
  MObjectRef handle;
  auto* node = new TestNode(name);
  handle.AssignObject(node);
  node->Release();
  return handle;
}

inline MDependency* Part(const MObjectRef& object) { return MDependency::From(object); }

class TestPoint : public IVDependency {
 public:
  static MDynClass classTestPoint;
  static MDynBase* Create() { return new (std::nothrow) TestPoint; }

  TestPoint() : IVObject(7) {}

  float xyz[3] = {0.0f, 0.0f, 0.0f};

  MDynBase* CreateNew() const override { return Duplicate(*this, classTestPoint); }
  bool Write(MBinaryFile& s) override {
    MChunkHeader outer, data;
    return BeginPart(s, classTestPoint, outer) && WriteData(s) &&
           BeginData(s, classTestPoint, data) && s.Write32(const_cast<float*>(xyz), 3) == 3 &&
           EndPart(s, data, outer);
  }
  bool Read(MBinaryFile& s) override {
    PartReader part(s, classTestPoint);
    if (!part.Open()) return false;
    if (part.FindBase(classIVDependency) && !ReadData(s)) return false;
    if (!part.FindData() || part.GetData().GetMajor() != 1) return true;
    return part.GetData().GetLength() >= 12 && s.Read32(xyz, 3) == 3;
  }
  const MDynClass* GetDynClass() const override { return &classTestPoint; }
  void* Cast(const MDynClass* d) override {
    return d == &classTestPoint ? static_cast<TestPoint*>(this) : IVDependency::Cast(d);
  }
  static TestPoint* From(MDynBase* object) {
    return object != nullptr ? static_cast<TestPoint*>(object->Cast(&classTestPoint)) : nullptr;
  }

 protected:
  bool TakeStateFrom(MDynBase& read) override {
    TestPoint* other = From(&read);
    if (other == nullptr) return false;
    std::memcpy(xyz, other->xyz, sizeof xyz);
    TakeDependentState(*other);
    return true;
  }
};

inline Bytes F32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return U32(bits);
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// One stored link: "MD", the tag padded to six bytes, the identity words.
inline Bytes Link(const char* tag, uint32_t first, uint32_t second) {
  Bytes padded(6, 0);
  std::memcpy(padded.data(), tag, std::strlen(tag));
  return Text("MD") + padded + U32(first) + U32(second);
}

// The "DATA" of an "MDEPD" part.
inline Bytes LinkData(uint32_t changed, uint32_t detach, const std::vector<Bytes>& sources,
                      const std::vector<Bytes>& dependents) {
  Bytes data = U32(changed) + U32(detach) + U32(uint32_t(sources.size()));
  for (const Bytes& s : sources) data = data + s;
  data = data + U32(uint32_t(dependents.size()));
  for (const Bytes& d : dependents) data = data + d;
  return data;
}

inline Bytes NameData(const std::string& name) {
  return Bytes{uint8_t(name.size()), uint8_t(name.size() >> 8)} + Text(name);
}

// The record of a TestPoint as its writer makes it.
inline Bytes TestPointRecord(uint32_t first, uint32_t second, const std::string& name,
                             const Bytes& linkData, float x, float y, float z) {
  return Chunk("TSTPNT", 2, 1,
               Chunk("MUID", 2, 0, U32(first) + U32(second)) +
                   Chunk("IVDEPD", 2, 1,
                         Chunk("MDEPD", 2, 1, Chunk("DATA", 2, 0, linkData)) +
                             Chunk("DATA", 2, 0, NameData(name))) +
                   Chunk("DATA", 1, 0, F32(x) + F32(y) + F32(z)));
}
