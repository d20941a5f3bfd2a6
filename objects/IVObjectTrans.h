#pragma once
// IVObjectTrans: the wrapper through which a view shows an object while the user moves or
// rotates it: the wrapped object's own transform followed by a manipulation transform that all
// wrappers of one manipulation share. Drawing and ApplyTransform pass to the wrapped object;
// Commit makes the wrapped object's geometry take the shared transform, after which the object
// stands, through its unchanged own transform, where the wrapper showed it. The scene copies the
// wrapped object's pass mask into the wrapper, so the render passes treat it like the object.
//
// Registered as "IVObjectTrans", base "IVObject", with a create function (pass mask 0, no
// wrapped object, no manipulation transform, which counts as the identity). Not stored.
#include "foundation/MDynClass.h"
#include "foundation/MHandle.h"
#include "foundation/MObjectRef.h"
#include "objects/IVObject.h"
#include "objects/MSceneElement.h"

class IVObjectTrans : public virtual IVObject {
 public:
  static MDynClass classIVObjectTrans;
  static MDynBase* Create();

  IVObjectTrans() : IVObject(0) {}

  // The object shown through the wrapper.
  const MObjectRef& GetWrapped() const { return wrapped_; }
  void SetWrapped(const MObjectRef& object) { wrapped_ = object; }
  // The shared manipulation transform; an empty handle first receives an identity element.
  MHandle<MSceneElement>& GetManipulation();
  // Shares `record` (nothing when it is shared already).
  void SetManipulation(const MHandle<MSceneElement>& record) { manipulation_ = record; }

  // The shared transform after the wrapped object's own transform (the identity without a
  // wrapped object).
  void GetTransform(MTransform& out) const override;
  // The wrapped object's; true without one.
  bool Draw3D(IVEngine& engine, IVPar* record) override;
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  // The wrapped object's; false without one.
  bool ApplyTransform(const MTransform& t) override;
  // The wrapped object applies S expressed in its own frame, O⁻¹ ∘ S ∘ O → its result; false
  // without a wrapped object.
  bool Commit();

  // --- Registry operations -------------------------------------------------------------------
  // A new wrapper sharing the wrapped object, the manipulation transform and the axis body.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;

 private:
  MHandle<MSceneElement> manipulation_;
  MObjectRef wrapped_;
};
