#pragma once
// CImplantsTab: the Implants page (layout 227): one row per implant of the model. Its buttons
// run the implant's properties dialog and the planning dialogs of implant/ui with their
// presets and hand what OK gave to DentalPageState, which plans and announces; the list is
// refilled after a change (a cancelled dialog keeps the list and its selection).
#include "project/ui/CDentalTab.h"

class CImplantsTab : public CDentalTab {
 public:
  static constexpr UINT kTemplate = 227;
  enum : int {
    kList = 1288,
    kEdit = 1021,
    kReslice = 1022,
    kBetween = 1025,
    kAtDistance = 1026,
    kTranslate = 1027,
    kDuplicate = 1028,
  };

  explicit CImplantsTab(CWnd* parent = nullptr);

 protected:
  void OnButton(UINT id) override;

 private:
  // The one selected row → false when not exactly one is selected.
  bool OneSelected(uint32_t& row) const;
  // Each → true when it changed the plan.
  bool Properties();
  bool EditLocation();
  bool ChooseReslice();
  bool PlanBetween();
  bool PlaceAtDistance();
  bool Translate();
};
