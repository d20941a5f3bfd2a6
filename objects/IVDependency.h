#pragma once
// IVDependency: the base of every named, persistent visualisation object that has an identity
// and takes part in dependencies (meshes, curves, points, sections, reslices, the dental
// polyline): the mouse-aware object joined with the dependency links, and a name.
//
// Composition: MDependency is the primary base; IVObject, IVObjectMouse, MUID and MDynBase are
// virtual bases, each present once. Fields: the name (empty at construction; derived classes
// give defaults) and the display flag (1; the views set it from hint code 32).
//
// Record: WriteData writes the "IVDEPD" part that every derived class writes as its base part:
// chunk "IVDEPD" 2.1 holding the "MUID" chunk only for an object whose own class is IVDependency,
// the "MDEPD" part, and "DATA" 2.0 with the name (u16 length, the characters). ReadData reads it
// back: a nested "MDEPD" part is read when present (else the links stay as they were), the name
// from a "DATA" 2.x chunk (its length checked against the chunk); a chunk of major version below
// 2 fails. The identity of a derived class stands in its outermost chunk, outside "IVDEPD".
//
// Derived classes: construct IVObject with their pass mask; write WriteData as the base part of
// their record and read it with ReadData; override CreateNew with Duplicate and TakeStateFrom
// with their stored fields plus TakeDependentState (a class without that override fails the
// re-read of a live object instead of keeping old fields).
//
// Registered as "IVDependency", tag "IVDEPD", version 2.0, bases "IVObjectMouse" and
// "MDependency", with a create function making a bare object (pass mask 0).
#include <cstdint>

#include "foundation/MDynClass.h"
#include "foundation/MString.h"
#include "objects/IVObjectMouse.h"
#include "objects/MDependency.h"

class MBinaryFile;

class IVDependency : public MDependency, public virtual IVObjectMouse {
 public:
  static MDynClass classIVDependency;
  static MDynBase* Create();

  IVDependency() : IVObject(0) {}

  const MString& GetName() const { return name_; }
  // Outside text is assigned, never formatted.
  void SetName(const char* name) { name_ = name; }
  uint8_t GetDisplayFlag() const { return displayFlag_; }
  void SetDisplayFlag(uint8_t flag) { displayFlag_ = flag; }

  // The object has no geometry of its own: nothing, true.
  bool ApplyTransform(const MTransform& t) override;

  // The "IVDEPD" part (above) → false at the first failed write.
  bool WriteData(MBinaryFile& stream);
  // Reads the "IVDEPD" part at the stream's position → false when it is damaged.
  bool ReadData(MBinaryFile& stream);
  // The "DATA" content alone.
  bool WriteName(MBinaryFile& stream) const;
  // Reads the name from a chunk of `available` bytes, only when chunkMajor equals
  // expectedMajor → false otherwise, or when the name does not fit the bytes.
  bool ReadName(MBinaryFile& stream, uint8_t chunkMajor, uint8_t expectedMajor, uint32_t available);

  // --- Registry operations -------------------------------------------------------------------
  // A new object of the own class sharing the axis body, with the identity words, the
  // dependency words and sources, the name and the display flag; count 0.
  MDynBase* CreateNew() const override;
  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  // Its own descriptor, then along IVObjectMouse (IVObject, root) and MDependency (MUID).
  void* Cast(const MDynClass* descriptor) override;

  static IVDependency* From(MDynBase* object);
  static IVDependency* From(const MObjectRef& object) { return From(object.GetObject()); }

 protected:
  // The duplicate of a class C derived from this one: CopyObject with C's assignment, then the
  // sources linked to the copy.
  template <class C>
  static MDynBase* Duplicate(const C& self, const MDynClass& part) {
    MDynBase* made = CopyObject(self, part);
    if (IVDependency* copy = From(made)) copy->CopySourcesFrom(self);
    return made;
  }
  // Takes the name of `read`, the re-read record of this object.
  void TakeDependentState(const IVDependency& read) { name_ = read.name_; }
  bool TakeStateFrom(MDynBase& read) override;

 private:
  MString name_;
  uint8_t displayFlag_ = 1;
};
