#pragma once
// MUpdateMouseCavity: the mode hint of the Cavity Fill tool (mode 4). It switches the views to
// Cavity Fill like a plain MUpdateMouse and carries the source and target masks (encoded as in
// MUpdateMouseRegGrow, and prepared with PrepareToolMasks), from which the Cavity Fill bar
// fills its controls.
//
// Registered as "MUpdateMouseCavity", base "MUpdateMouse", with a create function and no tag:
// the hint is never written to a file (Write and Read transfer nothing and succeed).
#include <cstdint>

#include "foundation/MDynClass.h"
#include "objects/MUpdateMouse.h"

class MUpdateMouseCavity : public MUpdateMouse {
 public:
  static MDynClass classMUpdateMouseCavity;
  static MDynBase* Create();

  // Source and target 0; the MUpdateMouse defaults (mode 0, not temporary, no source).
  MUpdateMouseCavity() = default;
  MUpdateMouseCavity(const void* sender, MHintDocument* document)
      : MUpdateMouse(sender, document) {}

  // The source and target mask indices (16-bit values in 32-bit fields; a target of
  // MMaskTable::kNoMask names a new mask in the first free slot).
  uint32_t source = 0;
  uint32_t target = 0;

  // --- Registry operations -------------------------------------------------------------------
  // A new hint of this class with the source, the MUpdateMouse fields, source and target,
  // count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  // Itself for its own and MUpdateMouse's descriptor, then as MUpdateMouse::Cast.
  void* Cast(const MDynClass* descriptor) override;
};
