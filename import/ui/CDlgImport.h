#pragma once
// CDlgImport ("Import Images", template 130): turns scanner images from disk folders and from
// the removable media of the SCSI adapter into projects. The source tree holds the user's home
// folder and the file system's root, whose folders open on demand, and the "SCSI Adapter" node
// with its volumes; the file list shows the selected folder's files that match the filter, or
// the entries of the selected medium node. Add puts the chosen files (detected by their
// readers) or medium entries into the "Target Project" tree, grouped into one project per image
// set (with the format "Manual" the files are read by the layout the manual conversion dialog
// asks for, in the order of the numbers in their names); a project item can be renamed in place, an item removed (unchecked, and its project
// item with it when nothing checked is left there), and Convert writes every listed project
// below the target directory. Dump copies raw sectors of the selected volume. Close asks first
// while the target tree still holds items.
//
// The state and rules live in MImportDialogState and MImportTargetList; the dialog moves them
// to and from its controls. The adapter node scans the SCSI devices when the dialog is made.
#include <memory>
#include <string>
#include <vector>

#include "import/MImportDialogState.h"
#include "import/ui/CDlgPhilipsOptions.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CListCtrl.h"
#include "platform/ui/CTreeCtrl.h"

class MDiskDirectoryEntry;
class MScsiAdapterEntry;
class MTreeNode;

class CDlgImport : public CDialog {
 public:
  static constexpr UINT kTemplate = 130;
  static constexpr int kSourceTree = 1000;
  static constexpr int kSourceFiles = 1001;
  static constexpr int kFileFilter = 1048;
  static constexpr int kAdd = 1008;
  static constexpr int kRemove = 1042;
  static constexpr int kDump = 1019;
  static constexpr int kCompression = 1421;
  static constexpr int kModeCT = 1013;
  static constexpr int kModeMR = 1014;
  static constexpr int kModeMinimal = 1012;
  static constexpr int kFileFormat = 1122;
  static constexpr int kTargetTree = 1006;
  static constexpr int kTargetDirectory = 1017;
  static constexpr int kChooseDirectory = 1015;
  static constexpr int kConvert = 1002;
  static constexpr int kHelp = 1366;

  // What one item of the source tree, the file list or the target tree stands for: a folder or
  // file of the disk, or a node of the import tree (not owned).
  struct ItemRecord {
    enum class Kind { kFolder, kFile, kNode };
    Kind kind;
    std::string path;          // folders and files
    MTreeNode* node = nullptr;  // nodes
  };

  // The Philips options dialog that Add runs for the first Philips file (for the frame's tests).
  CDlgPhilipsOptions& GetPhilipsOptions() { return philipsOptions_; }

  // Makes the adapter node (the SCSI scan runs now). The source tree's folders start at
  // `homeFolder` (null: $HOME) and the file system's root; the target directory is
  // `targetDirectory` (null: the working directory); the manual conversion's templates and
  // settings are in `programDirectory` (null: the program's own).
  explicit CDlgImport(CWnd* parent = nullptr, const char* homeFolder = nullptr,
                      const char* targetDirectory = nullptr,
                      const char* programDirectory = nullptr);
  ~CDlgImport() override;

  // The controls (valid while the window exists), for the frame's tests.
  CTreeCtrl& GetSourceTree() { return sourceTree_; }
  CListCtrl& GetFileList() { return fileList_; }
  CTreeCtrl& GetTargetTree() { return targetTree_; }
  const std::string& GetTargetDirectory() const { return targetDirectory_; }
  MScsiAdapterEntry& GetAdapter() { return *adapter_; }
  // The record behind an item's data.
  static ItemRecord* RecordOf(uintptr_t data) { return reinterpret_cast<ItemRecord*>(data); }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnCancel() override;
  void OnSourceExpanding(NMHDR* header, LRESULT* result);
  void OnSourceSelected(NMHDR* header, LRESULT* result);
  void OnFileDoubleClick(NMHDR* header, LRESULT* result);
  void OnFileChanged(NMHDR* header, LRESULT* result);
  void OnTargetExpanding(NMHDR* header, LRESULT* result);
  void OnTargetSelected(NMHDR* header, LRESULT* result);
  void OnBeginLabelEdit(NMHDR* header, LRESULT* result);
  void OnEndLabelEdit(NMHDR* header, LRESULT* result);
  void OnAdd();
  void OnRemove();
  void OnChooseDirectory();
  void OnDump();
  void OnConvert();
  void OnFilterChanged();
  void OnFormatChanged();
  void OnHelp();
  DECLARE_MESSAGE_MAP()

 private:
  ItemRecord* NewRecord(ItemRecord::Kind kind, std::string path, MTreeNode* node);
  HTREEITEM InsertSource(HTREEITEM parent, const char* text, ItemRecord* record, bool children);
  void FillFolder(HTREEITEM item);
  void ExpandMedium(HTREEITEM item, NMTREEVIEW* notice, LRESULT* result);
  void FillFileList();
  void AddMediumEntries();
  void AddDiskFiles();
  void AddFilesByTemplate();
  void RebuildTarget(MTreeNode& root);
  HTREEITEM InsertTarget(HTREEITEM parent, MTreeNode* node, const char* text);
  void ClearTarget();
  bool EnsureTargetDirectory();
  void ShowTargetDirectory();
  void UpdateControls();
  ItemRecord* SelectedSource();

  MImportDialogState state_;
  std::unique_ptr<MScsiAdapterEntry> adapter_;
  std::unique_ptr<MDiskDirectoryEntry> diskRoot_;
  std::vector<std::unique_ptr<ItemRecord>> records_;
  std::vector<MImportDialogState::Filter> filters_;
  std::string homeFolder_;
  std::string targetDirectory_;
  std::string programDirectory_;
  bool hasProgramDirectory_ = false;
  CTreeCtrl sourceTree_;
  CListCtrl fileList_;
  CTreeCtrl targetTree_;
  CComboBox filterCombo_;
  CComboBox formatCombo_;
  // Kept while the dialog is open, so that each Add offers the last choice again.
  CDlgPhilipsOptions philipsOptions_;
  int mode_ = 0;
  bool destroying_ = false;
};
