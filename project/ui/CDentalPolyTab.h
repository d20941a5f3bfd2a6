#pragma once
// CDentalPolyTab: the Dental Poly page (layout 255): one row per dental polyline of the model.
#include "project/ui/CDentalTab.h"

class CDentalPolyTab : public CDentalTab {
 public:
  static constexpr UINT kTemplate = 255;
  static constexpr int kList = 1332;
  explicit CDentalPolyTab(CWnd* parent = nullptr)
      : CDentalTab(kTemplate, parent, "Dental Poly", kList, DentalPageState::Kind::kDentalPolylines,
                   {{"Name", 20, -1, -1, DentalPageState::Cell::kName},
                    {"Active", 20, 0, 1, DentalPageState::Cell::kCheck},
                    {"Visible", 20, 2, 3, DentalPageState::Cell::kCheck}}) {}
};
