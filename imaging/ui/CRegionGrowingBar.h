#pragma once
// CRegionGrowingBar: the bar of the Region Growing tool (layout 152, "Region Growing
// Properties"), with the exchange of source and target (button 1021 and Ctrl+Space while shown).
#include "imaging/ui/CMaskToolBar.h"

class CRegionGrowingBar : public CMaskToolBar {
 public:
  static constexpr UINT kTemplate = 152;
  static constexpr const char* kTitle = "Region Growing Properties";

  CRegionGrowingBar() : CMaskToolBar(MaskToolBarModel::Tool::kRegionGrowing, kTemplate, kTitle) {}
};
