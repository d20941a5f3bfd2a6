#pragma once
// CDlgBackupProject ("Backup Project ?", template 182): offers to copy the project file into
// the project's directory before the image changes are applied. Yes writes the copy under the
// typed name (".vpj" added; a name left empty or the project's own is refused, an existing
// file is replaced only after the user agreed) and ends the dialog once it was written; a
// failure keeps the dialog open with a warning. No ends it without writing; Help opens the
// dialog's help page.
#include "platform/ui/CDialog.h"
#include "platform/ui/CString.h"

class MProjectData;

class CDlgBackupProject : public CDialog {
 public:
  static constexpr UINT kTemplate = 182;
  static constexpr int kFileName = 1143;
  static constexpr int kHelp = 1366;

  explicit CDlgBackupProject(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

  // The project to copy, set before DoModal (never null then).
  void SetProject(MProjectData* project) { project_ = project; }
  const CString& GetFileName() const { return fileName_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  CString fileName_;
  MProjectData* project_ = nullptr;
};
