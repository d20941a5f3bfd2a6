/*
 * Exchanges the general build and hatching numbers with the dialog's fields, disables those that
 * do not apply, and closes with OK only once the numbers have been read and accepted.
 */
#include "rapid/ui/CDlgGeneralParameters.h"

#include "app/ui/NumericEdits.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr int kDecimals = 4;

}  // namespace

CDlgGeneralParameters::CDlgGeneralParameters(CWnd* parent) : CDialog(kTemplate, parent) {}

void CDlgGeneralParameters::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_FloatEdit(exchange, kFirstLayerHeight, values.firstLayerHeight, kDecimals);
  DDX_FloatEdit(exchange, kLayerThickness, values.layerThickness, kDecimals);
  DDX_FloatEdit(exchange, kScale, values.scale, kDecimals);
  DDX_IntEdit(exchange, kSliceResolution, values.sliceResolution);
  DDX_FloatEdit(exchange, kHatchX, values.hatchX, kDecimals);
  DDX_FloatEdit(exchange, kHatchXColour, values.hatchXColour, kDecimals);
  DDX_FloatEdit(exchange, kHatchY, values.hatchY, kDecimals);
  DDX_FloatEdit(exchange, kHatchYColour, values.hatchYColour, kDecimals);
}

BOOL CDlgGeneralParameters::OnInitDialog() {
  CDialog::OnInitDialog();
  // A colour spacing needs both its own flag and hatching: with hatchingEnabled false,
  // kHatchXColour is disabled even if colourXEnabled is true. Fields left out of this table keep
  // the state the template gives them.
  const struct {
    int id;
    bool on;
  } controls[] = {
      {kHatchXColour, values.hatchingEnabled && values.colourXEnabled},
      {kHatchYColour, values.hatchingEnabled && values.colourYEnabled},
      {kSliceResolution, values.resolutionEnabled},
      {kHatchX, values.hatchingEnabled},
      {kHatchY, values.hatchingEnabled},
  };
  for (const auto& control : controls) {
    if (CWnd* window = GetDlgItem(control.id)) window->EnableWindow(control.on ? TRUE : FALSE);
  }
  return TRUE;
}

void CDlgGeneralParameters::OnOK() {
  // This writes into `values` before the check, so refused numbers stay there even if the user
  // then cancels; callers should read `values` only after IDOK.
  if (!UpdateData(TRUE)) return;
  if (!MLyrParamPages::CheckGeneral(values)) return;
  EndDialog(IDOK);
}
