#pragma once
// CDlgAdvancedScsi ("Advanced SCSI Settings", template 219): edits which SCSI device names the
// access layer may open. Every name is a check-list item: checked = access, enabled = the
// defaults allow the user to change it. The dialog opens in the mode where the program decides
// (list and Test disabled); the second mode warns once and enables the list, Test only while an
// item is selected. Test asks first, then opens the selected name and says whether it reaches a
// SCSI device (with the system's reason when not) and checks the item by the result. OK takes
// every item's check as its name's access and saves the list to "userscsi.ini"; a failed save
// is shown and keeps the dialog open. Cancel writes nothing (a Test may have changed a name's
// access in memory).
#include <vector>

#include "foundation/MString.h"
#include "import/MAspiLayer.h"
#include "platform/ui/CCheckListBox.h"
#include "platform/ui/CDialog.h"

class CDlgAdvancedScsi : public CDialog {
 public:
  static constexpr UINT kTemplate = 219;
  static constexpr int kProgramDecides = 1004;
  static constexpr int kUserDecides = 1005;
  static constexpr int kDevices = 1281;
  static constexpr int kTest = 1282;
  static constexpr int kHelp = 1366;

  // `entries` (the layer's device-name list in the program) outlives the dialog; the settings
  // files are in `settingsDirectory`, null for the program's directory.
  explicit CDlgAdvancedScsi(std::vector<MScsiDeviceEntry>& entries,
                            const char* settingsDirectory = nullptr, CWnd* parent = nullptr);

  // The device list of the dialog (valid while the dialog's window exists).
  CCheckListBox& GetDeviceList() { return list_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;
  void OnProgramDecides();
  void OnUserDecides();
  void OnSelectionChange();
  void OnTest();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  void Fill();
  void UpdateControls();
  MScsiDeviceEntry* SelectedEntry();

  std::vector<MScsiDeviceEntry>& entries_;
  MString settingsDirectory_;
  bool hasDirectory_ = false;
  CCheckListBox list_;
  int mode_ = 0;
};
