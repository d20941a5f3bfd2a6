#pragma once
// MSceneElement: a counted placement, the transform that carries a point of an object into the
// coordinates of a scene (one per scene entry), and the shared transform of an object
// manipulation that every wrapper of every view shows its object through. A new element holds
// the identity. Shared through MHandle<MSceneElement>.
#include "foundation/MRefCounted.h"
#include "foundation/MTransform.h"

class MSceneElement : public MRefCounted {
 public:
  MTransform transform;
};
