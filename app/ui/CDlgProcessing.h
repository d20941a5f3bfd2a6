#pragma once
// CDlgProcessing ("Processing...", template 139): the progress reporter's own modeless dialog,
// a message line over a bar of 0..100. Nothing cancels a running operation, so neither its
// Cancel button nor the Escape key nor the close box closes it; the reporter closes it by
// destroying it at the end of the run.
//
// ProcessingDialogFactory opens it for the reporter (MProgress::SetDialogFactory).
#include <memory>

#include "app/ProgressDialog.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CString.h"
#include "platform/ui/RangeControls.h"

class CDlgProcessing : public CDialog, public ProgressDialog {
 public:
  static constexpr UINT kTemplate = 139;
  static constexpr UINT kBar = 1001, kText = 1002;

  explicit CDlgProcessing(CWnd* parent = nullptr);
  // Hides and destroys the window.
  ~CDlgProcessing() override;

  // Stores the text and shows it in the message line.
  void SetText(const char* text) override;
  // Moves the bar (kept within its range) and repaints the dialog at once.
  void SetPosition(int32_t percentage) override;
  // The bar's range; the bar moves to the low end.
  void SetRange(int low, int high);

  // Bar 0..100 at 0.
  BOOL OnInitDialog() override;
  // Does nothing: the dialog stays open until the run ends.
  void OnCancel() override;

 protected:
  void DoDataExchange(CDataExchange* exchange) override;

 private:
  CString text_;
  CProgressCtrl bar_;
};

class ProcessingDialogFactory : public ProgressDialogFactory {
 public:
  // Opens a CDlgProcessing over the main window (AfxGetMainWnd), or over the screen when there
  // is none → null when its template cannot be made.
  std::unique_ptr<ProgressDialog> Open() override;
};
