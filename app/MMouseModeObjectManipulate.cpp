/*
 * Holds the drag bookkeeping that the object modes build on. BeginDrag saves the shared transform
 * and the pivot, the derived mode changes them, sets dragged_ and calls SendStep, and then either
 * EndDrag or CancelDrag closes the drag. Both clear the engine pointer and dragged_, so a second
 * call does nothing.
 */
#include "app/MMouseModeObjectManipulate.h"

#include "objects/IVBasePoint.h"
#include "objects/IVEngine.h"
#include "objects/MUpdateObjectManipulate.h"

void MMouseModeObjectManipulate::TakeManipulation(const MHandle<MSceneElement>& record,
                                                  const MObjectRef& marker) {
  manipulation_ = record;
  feedback_ = marker;
  // Forgetting the drag keeps a later cancel from writing the old press state into the new
  // transform and marker.
  dragEngine_ = nullptr;
  dragged_ = 0;
}

MTransform MMouseModeObjectManipulate::DeviceStepInWorld(const MTransform& worldToDevice, float dx,
                                                         float dy) {
  MTransform step;
  step.SetTranslationFor(0, 0, 0, dx, dy, 0);
  MTransform world;
  world.SetRelative(step, worldToDevice);
  return world;
}

IVBasePoint* MMouseModeObjectManipulate::Marker() const {
  return IVBasePoint::From(feedback_.GetObject());
}

MTransform* MMouseModeObjectManipulate::Shared() {
  MSceneElement* element = manipulation_.Get();
  return element != nullptr ? &element->transform : nullptr;
}

void MMouseModeObjectManipulate::CaptureWorldToDevice(IVEngine& engine) {
  // The chain has to be built for device pixels before the transform is read from it.
  engine.BuildViewTransform(IVEngine::kModeDevice);
  engine.GetSceneToDevice(worldToDevice_);
}

void MMouseModeObjectManipulate::BeginDrag(IVEngine& engine) {
  // Stays 0 until the first step, so a click without movement sends no hint.
  dragged_ = 0;
  dragEngine_ = &engine;
  if (const MTransform* shared = Shared()) pressTransform_ = *shared;
  if (const IVBasePoint* marker = Marker()) pressPivot_ = marker->point;
}

void MMouseModeObjectManipulate::SendStep(IVEngine& engine, uint8_t finalStep) {
  MUpdateObjectManipulate hint;
  hint.SetSourceFrom(engine);
  hint.finalStep = finalStep;
  hint.manipulation = manipulation_;
  hint.Send();
}

void MMouseModeObjectManipulate::EndDrag(IVEngine& engine, bool commit) {
  dragEngine_ = nullptr;
  if (dragged_ == 0) return;
  dragged_ = 0;
  if (commit) SendStep(engine, 1);
}

void MMouseModeObjectManipulate::CancelDrag() {
  IVEngine* engine = dragEngine_;
  dragEngine_ = nullptr;
  if (engine == nullptr || dragged_ == 0) return;
  dragged_ = 0;
  // Both values are restored before the hint goes out, so that its receivers find the press state.
  if (MTransform* shared = Shared()) *shared = pressTransform_;
  if (IVBasePoint* marker = Marker()) marker->point = pressPivot_;
  SendStep(*engine, 0);
}
