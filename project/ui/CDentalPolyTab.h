#pragma once
// CDentalPolyTab: the Dental Poly page (layout 255): one row per dental polyline of the model.
// "&Delete" removes the selected ones; "&Properties" only updates the buttons; "&Parallel
// Lines" stays disabled.
#include "project/ui/CDentalTab.h"

class CDentalPolyTab : public CDentalTab {
 public:
  static constexpr UINT kTemplate = 255;
  enum : int { kList = 1332, kParallelLines = 1017 };

  explicit CDentalPolyTab(CWnd* parent = nullptr)
      : CDentalTab(
            kTemplate, parent, "Dental Poly", kList, DentalPageState::Kind::kDentalPolylines,
            {{"Name", 20, -1, -1, false}, {"Active", 20, 0, 1, true}, {"Visible", 20, 2, 3, true}},
            {{kDelete, DentalPageState::kDelete},
             {kProperties, DentalPageState::kProperties},
             {kParallelLines, 0}}) {}

 protected:
  void OnButton(UINT id) override {
    if (id == kDelete) {
      state_.Delete(SelectedRows());
      Refill();
    } else if (id == kProperties) {
      UpdateButtons();
    }
  }
};
