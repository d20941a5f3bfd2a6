#pragma once
// CPageLyrMaskSelect ("LYR - Mask Selection", template 275): the conversion wizard's mask page.
// The project's masks (name in the mask's colour, thresholds), the masks to convert with their
// output names (editable), the output directory, the output format and the way to the file
// page ("Start from 3DD File"). Rows, temporaries and checks are the wizard state's.
#include "app/ui/CEditList.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CPropertySheet.h"
#include "rapid/MBatchWizard.h"

class CPageLyrMaskSelect : public CPropertyPage {
  DECLARE_DYNAMIC(CPageLyrMaskSelect)

 public:
  static constexpr UINT kTemplate = 275;
  static constexpr int kMasks = 1013, kAdd = 1008, kRows = 1396, kRemove = 1016;
  static constexpr int kDirectory = 1074, kBrowse = 1395, kFormat = 1058, kFromFiles = 1391;
  static constexpr int kHelp = 1366;
  static constexpr int kShownDirectory = 50;

  explicit CPageLyrMaskSelect(MBatchWizard& state);

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

  CEditList& Masks() { return masks_; }
  CEditList& Rows() { return rows_; }
  CComboBox& Format() { return format_; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  void OnAdd();
  void OnRemove();
  void OnBrowse();
  void OnFromFiles();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowRows();

  MBatchWizard& state_;
  CEditList masks_, rows_;
  CComboBox format_;
};
