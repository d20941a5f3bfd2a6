#pragma once
// CReslicesTab: the Reslices page (layout 241): one row per reslice of the model.
#include "project/ui/CDentalTab.h"

class CReslicesTab : public CDentalTab {
 public:
  static constexpr UINT kTemplate = 241;
  static constexpr int kList = 1298;
  explicit CReslicesTab(CWnd* parent = nullptr)
      : CDentalTab(kTemplate, parent, "Reslices", kList, DentalPageState::Kind::kReslices,
                   {{"Reslices", 60, -1, -1, DentalPageState::Cell::kName},
                    {"A", 20, 0, 1, DentalPageState::Cell::kCheck},
                    {"V", 20, 2, 3, DentalPageState::Cell::kCheck},
                    {"Turn Angle", 50, -1, -1, DentalPageState::Cell::kText}}) {}
};
