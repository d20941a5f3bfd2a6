#pragma once
// The folder tree and file list that let the user pick folders and files of the file system
// without a file dialog. The tree's top level is the user's home folder, then the root "/";
// each branch is filled when it is first expanded, with the folders (never files) below it,
// hidden ones (names starting with ".") left out, by name ignoring case. The list shows the
// files (never folders) of the folder selected in a linked tree whose extension matches its
// filter (MFileName::MatchExtension), with the theme's icons; symbolic links show the link
// emblem. Both report nothing of their own: the tree's TVN_SELCHANGED reaches its parent after
// the tree took the new path (and refilled a linked list), every other notification as it is.
#include <string>

#include "foundation/MString.h"
#include "platform/ui/CListCtrl.h"
#include "platform/ui/CTreeCtrl.h"

class CFileList;

// What a tree or list item stands for (the item's lParam, owned by the item).
struct ShellItem {
  std::string path;  // the folder's or file's path
  std::string name;  // what the control shows
  bool link = false;
};

class CFolderTree : public CTreeCtrl {
  DECLARE_DYNAMIC(CFolderTree)

 public:
  CFolderTree() = default;
  ~CFolderTree() override;

  // Gives the tree its styles and icons and fills the top level → always true.
  BOOL Init();
  // Links a list (not owned; null: none) that shows the files of the selected folder.
  BOOL SetFileList(CFileList* list);
  // Selects the folder of exactly that path (one trailing "/" ignored), expanding the branches
  // to it → false when the path does not exist or no folder of the tree has it (then the
  // selection, or the first top-level folder when there is none, is selected again).
  BOOL SelectPath(const char* path);
  // The path of the selected folder, empty at first.
  const MString& GetPath() const { return path_; }

 protected:
  void OnItemExpanding(NMHDR* header, LRESULT* result);
  BOOL OnSelChanged(NMHDR* header, LRESULT* result);
  BOOL OnDeleteItem(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void Fill(HTREEITEM parent, const std::string& folder);
  HTREEITEM AddFolder(HTREEITEM parent, const std::string& path, const std::string& name, int image,
                      int openImage);
  void SortByName(HTREEITEM parent);
  const ShellItem* ItemOf(HTREEITEM item) const;
  // The first child of `item` on the way to `path` (the folder or one of its ancestors);
  // `exact` tells whether it is the folder.
  HTREEITEM FindChild(HTREEITEM item, const std::string& path, bool& exact);

  MString path_;
  CFileList* list_ = nullptr;
};

class CFileList : public CListCtrl {
  DECLARE_DYNAMIC(CFileList)

 public:
  CFileList() = default;
  ~CFileList() override;

  // One column "Filename" across the list, the theme's icons → always true.
  BOOL Init();
  // The extension pattern (".*" at first: every file); refills a shown folder.
  void SetFilter(const char* pattern);
  // The file name of the item → false for an item the list does not have.
  BOOL GetItemPath(int item, MString& name) const;
  // Shows the files of `folder` → false before Init.
  BOOL Fill(const std::string& folder);

 protected:
  void OnGetDispInfo(NMHDR* header, LRESULT* result);
  BOOL OnDeleteItem(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  bool initialised_ = false;
  MString filter_ = ".*";
  std::string folder_;
};
