#pragma once
// ImportFrameDialogs: the import side's dialogs as the main frame's commands reach them. The
// program makes one, installs it with CMainFrame::SetDialogs before the main frame opens and
// removes it again after the message loop (the frame does not own it). Its settings files (the
// device lists, the manual conversion's templates) are in the program's directory unless a
// directory is given.
#include <string>

#include "project/ui/MainFrameDialogs.h"

class ImportFrameDialogs final : public MainFrameDialogs {
 public:
  // `homeFolder` starts the import dialog's disk tree (null: $HOME), `targetDirectory` is where
  // its projects go at first (null: the working directory), `programDirectory` holds the
  // settings files (null: the program's own directory).
  explicit ImportFrameDialogs(const char* homeFolder = nullptr,
                              const char* targetDirectory = nullptr,
                              const char* programDirectory = nullptr);

  // A CDlgImport made over `parent`; the SCSI scan of its adapter node runs now.
  std::unique_ptr<CDialog> MakeImportDialog(CWnd* parent) override;
  // CDlgAdvancedScsi over the access layer's device names.
  void RunAdvancedScsi(CWnd* parent) override;
  // Reads the device lists ("qorscsi.ini", "userscsi.ini") into the access layer.
  void OnInteractiveStart() override;

 private:
  // An empty path stands for the default the dialogs take from null.
  static const char* OrNull(const std::string& path) {
    return path.empty() ? nullptr : path.c_str();
  }

  std::string homeFolder_;
  std::string targetDirectory_;
  std::string programDirectory_;
};
