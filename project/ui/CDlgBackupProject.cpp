/*
 * Asks for a file name and copies the project under it. The field starts from the project's
 * suggested backup name; OnOK reads it back, resolves it to a path, asks before replacing a file
 * and closes only after a successful write.
 */
#include "project/ui/CDlgBackupProject.h"

#include <strings.h>
#include <sys/stat.h>

#include "app/ui/HelpLauncher.h"
#include "foundation/MessageBoxes.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"
#include "project/MProjectData.h"

BEGIN_MESSAGE_MAP(CDlgBackupProject, CDialog)
ON_BN_CLICKED(CDlgBackupProject::kHelp, OnHelp)
END_MESSAGE_MAP()

BOOL CDlgBackupProject::OnInitDialog() {
  // Set before the base call, whose data exchange moves the member into the edit field.
  if (project_ != nullptr) fileName_ = project_->BackupName().c_str();
  return CDialog::OnInitDialog();
}

void CDlgBackupProject::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Text(exchange, kFileName, fileName_);
}

void CDlgBackupProject::OnOK() {
  if (!UpdateData(TRUE) || project_ == nullptr) return;
  MFileName copy;
  const bool named = project_->BackupPath(fileName_.GetString(), copy);
  // The project file itself is refused below, without a question.
  const bool own = named && strcasecmp(copy.GetPath(), project_->GetPath().GetPath()) == 0;
  struct stat existing;
  // The tests run in order: the disk is looked at only for a resolved name that is not the
  // project's own.
  if (named && !own && ::stat(copy.GetPath(), &existing) == 0 &&
      MessageBoxF(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                  "The file '%s' already exists.\nDo you want to replace it ?",
                  copy.GetPath()) != IDYES)
    return;
  if (!named || !project_->WriteBackup(fileName_.GetString())) {
    WarningBox("%s",
               "Could not make a backup to the given filename.\nPlease specify a new filename.");
    return;
  }
  EndDialog(IDOK);
}

void CDlgBackupProject::OnHelp() { OpenHelpPage("dlg_backup.htm"); }
