#pragma once
// CPageLyrContourParams2 ("LYR - Calculation Parameters", template 277): hatching, build and
// filter values of the conversion's format set, the fields enabled by output kind. The values
// and checks are MLyrParamPages'.
#include "platform/ui/CPropertySheet.h"
#include "rapid/MConversionRequest.h"
#include "rapid/MLyrParamPages.h"

class CPageLyrContourParams2 : public CPropertyPage {
  DECLARE_DYNAMIC(CPageLyrContourParams2)

 public:
  static constexpr UINT kTemplate = 277;
  static constexpr int kHatchX = 1379, kHatchY = 1380, kHatchXColour = 1381;
  static constexpr int kHatchYColour = 1382, kThickness = 1387, kResolution = 1388;
  static constexpr int kLayerHeight = 1389, kScale = 1390, kUseFilter = 1126;
  static constexpr int kContraction = 1383, kOutOfLine = 1384, kInner = 1386, kAll = 1385;
  static constexpr int kRestoreDefaults = 1398, kHelp = 1366;

  explicit CPageLyrContourParams2(MConversionRequest& conversion);

  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void OnUseFilter();
  void OnRestoreDefaults();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  void Show();
  void EnableFields();

  MConversionRequest& conversion_;
  MLyrParamPages::CalculationValues values_;
  int useFilter_ = 0;
  int resolution_ = 0;
};
