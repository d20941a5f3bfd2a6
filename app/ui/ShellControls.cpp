/*
 * Fills a folder tree and a file list from the file system and keeps them in step. Each item owns
 * a heap-allocated ShellItem through its lParam, freed when the control announces the item's
 * deletion. The tree reads subfolders at an item's first expansion; a new selection stores the
 * path and refills the attached list. SelectPath uses that same expansion to walk down to a
 * folder. The list must be initialised before it can be filled.
 */
#include "app/ui/ShellControls.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/MFileName.h"
#include "platform/ui/UiDrawing.h"

IMPLEMENT_DYNAMIC(CFolderTree, CTreeCtrl)
IMPLEMENT_DYNAMIC(CFileList, CListCtrl)

namespace {

namespace fs = std::filesystem;

// The shown entries of a folder: not hidden, folders or files as asked, by name ignoring case.
std::vector<fs::directory_entry> Entries(const std::string& folder, bool folders) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  // The error-code overloads do not throw: an unreadable folder gives an empty result, and a
  // failure midway keeps what was read so far.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code kind;
    // The test follows symbolic links, so a link to a folder counts as a folder, while a broken
    // link is neither kind and is left out.
    if (it->is_directory(kind) != folders) continue;
    if (!folders && !it->is_regular_file(kind)) continue;
    entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    const std::string x = a.path().filename().string(), y = b.path().filename().string();
    const int order = strcasecmp(x.c_str(), y.c_str());
    // Names that differ only in case, such as "Readme" and "README", are ordered by their bytes,
    // which makes the order definite.
    return order != 0 ? order < 0 : x < y;
  });
  return entries;
}

// Stops at the first hit, as AddFolder only needs to know whether to offer an expand button. The
// rules match Entries, so the button agrees with what Fill would insert.
bool HasSubfolder(const std::string& folder) {
  std::error_code error;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code kind;
    if (!name.empty() && name[0] != '.' && it->is_directory(kind)) return true;
  }
  return false;
}

// The control passes the lParams of two items. The order is the one Entries uses, and an item
// without a record compares equal.
int CompareNames(LPARAM a, LPARAM b, LPARAM) {
  const auto* x = reinterpret_cast<const ShellItem*>(a);
  const auto* y = reinterpret_cast<const ShellItem*>(b);
  if (x == nullptr || y == nullptr) return 0;
  const int order = strcasecmp(x->name.c_str(), y->name.c_str());
  return order != 0 ? order : x->name.compare(y->name);
}

// Whether the folder `own` lies on the way to `sought` (is it, or one of its ancestors).
bool OnTheWay(const std::string& own, const std::string& sought) {
  // A common prefix must end at a path boundary: "/home/al" is not on the way to "/home/alice",
  // since 'i' follows instead of '/'. The root "/" ends in a slash itself and so leads to every
  // absolute path.
  if (own.size() > sought.size() || sought.compare(0, own.size(), own) != 0) return false;
  return own.size() == sought.size() || own.back() == '/' || sought[own.size()] == '/';
}

// Avoids a double slash below the root: "/" and "usr" give "/usr". SelectPath compares paths as
// text and depends on this form.
std::string Joined(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

// The tree.

BEGIN_MESSAGE_MAP(CFolderTree, CTreeCtrl)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, OnItemExpanding)
ON_NOTIFY_REFLECT_EX(TVN_SELCHANGED, OnSelChanged)
ON_NOTIFY_REFLECT_EX(TVN_DELETEITEM, OnDeleteItem)
END_MESSAGE_MAP()

CFolderTree::~CFolderTree() {
  // The records go with the items, which the window's end deletes while this is the tree.
  if (m_hWnd != nullptr) DestroyWindow();
}

// The home folder is inserted before "/", so SelectPath searches it first. Clearing the items lets
// the tree be initialised again.
BOOL CFolderTree::Init() {
  ModifyStyle(
      0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS);
  SetImageList(vx::ui::SystemImageList(true), TVSIL_NORMAL);
  DeleteAllItems();
  const char* home = std::getenv("HOME");
  std::error_code error;
  if (home != nullptr && *home != '\0' && fs::is_directory(home, error)) {
    // Trailing slashes would defeat the text comparison in SelectPath and leave the last path
    // component empty. "/home/al/" becomes "/home/al"; a lone "/" is kept and serves as its own
    // label.
    std::string path = home;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string name = fs::path(path).filename().string();
    AddFolder(TVI_ROOT, path, name.empty() ? path : name, vx::ui::kIconHome, vx::ui::kIconHome);
  }
  AddFolder(TVI_ROOT, "/", "/", vx::ui::kIconDrive, vx::ui::kIconDrive);
  return TRUE;
}

BOOL CFolderTree::SetFileList(CFileList* list) {
  list_ = list;
  return TRUE;
}

HTREEITEM CFolderTree::AddFolder(HTREEITEM parent, const std::string& path, const std::string& name,
                                 int image, int openImage) {
  auto* record = new ShellItem{path, name, false};
  TVINSERTSTRUCT insert;
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = const_cast<char*>(name.c_str());
  insert.item.iImage = image;
  insert.item.iSelectedImage = openImage;
  insert.item.lParam = LPARAM(record);
  // Announces children without inserting them, so that the item can be expanded and
  // OnItemExpanding reads the folder only then.
  insert.item.cChildren = HasSubfolder(path) ? 1 : 0;
  HTREEITEM item = InsertItem(&insert);
  // Once inserted, the item owns the record and OnDeleteItem frees it; after a failed insertion it
  // has to be freed here.
  if (item == nullptr) delete record;
  return item;
}

void CFolderTree::Fill(HTREEITEM parent, const std::string& folder) {
  for (const fs::directory_entry& entry : Entries(folder, true)) {
    const std::string name = entry.path().filename().string();
    if (AddFolder(parent, Joined(folder, name), name, vx::ui::kIconFolder,
                  vx::ui::kIconFolderOpen) == nullptr)
      break;
  }
}

void CFolderTree::SortByName(HTREEITEM parent) {
  TVSORTCB sort;
  sort.hParent = parent;
  sort.lpfnCompare = CompareNames;
  SortChildrenCB(&sort);
}

const ShellItem* CFolderTree::ItemOf(HTREEITEM item) const {
  return item != nullptr ? reinterpret_cast<const ShellItem*>(GetItemData(item)) : nullptr;
}

void CFolderTree::OnItemExpanding(NMHDR* header, LRESULT* result) {
  auto* notice = reinterpret_cast<NMTREEVIEW*>(header);
  *result = 0;
  HTREEITEM item = notice->itemNew.hItem;
  const ShellItem* record = ItemOf(item);
  // Only a first expansion reads the disk. A collapse, an item already expanded once or one that
  // has children is left alone, so later changes in the folder do not appear there.
  if (notice->action != TVE_EXPAND || record == nullptr ||
      (GetItemState(item, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE) != 0 ||
      GetChildItem(item) != nullptr)
    return;
  Fill(item, record->path);
  SortByName(item);
}

BOOL CFolderTree::OnSelChanged(NMHDR* header, LRESULT* result) {
  auto* notice = reinterpret_cast<NMTREEVIEW*>(header);
  *result = 0;
  const ShellItem* record = ItemOf(notice->itemNew.hItem);
  if (record == nullptr) return TRUE;  // no folder: the parent hears nothing
  path_ = record->path.c_str();
  if (list_ != nullptr) list_->Fill(record->path);
  // FALSE passes the notification on, so the parent hears of the selection after the path and the
  // list are up to date.
  return FALSE;
}

// Releases the record made in AddFolder. The parent is notified after that, so a handler there
// must not follow the lParam.
BOOL CFolderTree::OnDeleteItem(NMHDR* header, LRESULT* result) {
  auto* notice = reinterpret_cast<NMTREEVIEW*>(header);
  delete reinterpret_cast<ShellItem*>(notice->itemOld.lParam);
  *result = 0;
  return FALSE;
}

// Finds the first child that is the sought folder or an ancestor of it. As the prefix is already
// established, equal lengths mean equal paths, and `exact` reports that.
HTREEITEM CFolderTree::FindChild(HTREEITEM item, const std::string& path, bool& exact) {
  exact = false;
  for (HTREEITEM child = GetChildItem(item); child != nullptr; child = GetNextSiblingItem(child)) {
    const ShellItem* record = ItemOf(child);
    if (record == nullptr) return nullptr;
    const std::string& own = record->path;
    if (!OnTheWay(own, path)) continue;
    exact = own.size() == path.size();
    return child;
  }
  return nullptr;
}

// Walks down from each root in turn, opening folders on the way and closing those that lead
// nowhere. For "/usr/lib" the home root is opened and closed again, then "/" leads through "/usr"
// to the match. A file or a folder below a hidden one exists but has no item: the earlier
// selection is then restored and the result is FALSE. A path that does not exist changes nothing.
BOOL CFolderTree::SelectPath(const char* path) {
  if (path == nullptr) return FALSE;
  std::string sought = path;
  // The records hold no trailing separator, apart from the root itself.
  if (sought.size() > 1 && (sought.back() == '/' || sought.back() == '\\')) sought.pop_back();
  HTREEITEM fallback = GetSelectedItem();
  if (fallback == nullptr) fallback = GetRootItem();
  std::error_code error;
  if (sought.empty() || !fs::exists(sought, error)) return FALSE;

  HTREEITEM found = nullptr;
  for (HTREEITEM root = GetRootItem(); root != nullptr && found == nullptr;
       root = GetNextSiblingItem(root)) {
    const ShellItem* record = ItemOf(root);
    if (record != nullptr && record->path == sought) {
      found = root;
      break;
    }
    // Has to come before FindChild, because the expansion is what inserts the children.
    Expand(root, TVE_EXPAND);
    bool exact = false;
    HTREEITEM item = FindChild(root, sought, exact);
    if (item == nullptr) {
      Expand(root, TVE_COLLAPSE);
      continue;
    }
    while (item != nullptr) {
      // The target itself is expanded too, before the exact match ends the walk.
      Expand(item, TVE_EXPAND);
      if (exact) {
        found = item;
        break;
      }
      bool deeper = false;
      HTREEITEM child = FindChild(item, sought, deeper);
      if (child != nullptr) {
        item = child;
        exact = deeper;
        continue;
      }
      // A dead end: nothing below this item leads on, so it is closed again.
      Expand(item, TVE_COLLAPSE);
      // The next sibling on the way, if any.
      HTREEITEM next = item;
      item = nullptr;
      while ((next = GetNextSiblingItem(next)) != nullptr) {
        const ShellItem* sibling = ItemOf(next);
        if (sibling == nullptr) break;
        if (OnTheWay(sibling->path, sought)) {
          item = next;
          exact = sibling->path.size() == sought.size();
          break;
        }
      }
    }
  }
  // A changed selection goes through OnSelChanged, which updates the stored path and the list.
  SelectItem(found != nullptr ? found : fallback);
  return found != nullptr ? TRUE : FALSE;
}

// The list.

BEGIN_MESSAGE_MAP(CFileList, CListCtrl)
ON_NOTIFY_REFLECT(LVN_GETDISPINFO, OnGetDispInfo)
ON_NOTIFY_REFLECT_EX(LVN_DELETEITEM, OnDeleteItem)
END_MESSAGE_MAP()

CFileList::~CFileList() {
  // Ending the window while the object is still a CFileList lets OnDeleteItem free the records.
  if (m_hWnd != nullptr) DestroyWindow();
}

BOOL CFileList::Init() {
  // The image lists belong to the system and are shared, so the control must not destroy them with
  // itself.
  ModifyStyle(0, LVS_SHAREIMAGELISTS);
  CRect client;
  GetClientRect(&client);
  // A client area 200 wide gives a column of 190; below 10 the width stays at 0.
  CListCtrl::InsertColumn(0, "Filename", LVCFMT_LEFT, std::max(0, client.Width() - 10));
  SetImageList(vx::ui::SystemImageList(true), LVSIL_SMALL);
  SetImageList(vx::ui::SystemImageList(false), LVSIL_NORMAL);
  initialised_ = true;
  return TRUE;
}

void CFileList::SetFilter(const char* pattern) {
  filter_ = pattern != nullptr ? pattern : "";
  // A folder already shown is read again under the new pattern; before that the pattern is only
  // stored.
  if (!folder_.empty()) Fill(folder_);
}

// Gives the bare file name, not the full path that the record also holds.
BOOL CFileList::GetItemPath(int item, MString& name) const {
  const auto* record = reinterpret_cast<const ShellItem*>(GetItemData(item));
  if (record == nullptr) return FALSE;
  name = record->name.c_str();
  return TRUE;
}

BOOL CFileList::Fill(const std::string& folder) {
  if (!initialised_) return FALSE;
  // Also frees the old records, through OnDeleteItem.
  DeleteAllItems();
  folder_ = folder;
  for (const fs::directory_entry& entry : Entries(folder, false)) {
    const std::string name = entry.path().filename().string();
    if (!MFileName(name.c_str()).MatchExtension(filter_.c_str())) continue;
    std::error_code error;
    auto* record = new ShellItem{Joined(folder, name), name, entry.is_symlink(error)};
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
    item.iItem = GetItemCount();
    // Text and icon are requested through OnGetDispInfo when needed, so filling a large folder
    // does not check each file's mode first.
    item.pszText = LPSTR_TEXTCALLBACK;
    item.iImage = I_IMAGECALLBACK;
    item.lParam = LPARAM(record);
    // Symbolic links get the second overlay image on top of their icon.
    item.state = record->link ? INDEXTOOVERLAYMASK(2) : 0;
    item.stateMask = LVIS_OVERLAYMASK;
    if (InsertItem(&item) < 0) {
      delete record;
      break;
    }
  }
  SortItems(CompareNames, 0);
  return TRUE;
}

void CFileList::OnGetDispInfo(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
  *result = 0;
  const auto* record = reinterpret_cast<const ShellItem*>(info->item.lParam);
  if (record == nullptr) return;
  // stat follows links, so a link to a program shows the program icon. The owner's execute bit
  // decides, and a file that cannot be examined gets the plain icon.
  if (info->item.mask & LVIF_IMAGE) {
    struct stat status;
    const bool runnable =
        stat(record->path.c_str(), &status) == 0 && (status.st_mode & S_IXUSR) != 0;
    info->item.iImage = runnable ? vx::ui::kIconExecutable : vx::ui::kIconFile;
  }
  if ((info->item.mask & LVIF_TEXT) && info->item.pszText != nullptr && info->item.cchTextMax > 0) {
    // Leaves room for the terminator, which string::copy does not write: with a buffer of 5,
    // "readme" becomes "read".
    const size_t n = std::min(record->name.size(), size_t(info->item.cchTextMax - 1));
    record->name.copy(info->item.pszText, n);
    info->item.pszText[n] = '\0';
  }
}

// Frees the record made in Fill, for single deletions as well as for a refill.
BOOL CFileList::OnDeleteItem(NMHDR* header, LRESULT* result) {
  auto* removed = reinterpret_cast<NMLISTVIEW*>(header);
  delete reinterpret_cast<ShellItem*>(removed->lParam);
  *result = 0;
  return FALSE;
}
