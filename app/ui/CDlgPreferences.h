#pragma once
// CDlgPreferences: the Preferences dialog (layout 203), which edits the working-directory and
// Unload2D settings of section "Vexora" of the settings file. The caller sets the Unload2D box
// before DoModal and takes it back afterwards (GetUnloadImageData); OK writes both settings,
// Cancel writes nothing. A settings file that cannot be written is reported and the dialog stays
// open.
#include "app/ui/CImageButton.h"
#include "foundation/MString.h"
#include "platform/ui/CDialog.h"

class CDlgPreferences : public CDialog {
 public:
  static constexpr UINT kTemplate = 203;
  static constexpr UINT kBrowseBitmap = 204;
  static constexpr int kBrowse = 1260;
  static constexpr int kDirectoryText = 1261;
  static constexpr int kUnload = 1215;
  static constexpr int kHelp = 1366;

  // `settingsFile`: the program's "quorvand.ini" (GetSettingsFile).
  explicit CDlgPreferences(const char* settingsFile, CWnd* parent = nullptr);

  void SetUnloadImageData(bool unload) { unload_ = unload ? TRUE : FALSE; }
  bool GetUnloadImageData() const { return unload_ != FALSE; }
  const char* GetWorkingDirectory() const { return directory_.c_str(); }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;
  void OnBrowse();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  MString settingsFile_;
  MString directory_;
  CImageButton browse_;
  int unload_ = TRUE;  // the check box
};
