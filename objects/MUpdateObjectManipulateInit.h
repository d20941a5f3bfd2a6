#pragma once
// MUpdateObjectManipulateInit: the hint that starts an object manipulation (a move or a
// rotation of selected objects with the mouse). Every view's scenes show the listed objects
// through wrappers (IVObjectTrans) that share the hint's manipulation transform and add the
// pivot marker; the views then make the object rotate mode (kind 1) or the object move mode
// (kind 2) active.
//
// Registered as "MUpdateObjectManipulateInit", base "MUpdateBase", with a create function and
// no chunk tag: it is never stored (Write and Read transfer nothing).
#include <cstdint>
#include <vector>

#include "foundation/MDynClass.h"
#include "foundation/MHandle.h"
#include "foundation/MObjectRef.h"
#include "objects/MSceneElement.h"
#include "objects/MUpdateBase.h"

class IVBasePoint;

class MUpdateObjectManipulateInit : public MUpdateBase {
 public:
  static MDynClass classMUpdateObjectManipulateInit;
  static MDynBase* Create();

  // The kinds: the mode each starts.
  static constexpr uint32_t kRotate = 1;  // mode 29
  static constexpr uint32_t kMove = 2;    // mode 30

  // Kind 0, no objects, a new identity manipulation transform, a new pivot marker
  // ("IVBasePoint", point 0) and its record ("IVParBasePoint": colour 255, 255, 64, pen style 0,
  // mix mode 13, marker size 5). A handle whose body cannot be made stays empty.
  MUpdateObjectManipulateInit();

  uint32_t kind = 0;
  // The objects to manipulate, in selection order.
  std::vector<MObjectRef> objects;
  // The transform every wrapper adds to its object's own.
  MHandle<MSceneElement> manipulation;
  // The pivot marker and its record.
  MObjectRef feedbackObject;
  MObjectRef feedbackRecord;

  // The pivot marker; null when it could not be made.
  IVBasePoint* GetMarker() const;
  // The marker's point := the mean of the listed objects' box centres, each carried by its
  // object's own transform; (0, 0, 0) for an empty list. Entries that are no visualisation
  // object, have an empty box (a minimum above its maximum: a mesh not loaded) or a centre that
  // is not finite count as absent. Nothing without a marker.
  void ComputePivot();

  // --- Registry operations -------------------------------------------------------------------
  // A new hint with every field, the handles sharing their bodies, count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static MUpdateObjectManipulateInit* From(MDynBase* object);
};
