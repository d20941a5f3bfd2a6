/*
 * Each answer builds its dialog on the stack and runs it modally, so the reading of the project
 * waits until the user closes it.
 */
#include "project/ui/ProjectQuestionDialogs.h"

#include "project/ui/CDlgDuplicateImages.h"
#include "project/ui/CDlgRemoveProjectFiles.h"

void ProjectQuestionDialogs::ShowDuplicateImages(const std::vector<DuplicateImage>& duplicates) {
  if (duplicates.empty()) return;
  CDlgDuplicateImages dialog;
  for (const DuplicateImage& image : duplicates) dialog.AddImage(image);
  dialog.DoModal();
}

bool ProjectQuestionDialogs::ConfirmRemoveMissingFiles(const std::vector<MString>& missing) {
  CDlgRemoveProjectFiles dialog;
  // A result other than IDOK counts as No.
  return dialog.DoModalWithList(missing) == IDOK;
}
