#pragma once
// CPageLyrSTLParams ("LYR - STL / VRML Parameters", template 159): slice range, resolutions and
// triangle reduction of the conversion's surface set. The values and checks are
// MLyrParamPages'.
#include "platform/ui/CPropertySheet.h"
#include "rapid/MConversionRequest.h"
#include "rapid/MLyrParamPages.h"

class CPageLyrSTLParams : public CPropertyPage {
  DECLARE_DYNAMIC(CPageLyrSTLParams)

 public:
  static constexpr UINT kTemplate = 159;
  static constexpr int kAutoTranslate = 1066, kFirst = 1075, kLast = 1076, kReset = 1397;
  static constexpr int kXyResolution = 1064, kZResolution = 1065, kReduce = 1067;
  static constexpr int kTolerance = 1068, kIterations = 1070, kAngle = 1069, kBuffer = 1071;
  static constexpr int kHelp = 1366;

  explicit CPageLyrSTLParams(MConversionRequest& conversion);

  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void OnReduce();
  void OnReset();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  void EnableFields();

  MConversionRequest& conversion_;
  MLyrParamPages::MeshValues values_;
  int autoTranslate_ = 0, reduce_ = 0;
};
