#pragma once
// The mask table of the mask dialogs' tests: masks 1 ("Bone", checked), 3 ("Skin") and 6
// ("Mask 7", checked) in use and thresholded; mask 4 ("Empty", checked) in use but not
// thresholded.
#include "imaging/MMaskTable.h"

namespace mask_fixture {

inline MMaskTable FourMasks() {
  MMaskTable table;
  struct Made {
    uint16_t index;
    const char* name;
    bool thresholded;
    bool checked;
  };
  for (const Made& m : {Made{1, "Bone", true, true}, Made{3, "Skin", true, false},
                        Made{4, "Empty", false, true}, Made{6, "Mask 7", true, true}}) {
    MMask* mask = table.GetMask(m.index);
    mask->SetUsed(1);
    mask->SetName(m.name);
    if (m.thresholded) mask->SetThreshold(1200, 4095, 0, 1);
    mask->SetCheckFlag(m.checked ? 1 : 0);
  }
  return table;
}

}  // namespace mask_fixture
