/*
 * Runs the choice of a polyline set and of the order, control points and closing for two
 * directions around one SurfaceFitParameters. OnSetChanged carries the values that ChooseSet
 * proposes to the spins and edits; OnOK reads the edits back and closes only if Validate agrees.
 * The set index is stored at that last step, so GetChosenSet stays kNoSet until an accepted OK.
 */
#include "cad/ui/CDlgSurfaceFitParameters.h"

#include <utility>

#include "app/ui/HelpLauncher.h"
#include "foundation/MessageBoxes.h"
#include "platform/ui/DataExchange.h"
#include "surface/polylines/MLayerdBaseGlobal.h"
#include "surface/ui/SetComboFilling.h"

BEGIN_MESSAGE_MAP(CDlgSurfaceFitParameters, CDialog)
ON_CBN_SELCHANGE(CDlgSurfaceFitParameters::kSets, OnSetChanged)
ON_BN_CLICKED(CDlgSurfaceFitParameters::kHelp, OnHelp)
END_MESSAGE_MAP()

CDlgSurfaceFitParameters::CDlgSurfaceFitParameters(CWnd* parent) : CDialog(kTemplate, parent) {}

void CDlgSurfaceFitParameters::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kSets), sets_);
  DDX_Control(exchange, int(kUOrderSpin), uOrderSpin_);
  DDX_Control(exchange, int(kUControlPointsSpin), uControlPointsSpin_);
  DDX_Control(exchange, int(kVOrderSpin), vOrderSpin_);
  DDX_Control(exchange, int(kVControlPointsSpin), vControlPointsSpin_);
  DDX_Check(exchange, int(kUClosed), parameters_.uClosed);
  DDX_Check(exchange, int(kVClosed), parameters_.vClosed);
  DDX_Text(exchange, int(kUControlPoints), parameters_.uControlPoints);
  DDX_Text(exchange, int(kVControlPoints), parameters_.vControlPoints);
  DDX_Text(exchange, int(kUOrder), parameters_.uOrder);
  DDX_Text(exchange, int(kVOrder), parameters_.vOrder);
}

BOOL CDlgSurfaceFitParameters::OnInitDialog() {
  CDialog::OnInitDialog();
  // The buddy link needs the spins attached, which the base OnInitDialog has done through
  // DoDataExchange.
  for (auto [spin, edit] :
       {std::pair{&uOrderSpin_, kUOrder}, std::pair{&uControlPointsSpin_, kUControlPoints},
        std::pair{&vOrderSpin_, kVOrder}, std::pair{&vControlPointsSpin_, kVControlPoints}}) {
    spin->ModifyStyle(0, UDS_SETBUDDYINT);
    spin->SetBuddy(GetDlgItem(int(edit)));
  }
  set_combo::CreatePictures(sets_);
  set_combo::Fill(sets_, model_, database_);
  // Filling the combo by code sends no CBN_SELCHANGE, so the first set is checked by this direct
  // call.
  OnSetChanged();
  return TRUE;
}

void CDlgSurfaceFitParameters::OnSetChanged() {
  const char* remark = parameters_.ChooseSet(MLayerdBaseGlobal::From(database_.GetObject()),
                                             set_combo::SelectedSet(sets_));
  SetDlgItemText(int(kRemarks), remark);
  if (parameters_.status != SurfaceFitParameters::kUsable) return;
  const SurfaceFitParameters& p = parameters_;
  // All four ranges go in first: a position outside the range a spin still has would be clamped.
  uControlPointsSpin_.SetRange32(p.uControlPointsMin, p.uControlPointsMax);
  vControlPointsSpin_.SetRange32(p.vControlPointsMin, p.vControlPointsMax);
  uOrderSpin_.SetRange32(p.uOrderMin, p.uOrderMax);
  vOrderSpin_.SetRange32(p.vOrderMin, p.vOrderMax);
  uControlPointsSpin_.SetPos(p.uControlPoints);
  vControlPointsSpin_.SetPos(p.vControlPoints);
  uOrderSpin_.SetPos(p.uOrder);
  vOrderSpin_.SetPos(p.vOrder);
  // Writes the edits from parameters_ and also the two Closed boxes, which have no spin to update
  // them.
  UpdateData(FALSE);
}

void CDlgSurfaceFitParameters::OnOK() {
  // False means an edit's text did not convert; the dialog stays open and nothing is validated.
  if (!UpdateData(TRUE)) return;
  MString warning;
  FitField field = FitField::kNone;
  if (!parameters_.Validate(&warning, &field)) {
    WarningBox("%s", warning.c_str());
    UINT focus = 0;
    switch (field) {
      case FitField::kUOrder:
        focus = kUOrder;
        break;
      case FitField::kUControlPoints:
        focus = kUControlPoints;
        break;
      case FitField::kVOrder:
        focus = kVOrder;
        break;
      case FitField::kVControlPoints:
        focus = kVControlPoints;
        break;
      // A refusal tied to no single edit leaves the focus where it is.
      default:
        break;
    }
    if (focus != 0) GotoDlgCtrl(GetDlgItem(int(focus)));
    return;
  }
  setIndex_ = set_combo::SelectedSet(sets_);
  EndDialog(IDOK);
}

void CDlgSurfaceFitParameters::OnHelp() { OpenHelpPage(kHelpPage); }
