#pragma once
// CDlgGeneralParameters ("General parameters", template 160): a modal dialog over the build
// and hatching values of a layer conversion. The caller sets `values` (with its enable flags:
// the colour spacings, the slice resolution and, without hatching, all four spacings are
// disabled) before DoModal and reads them after IDOK; OK keeps the dialog open while
// MLyrParamPages::CheckGeneral refuses the values.
#include "platform/ui/CDialog.h"
#include "rapid/MLyrParamPages.h"

class CDlgGeneralParameters : public CDialog {
 public:
  static constexpr UINT kTemplate = 160;
  static constexpr int kFirstLayerHeight = 1078, kLayerThickness = 1076, kScale = 1079;
  static constexpr int kSliceResolution = 1077, kHatchX = 1069, kHatchXColour = 1071;
  static constexpr int kHatchY = 1070, kHatchYColour = 1072;

  // Hatching enabled, every value 0.
  explicit CDlgGeneralParameters(CWnd* parent);

  BOOL OnInitDialog() override;
  void OnOK() override;

  MLyrParamPages::GeneralValues values;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
};
