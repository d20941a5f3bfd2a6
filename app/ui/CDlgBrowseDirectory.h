#pragma once
// CDlgBrowseDirectory ("Browse", template 132): the user picks a directory in a folder tree;
// the chosen path shows above it, shortened to 45 characters. Run modally; GetPath is the
// starting path until a folder is selected, then the selected folder's path (OK and Cancel
// alike).
#include "app/ui/ShellControls.h"
#include "foundation/MString.h"
#include "platform/ui/CDialog.h"

class CDlgBrowseDirectory : public CDialog {
 public:
  static constexpr UINT kTemplate = 132;
  static constexpr UINT kTree = 1000;
  static constexpr UINT kPathText = 1016;

  explicit CDlgBrowseDirectory(const char* path, CWnd* parent = nullptr);

  const char* GetPath() const { return path_.c_str(); }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnSelChanged(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  CFolderTree tree_;
  MString path_;
};
