/*
 * Keeps one CurveFitParameters in step with the controls. Choosing a set lets ChooseSet propose
 * values, which go out to the spins and edits; OK brings the edits back in and lets Validate
 * decide. OnInitDialog sets up the spins, then fills the combo, then runs OnSetChanged itself,
 * because a selection made by code sends no notification.
 */
#include "cad/ui/CDlgCurveFitParameters.h"

#include <utility>

#include "app/ui/HelpLauncher.h"
#include "foundation/MessageBoxes.h"
#include "platform/ui/DataExchange.h"
#include "surface/polylines/MLayerdBaseGlobal.h"
#include "surface/ui/SetComboFilling.h"

BEGIN_MESSAGE_MAP(CDlgCurveFitParameters, CDialog)
ON_CBN_SELCHANGE(CDlgCurveFitParameters::kSets, OnSetChanged)
ON_BN_CLICKED(CDlgCurveFitParameters::kHelp, OnHelp)
END_MESSAGE_MAP()

CDlgCurveFitParameters::CDlgCurveFitParameters(CWnd* parent) : CDialog(kTemplate, parent) {}

void CDlgCurveFitParameters::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kSets), sets_);
  DDX_Control(exchange, int(kOrderSpin), orderSpin_);
  DDX_Control(exchange, int(kControlPointsSpin), controlPointsSpin_);
  DDX_Text(exchange, int(kOrder), parameters_.order);
  DDX_Text(exchange, int(kControlPoints), parameters_.controlPoints);
  DDX_Check(exchange, int(kClosed), parameters_.closed);
}

BOOL CDlgCurveFitParameters::OnInitDialog() {
  CDialog::OnInitDialog();
  for (auto [spin, edit] :
       {std::pair{&orderSpin_, kOrder}, std::pair{&controlPointsSpin_, kControlPoints}}) {
    // UDS_SETBUDDYINT makes each spin write its position into the edit that SetBuddy pairs it
    // with.
    spin->ModifyStyle(0, UDS_SETBUDDYINT);
    spin->SetBuddy(GetDlgItem(int(edit)));
  }
  controlPointsSpin_.SetRange32(parameters_.controlPointsMin, parameters_.controlPointsMax);
  controlPointsSpin_.SetPos(parameters_.controlPointsMin);
  orderSpin_.SetRange32(parameters_.orderMin, parameters_.orderMax);
  orderSpin_.SetPos(parameters_.orderMin);
  set_combo::CreatePictures(sets_);
  set_combo::Fill(sets_, model_, database_);
  OnSetChanged();
  return TRUE;
}

void CDlgCurveFitParameters::OnSetChanged() {
  const char* remark = parameters_.ChooseSet(MLayerdBaseGlobal::From(database_.GetObject()),
                                             set_combo::SelectedSet(sets_));
  SetDlgItemText(int(kRemarks), remark);
  // An unusable set changes the remark only; spins and edits keep their former contents.
  if (parameters_.status != CurveFitParameters::kUsable) return;
  // Ranges come before positions, since an up-down control clamps a position to the range it has.
  controlPointsSpin_.SetRange32(parameters_.controlPointsMin, parameters_.controlPointsMax);
  orderSpin_.SetRange32(parameters_.orderMin, parameters_.orderMax);
  controlPointsSpin_.SetPos(parameters_.controlPoints);
  orderSpin_.SetPos(parameters_.order);
  UpdateData(FALSE);
}

void CDlgCurveFitParameters::OnOK() {
  if (!UpdateData(TRUE)) return;
  MString warning;
  FitField field = FitField::kNone;
  // UpdateData has already put the typed values into parameters_, so GetParameters returns them
  // even when they are refused; rely on it after IDOK only.
  if (!parameters_.Validate(&warning, &field)) {
    WarningBox("%s", warning.c_str());
    const UINT focus = field == FitField::kOrder           ? kOrder
                       : field == FitField::kControlPoints ? kControlPoints
                                                           : 0;
    if (focus != 0) GotoDlgCtrl(GetDlgItem(int(focus)));
    return;
  }
  setIndex_ = set_combo::SelectedSet(sets_);
  EndDialog(IDOK);
}

void CDlgCurveFitParameters::OnHelp() { OpenHelpPage(kHelpPage); }
