/*
 * Collects a quality level and a set of masks, then asks the document for one surface per mask.
 * Clicks on the level and filter controls go to the model at once, whereas the check marks of the
 * masks stay in the list until OK reads them. DoModalFor stores the pointers that the opening and
 * OK steps use.
 */
#include "surface/ui/CDlgCalculate3D.h"

#include "app/ui/HelpLauncher.h"
#include "foundation/MessageBoxes.h"
#include "platform/ui/DataExchange.h"
#include "surface/calculation/IMaskCommands.h"
#include "surface/calculation/MaskChoiceModel.h"
#include "surface/ui/CDlg3DGenerationParameters.h"
#include "surface/ui/MaskCheckList.h"

BEGIN_MESSAGE_MAP(CDlgCalculate3D, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, CDlgCalculate3D::kMedium, CDlgCalculate3D::kHigh, OnLevel)
ON_BN_CLICKED(CDlgCalculate3D::kFiltered, OnFiltered)
ON_BN_CLICKED(CDlgCalculate3D::kOptions, OnOptions)
ON_BN_CLICKED(CDlgCalculate3D::kHelp, OnHelp)
END_MESSAGE_MAP()

CDlgCalculate3D::CDlgCalculate3D(CWnd* parent)
    : CDialog(kTemplate, parent), model_(C3DQualitySettings::SettingsFilePath().c_str()) {}

intptr_t CDlgCalculate3D::DoModalFor(IMaskCommands& document, const MMaskTable& masks) {
  document_ = &document;
  masks_ = &masks;
  return DoModal();
}

void CDlgCalculate3D::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kMasks), list_);
}

BOOL CDlgCalculate3D::OnInitDialog() {
  CDialog::OnInitDialog();
  MString error;
  // A failure here only warns; the dialog still opens with the level the model holds.
  if (!model_.Open(&error)) WarningBox("%s", error.c_str());
  ShowLevel();
  MaskChoiceModel masks;
  if (masks_ != nullptr) masks.Load(*masks_);
  FillMaskList(list_, masks);
  return TRUE;
}

void CDlgCalculate3D::ShowLevel() {
  for (uint32_t level = 0; level < 3; ++level)
    CheckDlgButton(int(kLevelButtons[level]), level == model_.Level() ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(int(kFiltered), model_.Filtered() ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgCalculate3D::OnLevel(UINT id) {
  for (uint32_t level = 0; level < 3; ++level)
    if (kLevelButtons[level] == id) model_.SelectLevel(level);
  // Also refreshes the filter box, whose state belongs to the selected level.
  ShowLevel();
}

void CDlgCalculate3D::OnFiltered() {
  model_.SetFiltered(IsDlgButtonChecked(int(kFiltered)) == BST_CHECKED);
}

void CDlgCalculate3D::OnOptions() {
  MString error;
  // The options dialog works on the same settings file through its own model, so the records must
  // be written before it opens; if that fails, it is not opened.
  if (!model_.BeforeOptions(&error)) {
    WarningBox("%s", error.c_str());
    return;
  }
  CDlg3DGenerationParameters options(this);
  options.SetSettingsFile(model_.Levels().Path().c_str());
  options.SetLevel(model_.Level());
  // Leaving the options without OK keeps the selected level and the marks as they were.
  if (options.DoModal() != IDOK) return;
  model_.AfterOptions(options.GetLevel());
  ShowLevel();
}

void CDlgCalculate3D::OnOK() {
  std::vector<uint16_t> masks;
  MString error;
  if (!model_.Accept(CheckedMasks(list_), &masks, &error)) {
    WarningBox("%s", error.c_str());
    return;
  }
  // Reached only once Accept has filled masks, and the dialog stays open until the last
  // calculation call returns. The level is 0 to 2 for the three buttons, so it fits the byte.
  if (document_ != nullptr)
    for (uint16_t mask : masks) document_->Calculate3D(mask, uint8_t(model_.Level()));
  EndDialog(IDOK);
}

void CDlgCalculate3D::OnHelp() { OpenHelpPage(kHelpPage); }
