/*
 * Carries out the buttons of the reslice list. Edit and delete pass the selected rows to the page
 * state and then refill the list, while a cancelled edit, the properties button and every other id
 * return before the refill.
 */
#include "project/ui/CReslicesTab.h"

#include "implant/IVReslice.h"
#include "implant/ui/CDlgLocationDialogs.h"

namespace {

using Rule = DentalPageState::Button;

}  // namespace

CReslicesTab::CReslicesTab(CWnd* parent)
    : CDentalTab(
          kTemplate, parent, "Reslices", kList, DentalPageState::Kind::kReslices,
          {{"Reslices", 60, -1, -1, true},
           {"A", 20, 0, 1, true},
           {"V", 20, 2, 3, true},
           {"Turn Angle", 50, -1, -1, false}},
          {{kEdit, Rule::kEdit}, {kDelete, Rule::kDelete}, {kProperties, Rule::kProperties}}) {}

bool CReslicesTab::Edit() {
  const std::vector<uint32_t> selected = SelectedRows();
  // Row 0 of the selection is read only when exactly one row is selected; with none or several the
  // pointer stays null and Edit returns false.
  IVReslice* reslice = selected.size() == 1 ? state_.GetReslice(selected[0]) : nullptr;
  if (reslice == nullptr) return false;
  vx::implant::ResliceLocation location;
  location.PresetFrom(*reslice);
  CDlgEditResliceLocation dialog(location, this);
  // EditReslice runs only after OK, so Cancel yields false with the reslice as it was.
  return dialog.DoModal() == IDOK && state_.EditReslice(selected[0], location);
}

void CReslicesTab::OnButton(UINT id) {
  switch (id) {
    case kEdit:
      // A cancelled dialog keeps the list and its selection.
      if (!Edit()) return;
      break;
    case kDelete:
      state_.Delete(SelectedRows());
      break;
    case kProperties:
      UpdateButtons();
      return;
    default:
      // "Apply To All:" (the layout holds no shading buttons).
      ApplyToAllButton(id);
      return;
  }
  Refill();
}
