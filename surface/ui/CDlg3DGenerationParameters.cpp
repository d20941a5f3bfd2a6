/*
 * Edits one quality level at a time: fields_ is the copy exchanged with the controls, while model_
 * keeps the levels and knows which one is shown. Values travel from the controls to fields_
 * through UpdateData(TRUE), and reach the model only if that succeeds. After a change of level the
 * path runs the other way, through ShowLevel.
 */
#include "surface/ui/CDlg3DGenerationParameters.h"

#include <cstdint>

#include "app/ui/HelpLauncher.h"
#include "foundation/MessageBoxes.h"
#include "platform/ui/DataExchange.h"

// The button ids do not follow level order: Medium is 1108, Low 1109 and High 1110, so the range
// from kMedium to kHigh covers all three.
BEGIN_MESSAGE_MAP(CDlg3DGenerationParameters, CDialog)
ON_CONTROL_RANGE(BN_CLICKED, CDlg3DGenerationParameters::kMedium, CDlg3DGenerationParameters::kHigh,
                 OnLevel)
ON_BN_CLICKED(CDlg3DGenerationParameters::kReduction, OnReduction)
ON_BN_CLICKED(CDlg3DGenerationParameters::kHelp, OnHelp)
END_MESSAGE_MAP()

CDlg3DGenerationParameters::CDlg3DGenerationParameters(CWnd* parent)
    : CDialog(kTemplate, parent), model_(C3DQualitySettings::SettingsFilePath().c_str()) {}

void CDlg3DGenerationParameters::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Text(exchange, int(kXyResolution), fields_.xyResolution);
  DDV_MinMaxInt(exchange, fields_.xyResolution, QualityLevels::kMinResolution,
                QualityLevels::kMaxResolution);
  DDX_Text(exchange, int(kZResolution), fields_.zResolution);
  DDV_MinMaxInt(exchange, fields_.zResolution, QualityLevels::kMinResolution,
                QualityLevels::kMaxResolution);
  DDX_Check(exchange, int(kReduction), fields_.reduction);
  DDX_Text(exchange, int(kTolerance), fields_.tolerance);
  // Checked only when saving, so showing a level does not prompt. HasFailed keeps this prompt from
  // following the message of a range check that failed above.
  if (exchange->m_bSaveAndValidate && !exchange->HasFailed() &&
      !QualityLevels::IsToleranceValid(fields_.tolerance)) {
    WarningBox("%s", QualityLevels::kTolerancePrompt);
    exchange->Fail();
  }
  DDX_Text(exchange, int(kIterations), fields_.iterations);
  DDV_MinMaxInt(exchange, fields_.iterations, 1, INT32_MAX);
  DDX_Text(exchange, int(kAngle), fields_.angle);
  DDV_MinMaxInt(exchange, fields_.angle, 1, QualityLevels::kMaxAngle);
  DDX_Text(exchange, int(kBufferSize), fields_.bufferSize);
  DDV_MinMaxInt(exchange, fields_.bufferSize, 1, INT32_MAX);
}

BOOL CDlg3DGenerationParameters::OnInitDialog() {
  CDialog::OnInitDialog();
  model_.Open(level_);
  ShowLevel();
  return TRUE;
}

void CDlg3DGenerationParameters::ShowLevel() {
  fields_ = model_.Shown();
  UpdateData(FALSE);
  for (uint32_t level = 0; level < 3; ++level)
    CheckDlgButton(int(kLevelButtons[level]), level == model_.Level() ? BST_CHECKED : BST_UNCHECKED);
  // Must come after UpdateData(FALSE), because the enabling is read from the check box and not
  // from fields_.
  ApplyEnabling();
}

void CDlg3DGenerationParameters::ApplyEnabling() {
  const BOOL on = IsDlgButtonChecked(int(kReduction)) == BST_CHECKED;
  for (UINT id : {kTolerance, kIterations, kAngle, kBufferSize})
    if (CWnd* edit = GetDlgItem(int(id))) edit->EnableWindow(on);
}

void CDlg3DGenerationParameters::OnLevel(UINT id) {
  uint32_t chosen = 0;
  while (chosen < 3 && kLevelButtons[chosen] != id) ++chosen;
  // An id that is no level button leaves chosen at 3. A click on the level already shown also ends
  // here, so values typed but not stored stay in the edits.
  if (chosen == 3 || chosen == model_.Level()) return;
  if (!UpdateData(TRUE)) {
    // The click has already moved the mark, so a refused change has to set it back to the level
    // the model still holds.
    for (uint32_t level = 0; level < 3; ++level)
      CheckDlgButton(int(kLevelButtons[level]),
                     level == model_.Level() ? BST_CHECKED : BST_UNCHECKED);
    return;
  }
  // fields_ still holds the values of the level being left; ShowLevel then overwrites it with
  // those of the new level.
  model_.ChangeLevel(chosen, fields_);
  ShowLevel();
}

void CDlg3DGenerationParameters::OnReduction() { ApplyEnabling(); }

void CDlg3DGenerationParameters::OnOK() {
  if (!UpdateData(TRUE)) return;
  MString error;
  if (!model_.Accept(fields_, &error)) {
    WarningBox("%s", error.c_str());
    return;
  }
  // Set only after Accept succeeds, so after a Cancel GetLevel still returns the level given
  // before opening.
  level_ = model_.Level();
  EndDialog(IDOK);
}

void CDlg3DGenerationParameters::OnHelp() { OpenHelpPage(kHelpPage); }
