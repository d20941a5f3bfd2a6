#pragma once
// CPagePyloFileSelect ("Pylo - File Selection", template 168): the support wizard's file page.
// The folder tree and its list of layer files of the input format, the output directory, the
// formats and the selected files (output name editable, input path). The rows, the output
// directory and Next's checks are the wizard state's (MPyloWizard); the page moves the values
// between the state and its controls.
#include "app/ui/CEditList.h"
#include "app/ui/ShellControls.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CPropertySheet.h"
#include "rapid/MPyloWizard.h"

class CPagePyloFileSelect : public CPropertyPage {
  DECLARE_DYNAMIC(CPagePyloFileSelect)

 public:
  static constexpr UINT kTemplate = 168;
  static constexpr int kTree = 1057, kFiles = 1085, kInputFormat = 1399, kDirectory = 1400;
  static constexpr int kBrowse = 1395, kOutputFormat = 1058, kSelected = 1396, kAdd = 1008;
  static constexpr int kRemove = 1016, kHelp = 1366;
  // The shown output directory is shortened to this many characters.
  static constexpr int kShownDirectory = 30;

  CPagePyloFileSelect(MPyloWizard& state, MPyloParams& params);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

  CFolderTree& Tree() { return tree_; }
  CFileList& Files() { return files_; }
  CEditList& Selected() { return selected_; }
  CComboBox& InputFormat() { return inputFormat_; }
  CComboBox& OutputFormat() { return outputFormat_; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void OnInputFormat();
  void OnTreeSelection(NMHDR* header, LRESULT* result);
  void OnBrowse();
  void OnAdd();
  void OnRemove();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  // The state's rows into the list.
  void ShowRows();

  MPyloWizard& state_;
  MPyloParams& params_;
  CFolderTree tree_;
  CFileList files_;
  CComboBox inputFormat_, outputFormat_;
  CEditList selected_;
};
