#pragma once
// The counted body of a shared grey-value window: the project keeps its window in one, behind
// an MHandle<MGreyWindowTable>, and hands the handle to the image loader and the views.
// Get on the handle gives the MGreyWindow12; an empty handle receives the full-range window.
#include "foundation/MHandle.h"
#include "foundation/MShared.h"
#include "scene/MGreyWindow12.h"

class MGreyWindowTable : public MShared<MGreyWindow12> {
 public:
  // The full-range window 0..4095.
  MGreyWindowTable() = default;
  // A copy of the given window.
  explicit MGreyWindowTable(const MGreyWindow12& window) { payload = window; }
};

// Makes the handle hold a new body with a copy of the window, releasing the body it held (other
// holders of that body keep it). Returns false, with the handle unchanged, when the body
// cannot be allocated.
bool ShareGreyWindow(MHandle<MGreyWindowTable>& handle, const MGreyWindow12& window);
