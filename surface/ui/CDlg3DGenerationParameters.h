#pragma once
// CDlg3DGenerationParameters (template 206, "3D Generation Parameters"): edits the seven values
// of the three quality levels in the settings file. The level shown is chosen with the radio
// group (Low, Medium, High); a change of level first validates the values shown (resolutions
// 1..100, iterations and buffer size at least 1, the angle 1..180, the tolerance above 0: the
// standard range messages, the level unchanged on failure) and stores them into the level
// left. The four reduction edits are enabled only while "Triangle reduction" is checked. OK
// validates, stores and writes all three records (a failed write is shown with the file's path
// and the dialog stays open); Cancel writes nothing. The state is GenerationParametersModel's.
#include <cstdint>

#include "platform/ui/CDialog.h"
#include "surface/calculation/GenerationParametersModel.h"

class CDlg3DGenerationParameters : public CDialog {
 public:
  static constexpr UINT kTemplate = 206;
  static constexpr UINT kLow = 1109;
  static constexpr UINT kMedium = 1108;
  static constexpr UINT kHigh = 1110;
  static constexpr UINT kXyResolution = 1064;
  static constexpr UINT kZResolution = 1065;
  static constexpr UINT kReduction = 1067;
  static constexpr UINT kTolerance = 1068;
  static constexpr UINT kIterations = 1070;
  static constexpr UINT kAngle = 1069;
  static constexpr UINT kBufferSize = 1071;
  static constexpr UINT kHelp = 1366;
  static constexpr const char* kHelpPage = "dlg_model_quality.htm";
  // The radio button of each level, in level order.
  static constexpr UINT kLevelButtons[3] = {kLow, kMedium, kHigh};

  // Over the program's settings file; Low shown.
  explicit CDlg3DGenerationParameters(CWnd* parent = nullptr);

  // Another settings file (tests); before DoModal.
  void SetSettingsFile(const char* path) { model_ = GenerationParametersModel(path); }
  // The level shown at opening (0..2, any other shows Low), and after OK the level chosen.
  void SetLevel(uint32_t level) { level_ = level; }
  uint32_t GetLevel() const { return level_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;
  void OnLevel(UINT id);
  void OnReduction();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowLevel();
  void ApplyEnabling();

  GenerationParametersModel model_;
  QualityFields fields_;
  uint32_t level_ = 0;
};
