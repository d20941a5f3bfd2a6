#pragma once
// MUpdateMouseRegGrow: the mode hint of the Region Growing tool (mode 3). It switches the views
// to Region Growing like a plain MUpdateMouse and carries the source and target masks, from
// which the Region Growing bar fills its controls.
//
// Registered as "MUpdateMouseRegGrow", base "MUpdateMouse", with a create function and no tag:
// the hint is never written to a file (Write and Read transfer nothing and succeed).
#include <cstdint>

#include "foundation/MDynClass.h"
#include "objects/MUpdateMouse.h"

class MMaskTable;

// The adjustment of the mask table before region growing or cavity fill starts: when the
// table's source differs from its current index, the source becomes the current index and the
// target MMaskTable::kNoMask (a new mask); then the table's own repair runs (CheckSource,
// CheckTarget), so the target ends as a used slot or the first free slot (15 when all 16 are
// in use). `source` and `target` receive the repaired pair.
void PrepareToolMasks(MMaskTable& table, uint32_t& source, uint32_t& target);

class MUpdateMouseRegGrow : public MUpdateMouse {
 public:
  static MDynClass classMUpdateMouseRegGrow;
  static MDynBase* Create();

  // Source and target 0; the MUpdateMouse defaults (mode 0, not temporary, no source).
  MUpdateMouseRegGrow() = default;
  MUpdateMouseRegGrow(const void* sender, MHintDocument* document)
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
