/*
 * Shows and collects the support parameters for the chosen output type. Show loads the values from
 * the wizard state, copies those that need int members, fills the controls and then enables the
 * fields that apply. Finish reads the controls, copies the int members back and leaves the checks
 * to the state. Restoring defaults changes the state first and then runs the same Show, so both
 * ways of filling the page behave alike.
 */
#include "rapid/ui/CPagePyloParams.h"

#include "app/ui/HelpLauncher.h"
#include "app/ui/NumericEdits.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"

namespace {

constexpr int kDecimals = 4;

}  // namespace

IMPLEMENT_DYNAMIC(CPagePyloParams, CPropertyPage)

BEGIN_MESSAGE_MAP(CPagePyloParams, CPropertyPage)
ON_BN_CLICKED(CPagePyloParams::kEndLayerHeight, OnHeightChoice)
ON_BN_CLICKED(CPagePyloParams::kFullHeight, OnHeightChoice)
ON_BN_CLICKED(CPagePyloParams::kRestoreDefaults, OnRestoreDefaults)
ON_BN_CLICKED(CPagePyloParams::kHelp, OnHelp)
END_MESSAGE_MAP()

CPagePyloParams::CPagePyloParams(MPyloWizard& state, MPyloParams& params)
    : CPropertyPage(kTemplate), state_(state), params_(params) {}

void CPagePyloParams::DoDataExchange(CDataExchange* exchange) {
  CPropertyPage::DoDataExchange(exchange);
  DDX_FloatEdit(exchange, kXHatch, values_.xHatch, kDecimals);
  DDX_FloatEdit(exchange, kYHatch, values_.yHatch, kDecimals);
  DDX_Text(exchange, kStraightLayers, straightLayers_);
  // The range check follows its own field's exchange directly, so a refusal concerns that field.
  // It also makes the later cast to uint16_t lossless: 65535 passes, while 65536 is refused here
  // and would otherwise become 0.
  DDV_MinMaxInt(exchange, straightLayers_, 0, UINT16_MAX);
  DDX_FloatEdit(exchange, kPerforationLength, values_.perforationLength, kDecimals);
  DDX_FloatEdit(exchange, kPerforationAngle, values_.perforationAngle, kDecimals);
  DDX_Check(exchange, kPerforatedBorders, borders_);
  DDX_FloatEdit(exchange, kAngle, values_.supportAngle, kDecimals);
  DDX_FloatEdit(exchange, kBaseHeight, values_.baseHeight, kDecimals);
  // The exchange names the first button of the group and gives a position: 0 for the end layer
  // height, 1 for the next button, full height.
  DDX_Radio(exchange, kEndLayerHeight, heightChoice_);
  DDX_FloatEdit(exchange, kEndHeight, values_.endHeight, kDecimals);
  DDX_FloatEdit(exchange, kXyOffset, values_.xyOffset, kDecimals);
  DDX_FloatEdit(exchange, kConnectionLength, values_.connectionLength, kDecimals);
}

void CPagePyloParams::Show() {
  values_ = state_.Load();
  borders_ = values_.perforatedBorders ? 1 : 0;
  heightChoice_ = values_.fullHeight ? 1 : 0;
  straightLayers_ = values_.straightLayers;
  // The format name is display only and stands outside the exchange, so it has to be set here on
  // each load.
  SetDlgItemText(kFormat, MPyloWizard::FormatName(params_.outputType));
  UpdateData(FALSE);
  // Comes after UpdateData(FALSE), because the end height field follows the radio button's state
  // in the window.
  EnableFields();
}

// Most entries follow the output type, but the end height follows the radio button. Disabling only
// blocks input: the exchange has no conditions, so the values of disabled fields are still read at
// Finish.
void CPagePyloParams::EnableFields() {
  const MPyloWizard::Fields fields = MPyloWizard::EnabledFields(params_.outputType);
  const struct {
    int id;
    bool on;
  } controls[] = {
      {kXHatch, fields.xHatch},
      {kYHatch, fields.yHatch},
      {kPerforationLength, fields.perforationLength},
      {kPerforationAngle, fields.perforationAngle},
      {kPerforatedBorders, fields.perforatedBorders},
      {kConnectionLength, fields.connectionLength},
      {kStraightLayers, fields.straightLayers},
      {kEndHeight, IsDlgButtonChecked(kEndLayerHeight) != 0},
  };
  for (const auto& control : controls) {
    if (CWnd* window = GetDlgItem(control.id)) window->EnableWindow(control.on ? TRUE : FALSE);
  }
}

// Loading on each activation picks up an output type changed on the file page, and drops edits
// made here before going back.
BOOL CPagePyloParams::OnSetActive() {
  if (GetSheet() != nullptr) GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  Show();
  return CPropertyPage::OnSetActive();
}

void CPagePyloParams::OnHeightChoice() { EnableFields(); }

void CPagePyloParams::OnRestoreDefaults() {
  state_.RestoreDefaults();
  Show();
}

void CPagePyloParams::OnHelp() { OpenHelpPage("page_pylo_params.htm"); }

BOOL CPagePyloParams::OnWizardFinish() {
  if (!UpdateData(TRUE)) return FALSE;
  values_.perforatedBorders = borders_ != 0;
  // Only position 1 counts as full height, so a group with no button chosen (-1) is taken as end
  // layer height.
  values_.fullHeight = heightChoice_ == 1;
  values_.straightLayers = uint16_t(straightLayers_);
  if (!state_.Finish(values_)) {
    // Puts the cursor in the end height field when that value explains the refusal: with a base
    // height of 5, an end height of 5 qualifies and 5.1 does not. The negated comparison also
    // covers a value that is not a number. Other refusals leave the focus alone.
    if (!values_.fullHeight && !(values_.endHeight > values_.baseHeight)) {
      if (CWnd* field = GetDlgItem(kEndHeight)) field->SetFocus();
    }
    return FALSE;
  }
  return TRUE;
}
