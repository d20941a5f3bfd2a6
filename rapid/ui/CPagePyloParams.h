#pragma once
// CPagePyloParams ("Pylo - Support Generation Parameters", template 278): the support wizard's
// parameter page. It shows the values of the set for the chosen output format, enables the
// fields of that format (MPyloWizard::EnabledFields), and on Finish hands the values to the
// wizard state, whose checks keep the page when they fail.
#include "platform/ui/CPropertySheet.h"
#include "rapid/MPyloWizard.h"

class CPagePyloParams : public CPropertyPage {
  DECLARE_DYNAMIC(CPagePyloParams)

 public:
  static constexpr UINT kTemplate = 278;
  static constexpr int kFormat = 1420, kXHatch = 1069, kYHatch = 1070, kStraightLayers = 1074;
  static constexpr int kPerforationLength = 1077, kPerforationAngle = 1073;
  static constexpr int kPerforatedBorders = 1090, kAngle = 1071, kBaseHeight = 1072;
  static constexpr int kEndLayerHeight = 1424, kFullHeight = 1425, kEndHeight = 1405;
  static constexpr int kXyOffset = 1075, kConnectionLength = 1076, kRestoreDefaults = 1398;
  static constexpr int kHelp = 1366;

  CPagePyloParams(MPyloWizard& state, MPyloParams& params);

  BOOL OnSetActive() override;
  BOOL OnWizardFinish() override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void OnHeightChoice();
  void OnRestoreDefaults();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  // The set's values into the fields, the fields enabled by format.
  void Show();
  void EnableFields();

  MPyloWizard& state_;
  MPyloParams& params_;
  MPyloWizard::Values values_;
  int borders_ = 0;
  // 0 "End Layer Height :", 1 "Full Height".
  int heightChoice_ = 1;
  int straightLayers_ = 0;
};
