#pragma once
// CImplantsTab: the Implants page (layout 227): one row per implant of the model.
#include "project/ui/CDentalTab.h"

class CImplantsTab : public CDentalTab {
 public:
  static constexpr UINT kTemplate = 227;
  static constexpr int kList = 1288;
  explicit CImplantsTab(CWnd* parent = nullptr)
      : CDentalTab(kTemplate, parent, "Implants", kList, DentalPageState::Kind::kImplants,
                   {{"Label", 20, -1, -1, DentalPageState::Cell::kName},
                    {"A", 20, 0, 1, DentalPageState::Cell::kCheck},
                    {"V", 20, 2, 3, DentalPageState::Cell::kCheck},
                    {"Tooth Position", 20, -1, -1, DentalPageState::Cell::kText},
                    {"D", 40, -1, -1, DentalPageState::Cell::kText},
                    {"L", 40, -1, -1, DentalPageState::Cell::kText},
                    {"Turn", 40, -1, -1, DentalPageState::Cell::kText},
                    {"Angle1/Tilt", 40, -1, -1, DentalPageState::Cell::kText},
                    {"Angle2", 40, -1, -1, DentalPageState::Cell::kText},
                    {"Angle w.r.t. mean", 40, -1, -1, DentalPageState::Cell::kText}}) {}
};
