/*
 * Carries the calculation values of the conversion's format set into the dialog and back. Each
 * activation goes through Show, which loads the values, fills the controls and then sets which
 * fields are enabled. Finish runs the other way: the controls are read into values_, the two
 * integer members are copied in, and MLyrParamPages takes the result together with the format set.
 * Until then edits live in the controls and this page's members.
 */
#include "rapid/ui/CPageLyrContourParams2.h"

#include "app/ui/HelpLauncher.h"
#include "app/ui/NumericEdits.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"

namespace {

constexpr int kDecimals = 4;

}  // namespace

IMPLEMENT_DYNAMIC(CPageLyrContourParams2, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageLyrContourParams2, CPropertyPage)
ON_BN_CLICKED(CPageLyrContourParams2::kUseFilter, OnUseFilter)
ON_BN_CLICKED(CPageLyrContourParams2::kRestoreDefaults, OnRestoreDefaults)
ON_BN_CLICKED(CPageLyrContourParams2::kHelp, OnHelp)
END_MESSAGE_MAP()

CPageLyrContourParams2::CPageLyrContourParams2(MConversionRequest& conversion)
    : CPropertyPage(kTemplate), conversion_(conversion) {}

// One table serves both directions: UpdateData(FALSE) writes the members to the controls and
// UpdateData(TRUE) reads them back. The filter flag and the resolution pass through separate int
// members, so code that fills or uses values_ has to copy those two itself.
void CPageLyrContourParams2::DoDataExchange(CDataExchange* exchange) {
  CPropertyPage::DoDataExchange(exchange);
  DDX_FloatEdit(exchange, kHatchX, values_.hatchX, kDecimals);
  DDX_FloatEdit(exchange, kHatchY, values_.hatchY, kDecimals);
  DDX_FloatEdit(exchange, kHatchXColour, values_.hatchXColour, kDecimals);
  DDX_FloatEdit(exchange, kHatchYColour, values_.hatchYColour, kDecimals);
  DDX_FloatEdit(exchange, kThickness, values_.layerThickness, kDecimals);
  DDX_Text(exchange, kResolution, resolution_);
  DDX_FloatEdit(exchange, kLayerHeight, values_.layerHeight, kDecimals);
  DDX_FloatEdit(exchange, kScale, values_.scale, kDecimals);
  DDX_Check(exchange, kUseFilter, useFilter_);
  DDX_FloatEdit(exchange, kContraction, values_.contractionLength, kDecimals);
  DDX_FloatEdit(exchange, kOutOfLine, values_.outOfLineDistance, kDecimals);
  DDX_FloatEdit(exchange, kInner, values_.minInnerContourLength, kDecimals);
  DDX_FloatEdit(exchange, kAll, values_.minContourLength, kDecimals);
}

void CPageLyrContourParams2::Show() {
  values_ = MLyrParamPages::LoadCalculation(conversion_.format, uint32_t(conversion_.outputKind));
  useFilter_ = values_.useFilter ? 1 : 0;
  resolution_ = values_.sliceResolution;
  // The controls must be filled before EnableFields runs, because it takes the filter state from
  // the check box and not from useFilter_.
  UpdateData(FALSE);
  EnableFields();
}

// Two sources decide here: the output kind governs resolution and both hatch pairs, while the
// check box governs the four filter lengths. Thickness, layer height and scale are not in the
// table, so their enabled state is left alone.
void CPageLyrContourParams2::EnableFields() {
  const MLyrParamPages::CalculationFields fields =
      MLyrParamPages::CalculationFieldsOf(uint32_t(conversion_.outputKind));
  const bool filters = IsDlgButtonChecked(kUseFilter) != 0;
  const struct {
    int id;
    bool on;
  } controls[] = {
      {kResolution, fields.resolution}, {kHatchX, fields.hatch},
      {kHatchY, fields.hatch},          {kHatchXColour, fields.colourHatch},
      {kHatchYColour, fields.colourHatch}, {kContraction, filters},
      {kOutOfLine, filters},            {kInner, filters},
      {kAll, filters},
  };
  for (const auto& control : controls) {
    if (CWnd* window = GetDlgItem(control.id)) window->EnableWindow(control.on ? TRUE : FALSE);
  }
}

// The values are loaded again on each activation, since an earlier page can have changed the
// output kind. Edits left here without Finish are replaced by that load.
BOOL CPageLyrContourParams2::OnSetActive() {
  if (GetSheet() != nullptr) GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  Show();
  return CPropertyPage::OnSetActive();
}

void CPageLyrContourParams2::OnUseFilter() { EnableFields(); }

void CPageLyrContourParams2::OnRestoreDefaults() {
  conversion_.RestoreDefaults();
  Show();
}

void CPageLyrContourParams2::OnHelp() { OpenHelpPage("page_lyr_params2.htm"); }

BOOL CPageLyrContourParams2::OnWizardFinish() {
  // A failed exchange stops before anything is handed on, and FALSE keeps the wizard open.
  if (!UpdateData(TRUE)) return FALSE;
  values_.useFilter = useFilter_ != 0;
  values_.sliceResolution = resolution_;
  return MLyrParamPages::FinishCalculation(values_, uint32_t(conversion_.outputKind),
                                           conversion_.format)
             ? TRUE
             : FALSE;
}
