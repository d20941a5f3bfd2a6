/*
 * Maps each condition id to a stateless predicate through a constant table. Holds looks up the row
 * with Find and runs its predicate on the caller's state, and HoldsAll repeats that over a list.
 * Nothing is cached, so an answer is only as current as the EnablingState passed in.
 */
#include "app/EnablingConditions.h"

#include <cstring>

namespace {

bool ProjectOpen(const EnablingState& s) { return s.projectOpen; }
bool MaskThresholded(const EnablingState& s) { return s.projectOpen && s.maskThresholded; }
bool View2DActive(const EnablingState& s) { return s.viewActive && !s.view3D; }
bool View3DActive(const EnablingState& s) { return s.viewActive && s.view3D; }
// Both parts are needed to count as unloaded: with imagesUnloaded set but view3DCount 0, an open
// project still passes.
bool ImagesLoaded(const EnablingState& s) {
  return s.projectOpen && !(s.view3DCount != 0 && s.imagesUnloaded);
}
// This reads the setting, not the imagesUnloaded flag, so one open 3D view with the setting on is
// enough to refuse. Negative tilts count as correctable too.
bool TiltCorrectable(const EnablingState& s) {
  return s.projectOpen && s.tiltAngle != 0.0f && !(s.unloadImagesSetting && s.view3DCount > 0);
}
bool Never(const EnablingState&) { return false; }

// In id order: Find indexes it.
constexpr EnablingConditions::Condition kConditions[EnablingConditions::kCount] = {
    {EnablingConditions::kProjectOpen, "project open", ProjectOpen},
    {EnablingConditions::kMaskThresholded, "mask thresholded", MaskThresholded},
    {EnablingConditions::k2DViewActive, "2D view active", View2DActive},
    {EnablingConditions::k3DViewActive, "3D view active", View3DActive},
    {EnablingConditions::kImagesLoaded, "images loaded", ImagesLoaded},
    {EnablingConditions::kTiltCorrectable, "gantry tilt correctable", TiltCorrectable},
    {EnablingConditions::kNever, "never", Never},
};

}  // namespace

const EnablingConditions::Condition* EnablingConditions::Table() { return kConditions; }

const EnablingConditions::Condition* EnablingConditions::Find(Id id) {
  // Id is unsigned, so the upper bound alone keeps the index inside the table; kCount itself gives
  // null.
  return id < kCount ? &kConditions[id] : nullptr;
}

const EnablingConditions::Condition* EnablingConditions::FindByName(const char* name) {
  if (name == nullptr) return nullptr;
  for (const Condition& condition : kConditions)
    if (std::strcmp(condition.name, name) == 0) return &condition;
  return nullptr;
}

bool EnablingConditions::Holds(Id id, const EnablingState& state) {
  const Condition* condition = Find(id);
  return condition != nullptr && condition->holds(state);
}

bool EnablingConditions::HoldsAll(const Id* ids, int32_t count, const EnablingState& state) {
  // The first failing condition ends the loop. With a count of 0 the list is not read, so ids may
  // then be null.
  for (int32_t i = 0; i < count; ++i)
    if (!Holds(ids[i], state)) return false;
  return true;
}
