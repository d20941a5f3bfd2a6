#pragma once
// CAbutmentTab: the Abutment page (layout 266): one row per implant of the model; its buttons
// and its list's notifications do nothing.
#include "project/ui/CDentalTab.h"

class CAbutmentTab : public CDentalTab {
 public:
  static constexpr UINT kTemplate = 266;
  static constexpr int kList = 1288;
  explicit CAbutmentTab(CWnd* parent = nullptr)
      : CDentalTab(kTemplate, parent, "Abutment", kList, DentalPageState::Kind::kImplants,
                   {{"Label", 20, -1, -1, DentalPageState::Cell::kName},
                    {"Active", 20, 0, 1, DentalPageState::Cell::kCheck},
                    {"Visible", 20, 2, 3, DentalPageState::Cell::kCheck},
                    {"Tooth Position", 20, -1, -1, DentalPageState::Cell::kText}}) {}
};
