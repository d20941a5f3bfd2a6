#pragma once
// CPageLyrFileSelect ("LYR - File Selection", template 107): the conversion wizard's file page.
// The folder tree and its 3DD files, the output directory, the output format and the files to
// convert with their output names (editable). Rows and checks are the wizard state's.
#include "app/ui/CEditList.h"
#include "app/ui/ShellControls.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CPropertySheet.h"
#include "rapid/MBatchWizard.h"

class CPageLyrFileSelect : public CPropertyPage {
  DECLARE_DYNAMIC(CPageLyrFileSelect)

 public:
  static constexpr UINT kTemplate = 107;
  static constexpr int kTree = 1057, kFiles = 1085, kDirectory = 1400, kBrowse = 1395;
  static constexpr int kFormat = 1058, kRows = 1073, kAdd = 1008, kRemove = 1016, kHelp = 1366;
  static constexpr int kShownDirectory = 30;

  explicit CPageLyrFileSelect(MBatchWizard& state);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

  CFolderTree& Tree() { return tree_; }
  CFileList& Files() { return files_; }
  CEditList& Rows() { return rows_; }
  CComboBox& Format() { return format_; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void OnTreeSelection(NMHDR* header, LRESULT* result);
  void OnBrowse();
  void OnAdd();
  void OnRemove();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowRows();

  MBatchWizard& state_;
  CFolderTree tree_;
  CFileList files_;
  CComboBox format_;
  CEditList rows_;
};
