#pragma once
// MUpdateObjectManipulate: a step of an object manipulation. The object rotate and move modes
// send it after every drag step (final 0) and at the release that ends a drag (final 1); every
// view's scenes recompute the placements of their wrappers, and the first scene to receive a
// final step commits the shared transform into the objects' geometry and resets it to the
// identity, so that later scenes commit nothing more.
//
// Registered as "MUpdateObjectManipulate", base "MUpdateBase", with a create function and no
// chunk tag: it is never stored (Write and Read transfer nothing).
#include <cstdint>

#include "foundation/MDynClass.h"
#include "foundation/MHandle.h"
#include "objects/MSceneElement.h"
#include "objects/MUpdateBase.h"

class MUpdateObjectManipulate : public MUpdateBase {
 public:
  static MDynClass classMUpdateObjectManipulate;
  static MDynBase* Create();

  // Final 0, no manipulation transform, no source.
  MUpdateObjectManipulate() = default;

  // 1 at the release that ends a drag.
  uint8_t finalStep = 0;
  // The shared manipulation transform.
  MHandle<MSceneElement> manipulation;

  // --- Registry operations -------------------------------------------------------------------
  // A new hint with the source, the final byte and the shared transform, count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static MUpdateObjectManipulate* From(MDynBase* object);
};
