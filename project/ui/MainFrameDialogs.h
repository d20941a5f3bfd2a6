#pragma once
// MainFrameDialogs: the dialogs of the main frame's commands that live in folders above the
// frame's: the import dialog (File/Import...) and the advanced device settings (Options/Advanced
// SCSI...). The program installs one implementation (CMainFrame::SetDialogs) before the main
// frame opens; while none is installed those commands are disabled.
#include <memory>

class CDialog;
class CWnd;

class MainFrameDialogs {
 public:
  // The import dialog owned by `parent`, made (its tree of sources set up) but not run → null
  // when it cannot be made. The frame makes it inside a progress run and runs it modally.
  virtual std::unique_ptr<CDialog> MakeImportDialog(CWnd* parent) = 0;
  // Runs the advanced device settings dialog modally over `parent`.
  virtual void RunAdvancedScsi(CWnd* parent) = 0;
  // Called once when the main frame has been made, that is at the interactive start only: reads
  // what those dialogs need from the program's settings (the device lists).
  virtual void OnInteractiveStart() = 0;

 protected:
  ~MainFrameDialogs() = default;
};
