/*
 * Edits the surface set of the conversion: slice range, resolutions and triangle reduction.
 * Activation loads the values from the set and fills the controls, and Finish reads them back and
 * hands them to MLyrParamPages with the same set. In between, the handlers only change what the
 * controls show or allow.
 */
#include "rapid/ui/CPageLyrSTLParams.h"

#include "app/ui/HelpLauncher.h"
#include "app/ui/NumericEdits.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"

namespace {

constexpr int kDecimals = 4;

}  // namespace

IMPLEMENT_DYNAMIC(CPageLyrSTLParams, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageLyrSTLParams, CPropertyPage)
ON_BN_CLICKED(CPageLyrSTLParams::kReduce, OnReduce)
ON_BN_CLICKED(CPageLyrSTLParams::kReset, OnReset)
ON_BN_CLICKED(CPageLyrSTLParams::kHelp, OnHelp)
END_MESSAGE_MAP()

CPageLyrSTLParams::CPageLyrSTLParams(MConversionRequest& conversion)
    : CPropertyPage(kTemplate), conversion_(conversion) {}

// The two check boxes use int members beside values_. Activation copies them out of values_ and
// Finish copies them back, so a new check box needs both steps.
void CPageLyrSTLParams::DoDataExchange(CDataExchange* exchange) {
  CPropertyPage::DoDataExchange(exchange);
  DDX_Check(exchange, kAutoTranslate, autoTranslate_);
  DDX_FloatEdit(exchange, kFirst, values_.firstSlice, kDecimals);
  DDX_FloatEdit(exchange, kLast, values_.lastSlice, kDecimals);
  DDX_FloatEdit(exchange, kXyResolution, values_.xyResolution, kDecimals);
  DDX_FloatEdit(exchange, kZResolution, values_.zResolution, kDecimals);
  DDX_Check(exchange, kReduce, reduce_);
  DDX_FloatEdit(exchange, kTolerance, values_.reductionTolerance, kDecimals);
  DDX_Text(exchange, kIterations, values_.reductionIterations);
  DDX_FloatEdit(exchange, kAngle, values_.reductionAngle, kDecimals);
  DDX_Text(exchange, kBuffer, values_.reductionBuffer);
}

void CPageLyrSTLParams::EnableFields() {
  // Asks the control itself: a click does not run the exchange, so reduce_ still holds the value
  // from before it.
  const BOOL on = IsDlgButtonChecked(kReduce) != 0 ? TRUE : FALSE;
  for (int id : {kTolerance, kIterations, kAngle, kBuffer}) {
    if (CWnd* window = GetDlgItem(id)) window->EnableWindow(on);
  }
}

BOOL CPageLyrSTLParams::OnSetActive() {
  if (GetSheet() != nullptr) GetSheet()->SetWizardButtons(PSWIZB_FINISH);
  values_ = MLyrParamPages::LoadMesh(conversion_.mesh);
  autoTranslate_ = values_.autoTranslate ? 1 : 0;
  reduce_ = values_.reduce ? 1 : 0;
  // Has to come before EnableFields, which would otherwise see the box as it stood before the
  // load.
  UpdateData(FALSE);
  EnableFields();
  return CPropertyPage::OnSetActive();
}

void CPageLyrSTLParams::OnReduce() { EnableFields(); }

void CPageLyrSTLParams::OnReset() {
  // Reading the controls first keeps the other edits, because the UpdateData(FALSE) below rewrites
  // all fields from the members. If the read fails, nothing is reset.
  if (!UpdateData(TRUE)) return;
  // Only the slice range goes back, to the limits held in the surface set; resolutions and
  // reduction values stay as typed.
  values_.firstSlice = conversion_.mesh.minSlice;
  values_.lastSlice = conversion_.mesh.maxSlice;
  UpdateData(FALSE);
}

void CPageLyrSTLParams::OnHelp() { OpenHelpPage("page_lyr_stl.htm"); }

BOOL CPageLyrSTLParams::OnWizardFinish() {
  if (!UpdateData(TRUE)) return FALSE;
  // The flags must be copied before FinishMesh, which sees values_ and not the int members.
  values_.autoTranslate = autoTranslate_ != 0;
  values_.reduce = reduce_ != 0;
  return MLyrParamPages::FinishMesh(values_, conversion_.mesh) ? TRUE : FALSE;
}
