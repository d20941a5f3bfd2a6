#pragma once
// CDlgCreatePolylines (template 276, "Create Polylines"): the user checks masks of the project
// (the thresholded masks in use, checked as their check marks); OK computes the polylines of
// each checked mask through the document, in ascending mask order, and closes; with nothing
// checked it warns "Please select some masks first." and stays open. Cancel computes nothing.
// The list's rows are MaskChoiceModel's (surface/calculation).
#include "platform/ui/CCheckListBox.h"
#include "platform/ui/CDialog.h"
#include "surface/calculation/MaskChoiceModel.h"

class IMaskCommands;
class MMaskTable;

class CDlgCreatePolylines : public CDialog {
 public:
  static constexpr UINT kTemplate = 276;
  static constexpr UINT kMasks = 1292;
  static constexpr UINT kHelp = 1366;
  static constexpr const char* kHelpPage = "dlg_create_polylines.htm";

  explicit CDlgCreatePolylines(CWnd* parent = nullptr);

  // Runs the dialog over the document and its mask table (both must outlive the run) → the
  // modal result.
  intptr_t DoModalFor(IMaskCommands& document, const MMaskTable& masks);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  IMaskCommands* document_ = nullptr;
  const MMaskTable* masks_ = nullptr;
  CCheckListBox list_;
};
