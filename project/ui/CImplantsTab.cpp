/*
 * Describes the columns and buttons of the implants list and turns button presses into changes of
 * the plan. OnButton picks a handler, which checks the selection, runs a dialog where the command
 * needs one and passes the choice to state_. The bool that comes back decides whether the list is
 * refilled.
 */
#include "project/ui/CImplantsTab.h"

#include "implant/IVCylImplant.h"
#include "implant/ui/CDlgLocationDialogs.h"
#include "implant/ui/CDlgPlanningDialogs.h"
#include "objects/ui/ObjectUiRegistry.h"

namespace {

using Rule = DentalPageState::Button;

}  // namespace

// Each button id is paired here with a rule of DentalPageState. A new button needs its pair here
// and also a case in OnButton, or its press ends up in ApplyToAllButton.
CImplantsTab::CImplantsTab(CWnd* parent)
    : CDentalTab(kTemplate, parent, "Implants", kList, DentalPageState::Kind::kImplants,
                 {{"Label", 20, -1, -1, false},
                  {"A", 20, 0, 1, true},
                  {"V", 20, 2, 3, true},
                  {"Tooth Position", 20, -1, -1, true},
                  {"D", 40, -1, -1, false},
                  {"L", 40, -1, -1, false},
                  {"Turn", 40, -1, -1, false},
                  {"Angle1/Tilt", 40, -1, -1, false},
                  {"Angle2", 40, -1, -1, false},
                  {"Angle w.r.t. mean", 40, -1, -1, false}},
                 {{kDelete, Rule::kDelete},
                  {kProperties, Rule::kProperties},
                  {kEdit, Rule::kEdit},
                  {kReslice, Rule::kReslice},
                  {kDuplicate, Rule::kDuplicate},
                  {kTranslate, Rule::kTranslate},
                  {kAtDistance, Rule::kAtDistance},
                  {kBetween, Rule::kBetween}}) {}

// Writes row only on success. Callers start with row 0, which could be a real row, so they must
// test the result before using it.
bool CImplantsTab::OneSelected(uint32_t& row) const {
  const std::vector<uint32_t> selected = SelectedRows();
  if (selected.size() != 1) return false;
  row = selected[0];
  return true;
}

bool CImplantsTab::Properties() {
  uint32_t row = 0;
  // With no row or several rows selected the pointer stays null, and the return below then skips
  // the dialog.
  IVCylImplant* implant = OneSelected(row) ? state_.GetImplant(row) : nullptr;
  // The dialog rebuilds the mesh and announces the change itself.
  return implant != nullptr &&
         ObjectUiRegistry::Global().EditProperties(*implant, state_.Source(), this);
}

bool CImplantsTab::EditLocation() {
  uint32_t row = 0;
  IVCylImplant* implant = OneSelected(row) ? state_.GetImplant(row) : nullptr;
  // The dialog works on this local location, and state_ receives it only after OK, so Cancel
  // leaves the plan as it was.
  vx::implant::ImplantLocation location;
  // An implant without a reslice is left alone.
  if (implant == nullptr || !location.PresetFrom(*implant)) return false;
  CDlgEditImplantLocation dialog(location, this);
  return dialog.DoModal() == IDOK && state_.EditLocation(row, location);
}

bool CImplantsTab::ChooseReslice() {
  // The button serves several implants too: each gets the chosen reslice.
  const std::vector<uint32_t> selected = SelectedRows();
  if (selected.empty()) return false;
  vx::implant::ResliceForImplantChoice choice;
  CDlgChooseResliceForImplant dialog(choice, this);
  if (dialog.DoModalWith(state_.GetModel()) != IDOK) return false;
  // One choice goes to each selected row in turn. After OK the answer is true whatever the single
  // calls return, so the list is refilled.
  for (uint32_t row : selected) state_.ChooseReslice(row, choice);
  return true;
}

bool CImplantsTab::PlanBetween() {
  const std::vector<uint32_t> selected = SelectedRows();
  // Needs exactly two rows: with one or three selected it returns before a dialog is made.
  if (selected.size() != 2) return false;
  vx::implant::ImplantsBetweenChoice choice;
  CDlgImplantsBetween dialog(choice, this);
  return dialog.DoModalWith(state_.GetModel()) == IDOK && state_.PlanBetween(selected, choice);
}

bool CImplantsTab::PlaceAtDistance() {
  uint32_t row = 0;
  if (!OneSelected(row)) return false;
  vx::implant::ImplantAtDistanceChoice choice;
  CDlgImplantAtDistance dialog(choice, this);
  // The && keeps the order: state_ is asked to place the implant only once the dialog has ended
  // with OK.
  return dialog.DoModalWith(state_.GetModel()) == IDOK && state_.PlaceAtDistance(row, choice);
}

bool CImplantsTab::Translate() {
  uint32_t row = 0;
  if (!OneSelected(row)) return false;
  vx::implant::TranslateImplantChoice choice;
  CDlgTranslateImplant dialog(choice, this);
  return dialog.DoModalWith(state_.GetModel()) == IDOK && state_.Translate(row, choice);
}

void CImplantsTab::OnButton(UINT id) {
  uint32_t row = 0;
  bool changed = true;
  switch (id) {
    case kDelete:
      changed = state_.Delete(SelectedRows());
      break;
    case kProperties:
      changed = Properties();
      break;
    case kEdit:
      changed = EditLocation();
      break;
    case kReslice:
      changed = ChooseReslice();
      break;
    case kBetween:
      changed = PlanBetween();
      break;
    case kAtDistance:
      changed = PlaceAtDistance();
      break;
    case kTranslate:
      changed = Translate();
      break;
    case kDuplicate:
      // Needs no dialog. OneSelected stands first because it sets the row that Duplicate uses.
      changed = OneSelected(row) && state_.Duplicate(row);
      break;
    default:
      // Ids without a case above are passed on, and the return skips the refill below.
      ApplyToAllButton(id);
      return;
  }
  // A cancelled dialog keeps the list and its selection.
  if (changed) Refill();
}
