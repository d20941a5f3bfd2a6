#pragma once
// MUpdateMouseThreshold: the mode hint of the Thresholding tool (mode 2). It switches the views
// to Thresholding like a plain MUpdateMouse and carries the mask being thresholded, from which
// the Thresholding bar fills its controls.
//
// Registered as "MUpdateMouseThreshold", base "MUpdateMouse", with a create function and no
// tag: the hint is never written to a file (Write and Read transfer nothing and succeed).
//
// The mask pointer points into the document's mask table; a hint is built on the stack, sent
// synchronously and destroyed, so the pointer holds for the whole delivery. The hint owns
// nothing.
#include "foundation/MDynClass.h"
#include "objects/MUpdateMouse.h"

class MMask;

class MUpdateMouseThreshold : public MUpdateMouse {
 public:
  static MDynClass classMUpdateMouseThreshold;
  static MDynBase* Create();

  // No mask; the MUpdateMouse defaults (mode 0, not temporary, no source).
  MUpdateMouseThreshold() = default;
  MUpdateMouseThreshold(const void* sender, MHintDocument* document)
      : MUpdateMouse(sender, document) {}

  // The mask entry being thresholded (the current mask of the document's table), or null.
  MMask* mask = nullptr;

  // --- Registry operations -------------------------------------------------------------------
  // A new hint of this class with the source, the MUpdateMouse fields and the mask, count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  // Itself for its own and MUpdateMouse's descriptor, then as MUpdateMouse::Cast.
  void* Cast(const MDynClass* descriptor) override;
};
