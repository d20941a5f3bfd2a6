#pragma once
// CCavityFillBar: the bar of the Cavity Fill tool (layout 183, "Cavity Fill Properties"): the
// mask whose cavities are filled and the mask filled into.
#include "imaging/ui/CMaskToolBar.h"

class CCavityFillBar : public CMaskToolBar {
 public:
  static constexpr UINT kTemplate = 183;
  static constexpr const char* kTitle = "Cavity Fill Properties";

  CCavityFillBar() : CMaskToolBar(MaskToolBarModel::Tool::kCavityFill, kTemplate, kTitle) {}
};
