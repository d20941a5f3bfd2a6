#pragma once
// IVPar: the parameter record of a visualisation object, its drawing attributes. Every
// visualisation object has one record class (an IVPoint an IVParPoint, a mesh object an
// IVParSTLData ...), built by multiple inheritance from the shared parts of IVParParts.h, each
// deriving from IVPar as a virtual base so that a record holds one IVPar part. The object makes
// its record (IVObject::CreatePar); whoever shows the object (a scene entry, the document) keeps
// the pair and passes the record into every drawing and mouse call. The render engine holds one
// part of each kind as its current drawing state and takes over the parts of a record
// (IVEngine::SetDrawParameters).
//
// A record class answers the registry's cast for each of its parts, so a receiver asks for the
// part it needs (IVParClip::From(record)) without knowing the record class. Records are not
// stored: their Write and Read transfer nothing and succeed. A record's CreateNew copies every
// field of every part, the override flag included; a record class writes it once with
// IVPar::Duplicate.
//
// Registered as "IVPar", base "MDynBase", abstract.
#include <cstdint>

#include "foundation/MDynBase.h"
#include "foundation/MDynClass.h"

class IVPar : public virtual MDynBase {
 public:
  static MDynClass classIVPar;

  // When the engine's current part of a kind has its override flag set, the engine takes a
  // record's part of that kind only if the record's flag is set too; with the engine's flag
  // clear it always takes it. 0 after construction.
  uint8_t overrideFlag = 0;

  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;

  // The record part of an object, null when it is no record.
  static IVPar* From(MDynBase* object);

 protected:
  // The duplicate of a record class R (the object's own class): a new R through the registry,
  // assigned from `self` with R's member-wise assignment (every part, the override flag
  // included), count 0; null when it cannot be made.
  template <class R>
  static MDynBase* Duplicate(const R& self, const MDynClass& descriptor) {
    MDynBase* made = MDynClass::CreateByClass(&descriptor);
    R* copy = made != nullptr ? static_cast<R*>(made->Cast(&descriptor)) : nullptr;
    if (copy == nullptr) {
      delete made;
      return nullptr;
    }
    *copy = self;
    made->SetRefCount(0);
    return made;
  }
};
