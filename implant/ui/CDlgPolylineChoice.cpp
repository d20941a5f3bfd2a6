/*
 * The model is held for one run: DoModalWith stores it, OnInitDialog lists its polylines, and OnOK
 * goes from the data exchange to Check and then SetPolylineIndex, both supplied by the derived
 * class.
 */
#include "implant/ui/CDlgPolylineChoice.h"

#include "foundation/MessageBoxes.h"
#include "platform/ui/DataExchange.h"

CDlgPolylineChoice::CDlgPolylineChoice(UINT templateId, CWnd* parent)
    : CDialog(templateId, parent) {}

intptr_t CDlgPolylineChoice::DoModalWith(const MHandle<MCadModel>& model) {
  model_ = model;
  // The qualified name is needed: a plain DoModal() would call the override below and return -1
  // without a window.
  const intptr_t result = CDialog::DoModal();
  model_.Release();
  return result;
}

intptr_t CDlgPolylineChoice::DoModal() { return -1; }

void CDlgPolylineChoice::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kPolylines), polylines_);
}

BOOL CDlgPolylineChoice::OnInitDialog() {
  CDialog::OnInitDialog();
  polylines_.ResetContent();
  if (const MCadModel* model = model_.GetPtr()) {
    for (const MString& name : vx::implant::DentalPolylineNames(*model))
      polylines_.AddString(name.c_str());
  }
  if (polylines_.GetCount() > 0) polylines_.SetCurSel(0);
  return TRUE;
}

UINT CDlgPolylineChoice::ControlOf(vx::implant::PlanningField) const { return kDistance; }

void CDlgPolylineChoice::OnOK() {
  if (!UpdateData(TRUE)) return;
  MString error;
  vx::implant::PlanningField field = vx::implant::PlanningField::kNone;
  if (!Check(&error, &field)) {
    WarningBox("%s", error.c_str());
    GotoDlgCtrl(GetDlgItem(int(ControlOf(field))));
    return;
  }
  // Reached only after Check has accepted the values; an empty list gives -1.
  SetPolylineIndex(polylines_.GetCurSel());
  EndDialog(IDOK);
}
