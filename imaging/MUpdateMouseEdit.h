#pragma once
// MUpdateMouseEdit: the mode hint of the Edit tool (mode 5). It switches the views to Edit like
// a plain MUpdateMouse and carries the current mask and the operation to start with, from which
// the Drawing bar fills its controls.
//
// Registered as "MUpdateMouseEdit", base "MUpdateMouse", with a create function and no tag:
// the hint is never written to a file (Write and Read transfer nothing and succeed).
//
// The mask pointer points into the document's mask table; a hint is built on the stack, sent
// synchronously and destroyed, so the pointer holds for the whole delivery.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "objects/MUpdateMouse.h"

class MMask;
class MMaskTable;

class MUpdateMouseEdit : public MUpdateMouse {
 public:
  static MDynClass classMUpdateMouseEdit;
  static MDynBase* Create();

  enum Operation : uint32_t { kDraw = 0, kErase = 1, kThreshold = 2 };

  // No mask, kDraw; the MUpdateMouse defaults (mode 0, not temporary, no source).
  MUpdateMouseEdit() = default;
  MUpdateMouseEdit(const void* sender, MHintDocument* document) : MUpdateMouse(sender, document) {}

  // mask = the table's current slot → true; false, mask null, when that slot is not in use (the
  // project has no active mask: the command refuses with string 61465).
  bool TakeCurrentMask(MMaskTable& table);

  // The current mask entry, or null.
  MMask* mask = nullptr;
  // kDraw, kErase or kThreshold.
  uint32_t operation = kDraw;

  // --- Registry operations -------------------------------------------------------------------
  // A new hint of this class with the source, the MUpdateMouse fields, mask and operation,
  // count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  // Itself for its own and MUpdateMouse's descriptor, then as MUpdateMouse::Cast.
  void* Cast(const MDynClass* descriptor) override;
};
