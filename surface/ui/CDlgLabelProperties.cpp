/*
 * Moves a label's properties between the caller's object and the controls. Text, direction and
 * view pass through the data exchange, while size, depth and mask are combo boxes filled on
 * opening and read on OK. Since properties_ is a reference, the caller's object must outlive the
 * dialog and is changed in place.
 */
#include "surface/ui/CDlgLabelProperties.h"

#include "app/ui/HelpLauncher.h"
#include "platform/ui/DataExchange.h"
#include "surface/objects/IVLabel.h"

BEGIN_MESSAGE_MAP(CDlgLabelProperties, CDialog)
ON_BN_CLICKED(CDlgLabelProperties::kHelp, OnHelp)
END_MESSAGE_MAP()

CDlgLabelProperties::CDlgLabelProperties(LabelProperties& properties, CWnd* parent)
    : CDialog(kTemplate, parent), properties_(properties) {}

void CDlgLabelProperties::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kText), textEdit_);
  DDX_Control(exchange, int(kMask), masks_);
  DDX_Control(exchange, int(kSize), sizes_);
  DDX_Control(exchange, int(kDepth), depths_);
  CString text(properties_.text.c_str());
  DDX_Text(exchange, int(kText), text);
  // DDX_Radio stores the zero-based place of the checked button in the group that starts at the
  // given control, so Horizontal gives 0.
  DDX_Radio(exchange, int(kHorizontal), properties_.direction);
  DDX_Radio(exchange, int(kFromTop), properties_.view);
  if (exchange->m_bSaveAndValidate) properties_.text = text.GetString();
}

void CDlgLabelProperties::FillList(CComboBox& list, const std::vector<MString>& texts,
                                   const MString& value) {
  list.ResetContent();
  for (const MString& entry : texts) list.AddString(entry.c_str());
  // The index counts within texts, so it is right only while the combo keeps the order in which
  // entries were added.
  list.SetCurSel(LabelProperties::NearestEntry(texts, value));
}

MString CDlgLabelProperties::Selected(CComboBox& list) {
  MString value;
  const int item = list.GetCurSel();
  // A negative index means that nothing is selected, which is reported as an empty text.
  if (item < 0) return value;
  CString text;
  list.GetLBText(item, text);
  value = text.GetString();
  return value;
}

BOOL CDlgLabelProperties::OnInitDialog() {
  // Runs first because the base call performs the exchange that attaches the control members used
  // below.
  CDialog::OnInitDialog();
  textEdit_.LimitText(IVLabel::kMaxTextLength);
  std::vector<MString> entries;
  for (int k = 0; k < LabelProperties::kSizeEntries; ++k)
    entries.push_back(LabelProperties::SizeEntry(k));
  FillList(sizes_, entries, properties_.size);
  // Emptied for reuse, or the sizes would appear ahead of the depths.
  entries.clear();
  for (int k = 0; k < LabelProperties::kDepthEntries; ++k)
    entries.push_back(LabelProperties::DepthEntry(k));
  FillList(depths_, entries, properties_.depth);
  masks_.ResetContent();
  for (const MString& name : properties_.GetMaskNames()) masks_.AddString(name.c_str());
  masks_.SetCurSel(properties_.GetMaskSelection());
  return TRUE;
}

void CDlgLabelProperties::OnOK() {
  if (!UpdateData(TRUE)) return;
  // The combos are read only after the exchange has succeeded.
  properties_.size = Selected(sizes_);
  properties_.depth = Selected(depths_);
  properties_.SelectMask(masks_.GetCurSel());
  EndDialog(IDOK);
}

void CDlgLabelProperties::OnHelp() { OpenHelpPage(kHelpPage); }
