/*
 * Lets the user mark image files for a project, shown both as a sortable list and as a page of
 * thumbnails. The model owns the records; a list row carries a record index as its data, which
 * RecordOf reads back, so sorting does not break the link. A change of marks goes to the model and
 * then through Refresh, which brings the list, the status line, the buttons and the preview up to
 * date. Painting starts at first_, the list's top row, and renders thumbnails on demand.
 */
#include "project/ui/CDlgOrganizeImages.h"

#include <algorithm>
#include <set>

#include "app/ui/HelpLauncher.h"
#include "platform/gdi/GdiBlit.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/MessageMapEntries.h"
#include "platform/ui/WindowDC.h"

namespace {

constexpr UINT kIcons = 169;
// Magenta pixels of the icon bitmap become transparent.
constexpr COLORREF kIconMask = RGB(255, 0, 255);
// The icon drawn on the thumbnail of an image in the project.
constexpr int kInProjectIcon = 2;
constexpr int kProjectCheckOff = 0;
constexpr int kProjectCheckOn = 1;
// The grid radio buttons in the order of the grid choice.
constexpr int kGridButtons[] = {CDlgOrganizeImages::kGrid2x1, CDlgOrganizeImages::kGrid4x2,
                                CDlgOrganizeImages::kGrid6x3, CDlgOrganizeImages::kGrid8x4};
constexpr UINT kFitPreview = WM_APP + 1;
// The check cell of an edit list reports its toggle as an image change.
constexpr UINT kCheckChanged = 2;

struct ColumnSpec {
  const char* title;
  int width;
  int32_t format;
  int32_t sort;
};
// The order matters: Project and Position must stay at the indices kProjectColumn and
// kPositionColumn, and Refresh adds the cells of a row in this same sequence.
constexpr ColumnSpec kColumns[] = {
    {"Nr", 25, LVCFMT_RIGHT, kSortInteger},         {"Project", 40, LVCFMT_CENTER, kSortCheck},
    {"Position", 50, LVCFMT_CENTER, kSortFloat},    {"Width", 40, LVCFMT_CENTER, kSortInteger},
    {"Height", 40, LVCFMT_CENTER, kSortInteger},    {"Orientation", 50, LVCFMT_CENTER, kSortText},
    {"Gantry Tilt", 50, LVCFMT_CENTER, kSortFloat}, {"Pixel Size", 50, LVCFMT_CENTER, kSortFloat},
    {"Patient", 100, LVCFMT_LEFT, kSortText},       {"Filename", 100, LVCFMT_LEFT, kSortText},
};

MString Integer(unsigned long value) {
  MString text;
  text.Format("%lu", value);
  return text;
}
MString Decimal(float value) {
  MString text;
  text.Format("%.2f", double(value));
  return text;
}

// An 8-bit DIB header with a grey ramp from black to white.
const BITMAPINFO& GreyRamp() {
  // Built once, at the first use. DrawPreviews copies it and sets the width, height and image size
  // of each picture in the copy.
  static const BITMAPINFO info = [] {
    BITMAPINFO made;
    made.bmiHeader.biSize = vx::platform::kBitmapInfoHeaderSize;
    made.bmiHeader.biPlanes = 1;
    made.bmiHeader.biBitCount = 8;
    made.bmiHeader.biCompression = BI_RGB;
    made.bmiHeader.biClrUsed = 256;
    for (int k = 0; k < 256; ++k)
      made.bmiColors[k].rgbRed = made.bmiColors[k].rgbGreen = made.bmiColors[k].rgbBlue =
          uint8_t(k);
    return made;
  }();
  return info;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgOrganizeImages, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_VSCROLL()
ON_MESSAGE(kFitPreview, OnFitPreview)
ON_NOTIFY(TVN_SELCHANGED, CDlgOrganizeImages::kTree, OnSelChanged)
ON_BN_CLICKED(CDlgOrganizeImages::kAdd, OnAdd)
ON_BN_CLICKED(CDlgOrganizeImages::kRemove, OnRemove)
ON_BN_CLICKED(CDlgOrganizeImages::kOnlyCompatible, OnOnlyCompatible)
ON_BN_CLICKED(CDlgOrganizeImages::kShowProjectImages, OnShowProjectImages)
ON_BN_CLICKED(CDlgOrganizeImages::kPreview, OnPreview)
ON_BN_CLICKED(CDlgOrganizeImages::kHelp, OnHelp)
ON_CONTROL_RANGE(BN_CLICKED, CDlgOrganizeImages::kGrid2x1, CDlgOrganizeImages::kGrid8x4, OnGrid)
ON_CONTROL_RANGE(BN_CLICKED, CDlgOrganizeImages::kCt, CDlgOrganizeImages::kCt, OnContrast)
ON_CONTROL_RANGE(BN_CLICKED, CDlgOrganizeImages::kMr, CDlgOrganizeImages::kMr, OnContrast)
END_MESSAGE_MAP()

void CDlgOrganizeImages::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, kTree, tree_);
  DDX_Control(exchange, kList, list_);
  // The click handlers flip these three members themselves instead of reading the controls back
  // through here.
  DDX_Check(exchange, kOnlyCompatible, onlyCompatible_);
  DDX_Check(exchange, kShowProjectImages, showProjectImages_);
  DDX_Check(exchange, kPreview, preview_);
}

BOOL CDlgOrganizeImages::OnInitDialog() {
  CDialog::OnInitDialog();
  RECT window;
  GetWindowRect(&window);
  fullHeight_ = window.bottom - window.top;
  // The frame control only places the preview: the dialog draws its edge, and hidden it takes
  // no clicks, which go to the dialog's thumbnails.
  if (CWnd* frame = GetDlgItem(kFrame)) {
    frame->GetWindowRect(&frame_);
    ScreenToClient(&frame_);
    frame->ShowWindow(SW_HIDE);
  }
  // ShowPreview switches between the two heights. A dialog 600 high with a frame of 200 shrinks to
  // 600 - 200 - 5 = 395.
  heightWithoutPreview_ = fullHeight_ - (frame_.bottom - frame_.top) - 5;
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  // Button by button: the ids of a group do not form a range of their own.
  for (int k = 0; k < int(std::size(kGridButtons)); ++k)
    CheckDlgButton(kGridButtons[k], k == grid_ ? BST_CHECKED : BST_UNCHECKED);
  const bool mr = model_.GetContrast() == OrganizeImagesModel::kMr;
  CheckDlgButton(kCt, mr ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(kMr, mr ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(kMinimum, model_.GetWindow().GetLow(), FALSE);
  SetDlgItemInt(kMaximum, model_.GetWindow().GetHigh(), FALSE);

  // If the icons cannot be created, the list gets no image list and DrawPreviews leaves out the
  // mark on the thumbnails.
  const bool icons = icons_.Create(kIcons, 16, 0, kIconMask) != FALSE;
  list_.SetReportStyle(icons ? &icons_ : nullptr);
  for (int k = 0; k < int(std::size(kColumns)); ++k) {
    const ColumnSpec& spec = kColumns[k];
    CEditListColumn* column =
        k == kProjectColumn
            ? list_.InsertCheckColumn(spec.title, spec.width, true, kProjectCheckOff,
                                      kProjectCheckOn, spec.format)
            : list_.InsertColumn(spec.title, spec.width, false, spec.format);
    column->sortKind_ = spec.sort;
  }
  // Chosen before the first Refresh, which sorts the rows.
  list_.SetSortColumn(kPositionColumn, true);
  Refresh(true);
  ShowPreview();
  // Posted, not called, so that it is handled from the message loop after this function has
  // returned.
  PostMessage(kFitPreview);

  // The tree comes last: its selection leads through OnSelChanged to Browse and Refresh, which
  // need the list's columns to be in place.
  tree_.Init();
  // Selecting the project's directory scans it (the tree's selection message).
  tree_.SelectPath(model_.GetProject().GetPath().GetDirectoryPath(false));
  return TRUE;
}

void CDlgOrganizeImages::Browse(const char* directory) {
  // The scan runs on this thread and blocks the dialog until it is done, hence the wait cursor.
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  model_.ScanDirectory(directory, onlyCompatible_ != 0);
  SetCursor(previous);
  // The records may differ after a scan, so the indices held by the old rows cannot be kept.
  Refresh(true);
}

void CDlgOrganizeImages::OnSelChanged(NMHDR* header, LRESULT* result) {
  (void)header;
  *result = 0;
  Browse(tree_.GetPath().c_str());
}

int CDlgOrganizeImages::RecordOf(int item) const {
  const CEditListRow* row = list_.GetRow(item);
  // The bounds test covers a row whose index no longer fits the records; it gives -1 just as a
  // missing row does.
  return row != nullptr && row->GetData() < model_.GetRecords().size() ? int(row->GetData()) : -1;
}

void CDlgOrganizeImages::Refresh(bool rebuild) {
  const std::vector<ImageRecord>& records = model_.GetRecords();
  SetDlgItemText(kStatus, model_.StatusText(tree_.GetPath().c_str(), onlyCompatible_ != 0).c_str());
  if (rebuild) {
    list_.DeleteAllItems();
    // Without the kept pictures, each thumbnail is rendered afresh when it is next painted.
    thumbnails_.clear();
    for (uint32_t k = 0; k < records.size(); ++k) {
      if (!model_.IsShown(k, showProjectImages_ != 0)) continue;
      const ImageRecord& r = records[k];
      // The row carries the record's index, not its place in the list. If the second of three
      // records is hidden, the rows carry 0 and 2 and show the numbers 1 and 3.
      CEditListRow* row = list_.InsertRow(k);
      row->AddCell(Integer(k + 1ul).c_str());
      row->AddCheckCell(r.inProject != 0);
      row->AddCell(Decimal(r.key.slicePosition).c_str());
      row->AddCell(Integer(r.key.xSize).c_str());
      row->AddCell(Integer(r.key.ySize).c_str());
      row->AddCell(r.key.orientation.c_str());
      row->AddCell(Decimal(r.key.gantryTilt).c_str());
      row->AddCell(Decimal(r.key.pixelSize).c_str());
      row->AddCell(r.key.patientName.c_str());
      row->AddCell(r.file.GetNameWithExtension());
    }
  } else {
    // The rows stay and only their checks are copied from the records, which is enough when marks
    // changed but the set of records did not.
    for (int item = 0; item < list_.GetItemCount(); ++item) {
      const int record = RecordOf(item);
      CEditListCell* cell = list_.GetCell(item, kProjectColumn);
      if (record < 0 || cell == nullptr) continue;
      cell->checked_ = records[size_t(record)].inProject != 0;
    }
  }
  list_.EnableWindow(records.empty() ? FALSE : TRUE);
  // Sorted after a mere check update too, because the list may be ordered by the Project column.
  if (!records.empty()) list_.SortItems();
  // Read after the filling and sorting, which can move the top row; a negative index counts as 0.
  first_ = std::max(list_.GetTopIndex(), 0);
  InvalidatePreview();
  UpdateButtons();
}

void CDlgOrganizeImages::UpdateButtons() {
  // Add and Remove follow the selection alone. Whether a selected record really changes is left to
  // the model.
  const BOOL selected = list_.GetSelectedCount() > 0 ? TRUE : FALSE;
  GetDlgItem(kAdd)->EnableWindow(selected);
  GetDlgItem(kRemove)->EnableWindow(selected);
  GetDlgItem(IDOK)->EnableWindow(model_.IsConfirmed() ? TRUE : FALSE);
}

bool CDlgOrganizeImages::Toggle(uint32_t record) {
  return model_.GetRecords()[record].inProject != 0 ? model_.Remove(record) : model_.Add(record);
}

void CDlgOrganizeImages::OnAdd() {
  std::vector<uint32_t> selected;
  list_.GetSelectedData(selected);
  bool changed = false;
  // Add stands to the left of the || so that it runs for each selected record; with the operands
  // swapped, the loop would stop adding after the first change.
  for (uint32_t record : selected) changed = model_.Add(record) || changed;
  if (changed) Refresh(false);
}

void CDlgOrganizeImages::OnRemove() {
  std::vector<uint32_t> selected;
  list_.GetSelectedData(selected);
  bool changed = false;
  // The same operand order as in OnAdd keeps Remove running for the whole selection.
  for (uint32_t record : selected) changed = model_.Remove(record) || changed;
  if (changed) Refresh(false);
}

// Takes the list notifications that the message map did not handle. A check toggle arrives in two
// steps: the changing step may refuse it, and the changed step carries it out on the record.
BOOL CDlgOrganizeImages::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CDialog::OnNotify(wParam, lParam, result)) return TRUE;
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // A header click can reorder the rows, so the thumbnails must be redrawn. It is tested before
  // the control id, which a notification from the header need not match, and FALSE leaves the
  // click unhandled here.
  if (header->code == HDN_ITEMCLICKA) {
    InvalidatePreview();
    return FALSE;
  }
  if (int(header->idFrom) != kList ||
      (header->code != LVN_ITEMCHANGING && header->code != LVN_ITEMCHANGED))
    return FALSE;
  auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
  *result = 0;
  // Selection and focus changes come as a pure state change. The buttons wait for the changed
  // step, when the selected count is already the new one.
  if (change->uChanged == LVIF_STATE) {
    if (header->code == LVN_ITEMCHANGED) UpdateButtons();
    return TRUE;
  }
  if (change->uChanged != kCheckChanged || change->iSubItem != kProjectColumn) return TRUE;
  // A result of 1 stops the toggle before it happens, so a declined confirmation leaves both cell
  // and record alone.
  if (header->code == LVN_ITEMCHANGING) {
    *result = model_.ConfirmChange() ? 0 : 1;
    return TRUE;
  }
  const int record = RecordOf(change->iItem);
  if (record >= 0) Toggle(uint32_t(record));
  // The cell shows the record again, also when the change was refused.
  Refresh(false);
  return TRUE;
}

void CDlgOrganizeImages::OnVScroll(UINT code, UINT position, CScrollBar* bar) {
  (void)code;
  (void)position;
  (void)bar;
  // The message's own arguments are ignored: the list's top row decides, and a scroll that did not
  // move it causes no repaint.
  const int top = std::max(list_.GetTopIndex(), 0);
  if (top == first_) return;
  first_ = top;
  InvalidatePreview();
}

void CDlgOrganizeImages::OnOnlyCompatible() {
  onlyCompatible_ = !onlyCompatible_;
  // This filter is applied while scanning, so the directory must be read again.
  Browse(tree_.GetPath().c_str());
}

void CDlgOrganizeImages::OnShowProjectImages() {
  showProjectImages_ = !showProjectImages_;
  // This choice only affects which records IsShown lets through, so rebuilding the rows is enough
  // and no scan is needed.
  Refresh(true);
}

LRESULT CDlgOrganizeImages::OnFitPreview(WPARAM, LPARAM) {
  ShowPreview();
  return 0;
}

void CDlgOrganizeImages::OnPreview() {
  preview_ = !preview_;
  ShowPreview();
}

void CDlgOrganizeImages::ShowPreview() {
  CheckDlgButton(kPreview, preview_ ? BST_CHECKED : BST_UNCHECKED);
  RECT window;
  GetWindowRect(&window);
  // Only the height changes; the flags make the call ignore the zero position and keep the window
  // order.
  SetWindowPos(nullptr, 0, 0, window.right - window.left,
               preview_ ? fullHeight_ : heightWithoutPreview_, SWP_NOMOVE | SWP_NOZORDER);
  if (CWnd* grid = GetDlgItem(kGridGroup)) grid->ShowWindow(preview_ ? SW_SHOW : SW_HIDE);
  // Asks for new pictures, which ThumbnailOf learns through TakeRedraw.
  model_.RedrawAll();
  InvalidatePreview();
}

void CDlgOrganizeImages::OnGrid(UINT id) {
  // Searched by id because the ids do not follow the grid order: 1154 is entry 1 and 1151 is entry
  // 2. An id between them that is not in the table, such as 1152, leaves grid_ as it was.
  for (int k = 0; k < int(std::size(kGridButtons)); ++k)
    if (kGridButtons[k] == int(id)) grid_ = k;
  InvalidatePreview();
}

void CDlgOrganizeImages::OnContrast(UINT id) {
  model_.SetContrast(id == UINT(kMr) ? OrganizeImagesModel::kMr : OrganizeImagesModel::kCt);
  // The fields are read from the model after SetContrast, so that they show the limits of the new
  // contrast.
  SetDlgItemInt(kMinimum, model_.GetWindow().GetLow(), FALSE);
  SetDlgItemInt(kMaximum, model_.GetWindow().GetHigh(), FALSE);
  InvalidatePreview();
}

// The dialog ends only when Apply succeeded; otherwise it stays open.
void CDlgOrganizeImages::OnOK() {
  // Enter reaches here while Apply is still disabled.
  if (!model_.IsConfirmed() || !model_.Apply()) return;
  EndDialog(IDOK);
}

void CDlgOrganizeImages::OnHelp() { OpenHelpPage("dlg_images.htm"); }

// The inset leaves room for the drawn edge. The maxima stop a tiny frame from turning inside out:
// with left 10 and right 12, both sides become 12 and the width is 0.
RECT CDlgOrganizeImages::PreviewRect() const {
  return RECT{frame_.left + 2, frame_.top + 2, std::max(frame_.left + 2, frame_.right - 2),
              std::max(frame_.top + 2, frame_.bottom - 2)};
}

// Painting and clicking share this layout, so a click is matched against the same cells that were
// drawn.
OrganizeImagesModel::Layout CDlgOrganizeImages::GetLayout() const {
  const RECT r = PreviewRect();
  return OrganizeImagesModel::LayoutFor(grid_, r.right - r.left, r.bottom - r.top);
}

void CDlgOrganizeImages::InvalidatePreview() {
  // Callers need not check for themselves: with the preview off or no window yet, nothing happens.
  // The area is invalidated without erasing because DrawPreviews fills it.
  if (!preview_ || GetSafeHwnd() == nullptr) return;
  const RECT r = PreviewRect();
  InvalidateRect(&r, FALSE);
}

void CDlgOrganizeImages::OnLButtonDown(UINT flags, CPoint point) {
  (void)flags;
  const RECT r = PreviewRect();
  // The right and bottom edges are exclusive. A click outside the preview goes on to the default
  // handling.
  if (!preview_ || point.x < r.left || point.y < r.top || point.x >= r.right ||
      point.y >= r.bottom) {
    Default();
    return;
  }
  // The point is made relative to the preview's corner, and first_ shifts the hit cell to its list
  // row. A click that meets no record ends with -1 and changes nothing.
  const int item = OrganizeImagesModel::RowAt(GetLayout(), point.x - r.left, point.y - r.top,
                                              first_, list_.GetItemCount());
  const int record = RecordOf(item);
  if (record >= 0 && Toggle(uint32_t(record))) Refresh(false);
}

const ImageThumbnail& CDlgOrganizeImages::ThumbnailOf(uint32_t record) {
  const ImageRecord& r = model_.GetRecords()[record];
  const std::string key = r.file.GetPath();
  auto found = thumbnails_.find(key);
  // TakeRedraw stands first so that it is called even when no picture is kept yet. A requested
  // redraw reuses the entry of the same path.
  if (model_.TakeRedraw(record) || found == thumbnails_.end()) {
    ImageThumbnail& thumbnail = thumbnails_[key];
    thumbnail.Render(r.file, model_.GetWindow());
    return thumbnail;
  }
  return found->second;
}

void CDlgOrganizeImages::OnPaint() {
  // Constructed even with the preview off: it validates the window's dirty region, without which
  // Windows would keep sending paint messages.
  CPaintDC dc(this);
  if (preview_) DrawPreviews(dc);
}

// Draws the edge and the background, then one page of thumbnails from the list's top row, and
// finally drops the pictures of files that are no longer on the page.
void CDlgOrganizeImages::DrawPreviews(CDC& dc) {
  dc.Draw3dRect(&frame_, vx::platform::GetSysColor(COLOR_BTNSHADOW),
                vx::platform::GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT area = PreviewRect();
  dc.FillSolidRect(&area, vx::platform::GetSysColor(COLOR_BTNFACE));
  dc.SetBkMode(TRANSPARENT);
  const int rows = list_.GetItemCount();
  if (rows == 0) {
    dc.SetTextColor(RGB(0, 0, 0));
    dc.DrawText("No Images Found !", -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return;
  }
  const OrganizeImagesModel::Layout layout = GetLayout();
  // A picture gives up 4 pixels of its cell in each direction, so a cell this small would make the
  // scale zero or negative.
  if (layout.cellWidth <= 4 || layout.cellHeight <= 4) return;
  std::set<std::string> shown;
  for (int cell = 0; cell < layout.cells && first_ + cell < rows; ++cell) {
    const int item = first_ + cell;
    const int record = RecordOf(item);
    if (record < 0) continue;
    // Cells fill row by row: with 4 columns, cell 6 lands in column 2 of row 1, both counted from
    // 0.
    const int x = area.left + (cell % layout.columns) * layout.cellWidth;
    const int y = area.top + (cell / layout.columns) * layout.cellHeight;
    // The cells after this one lie no higher, so the page ends at the first that would cross the
    // bottom edge.
    if (y + layout.cellHeight > area.bottom) break;
    RECT box{x, y, x + layout.cellWidth, y + layout.cellHeight};
    const ImageThumbnail& thumbnail = ThumbnailOf(uint32_t(record));
    // Noted before the error test, so a failed picture is kept as well and is not rendered again
    // at each repaint.
    shown.insert(model_.GetRecords()[size_t(record)].file.GetPath());
    if (thumbnail.width == 0) {
      dc.SetTextColor(RGB(255, 0, 0));
      dc.DrawText("Error !", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      continue;
    }
    // The smaller ratio keeps the proportions and fits both sides. A 512 x 512 picture in a cell
    // of 104 x 84 gets min(100/512, 80/512) = 0.15625 and is drawn 80 x 80.
    const double scale = std::min(double(layout.cellWidth - 4) / thumbnail.width,
                                  double(layout.cellHeight - 4) / thumbnail.height);
    BITMAPINFO info = GreyRamp();
    info.bmiHeader.biWidth = thumbnail.width;
    // A positive height tells GDI that the pixel rows run from the bottom up.
    info.bmiHeader.biHeight = thumbnail.height;
    info.bmiHeader.biSizeImage = uint32_t(thumbnail.bits.size());
    // At least one pixel is drawn each way: a 1000 x 2 picture scaled by 0.1 would otherwise get a
    // height of 0.
    vx::platform::StretchDIBits(dc.m_hDC, x, y, std::max(1, int(thumbnail.width * scale)),
                                std::max(1, int(thumbnail.height * scale)), 0, 0,
                                thumbnail.width, thumbnail.height, thumbnail.bits.data(), &info,
                                DIB_RGB_COLORS, SRCCOPY);
    MString number;
    // This is the list row counted from 0, while the Nr column shows the record's index plus 1.
    number.Format("%u", unsigned(item));
    RECT label{x, y, x + layout.cellWidth - 6, y + layout.cellHeight - 4};
    dc.SetTextColor(RGB(255, 255, 0));
    dc.DrawText(number.c_str(), -1, &label, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
    // The mark follows the list's check cell, which Refresh copies from the record.
    const CEditListCell* check = list_.GetCell(item, kProjectColumn);
    if (check != nullptr && check->checked_ && icons_.GetSafeHandle() != nullptr)
      icons_.Draw(&dc, kInProjectIcon, POINT{x, y}, ILD_TRANSPARENT);
  }
  // Only the page shown keeps its pictures.
  std::erase_if(thumbnails_, [&](const auto& entry) { return shown.count(entry.first) == 0; });
}
