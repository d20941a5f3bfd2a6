/*
 * Three modal dialogs edit values that the caller owns, through references. On OK,
 * UpdateData(TRUE) runs DoDataExchange, which moves the control contents into those values, then
 * the values' own Check decides, and EndDialog(IDOK) follows only when both succeed. A refused
 * check goes through Checked, which shows the message and sets the focus, and the dialog stays
 * open.
 */
#include "implant/ui/CDlgLocationDialogs.h"

#include <cmath>

#include "foundation/MessageBoxes.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/DataExchange.h"

using vx::implant::PlanningField;

namespace {

// The check's message, and the focus on `control` → false when the check failed.
bool Checked(CDialog& dialog, bool accepted, const MString& error, UINT control) {
  if (accepted) return true;
  WarningBox("%s", error.c_str());
  dialog.GotoDlgCtrl(dialog.GetDlgItem(int(control)));
  return false;
}

// An empty list gets no selection, so GetCurSel later gives -1 for it.
void Fill(CComboBox& list, const std::vector<MString>& names) {
  list.ResetContent();
  for (const MString& name : names) list.AddString(name.c_str());
  if (names.empty()) {
    list.EnableWindow(FALSE);
  } else {
    list.SetCurSel(0);
  }
}

}  // namespace

intptr_t CDlgChooseResliceForImplant::DoModalWith(const MHandle<MCadModel>& model) {
  // OnInitDialog runs inside DoModal and reads model_, so the handle must be set first; the
  // release afterwards keeps the dialog object from holding its share longer than the run.
  model_ = model;
  const intptr_t result = DoModal();
  model_.Release();
  return result;
}

void CDlgChooseResliceForImplant::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kReslices), reslices_);
  DDX_Control(exchange, int(kPolylines), polylines_);
  // The id names the first button of the group and the value is the position within it: 1350 gives
  // 0, 1351 gives 1, 1352 gives 2.
  DDX_Radio(exchange, int(kExisting), choice_.choice);
  DDX_Text(exchange, int(kAngle), choice_.angle);
}

BOOL CDlgChooseResliceForImplant::OnInitDialog() {
  CDialog::OnInitDialog();
  const MCadModel* model = model_.GetPtr();
  Fill(reslices_, model != nullptr ? vx::implant::ResliceNames(*model) : std::vector<MString>());
  Fill(polylines_,
       model != nullptr ? vx::implant::DentalPolylineNames(*model) : std::vector<MString>());
  return TRUE;
}

void CDlgChooseResliceForImplant::OnOK() {
  if (!UpdateData(TRUE)) return;
  MString error;
  // Checked takes error by reference and reads it only after Check has run, whichever argument is
  // evaluated first.
  if (!Checked(*this, choice_.Check(&error, nullptr), error, kAngle)) return;
  choice_.polylineIndex = polylines_.GetCurSel();
  choice_.resliceIndex = reslices_.GetCurSel();
  EndDialog(IDOK);
}

void CDlgEditImplantLocation::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kInPlaneSpin), inPlaneSpin_);
  DDX_Control(exchange, int(kCrossSpin), crossSpin_);
  DDX_Text(exchange, int(kCrossTilt), location_.crossTilt);
  DDX_Text(exchange, int(kInPlaneTilt), location_.inPlaneTilt);
  DDX_Text(exchange, int(kTurn), location_.turn);
}

BOOL CDlgEditImplantLocation::OnInitDialog() {
  CDialog::OnInitDialog();
  inPlaneSpin_.SetBuddy(GetDlgItem(int(kInPlaneTilt)));
  crossSpin_.SetBuddy(GetDlgItem(int(kCrossTilt)));
  return TRUE;
}

void CDlgEditImplantLocation::OnOK() {
  if (!UpdateData(TRUE)) return;
  MString error;
  PlanningField field = PlanningField::kNone;
  const bool accepted = location_.Check(&error, &field);
  // Only kCrossTilt leads to its own field; any other value, kNone included, puts the focus on the
  // in-plane tilt.
  if (!Checked(*this, accepted, error,
               field == PlanningField::kCrossTilt ? kCrossTilt : kInPlaneTilt)) {
    return;
  }
  EndDialog(IDOK);
}

void CDlgEditResliceLocation::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kSpin), spin_);
  DDX_Text(exchange, int(kTurn), location_.turn);
}

BOOL CDlgEditResliceLocation::OnInitDialog() {
  CDialog::OnInitDialog();
  // With this style the spin writes its position into the buddy field as text, which is why the
  // exchange is repeated at the end.
  spin_.ModifyStyle(0, UDS_SETBUDDYINT);
  spin_.SetBuddy(GetDlgItem(int(kTurn)));
  spin_.SetRange32(kLowest, kHighest);
  const float turn = location_.turn;
  // The range is symmetric, so one comparison covers both ends. A turn of 12.6 starts the spin at
  // 13; 120, a NaN or an infinity starts it at 0 and never reaches lround, whose result would be
  // unspecified for a value it can't represent.
  spin_.SetPos(std::isfinite(turn) && std::fabs(turn) <= float(kHighest) ? int(std::lround(turn))
                                                                          : 0);
  // The spin may have written its position: the field shows the turn as given.
  UpdateData(FALSE);
  return TRUE;
}

void CDlgEditResliceLocation::OnOK() {
  if (!UpdateData(TRUE)) return;
  MString error;
  if (!Checked(*this, location_.Check(&error, nullptr), error, kTurn)) return;
  EndDialog(IDOK);
}
