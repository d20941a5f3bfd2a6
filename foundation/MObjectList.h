#pragma once
// MObjectList: the system's list of objects, a growable array (MArray) of object handles, so
// that every object in a list stays alive at least while it is in the list.
//
// The list owns its references, not its objects: it holds exactly one count on the object of
// each slot 0 .. count - 1, and an object is deleted when its last reference anywhere goes (an
// object with the permanent count never dies through a list). Spare slots hold empty handles.
//
// What each array operation does to the references:
// - Insert / InsertAt: growth moves the references by their bytes, without touching any count;
//   the slot at the index is then assigned from the given handle, so its object gains one
//   reference and the caller keeps its own. A failed growth adds and releases nothing.
// - RemoveAt: the reference is taken out first and released last, after the list has been
//   compacted, its count lowered and, when shrinkAt or more slots stand spare, its storage
//   shrunk; an object deleted by the removal is no longer in the list when its destructor runs.
// - Resize(n): the first min(count, n) references move by their bytes; those beyond n are
//   released.
// - SetSize(n): nothing when n is the count; otherwise every reference is released and the list
//   holds n empty handles.
// - Free and the destructor release every reference once.
//
// A class may derive from MObjectList (the nearest-object query handlers do) and shares the
// array's Alloc, Free and Resize. User-interface thread only; no locking.
#include <cstdint>

#include "foundation/MArray.h"
#include "foundation/MObjectRef.h"

class MObjectList : public MArray<MObjectRef> {
 public:
  // The steps that callers pass: lists grow by 20 slots and shrink when 40 stand spare.
  static constexpr uint32_t kGrowBy = 20;
  static constexpr uint32_t kShrinkAt = 40;

  MObjectList() = default;
};
