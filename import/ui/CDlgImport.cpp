/*
 * Collects images from folders and SCSI media into a list of projects and converts them into a
 * target directory. The source tree fills the file list, OnAdd turns the selected rows into
 * entries under adapter_ or diskRoot_ and groups them, and RebuildTarget shows the resulting
 * project groups in the target tree, which OnConvert works through. Tree and list items carry a
 * pointer to an ItemRecord, which names a path or a node. The nodes belong to the two roots, so
 * the target tree has to be cleared before nodes it shows are deleted.
 */
#include "import/ui/CDlgImport.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "app/AppSettings.h"
#include "app/MProgress.h"
#include "app/ui/CDlgBrowseDirectory.h"
#include "app/ui/HelpLauncher.h"
#include "foundation/MFileName.h"
#include "foundation/MessageBoxes.h"
#include "import/MDiskDirectoryEntry.h"
#include "import/MDiskFileEntry.h"
#include "import/MDumpParams.h"
#include "import/MImportTargetList.h"
#include "import/MRawReaders.h"
#include "import/MReaderPhilips.h"
#include "import/MScsiAdapterEntry.h"
#include "import/ui/CDlgDumpParams.h"
#include "import/ui/CDlgManualConversion.h"
#include "platform/FileSystem.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"

namespace {

// Stands below an unopened container so that the item has a child to expand; the real children
// replace it on expansion.
constexpr const char* kPlaceholder = "Scanning...";

// The names in a folder, sorted, without "." and ".." and hidden entries; folders or files.
std::vector<std::string> NamesIn(const std::string& folder, bool folders) {
  std::vector<std::string> names;
  DIR* directory = ::opendir(folder.c_str());
  // A folder that cannot be read gives the same empty list as an empty folder.
  if (directory == nullptr) return names;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    // An empty path has already failed in opendir, so folder.back() has a character to look at.
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
    const bool isFolder = vx::platform::IsDirectory(path.c_str());
    // Entries that are neither folders nor regular files, such as sockets, appear in neither list.
    if (isFolder == folders && (isFolder || vx::platform::IsRegularFile(path.c_str())))
      names.push_back(name);
  }
  ::closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

// Avoids a double slash at the root: "/" and "usr" give "/usr", "/home" and "usr" give
// "/home/usr".
std::string Join(const std::string& folder, const std::string& name) {
  return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + name;
}

// An item with its record as data; `children` gives it its button before it has any.
HTREEITEM InsertWithRecord(CTreeCtrl& tree, HTREEITEM parent, const char* text,
                           CDlgImport::ItemRecord* record, bool children) {
  TVINSERTSTRUCT insert;
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = const_cast<char*>(text);
  insert.item.lParam = LPARAM(record);
  insert.item.cChildren = children ? 1 : 0;
  return tree.InsertItem(&insert);
}

// Gives null for a null node as well as for a node of another type, so callers test the result
// once.
MMediumEntry* EntryOf(MTreeNode* node) { return dynamic_cast<MMediumEntry*>(node); }

// Runs `work` under the progress window `title`.
template <typename Work>
auto UnderProgress(const char* title, Work work) {
  ProgressBegin(title, true);
  // The result is held until the progress window has ended, so work has to return a value.
  auto result = work();
  ProgressEnd();
  return result;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgImport, CDialog)
ON_NOTIFY(TVN_ITEMEXPANDING, CDlgImport::kSourceTree, OnSourceExpanding)
ON_NOTIFY(TVN_SELCHANGED, CDlgImport::kSourceTree, OnSourceSelected)
ON_NOTIFY(NM_DBLCLK, CDlgImport::kSourceFiles, OnFileDoubleClick)
ON_NOTIFY(LVN_ITEMCHANGED, CDlgImport::kSourceFiles, OnFileChanged)
ON_NOTIFY(TVN_ITEMEXPANDING, CDlgImport::kTargetTree, OnTargetExpanding)
ON_NOTIFY(TVN_SELCHANGED, CDlgImport::kTargetTree, OnTargetSelected)
ON_NOTIFY(TVN_BEGINLABELEDIT, CDlgImport::kTargetTree, OnBeginLabelEdit)
ON_NOTIFY(TVN_ENDLABELEDIT, CDlgImport::kTargetTree, OnEndLabelEdit)
ON_BN_CLICKED(CDlgImport::kAdd, OnAdd)
ON_BN_CLICKED(CDlgImport::kRemove, OnRemove)
ON_BN_CLICKED(CDlgImport::kChooseDirectory, OnChooseDirectory)
ON_BN_CLICKED(CDlgImport::kDump, OnDump)
ON_BN_CLICKED(CDlgImport::kConvert, OnConvert)
ON_CBN_SELCHANGE(CDlgImport::kFileFilter, OnFilterChanged)
ON_CBN_SELCHANGE(CDlgImport::kFileFormat, OnFormatChanged)
ON_BN_CLICKED(CDlgImport::kHelp, OnHelp)
END_MESSAGE_MAP()

CDlgImport::CDlgImport(CWnd* parent, const char* homeFolder, const char* targetDirectory,
                       const char* programDirectory)
    : CDialog(kTemplate, parent),
      adapter_(std::make_unique<MScsiAdapterEntry>()),
      philipsOptions_(this) {
  hasProgramDirectory_ = programDirectory != nullptr;
  if (hasProgramDirectory_) programDirectory_ = programDirectory;
  // The argument comes before HOME, and a missing or empty value becomes "/", so homeFolder_ is
  // never empty.
  const char* home = homeFolder != nullptr ? homeFolder : std::getenv("HOME");
  homeFolder_ = home != nullptr && *home != '\0' ? home : "/";
  if (targetDirectory != nullptr) {
    targetDirectory_ = targetDirectory;
  } else {
    MFileName working;
    GetWorkingDirectory(working);
    targetDirectory_ = working.GetDirectoryPath(true);
  }
}

CDlgImport::~CDlgImport() = default;

void CDlgImport::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, kSourceTree, sourceTree_);
  DDX_Control(exchange, kSourceFiles, fileList_);
  DDX_Control(exchange, kTargetTree, targetTree_);
  DDX_Control(exchange, kFileFilter, filterCombo_);
  DDX_Control(exchange, kFileFormat, formatCombo_);
  DDX_Radio(exchange, kModeCT, mode_);
}

BOOL CDlgImport::OnInitDialog() {
  destroying_ = false;
  // The mode is set before the base call, whose exchange checks the matching radio button.
  mode_ = int(state_.conversionMode);
  CDialog::OnInitDialog();
  fileList_.InsertColumn(0, "Name", LVCFMT_LEFT, 220);
  InsertSource(TVI_ROOT, homeFolder_.c_str(),
               NewRecord(ItemRecord::Kind::kFolder, homeFolder_, nullptr), true);
  // The root folders get their expand button without a look inside; deeper folders get one only if
  // they have subfolders.
  InsertSource(TVI_ROOT, "/", NewRecord(ItemRecord::Kind::kFolder, "/", nullptr), true);
  InsertSource(TVI_ROOT, adapter_->label.c_str(),
               NewRecord(ItemRecord::Kind::kNode, std::string(), adapter_.get()), true);
  filters_ = MImportDialogState::ParseFilters(MImportDialogState::kFilterText);
  for (const auto& filter : filters_) filterCombo_.AddString(filter.description.c_str());
  // The last filter is the initial one. FillFileList uses the combo position as an index into
  // filters_, so both must keep the same order.
  filterCombo_.SetCurSel(filterCombo_.GetCount() - 1);
  // UpdateControls casts the position in this combo to Format, so the texts must stand in the
  // order of that enumeration.
  for (const char* format : MImportDialogState::kFormatTexts) formatCombo_.AddString(format);
  formatCombo_.SetCurSel(0);
  ShowTargetDirectory();
  UpdateControls();
  return TRUE;
}

CDlgImport::ItemRecord* CDlgImport::NewRecord(ItemRecord::Kind kind, std::string path,
                                              MTreeNode* node) {
  // Items keep the raw pointer. Each record is allocated on its own, so its address stays the same
  // when the vector grows, and nothing here removes one while items may still point to it.
  records_.push_back(std::make_unique<ItemRecord>(ItemRecord{kind, std::move(path), node}));
  return records_.back().get();
}

HTREEITEM CDlgImport::InsertSource(HTREEITEM parent, const char* text, ItemRecord* record,
                                   bool children) {
  HTREEITEM item = InsertWithRecord(sourceTree_, parent, text, record, children);
  // Only medium nodes get the placeholder, because their children are rebuilt on each expansion; a
  // folder is filled once and keeps its items.
  if (children && record->kind == ItemRecord::Kind::kNode)
    sourceTree_.InsertItem(kPlaceholder, item);
  return item;
}

void CDlgImport::FillFolder(HTREEITEM item) {
  ItemRecord* record = RecordOf(sourceTree_.GetItemData(item));
  // Each subfolder is read as well, just to learn whether it needs an expand button, so a folder
  // with 50 subfolders costs 51 directory reads.
  for (const std::string& name : NamesIn(record->path, true)) {
    const std::string path = Join(record->path, name);
    InsertSource(item, name.c_str(), NewRecord(ItemRecord::Kind::kFolder, path, nullptr),
                 !NamesIn(path, true).empty());
  }
}

void CDlgImport::OnSourceExpanding(NMHDR* header, LRESULT* result) {
  auto* notice = reinterpret_cast<NMTREEVIEW*>(header);
  *result = 0;
  HTREEITEM item = notice->itemNew.hItem;
  ItemRecord* record = RecordOf(notice->itemNew.lParam);
  // An item without a record has nothing to expand.
  if (record == nullptr) return;
  if (record->kind == ItemRecord::Kind::kFolder) {
    // The control sets this state after the first expansion, so a folder is not filled twice and
    // opening it again adds no duplicates.
    if (notice->action == TVE_EXPAND && (notice->itemNew.state & TVIS_EXPANDEDONCE) == 0)
      FillFolder(item);
    return;
  }
  ExpandMedium(item, notice, result);
}

void CDlgImport::ExpandMedium(HTREEITEM item, NMTREEVIEW* notice, LRESULT* result) {
  MTreeNode* node = RecordOf(notice->itemNew.lParam)->node;
  const auto deleteChildren = [&] {
    while (HTREEITEM child = sourceTree_.GetChildItem(item)) sourceTree_.DeleteItem(child);
  };
  if (notice->action == TVE_COLLAPSE) {
    // A result of 1 tells the tree control to refuse the collapse.
    if (!node->CanExpand()) {
      *result = 1;
      return;
    }
    deleteChildren();
    // With its children gone the item needs a new placeholder, or it could not be expanded again.
    if (node->isContainer != 0) sourceTree_.InsertItem(kPlaceholder, item);
    return;
  }
  deleteChildren();
  // Children from an earlier expansion are about to be replaced. Target items may point to them,
  // so the user is asked first if the target tree holds anything.
  if (node->GetChildCount() > 0) {
    if (targetTree_.GetCount() > 0 &&
        MessageBoxF(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, "%s",
                    "You have already specified some files to convert. This operation will "
                    "clear that list.\nAre you sure you want to continue ?") != IDYES)
      return;
    node->DeleteChildren();
    // The target records would otherwise point to deleted nodes.
    ClearTarget();
  }
  const bool expanded = UnderProgress("Expanding SCSI Item", [&] { return node->Expand(); });
  if (!expanded) {
    *result = 1;
    return;
  }
  for (size_t i = 0; i < node->GetChildCount(); ++i) {
    MTreeNode* child = node->GetChild(i);
    // The tree shows containers only; images and the members of project groups appear in the file
    // list instead.
    if (child->isContainer == 0 || child->HasKind(MTreeNode::kProjectGroup)) continue;
    InsertSource(item, child->label.c_str(),
                 NewRecord(ItemRecord::Kind::kNode, std::string(), child), true);
  }
  // The rows of the file list may refer to replaced nodes, so they are built anew.
  FillFileList();
}

void CDlgImport::OnSourceSelected(NMHDR*, LRESULT* result) {
  *result = 0;
  // While the dialog closes, the tree can still report selection changes; the list must not be
  // refilled then.
  if (!destroying_) FillFileList();
}

CDlgImport::ItemRecord* CDlgImport::SelectedSource() {
  HTREEITEM item = sourceTree_.GetSelectedItem();
  return item != nullptr ? RecordOf(sourceTree_.GetItemData(item)) : nullptr;
}

void CDlgImport::FillFileList() {
  fileList_.DeleteAllItems();
  ItemRecord* source = SelectedSource();
  if (source == nullptr) return;
  int row = 0;
  const auto add = [&](const char* text, ItemRecord* record) {
    fileList_.InsertItem(LVIF_TEXT | LVIF_PARAM, row++, text, 0, 0, -1, LPARAM(record));
  };
  if (source->kind == ItemRecord::Kind::kFolder) {
    const int chosen = filterCombo_.GetCurSel();
    // The pattern stays null when the combo has no valid selection.
    const char* pattern =
        chosen >= 0 && size_t(chosen) < filters_.size() ? filters_[size_t(chosen)].pattern.c_str()
                                                         : nullptr;
    for (const std::string& name : NamesIn(source->path, false)) {
      if (!MImportDialogState::Matches(pattern, name.c_str())) continue;
      add(name.c_str(), NewRecord(ItemRecord::Kind::kFile, Join(source->path, name), nullptr));
    }
    UpdateControls();
    return;
  }
  MTreeNode* node = source->node;
  // The outcome is not examined: the list shows whatever children the node has afterwards.
  UnderProgress("Expanding SCSI Item", [&] { return node->Expand(); });
  std::vector<MTreeNode*> entries;
  for (size_t i = 0; i < node->GetChildCount(); ++i) {
    MTreeNode* child = node->GetChild(i);
    if (!child->HasKind(MTreeNode::kProjectGroup)) {
      entries.push_back(child);
      continue;
    }
    // A project group is replaced by its members, one level deep, so that images already grouped
    // can still be selected one by one.
    for (size_t k = 0; k < child->GetChildCount(); ++k) entries.push_back(child->GetChild(k));
  }
  // Labels are compared character by character, so "IMG10" comes before "IMG2"; equal labels keep
  // the order they have on the medium.
  std::stable_sort(entries.begin(), entries.end(), [](MTreeNode* a, MTreeNode* b) {
    return std::string(a->label.c_str()) < std::string(b->label.c_str());
  });
  for (MTreeNode* entry : entries)
    add(entry->label.c_str(), NewRecord(ItemRecord::Kind::kNode, std::string(), entry));
  UpdateControls();
}

void CDlgImport::OnFileDoubleClick(NMHDR*, LRESULT* result) {
  *result = 0;
  OnAdd();
}

void CDlgImport::OnFileChanged(NMHDR*, LRESULT* result) {
  *result = 0;
  UpdateControls();
}

void CDlgImport::OnAdd() {
  if (!UpdateData(TRUE)) return;
  // The exchange gives -1 when no radio button is checked; the clamp turns that into 0.
  state_.conversionMode = uint32_t(std::clamp(mode_, 0, 2));
  POSITION at = fileList_.GetFirstSelectedItemPosition();
  if (at == nullptr) return;
  // FillFileList fills the list from a single source, so its rows are either all nodes or all
  // files and the first selected one decides for the rest.
  const ItemRecord* first = RecordOf(fileList_.GetItemData(fileList_.GetNextSelectedItem(at)));
  if (first->kind == ItemRecord::Kind::kNode)
    AddMediumEntries();
  else if (state_.format == MImportDialogState::Format::kManual)
    AddFilesByTemplate();
  else
    AddDiskFiles();
}

void CDlgImport::AddMediumEntries() {
  // The rows are collected first because the loop below deselects them, which would disturb a walk
  // over the selection.
  std::vector<int> rows;
  for (POSITION at = fileList_.GetFirstSelectedItemPosition(); at != nullptr;)
    rows.push_back(fileList_.GetNextSelectedItem(at));
  for (int row : rows) {
    ItemRecord* record = RecordOf(fileList_.GetItemData(row));
    MMediumEntry* entry = EntryOf(record->node);
    if (record->kind != ItemRecord::Kind::kNode || entry == nullptr) continue;
    UnderProgress("Creating image sets", [&] {
      // A container is checked and grouped by itself. A single file is grouped through its parent,
      // since an image set is formed among the parent's children.
      if (!entry->HasKind(MTreeNode::kFile)) {
        entry->SetChecked(true);
        return entry->GroupIntoImageSets();
      }
      MMediumEntry* parent = EntryOf(entry->GetParent());
      return parent != nullptr && parent->GroupIntoImageSets();
    });
    entry->PropagateConversionMode(state_.conversionMode);
    entry->SetChecked(true);
    // Deselecting marks the row as taken; a row skipped above stays selected.
    fileList_.SetItemState(row, 0, LVIS_SELECTED);
  }
  RebuildTarget(*adapter_);
  UpdateControls();
}

void CDlgImport::AddDiskFiles() {
  // The root is made on first use and kept between Adds, so files from several folders collect
  // under it until OnConvert empties the target tree.
  if (!diskRoot_) diskRoot_ = std::make_unique<MDiskDirectoryEntry>("");
  std::vector<int> rows;
  for (POSITION at = fileList_.GetFirstSelectedItemPosition(); at != nullptr;)
    rows.push_back(fileList_.GetNextSelectedItem(at));
  // The answer holds for one Add; the next Add asks again.
  bool philipsAnswered = false;
  for (int row : rows) {
    ItemRecord* record = RecordOf(fileList_.GetItemData(row));
    if (record->kind != ItemRecord::Kind::kFile) continue;
    // The entry belongs to this loop until AddChild takes it, so each continue below discards it.
    auto entry = std::make_unique<MDiskFileEntry>(record->path.c_str());
    const int32_t type = entry->DetectImageFileType();
    // An unknown file is reported and stays selected, and the remaining files are still processed.
    if (type == MDiskFileEntry::kUnknown) {
      MessageBoxF(MB_OK | MB_ICONSTOP, "File type of file [%s] unknown !", record->path.c_str());
      continue;
    }
    if (type == MDiskFileEntry::kPhilips) {
      auto* philips = dynamic_cast<MReaderPhilips*>(entry->reader.get());
      if (philips == nullptr) continue;
      // The first Philips file asks for the medium until the user answers; Cancel skips the
      // file, which stays selected.
      if (!philipsAnswered) {
        if (!philipsOptions_.AskHeaderMode(*philips)) continue;
        philipsAnswered = true;
      } else {
        // Later Philips files take the options already answered, without another question.
        philipsOptions_.GetOptions().Apply(*philips);
      }
    }
    entry->PropagateConversionMode(state_.conversionMode);
    entry->UpdateLabel();
    entry->SetChecked(true);
    diskRoot_->AddChild(std::move(entry));
    fileList_.SetItemState(row, 0, LVIS_SELECTED);
  }
  // Grouping runs once over the whole root after the loop, so it sees the files of this Add
  // together with those added earlier.
  UnderProgress("Splitting images", [&] { return diskRoot_->GroupIntoImageSets(); });
  RebuildTarget(*diskRoot_);
  UpdateControls();
}

void CDlgImport::AddFilesByTemplate() {
  if (!diskRoot_) diskRoot_ = std::make_unique<MDiskDirectoryEntry>("");
  std::vector<int> rows;
  std::vector<std::string> names;
  for (POSITION at = fileList_.GetFirstSelectedItemPosition(); at != nullptr;) {
    const int row = fileList_.GetNextSelectedItem(at);
    // Rows and names are filled side by side, so an index that ManualOrder returns fits both:
    // index 2 means names[2] and rows[2].
    if (RecordOf(fileList_.GetItemData(row))->kind != ItemRecord::Kind::kFile) continue;
    rows.push_back(row);
    names.push_back(fileList_.GetItemText(row, 0).GetString());
  }
  std::vector<std::string> paths;
  for (size_t index : MImportDialogState::ManualOrder(names)) {
    paths.push_back(RecordOf(fileList_.GetItemData(rows[index]))->path);
    fileList_.SetItemState(rows[index], 0, LVIS_SELECTED);
  }
  if (paths.empty()) return;
  CDlgManualConversion manual(this, hasProgramDirectory_ ? programDirectory_.c_str() : nullptr);
  // The first path in the new order serves as the sample file, and the second argument says
  // whether more files follow.
  if (manual.DoModal(paths[0].c_str(), paths.size() > 1) != IDOK) return;
  for (const std::string& path : paths) {
    // A refused layout has shown its reason; the Add stops there, as with a file that cannot
    // be opened, and what came before waits ungrouped for the next Add.
    auto reader = std::make_unique<MReaderMultiImage>();
    // The mode comes from the manual dialog here and not from the radio buttons, which the other
    // two ways of adding use.
    uint16_t mode = 0;
    if (!manual.FillMultiImageReader(*reader, mode, path.c_str())) return;
    auto entry = std::make_unique<MDiskFileEntry>(path.c_str());
    if (!entry->OpenWithReader(std::move(reader))) {
      MessageBoxF(MB_OK | MB_ICONSTOP, "The file %s could not be opened.", path.c_str());
      return;
    }
    entry->UpdateLabel();
    entry->SetChecked(true);
    entry->PropagateConversionMode(mode);
    diskRoot_->AddChild(std::move(entry));
    // The position moves on only after a file has been added, so that the next pass of the loop
    // fills its reader from the new position.
    manual.AdvanceTablePosition();
  }
  UnderProgress("Splitting images", [&] { return diskRoot_->GroupIntoImageSets(); });
  RebuildTarget(*diskRoot_);
  UpdateControls();
}

// The text is passed separately because OnTargetExpanding may show the parent's label instead of
// the node's own.
HTREEITEM CDlgImport::InsertTarget(HTREEITEM parent, MTreeNode* node, const char* text) {
  const bool container = node->isContainer != 0;
  HTREEITEM item = InsertWithRecord(
      targetTree_, parent, text, NewRecord(ItemRecord::Kind::kNode, std::string(), node), container);
  if (container) targetTree_.InsertItem(kPlaceholder, item);
  return item;
}

// The old items go first, so the tree shows the groups of the root passed last.
void CDlgImport::RebuildTarget(MTreeNode& root) {
  ClearTarget();
  for (MTreeNode* group : MImportTargetList::ProjectGroups(root))
    InsertTarget(TVI_ROOT, group, group->label.c_str());
}

void CDlgImport::ClearTarget() { targetTree_.DeleteAllItems(); }

void CDlgImport::OnTargetExpanding(NMHDR* header, LRESULT* result) {
  auto* notice = reinterpret_cast<NMTREEVIEW*>(header);
  *result = 0;
  HTREEITEM item = notice->itemNew.hItem;
  ItemRecord* record = RecordOf(notice->itemNew.lParam);
  if (record == nullptr || record->node == nullptr) return;
  while (HTREEITEM child = targetTree_.GetChildItem(item)) targetTree_.DeleteItem(child);
  if (notice->action == TVE_COLLAPSE) {
    // The placeholder makes a collapsed container expandable again; its children are read anew
    // each time, so changes made by OnRemove show up.
    if (record->node->isContainer != 0) targetTree_.InsertItem(kPlaceholder, item);
    return;
  }
  for (MTreeNode* child : MImportTargetList::CheckedChildren(*record->node)) {
    // A child that is not an image shows the label of the node it belongs to.
    const char* text = child->HasKind(MTreeNode::kFile) ? child->label.c_str()
                                                        : record->node->label.c_str();
    InsertTarget(item, child, text);
  }
}

void CDlgImport::OnTargetSelected(NMHDR*, LRESULT* result) {
  *result = 0;
  UpdateControls();
}

void CDlgImport::OnBeginLabelEdit(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMTVDISPINFO*>(header);
  ItemRecord* record = RecordOf(info->item.lParam);
  const bool group = record != nullptr && record->node != nullptr &&
                     record->node->HasKind(MTreeNode::kProjectGroup);
  *result = group ? 0 : 1;
}

void CDlgImport::OnEndLabelEdit(NMHDR* header, LRESULT* result) {
  auto* info = reinterpret_cast<NMTVDISPINFO*>(header);
  *result = 0;
  ItemRecord* record = RecordOf(info->item.lParam);
  MMediumEntry* group = record != nullptr ? EntryOf(record->node) : nullptr;
  // The text is null when the user cancelled the edit.
  if (info->item.pszText == nullptr || group == nullptr) return;
  if (!group->Rename(info->item.pszText)) {
    MessageBoxF(MB_OK | MB_ICONEXCLAMATION,
                "The project cannot be named \"%s\": another project has that name.",
                info->item.pszText);
    return;
  }
  // The result stays 0, so the control does not take the typed text itself; the item gets the
  // label the group holds after Rename.
  targetTree_.SetItemText(info->item.hItem, group->label.c_str());
}

void CDlgImport::OnRemove() {
  HTREEITEM item = targetTree_.GetSelectedItem();
  if (item == nullptr) return;
  std::vector<HTREEITEM> items;
  std::vector<MTreeNode*> path;
  // Walks from the selected item up to its root and fills both vectors in step, so items[i] is the
  // tree item of path[i].
  for (HTREEITEM at = item; at != nullptr; at = targetTree_.GetParentItem(at)) {
    ItemRecord* record = RecordOf(targetTree_.GetItemData(at));
    if (record == nullptr || record->node == nullptr) break;
    items.push_back(at);
    path.push_back(record->node);
  }
  const size_t removed = MImportTargetList::Remove(path);
  // The count tells how many levels went, starting at the selection. If 2 were removed, items[1],
  // the parent, is deleted together with the selected item below it.
  if (removed > 0) targetTree_.DeleteItem(items[removed - 1]);
  UpdateControls();
}

void CDlgImport::ShowTargetDirectory() {
  MString shown;
  // Only the displayed text is shortened; targetDirectory_ keeps the full path for Dump and
  // Convert.
  shown.SetShortPath(targetDirectory_.c_str(), 25, true);
  SetDlgItemText(kTargetDirectory, shown.c_str());
}

void CDlgImport::OnChooseDirectory() {
  CDlgBrowseDirectory browse(targetDirectory_.c_str(), this);
  if (browse.DoModal() != IDOK) return;
  targetDirectory_ = browse.GetPath();
  ShowTargetDirectory();
}

// Returns true only when the directory exists or has just been created, so the callers write
// nothing after a refusal or a failure.
bool CDlgImport::EnsureTargetDirectory() {
  if (vx::platform::IsDirectory(targetDirectory_.c_str())) return true;
  if (MessageBoxF(MB_YESNO | MB_ICONQUESTION,
                  "The target directory %s does not exist.\nCreate the target directory ?",
                  targetDirectory_.c_str()) != IDYES)
    return false;
  const MFileName directory(targetDirectory_.c_str(), true);
  if (directory.CreateDirectories()) return true;
  MessageBoxF(MB_OK | MB_ICONSTOP, "The target directory %s could not be created.",
              targetDirectory_.c_str());
  return false;
}

void CDlgImport::OnDump() {
  ItemRecord* source = SelectedSource();
  auto* volume = source != nullptr ? dynamic_cast<MMediumVolume*>(source->node) : nullptr;
  // The tests run from left to right, so the question about a missing directory comes up only when
  // a volume is selected. A folder's record has no node and gives a null volume.
  if (volume == nullptr || !UpdateData(TRUE) || !EnsureTargetDirectory()) return;
  MDumpParams parameters;
  CDlgDumpParams dialog(parameters, this);
  if (dialog.DoModal() != IDOK) return;
  UnderProgress("Dumping data",
                [&] { return volume->Dump(targetDirectory_.c_str(), parameters); });
}

void CDlgImport::OnConvert() {
  if (!UpdateData(TRUE) || !EnsureTargetDirectory()) return;
  ProgressBegin("Converting images", true);
  // Every project is tried once; one that did not convert keeps its item.
  HTREEITEM item = targetTree_.GetRootItem();
  while (item != nullptr) {
    // The next item is fetched first, because a converted item is deleted and can no longer be
    // asked for its sibling.
    HTREEITEM next = targetTree_.GetNextSiblingItem(item);
    MMediumEntry* group = EntryOf(RecordOf(targetTree_.GetItemData(item))->node);
    if (group != nullptr && group->Convert(targetDirectory_.c_str()))
      targetTree_.DeleteItem(item);
    else if (group != nullptr)
      MessageBoxF(MB_OK | MB_ICONEXCLAMATION, "%s was not converted into %s; it stays in the list.",
                  group->label.c_str(), targetDirectory_.c_str());
    item = next;
  }
  ProgressEnd();
  // Target items point into the disk root, so it is released only when none is left; the next Add
  // then starts with an empty one.
  if (targetTree_.GetCount() == 0) diskRoot_.reset();
  UpdateControls();
}

// The filter affects folders alone; for a medium node the same entries are listed again.
void CDlgImport::OnFilterChanged() { FillFileList(); }

void CDlgImport::OnFormatChanged() { UpdateControls(); }

void CDlgImport::OnHelp() { OpenHelpPage("dlg_mod_import.htm"); }

void CDlgImport::UpdateControls() {
  // No selection counts as the first format. OnAdd reads state_.format, so a change of the combo
  // has to pass through here to take effect.
  state_.format = MImportDialogState::Format(std::max(formatCombo_.GetCurSel(), 0));
  // The decision rests on three facts: whether there are targets, whether one is selected, and how
  // many files are selected.
  const auto controls = state_.ControlsFor(targetTree_.GetCount() > 0,
                                           targetTree_.GetSelectedItem() != nullptr,
                                           int(fileList_.GetSelectedCount()));
  for (int id : {kModeCT, kModeMR, kModeMinimal, kCompression})
    GetDlgItem(id)->ShowWindow(controls.modesVisible ? SW_SHOW : SW_HIDE);
  GetDlgItem(kConvert)->EnableWindow(controls.convertEnabled);
  GetDlgItem(kRemove)->EnableWindow(controls.removeEnabled);
  GetDlgItem(kAdd)->EnableWindow(controls.addEnabled);
}

void CDlgImport::OnCancel() {
  // "No" is the default, so pressing Enter keeps the dialog and its list.
  if (targetTree_.GetCount() > 0 &&
      MessageBoxF(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "%s",
                  "There are still some items in the conversion list.\nAre you sure you want "
                  "to close the dialog box ?") != IDYES)
    return;
  // The flag has to be set before the base call, because closing can trigger the selection notices
  // that OnSourceSelected must ignore.
  destroying_ = true;
  CDialog::OnCancel();
}
