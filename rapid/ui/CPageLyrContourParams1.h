#pragma once
// CPageLyrContourParams1 ("LYR - RP-Format Parameters", template 161): slice range, cubic
// interpolation, the outputs with their "Color" boxes, the labels and the build direction of
// the conversion's format set. The values and checks are MLyrParamPages'.
#include <string>
#include <vector>

#include "app/ui/CEditList.h"
#include "platform/ui/CImageList.h"
#include "platform/ui/CPropertySheet.h"
#include "rapid/MConversionRequest.h"
#include "rapid/MLyrParamPages.h"

class CPageLyrContourParams1 : public CPropertyPage {
  DECLARE_DYNAMIC(CPageLyrContourParams1)

 public:
  static constexpr UINT kTemplate = 161;
  static constexpr int kHeading = 1081, kFirst = 1075, kLast = 1076, kCubic = 1078;
  static constexpr int kOutputs = 1068, kNoLabels = 1079, kColourLabels = 1080;
  static constexpr int kPunchedLabels = 1006, kNoLabelsPresent = 1296, kAscending = 1393;
  static constexpr int kDescending = 1394, kReset = 1397, kHelp = 1366;

  explicit CPageLyrContourParams1(MConversionRequest& conversion);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

  CEditList& Outputs() { return outputs_; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void OnReset();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  // The opening: the set's values, its outputs with their extension and cleared colour boxes.
  void Open();

  MConversionRequest& conversion_;
  MLyrParamPages::FormatValues values_;
  int cubic_ = 0, labels_ = 0, direction_ = 0;
  // The outputs the page was opened for: coming back from the calculation page keeps what
  // the user chose for them.
  std::vector<std::string> openedFor_;
  CEditList outputs_;
  CImageList checks_;
};
