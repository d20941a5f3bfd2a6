#pragma once
// CDlgRemoveProjectFiles ("Remove Files From Project ?", template 261): asks whether a project
// whose listed files are missing opens without them, listing the missing names in the order
// the reader found them. Yes answers IDOK, No IDCANCEL; Help opens the help page.
#include <vector>

#include "foundation/MString.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CListBox.h"

class CDlgRemoveProjectFiles : public CDialog {
 public:
  static constexpr UINT kTemplate = 261;
  static constexpr int kList = 1340;
  static constexpr int kHelp = 1366;

  explicit CDlgRemoveProjectFiles(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

  // Keeps the names (they must outlive the run) and runs the dialog → its result.
  intptr_t DoModalWithList(const std::vector<MString>& names);
  CListBox& GetList() { return list_; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  const std::vector<MString>* names_ = nullptr;
  CListBox list_;
};
