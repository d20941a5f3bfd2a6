#pragma once
// MDependency: a directed dependency graph on top of the object identities. An object keeps
// counted references to the objects it depends on (its sources, in the order they were added)
// and plain back-pointers to the objects that depend on it (its dependents), so that the graph
// holds no reference cycle. A change marks an object and, transitively, its dependents as
// changed; an update recomputes changed objects from their sources, sources first. Points on the
// intersection of a plane and a line, circles through three points, sections of a mesh and
// reslices along a curve are built on it.
//
// Invariants, kept by every operation and by reading:
// - links are consistent: D stands in S's dependents exactly as often as S in D's sources;
// - the graph has no cycle: a link that would close one (an object listing itself, or a loop
//   through others) is refused, so Update and SetChanged always end;
// - the root list holds, in the order they entered it, the objects that have no dependents.
//
// Record: chunk "MDEPD" 2.1 holding (for an object whose own class is MDependency) the "MUID"
// chunk, then "DATA" 2.0: changed bits (u32), detach word (u32), the number of sources (u32) and
// per source the bytes "MD", the six tag bytes of its class and its two identity words, then the
// number of dependents and their entries in the same form (kEntrySize bytes each).
// Reading only collects the entries: each count is checked against the bytes left in "DATA"
// before anything is sized, and an entry whose marker is wrong, whose tag names no registered
// class with a dependency part and a create function, or whose identity is null fails the read.
// The links are made once the whole record has been read, on the object that holds it (the live
// object of its class and identity, or the new one; MUID::Adopt):
// - the record's sources replace the holder's: each is the live object of its class and
//   identity, or a new stand-by that its own record fills later;
// - a dependents entry links only a live object that does not list the holder yet (an object
//   read before its source listed it already; one read later links itself);
// - a record that names its own object, or whose links would close a cycle, is refused, and a
//   refused or failed read creates no stand-by and changes no object.
// A record without a "DATA" 2.x chunk reads as nothing: the holder keeps its links and words. A
// chunk of major version below 2 fails.
//
// Registered as "MDependency", tag "MDEPD", version 2.0, base "MUID", with a create function.
// Single-threaded.
#include <cstdint>
#include <memory>

#include "foundation/MArray.h"
#include "foundation/MDynClass.h"
#include "foundation/MObjectRef.h"
#include "foundation/MUID.h"

class MBinaryFile;

class MDependency : public virtual MUID {
 public:
  static MDynClass classMDependency;
  static MDynBase* Create();

  static constexpr uint32_t kGrowBy = 20;
  static constexpr uint32_t kShrinkAt = 40;
  // Bytes of one stored link: "MD", six tag bytes, two identity words.
  static constexpr uint32_t kEntrySize = 16;

  // No links, changed bits 0, detach word 0, validity byte 1; enters the root list.
  MDependency();
  MDependency(const MDependency&) = delete;
  // Copies the identity words, the changed bits, the detach word and the validity byte; the
  // links of either object stay as they are.
  MDependency& operator=(const MDependency& other);
  // Drops the sources (ClearDependencies) and leaves the root list. Dependents still listing the
  // object (parts of one owner destroyed in any order) drop it from their sources.
  ~MDependency() override;

  // --- The MDependency interface, in slot order ------------------------------------------------

  // Recomputes the object's data from its sources. Default: nothing.
  virtual void UpdateFromDependencies();
  // Sets the changed bits from the sources' changed bits. Default: nothing.
  virtual void UpdateChangedFlag();

  // --- Links ---------------------------------------------------------------------------------

  // Appends `source` (counted) to the sources and this object to its dependents; the source
  // leaves the root list when it had no dependents → true. False, nothing changed, when the
  // handle holds no dependency object, when the source is this object or depends on it (a
  // cycle), or when memory is short.
  bool AddDependency(const MObjectRef& source);
  // AddDependency for each, then the changed bits become 0xFFFFFFFF, every dependent recomputes
  // its changed bits (SetChanged(0)) and this object is updated → false when any was refused
  // (the others are linked).
  bool AddDependencies(uint32_t count, const MObjectRef* sources);
  uint32_t GetDependencyCount() const { return sources_.GetCount(); }
  // The source at `index`, below GetDependencyCount.
  const MObjectRef& GetDependency(uint32_t index) const;
  uint32_t GetDependentCount() const { return dependents_.GetCount(); }
  // The dependent at `index` (its MDynBase part), below GetDependentCount.
  MDynBase* GetDependent(uint32_t index) const;
  // When `oldSource` lists this object as dependent: this object leaves its dependents (it
  // returns to the root list when that was its last one), joins newSource's dependents (which
  // leaves the root list when it had none) and newSource takes oldSource's place in the sources
  // (the old count released, the new one taken) → true. False, nothing changed, when oldSource
  // does not list this object, newSource holds no dependency object, or the new link would
  // close a cycle.
  bool ReplaceDependency(const MObjectRef& newSource, const MObjectRef& oldSource);
  // Unlinks every source (a source left without dependents returns to the root list), then,
  // when there were sources, the changed bits and the detach word become 0 and the sources are
  // released. The validity byte becomes 1 in every case.
  void ClearDependencies();

  // --- Change and update ---------------------------------------------------------------------

  // Non-zero bits are ORed into the changed bits; 0 lets UpdateChangedFlag set them. Then, when
  // the changed bits are not 0, every dependent runs SetChanged(0), recursively.
  void SetChanged(uint32_t bits);
  // When the changed bits are not 0: updates every changed source first, in source order; then,
  // when the bits are still not 0, UpdateFromDependencies and the bits become 0.
  void Update();
  // Updates every object of the root list, which brings the whole graph up to date.
  static void UpdateAll();
  // Enter an object into, or remove it from, the root list (nothing when it is in, or out,
  // already).
  static void AddRoot(MDependency* object);
  static void RemoveRoot(MDependency* object);
  bool IsRoot() const { return inRoots_; }

  uint32_t GetChangedBits() const { return changed_; }
  uint32_t GetDetachWord() const { return detach_; }
  // While the detach word is not 0 a derived class keeps its own data instead of following its
  // sources.
  void SetDetachWord(uint32_t word) { detach_ = word; }
  uint8_t GetValidity() const { return valid_; }
  // A derived class sets 0 while its data cannot be derived from its sources.
  void SetValidity(uint8_t valid) { valid_ = valid; }

  // --- Records -------------------------------------------------------------------------------

  // The "MDEPD" part (above); the sources' and dependents' identities are generated when they
  // have none → false when a write fails or a linked object's class has no tag.
  bool WritePart(MBinaryFile& stream);
  // Reads the "MDEPD" part at the stream's position, collecting its entries for the adoption
  // (above) → false when it is damaged.
  bool ReadPart(MBinaryFile& stream);

  // --- Registry operations -------------------------------------------------------------------
  // A new object of the own class with the words copied and the same sources (this object's
  // dependents are not its copy's), count 0.
  MDynBase* CreateNew() const override;
  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;

  // The dependency part of an object, null when it has none.
  static MDependency* From(MDynBase* object);
  static MDependency* From(const MObjectRef& object) { return From(object.GetObject()); }
  // True when `from` is `to` or depends on it through any chain of sources.
  static bool DependsOn(MDependency* from, MDependency* to);

 protected:
  // The changed bits as they are, for UpdateChangedFlag (SetChanged propagates, this does not).
  void SetChangedBits(uint32_t bits) { changed_ = bits; }
  // Links the sources of `other` to this object, for duplicates.
  void CopySourcesFrom(const MDependency& other);
  // The standalone class takes a re-read of itself; derived classes override (their stored
  // fields) as the identity's contract says.
  bool TakeStateFrom(MDynBase& read) override;
  bool PrepareAdoption(MDynBase& holder, const Identity& identity) override;
  void CompleteAdoption(MDynBase& read) override;

 private:
  struct StoredLink {
    const MDynClass* descriptor;
    Identity identity;
  };
  // What the last record read into this object named, until its adoption links it.
  struct ReadLinks {
    uint32_t changed = 0;
    uint32_t detach = 0;
    MArray<StoredLink> sources;
    MArray<StoredLink> dependents;
    MArray<MObjectRef> readySources;
    MArray<MDependency*> readyDependents;
  };

  static bool ReadStoredLinks(MBinaryFile& stream, uint32_t& left, MArray<StoredLink>& links);
  static bool WriteLink(MBinaryFile& stream, MDynBase* object);
  // Links this object to a source without checks (appends to both lists, root list).
  bool Link(const MObjectRef& source, MDependency& part);
  // Removes one occurrence of `dependent` from the dependents; the object returns to the root
  // list when none is left.
  void DropDependent(const MDependency* dependent);
  // Removes every source entry holding `source` without touching `source`'s lists.
  void DropSource(const MDependency* source);
  bool ListsSource(const MDependency* source) const;
  // Frees the source handles without nesting the destructors of a chain of sources.
  void ReleaseSources();

  MArray<MObjectRef> sources_;
  MArray<MDependency*> dependents_;
  uint32_t changed_ = 0;
  uint32_t detach_ = 0;
  uint8_t valid_ = 1;
  std::unique_ptr<ReadLinks> read_;
  // The root list, a chain through its members so that entering and leaving take constant time.
  bool inRoots_ = false;
  MDependency* rootPrevious_ = nullptr;
  MDependency* rootNext_ = nullptr;
  // Marks of the two searches of DependsOn.
  uint64_t downMark_ = 0;
  uint64_t upMark_ = 0;
};
