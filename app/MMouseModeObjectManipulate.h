#pragma once
// MMouseModeObjectManipulate: the common part of the object rotate (29) and object move (30)
// modes. The view gives both modes the shared manipulation transform and the pivot marker of the
// start hint (TakeManipulation); a drag changes the transform (and the pivot) and announces every
// step with a step hint (final 0) from the engine's view and document, the release that ends a
// drag with a final step hint, which commits the transform into the objects' geometry and
// resets it to the identity.
//
// Before any start hint (no pivot marker) the modes decline: no cursor, no press taken. A lost
// capture cancels the drag: the transform and the pivot return to what they were at the press,
// announced by a step hint with final 0, and nothing is committed.
#include <cstdint>

#include "app/MMouseMode.h"
#include "foundation/MHandle.h"
#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "foundation/Point3.h"
#include "objects/MSceneElement.h"

class IVBasePoint;

class MMouseModeObjectManipulate : public MMouseMode {
 public:
  // Objects-first flag 0 and extra bits 0, as the mode table gives them.
  using MMouseMode::MMouseMode;

  // Shares the start hint's manipulation transform and pivot marker (empty handles: the mode
  // declines again).
  void TakeManipulation(const MHandle<MSceneElement>& record, const MObjectRef& marker);
  const MHandle<MSceneElement>& GetManipulation() const { return manipulation_; }
  const MObjectRef& GetFeedbackObject() const { return feedback_; }

  // W = C⁻¹ ∘ Tm ∘ C: the device step (dx, dy, 0) of pixels expressed in world coordinates, with
  // C the world-to-device transform.
  static MTransform DeviceStepInWorld(const MTransform& worldToDevice, float dx, float dy);

  void CancelDrag() override;

 protected:
  // The pivot marker; null before a start hint.
  IVBasePoint* Marker() const;
  // The shared transform, created as the identity when the handle is empty; null without memory.
  MTransform* Shared();
  // Builds the chain for device pixels and captures the world-to-device transform.
  void CaptureWorldToDevice(IVEngine& engine);
  // Remembers what a cancel restores and the engine the drag's hints come from.
  void BeginDrag(IVEngine& engine);
  // Sends a step hint from the engine's view and document.
  void SendStep(IVEngine& engine, uint8_t finalStep);
  // The release: a dragged drag ends with a final step hint when `commit` is set.
  void EndDrag(IVEngine& engine, bool commit);

  uint8_t dragged_ = 0;
  MTransform worldToDevice_;

 private:
  MHandle<MSceneElement> manipulation_;
  MObjectRef feedback_;
  // The drag under way: its engine, and the transform and pivot at its press.
  IVEngine* dragEngine_ = nullptr;
  MTransform pressTransform_;
  Point3f pressPivot_;
};
