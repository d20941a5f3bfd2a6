#pragma once
// CDlgOrganizeImages ("Organize Images", template 180): changes the image files of a project.
// The folder tree 1082 chooses a directory whose image files the list 1130 shows beside the
// project's own (the "Project" check column tells which are in it); Add, Remove, the check
// cells and clicks on the thumbnails mark images to be added or removed, and Apply changes the
// dialog's copy of the project (OrganizeImagesModel holds the rules). The thumbnails (Preview
// 1136) show one page of the list from its top row in a grid of 2x1 .. 8x4 cells, windowed for
// CT (0 .. 4095) or MR (0 .. 500).
//
// SetProject before DoModal; IDOK after Apply, the changed copy in GetProject. Cancel leaves
// the copy as SetProject made it.
#include <map>
#include <string>

#include "app/ui/CEditList.h"
#include "app/ui/ShellControls.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CImageList.h"
#include "project/OrganizeImagesModel.h"

class CDC;

class CDlgOrganizeImages : public CDialog {
 public:
  static constexpr UINT kTemplate = 180;
  static constexpr int kTree = 1082;
  static constexpr int kList = 1130;
  static constexpr int kStatus = 1138;
  static constexpr int kOnlyCompatible = 1134;
  static constexpr int kShowProjectImages = 1135;
  static constexpr int kPreview = 1136;
  static constexpr int kAdd = 1008;
  static constexpr int kRemove = 1042;
  static constexpr int kHelp = 1366;
  static constexpr int kGridGroup = 1156;
  static constexpr int kGrid2x1 = 1150;
  static constexpr int kGrid4x2 = 1154;
  static constexpr int kGrid6x3 = 1151;
  static constexpr int kGrid8x4 = 1155;
  static constexpr int kCt = 1006;
  static constexpr int kMr = 1418;
  static constexpr int kMinimum = 1152;
  static constexpr int kMaximum = 1153;
  static constexpr int kFrame = 1132;
  // The list's columns.
  static constexpr int kProjectColumn = 1;
  static constexpr int kPositionColumn = 2;

  explicit CDlgOrganizeImages(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}

  // Copies the document's project with its images and lists them.
  void SetProject(MProjectData& project) { model_.SetProject(project); }
  MProjectData& GetProject() { return model_.GetProject(); }
  OrganizeImagesModel& GetModel() { return model_; }
  CEditList& GetList() { return list_; }
  CFolderTree& GetTree() { return tree_; }
  // The thumbnail grid in client coordinates (the frame shrunk by 2) and its cells.
  RECT PreviewRect() const;
  OrganizeImagesModel::Layout GetLayout() const;
  // The list row the first thumbnail shows.
  int FirstShownRow() const { return first_; }
  // The thumbnails the page last painted keeps (one per cell drawn).
  size_t KeptThumbnails() const { return thumbnails_.size(); }
  // Lists the files of `directory` (as choosing it in the tree does).
  void Browse(const char* directory);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint point);
  void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  void OnSelChanged(NMHDR* header, LRESULT* result);
  void OnAdd();
  void OnRemove();
  void OnOnlyCompatible();
  void OnShowProjectImages();
  void OnPreview();
  void OnGrid(UINT id);
  void OnContrast(UINT id);
  void OnHelp();
  // Sizes the dialog to the preview's state once it is on the screen (a top-level window takes
  // its template's size when it is first shown).
  LRESULT OnFitPreview(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  // The status line and the list: rebuilt (rows again) or only the check cells refreshed.
  void Refresh(bool rebuild);
  void UpdateButtons();
  // The dialog's height and the preview's controls as the preview check says.
  void ShowPreview();
  void InvalidatePreview();
  // The record a list row shows; -1 for none.
  int RecordOf(int item) const;
  // Adds a project image's row or removes one, by its record → whether it changed.
  bool Toggle(uint32_t record);
  void DrawPreviews(CDC& dc);
  // The thumbnail of a record, rendered again when the record asks for drawing.
  const ImageThumbnail& ThumbnailOf(uint32_t record);

  OrganizeImagesModel model_;
  CFolderTree tree_;
  CEditList list_;
  CImageList icons_;
  int fullHeight_ = 0;
  int heightWithoutPreview_ = 0;
  RECT frame_{0, 0, 0, 0};
  int first_ = 0;
  int onlyCompatible_ = 1;
  int showProjectImages_ = 1;
  int preview_ = 0;
  int grid_ = 3;
  // The thumbnails of the page shown, by file path, with whether they rendered.
  std::map<std::string, ImageThumbnail> thumbnails_;
};
