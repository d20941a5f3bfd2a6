/*
 * Keeps a wizard page's output directory, its shown text and its folder tree in step.
 */
#include "rapid/ui/OutputPageControls.h"

#include "app/AppSettings.h"
#include "app/ui/CDlgBrowseDirectory.h"
#include "foundation/MString.h"

void StartOutputDirectory(MOutputDirectory& directory, CFolderTree* tree) {
  MFileName dialogDirectory;
  GetDialogDirectory(dialogDirectory);
  // Set before the tree is looked at: SelectPath below reads Path(), and without a tree this is
  // the only start.
  directory.Start(dialogDirectory.GetPath());
  if (tree == nullptr) return;
  tree->SelectPath(directory.Path().c_str());
  // The tree's selection may have moved the output directory along: the start stays.
  directory.Start(dialogDirectory.GetPath());
}

void ShowOutputDirectory(CWnd& page, int id, const MOutputDirectory& directory, int shown) {
  MString text;
  text.SetShortPath(directory.Path().c_str(), shown, true);
  page.SetDlgItemText(id, text.c_str());
}

bool BrowseOutputDirectory(CWnd& page, MOutputDirectory& directory) {
  CDlgBrowseDirectory browse(directory.Path().c_str(), &page);
  // Any answer but OK leaves the directory as it was.
  if (browse.DoModal() != IDOK) return false;
  directory.Choose(browse.GetPath());
  return true;
}
