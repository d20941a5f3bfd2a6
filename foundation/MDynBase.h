#pragma once
// MDynBase: the root of the persistent, reference-counted classes that the class registry
// (MDynClass) knows.
//
// Every registered class derives from MDynBase as a virtual base, so an object holds one
// MDynBase part whatever its bases, and owns a static descriptor (MDynClass) that it returns
// from GetDynClass. The virtual operations come in this order: the deleting destructor (of
// MRefCounted), CreateNew, Write, Read, WriteClassPart, GetDynClass, Cast. A registered class
// overrides them like this:
//
//   MDynBase* C::CreateNew() const          a copy made through MDynClass::CreateByClass(&classC),
//                                           assigned member-wise from *this, count set to 0
//   bool C::Write(MBinaryFile& s)           the writer of C's part of the record
//   bool C::Read(MBinaryFile& s)            the reader of C's part of the record
//   const MDynClass* C::GetDynClass() const &classC
//   void* C::Cast(const MDynClass* d)       this as C* for &classC, else each base's Cast in
//                                           declaration order, the first non-null answer
//
// Objects live through handles (MObjectRef): a new object has the count 1, held by whoever
// created it; the last release deletes it.
//
// Records: each class level C with a tag writes and reads its part of the object record with
// the building blocks below; C's Write and Read slots are the writer and reader of C's part:
//
//   bool C::WritePart(MBinaryFile& s)
//   {
//     MChunkHeader outer, data;
//     return BeginPart(s, classC, outer) && B::WritePart(s) &&   // each tagged base, in order
//            BeginData(s, classC, data) && WriteOwnFields(s, data) && EndPart(s, data, outer);
//   }
//   bool C::ReadPart(MBinaryFile& s)
//   {
//     PartReader part(s, classC);
//     if (!part.Open()) return false;
//     if (part.FindBase(B::classB) && !B::ReadPart(s)) return false;   // each tagged base
//     return !part.FindData() ||
//            ReadOwnFields(s, part.GetDirectory(), part.GetData(), classC);
//   }
//
// An own-fields writer gets the stream and the "DATA" header; an own-fields reader gets the
// stream at the data of its fields, the record's directory, the chunk holding its fields (its
// version is the version the fields were written with, its length bounds what may be read) and
// the class's descriptor (its registered version). Bases without tag contribute nothing.
#include <cstdint>

#include "foundation/MChunkDirectory.h"
#include "foundation/MChunkHeader.h"
#include "foundation/MRefCounted.h"

class MBinaryFile;
class MDynClass;
class MFileName;

class MDynBase : public MRefCounted {
 public:
  // Count 1.
  MDynBase() = default;
  ~MDynBase() override;

  // --- The registry operations, in their order ----------------------------------------------

  // A new object of this object's own class, assigned member-wise from this one, with
  // reference count 0 so that the handle that takes it holds the only reference; null when it
  // cannot be made. Root: a new bare MDynBase.
  virtual MDynBase* CreateNew() const;
  // Writes the object's record at the stream's position. Root: nothing, true.
  virtual bool Write(MBinaryFile& stream);
  // Reads the record whose outer header starts at the stream's position. Root: nothing, true.
  virtual bool Read(MBinaryFile& stream);
  // Called by each class level's writer with that level's descriptor right after the level's
  // outer header is written; objects with an identity write it here. False when a write fails.
  // Root: nothing, true.
  virtual bool WriteClassPart(MBinaryFile& stream, const MDynClass* descriptor);
  // The descriptor of the object's class. Root: the root descriptor (null while no class is
  // registered).
  virtual const MDynClass* GetDynClass() const;
  // The address of the part of this object that belongs to `descriptor` (to be cast to that
  // class's type), null when the object has no such part. Root: itself for the root
  // descriptor, else null.
  virtual void* Cast(const MDynClass* descriptor);

  // The body of a class's CreateNew: a new object of this object's own class made by the
  // registry, its part of class `own` (of type C) filled by fill(C&), reference count 0 → the
  // new object, or null (nothing left behind) when it cannot be made.
  template <class C, class Fill>
  MDynBase* CreateFilledCopy(const MDynClass* own, Fill fill) const {
    MDynBase* made = CreateOfOwnClass();
    C* copy = made != nullptr ? static_cast<C*>(made->Cast(own)) : nullptr;
    if (copy == nullptr) {
      delete made;
      return nullptr;
    }
    fill(*copy);
    made->SetRefCount(0);
    return made;
  }

  // A new object of this object's own class from the registry, null when it cannot be made.
  MDynBase* CreateOfOwnClass() const;

  // --- Type tests ----------------------------------------------------------------------------

  // True when the object's class is `descriptor` or derives from it at any depth.
  bool IsKindOf(const MDynClass* descriptor) const;
  // The same by class name (exact, case-sensitive).
  bool IsKindOfName(const char* name) const;
  // The root descriptor "MDynBase"; null while no class is registered.
  static const MDynClass* GetRootClass();

  // --- Object files and records --------------------------------------------------------------

  // Writes the object file `name`: the "VEREZU" marker (2.1, length 0) and the object's
  // record. The file is written beside the old one under a temporary name and put in its place
  // only when complete, so a failed write leaves an existing file as it was → false when the
  // file cannot be written or the object's writer fails.
  bool WriteFile(const MFileName& name);
  // Write(stream).
  bool WriteTo(MBinaryFile& stream);
  // The own-fields writer and reader of classes without own fields: nothing, true.
  static bool WriteData(MBinaryFile& stream, MChunkHeader& data);
  static bool ReadData(MBinaryFile& stream, MChunkDirectory& directory, const MChunkHeader& data,
                       const MDynClass& level);

  // Starts the part of class level `level` at the stream's position: its outer header (the
  // level's tag, version 2.1), then WriteClassPart(level) → false at the first that fails.
  bool BeginPart(MBinaryFile& stream, const MDynClass& level, MChunkHeader& outer);
  // Writes the "DATA" header with the level's registered version → false when it fails.
  static bool BeginData(MBinaryFile& stream, const MDynClass& level, MChunkHeader& data);
  // Ends the "DATA" chunk, then the outer chunk → false at the first that fails.
  static bool EndPart(MBinaryFile& stream, MChunkHeader& data, MChunkHeader& outer);

  // Reads one class level's part of a record.
  class PartReader {
   public:
    PartReader(MBinaryFile& stream, const MDynClass& level);
    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;

    // Reads the outer header at the stream's position (it must lie wholly inside the stream)
    // and, for a nested record (major version 2 or above), lists the chunks directly inside
    // it → false when the header cannot be read, does not carry the level's tag (a level
    // without tag has no part to read) or the record's chunks are damaged.
    bool Open();
    // True for a nested record; false for the flat form of major version below 2.
    bool IsNested() const;
    // When the nested record holds a part of `base` (its tag with the default version), seeks
    // to that part's outer header, where the base's part reader starts → true. False when
    // there is none (the part is skipped, its fields keep their defaults) and for a flat
    // record.
    bool FindBase(const MDynClass& base);
    // Positions the stream at the level's own fields → true: in a nested record the data of
    // its "DATA" chunk of the level's major version, in a flat record the outer chunk's data.
    // False when a nested record has no such chunk (the own fields keep their defaults; the
    // read still succeeds) or the seek fails.
    bool FindData();
    // Whether the nested record holds a "DATA" chunk of any version: a reader that fails on
    // one of another major version (rather than keeping its defaults) tells the two apart with
    // it. False for a flat record.
    bool HoldsData();

    const MChunkHeader& GetOuter() const { return outer_; }
    // After FindData: the chunk whose data hold the own fields.
    const MChunkHeader& GetData() const { return data_; }
    MChunkDirectory& GetDirectory() { return directory_; }

   private:
    MBinaryFile& stream_;
    const MDynClass& level_;
    MChunkHeader outer_;
    MChunkHeader data_;
    MChunkDirectory directory_;
  };
};
