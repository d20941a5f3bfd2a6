#pragma once
// CDlgGantryTilt: the modeless "Gantry Tilt Correction" dialog (template 267): the tilt of a
// tilted series (static 1118, "%.4f" degrees), Reverse 1121 (applied at once), OK, Cancel and
// Help 1366 ("dlg_gantry_tilt.htm"). Made once and shown and hidden; OK and Cancel hide it, and
// so does the closing of its project. Its rules and hints are GantryTiltModel's (imaging/).
#include "imaging/GantryTiltModel.h"
#include "platform/ui/CDialog.h"

class MUpdateBase;

class CDlgGantryTilt : public CDialog {
 public:
  static constexpr UINT kTemplate = 267;
  static constexpr int kTilt = 1118;
  static constexpr int kReverse = 1121;
  static constexpr int kHelp = 1366;
  static constexpr const char* kHelpPage = "dlg_gantry_tilt.htm";

  CDlgGantryTilt() : CDialog(kTemplate), model_(this) {}

  // Makes the (hidden) dialog over `parent` → false when the template is missing.
  BOOL Create(CWnd* parent);
  // The hint entry, called by the main frame for every hint.
  void OnUpdateHint(MUpdateBase& hint);
  const GantryTiltModel& GetModel() const { return model_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnReverse();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  using CDialog::Create;
  void ShowTilt();

  GantryTiltModel model_;
};
