/*
 * The three polyline dialogs add their own controls to the exchange of CDlgPolylineChoice, whose
 * OnOK then runs the check and asks ControlOf where the focus goes. The settings dialog works
 * apart from them: it exchanges raw texts and converts them to values only in its own OnOK.
 */
#include "implant/ui/CDlgPlanningDialogs.h"

#include "foundation/MessageBoxes.h"
#include "platform/ui/DataExchange.h"

using vx::implant::PlanningField;

void CDlgImplantsBetween::DoDataExchange(CDataExchange* exchange) {
  CDlgPolylineChoice::DoDataExchange(exchange);
  DDX_Text(exchange, int(kCount), choice_.implantCount);
  DDX_Text(exchange, int(kDistance), choice_.minDistance);
  DDX_Radio(exchange, int(kParallel), choice_.orientationChoice);
  // The value counts positions in the group, not ids: kCopyParameters (1019) is 0 and
  // kDefaultParameters (1018) is 1.
  DDX_Radio(exchange, int(kCopyParameters), choice_.parameterChoice);
}

UINT CDlgImplantsBetween::ControlOf(PlanningField field) const {
  return field == PlanningField::kCount ? kCount : kDistance;
}

BOOL CDlgImplantAtDistance::OnInitDialog() {
  CDlgPolylineChoice::OnInitDialog();
  // Decided once, from the orientation the caller preset; no handler here changes it while the
  // dialog is open.
  if (choice_.orientationChoice == vx::implant::kVertical)
    GetDlgItem(int(kParallel))->EnableWindow(FALSE);
  return TRUE;
}

void CDlgImplantAtDistance::DoDataExchange(CDataExchange* exchange) {
  CDlgPolylineChoice::DoDataExchange(exchange);
  DDX_Text(exchange, int(kDistance), choice_.distance);
  DDX_Radio(exchange, int(kLeft), choice_.side);
  DDX_Radio(exchange, int(kParallel), choice_.orientationChoice);
  DDX_Radio(exchange, int(kCopyParameters), choice_.parameterChoice);
}

void CDlgTranslateImplant::DoDataExchange(CDataExchange* exchange) {
  CDlgPolylineChoice::DoDataExchange(exchange);
  DDX_Text(exchange, int(kDistance), choice_.distance);
  DDX_Radio(exchange, int(kLeft), choice_.side);
}

CDlgDentalPolylineProperties::CDlgDentalPolylineProperties(IVDentalPolyline::Settings& settings,
                                                           CWnd* parent)
    : CDialog(kTemplate, parent), settings_(settings) {
  // Filled before the window exists, so that the first exchange, run as the dialog opens, has
  // texts to show.
  texts_.From(settings);
}

void CDlgDentalPolylineProperties::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  struct Field {
    UINT id;
    // Being a reference, it lets an assignment through the const loop variable below still reach
    // the member of texts_.
    std::string& text;
  };
  for (const Field& field : {Field{kReformatStep, texts_.reformatStep}, Field{kWidth, texts_.width},
                             Field{kSideCount, texts_.sideCount},
                             Field{kSideSpacing, texts_.sideSpacing}}) {
    CString text(field.text.c_str());
    DDX_Text(exchange, int(field.id), text);
    // The exchange runs in both directions; only when saving does the edited text go back into
    // texts_.
    if (exchange->m_bSaveAndValidate) field.text = text.GetString();
  }
}

void CDlgDentalPolylineProperties::OnOK() {
  if (!UpdateData(TRUE)) return;
  MString error;
  PlanningField field = PlanningField::kNone;
  if (!texts_.To(settings_, &error, &field)) {
    WarningBox("%s", error.c_str());
    // A field that matches none of the three named here, kNone included, leads to the spacing.
    const UINT focus = field == PlanningField::kReformatStep ? kReformatStep
                       : field == PlanningField::kWidth      ? kWidth
                       : field == PlanningField::kSideCount  ? kSideCount
                                                             : kSideSpacing;
    GotoDlgCtrl(GetDlgItem(int(focus)));
    return;
  }
  EndDialog(IDOK);
}
