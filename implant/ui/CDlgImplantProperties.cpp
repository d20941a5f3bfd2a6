/*
 * Runs a modal dialog whose choices live in properties_: a click on a system button or a new type
 * goes there first, and ShowState then rebuilds the lists and the radio group from it. The length
 * list has no handler, so its selection reaches properties_ only in OnOK.
 */
#include "implant/ui/CDlgImplantProperties.h"

#include "foundation/MessageBoxes.h"
#include "platform/ui/DataExchange.h"

using vx::implant::ImplantType;

BEGIN_MESSAGE_MAP(CDlgImplantProperties, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, CDlgImplantProperties::kFirstSystem, CDlgImplantProperties::kLastSystem,
                 OnSystem)
ON_CBN_SELCHANGE(CDlgImplantProperties::kTypes, OnTypeChange)
END_MESSAGE_MAP()

CDlgImplantProperties::CDlgImplantProperties(vx::implant::ImplantProperties& properties,
                                             CWnd* parent)
    : CDialog(kTemplate, parent), properties_(properties) {}

void CDlgImplantProperties::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kTypes), types_);
  DDX_Control(exchange, int(kLengths), lengths_);
  DDX_Control(exchange, int(kTypeBox), typeBox_);
}

// An item's position in a list serves as its index in properties_: OnTypeChange and OnOK pass
// GetCurSel straight back, so the items must stay in the order added here.
void CDlgImplantProperties::ShowState() {
  types_.ResetContent();
  for (const ImplantType& type : properties_.Types()) types_.AddString(type.text);
  types_.SetCurSel(properties_.SelectedType());
  lengths_.ResetContent();
  for (const char* length : properties_.Lengths()) lengths_.AddString(length);
  lengths_.SetCurSel(properties_.SelectedLength());
  // An index past the table checks no button, and kSystemButtons isn't read beyond its end.
  if (properties_.system < vx::implant::kSystemCount) {
    CheckRadioButton(int(kFirstSystem), int(kLastSystem),
                     int(kSystemButtons[properties_.system]));
  }
}

BOOL CDlgImplantProperties::OnInitDialog() {
  CDialog::OnInitDialog();
  properties_.Open();
  ShowState();
  return TRUE;
}

void CDlgImplantProperties::OnSystem(UINT id) {
  for (uint32_t system = 0; system < vx::implant::kSystemCount; ++system) {
    // The ids don't follow the system order, so the index is searched for and not computed as id -
    // kFirstSystem: button 1119 is system 2, button 1121 is system 7.
    if (kSystemButtons[system] != id) continue;
    properties_.SelectSystem(system);
    ShowState();
    return;
  }
}

void CDlgImplantProperties::OnTypeChange() {
  const int item = types_.GetCurSel();
  if (item < 0) return;
  properties_.SelectType(uint32_t(item));
  ShowState();
}

void CDlgImplantProperties::OnOK() {
  if (!UpdateData(TRUE)) return;
  const int item = lengths_.GetCurSel();
  if (item >= 0) properties_.SelectLength(uint32_t(item));
  // With no length selected, Accept isn't called and length_ keeps its value.
  if (item < 0 || !properties_.Accept(length_)) {
    WarningBox("%s", kNoLength);
    GotoDlgCtrl(GetDlgItem(int(properties_.SelectedType() < 0 ? kTypes : kLengths)));
    return;
  }
  EndDialog(IDOK);
}
