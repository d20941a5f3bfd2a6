#pragma once
// MMouseModeGeneric: a mode without behaviour of its own, for the tools whose work the scene
// objects do (they receive the active mode's id in their hit tests): selection, thresholding,
// region growing, cavity fill, edit, profile, the reslice tools, polyline growing. It allows the
// context popup and takes no press; the move modes derive from it.
#include "app/MMouseMode.h"

class MMouseModeGeneric : public MMouseMode {
 public:
  using MMouseMode::MMouseMode;
};
