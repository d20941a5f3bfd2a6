#pragma once
// MUpdateObjectManipulateEnd: the end of an object manipulation, sent by a view whose object
// rotate or move mode is left for another mode. Every view's scenes commit what the shared
// transform still holds (once, then it is the identity), put the objects back in place of their
// wrappers and remove the pivot marker.
//
// Registered as "MUpdateObjectManipulateEnd", base "MUpdateBase", with a create function and
// no chunk tag: it is never stored (Write and Read transfer nothing).
#include "foundation/MDynClass.h"
#include "foundation/MHandle.h"
#include "foundation/MObjectRef.h"
#include "objects/MSceneElement.h"
#include "objects/MUpdateBase.h"

class MUpdateObjectManipulateEnd : public MUpdateBase {
 public:
  static MDynClass classMUpdateObjectManipulateEnd;
  static MDynBase* Create();

  MUpdateObjectManipulateEnd() = default;
  MUpdateObjectManipulateEnd(const void* sender, MHintDocument* document)
      : MUpdateBase(sender, document) {}

  // The shared manipulation transform and the pivot marker to remove.
  MHandle<MSceneElement> manipulation;
  MObjectRef feedbackObject;

  // --- Registry operations -------------------------------------------------------------------
  // A new hint with the source and both handles shared, count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static MUpdateObjectManipulateEnd* From(MDynBase* object);
};
