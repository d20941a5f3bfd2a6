#pragma once
// CDlgCalculate3D (template 226, "Calculate 3D"): the user checks masks (the thresholded masks
// in use, checked as their check marks) and a quality level; "&Filtered" shows and toggles the
// selected level's triangle reduction. Opening turns the reduction of every level off in the
// settings file. "&Options..." writes the records and opens the 3D Generation Parameters at the
// selected level; closed with OK, its level becomes the selected one. OK ("Calculate") writes
// the records, then calculates the surface of each checked mask through the document in
// ascending mask order and closes; with nothing checked it warns "Please select some masks
// first." and stays open. A settings write that fails is shown with the file's path (at OK the
// dialog then stays open). The state is Calculate3DModel's.
//
// Only the calculate mode is built: the visualise mode of the same template has no caller.
#include <cstdint>

#include "platform/ui/CCheckListBox.h"
#include "platform/ui/CDialog.h"
#include "surface/calculation/Calculate3DModel.h"

class IMaskCommands;
class MMaskTable;

class CDlgCalculate3D : public CDialog {
 public:
  static constexpr UINT kTemplate = 226;
  static constexpr UINT kText = 1295;
  static constexpr UINT kMasks = 1292;
  static constexpr UINT kLow = 1109;
  static constexpr UINT kMedium = 1108;
  static constexpr UINT kHigh = 1110;
  static constexpr UINT kFiltered = 1215;
  static constexpr UINT kOptions = 1293;
  static constexpr UINT kHelp = 1366;
  static constexpr const char* kHelpPage = "dlg_build_3d.htm";
  static constexpr UINT kLevelButtons[3] = {kLow, kMedium, kHigh};

  // Over the program's settings file.
  explicit CDlgCalculate3D(CWnd* parent = nullptr);

  // Another settings file (tests); before DoModalFor.
  void SetSettingsFile(const char* path) { model_ = Calculate3DModel(path); }
  // Runs the dialog over the document and its mask table (both must outlive the run) → the
  // modal result.
  intptr_t DoModalFor(IMaskCommands& document, const MMaskTable& masks);
  // The level selected (after the run: the one OK used).
  uint32_t GetLevel() const { return model_.Level(); }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;
  void OnLevel(UINT id);
  void OnFiltered();
  void OnOptions();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowLevel();

  IMaskCommands* document_ = nullptr;
  const MMaskTable* masks_ = nullptr;
  Calculate3DModel model_;
  CCheckListBox list_;
};
