#pragma once
// CAbutmentTab: the Abutment page (layout 266): one row per implant of the model, nothing
// editable; its buttons enable by the selection and do nothing, and its list's notifications
// change nothing.
#include "project/ui/CDentalTab.h"

class CAbutmentTab : public CDentalTab {
 public:
  static constexpr UINT kTemplate = 266;
  enum : int { kList = 1288, kEdit = 1354 };

  explicit CAbutmentTab(CWnd* parent = nullptr)
      : CDentalTab(kTemplate, parent, "Abutment", kList, DentalPageState::Kind::kAbutment,
                   {{"Label", 20, -1, -1, false},
                    {"Active", 20, 0, 1, false},
                    {"Visible", 20, 2, 3, false},
                    {"Tooth Position", 20, -1, -1, false}},
                   {{kDelete, DentalPageState::kDelete},
                    {kProperties, DentalPageState::kProperties},
                    {kEdit, DentalPageState::kEdit}}) {}
};
