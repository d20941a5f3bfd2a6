#include "imaging/ui/CDrawingBar.h"

#include <wx/sizer.h>
#include <wx/window.h>

#include <algorithm>
#include <string>

#include "objects/MUpdateBase.h"
#include "platform/MessageBoxService.h"
#include "platform/MessageBoxStyles.h"
#include "platform/ui/MessageMapEntries.h"
#include "platform/ui/WindowSystem.h"

namespace {

constexpr int kColumnWidth = 96;
constexpr int kDefaultRow = 1;

std::string TextOf(const CWnd& window) {
  CString text;
  window.GetWindowText(text);
  return text.GetString();
}

}  // namespace

BEGIN_MESSAGE_MAP(CDrawingBar, CDialogBar)
ON_CBN_SELCHANGE(CDrawingBar::kShape, OnShape)
ON_EN_KILLFOCUS(CDrawingBar::kWidth, OnSizeEdited)
ON_EN_KILLFOCUS(CDrawingBar::kHeight, OnSizeEdited)
ON_CONTROL(kEditEnterCode, CDrawingBar::kWidth, OnSizeEdited)
ON_CONTROL(kEditEnterCode, CDrawingBar::kHeight, OnSizeEdited)
ON_EN_CHANGE(CDrawingBar::kWidth, OnWidthChange)
ON_EN_CHANGE(CDrawingBar::kHeight, OnHeightChange)
ON_NOTIFY(UDN_DELTAPOS, CDrawingBar::kWidthSpin, OnWidthSpin)
ON_NOTIFY(UDN_DELTAPOS, CDrawingBar::kHeightSpin, OnHeightSpin)
ON_BN_CLICKED(CDrawingBar::kSameSize, OnSameSize)
ON_BN_CLICKED(CDrawingBar::kDraw, OnDraw)
ON_BN_CLICKED(CDrawingBar::kErase, OnErase)
ON_BN_CLICKED(CDrawingBar::kThreshold, OnThreshold)
ON_COMMAND(CDrawingBar::kToggleCommand, OnToggle)
ON_NOTIFY(LVN_ITEMCHANGING, CDrawingBar::kList, OnListChanging)
ON_NOTIFY(LVN_ITEMCHANGED, CDrawingBar::kList, OnListChanged)
ON_NOTIFY(NM_KILLFOCUS, CDrawingBar::kList, OnListKillFocus)
ON_BN_CLICKED(CDrawingBar::kClose, OnCloseTool)
END_MESSAGE_MAP()

BOOL CDrawingBar::Create(CWnd* parent, UINT style) {
  if (!CDialogBar::Create(parent, kTemplate, style, kBarId)) return FALSE;
  if (!shape_.SubclassDlgItem(kShape, this) || !width_.SubclassDlgItem(kWidth, this) ||
      !height_.SubclassDlgItem(kHeight, this) || !widthSpin_.SubclassDlgItem(kWidthSpin, this) ||
      !heightSpin_.SubclassDlgItem(kHeightSpin, this) ||
      !sameSize_.SubclassDlgItem(kSameSize, this) || !draw_.SubclassDlgItem(kDraw, this) ||
      !erase_.SubclassDlgItem(kErase, this) || !threshold_.SubclassDlgItem(kThreshold, this) ||
      !list_.SubclassDlgItem(kList, this)) {
    DestroyWindow();
    return FALSE;
  }
  if (!AddUpdatePolylines()) {
    DestroyWindow();
    return FALSE;
  }
  SetWindowText(kTitle);
  widthSpin_.SetRange32(1, int(DrawingBarModel::kMaxSize));
  heightSpin_.SetRange32(1, int(DrawingBarModel::kMaxSize));
  shape_.AddString("Square");
  shape_.AddString("Circle");
  list_.SetReportStyle(nullptr);
  list_.InsertColumn("Threshold1", kColumnWidth, true);
  list_.InsertColumn("Threshold2", kColumnWidth, true);
  ShowValues();
  list_.EnableWindow(FALSE);
  return TRUE;
}

bool CDrawingBar::AddUpdatePolylines() {
  // Made here and put at the end of the layout: the toolkit takes no control id of 32767 or
  // more from a layout.
  if (!updatePolylines_.Create(" &Update\nPolylines", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                               RECT{0, 0, 0, 0}, this, kUpdatePolylines))
    return false;
  wxWindow* panel = vx::ui::WxOf(m_hWnd);
  wxWindow* button = vx::ui::WxOf(updatePolylines_.m_hWnd);
  wxSizer* sizer = panel != nullptr ? panel->GetSizer() : nullptr;
  if (sizer == nullptr || button == nullptr) return false;
  button->SetInitialSize(wxDefaultSize);  // its own best size for its two lines
  sizer->Add(button, 0, wxALL | wxALIGN_CENTRE_VERTICAL, 6);
  const wxSize size = sizer->GetMinSize();
  panel->SetSize(size);
  panel->Layout();
  m_sizeDefault = SIZE{size.x, size.y};
  return true;
}

void CDrawingBar::ShowValues() {
  shape_.SetCurSel(model_.GetShape());
  mirroring_ = true;  // the model's sizes, not a user's typing
  width_.SetWindowText(std::to_string(model_.GetWidth()).c_str());
  height_.SetWindowText(std::to_string(model_.GetHeight()).c_str());
  mirroring_ = false;
  widthSpin_.SetPos(int(model_.GetWidth()));
  heightSpin_.SetPos(int(model_.GetHeight()));
  sameSize_.SetCheck(model_.GetSameSize() ? BST_CHECKED : BST_UNCHECKED);
  const int32_t operation = model_.GetOperation();
  draw_.SetCheck(operation == 0 ? BST_CHECKED : BST_UNCHECKED);
  erase_.SetCheck(operation == 1 ? BST_CHECKED : BST_UNCHECKED);
  threshold_.SetCheck(operation == 2 ? BST_CHECKED : BST_UNCHECKED);
  list_.EnableWindow(operation == 2);
}

void CDrawingBar::FillList() {
  list_.DeleteAllItems();
  if (!model_.HasRows()) return;
  const DrawingBarModel::Row* rows = model_.GetRows();
  for (int row = 0; row < DrawingBarModel::kRows; ++row) {
    CEditListRow* added = list_.InsertRow(rows[row].pair);
    added->AddCell(rows[row].low.c_str());
    added->AddCell(rows[row].high.c_str());
  }
  // The top row chooses the pair: scrolled so that the default row is the top one, as far as
  // the list scrolls.
  list_.EnsureVisible(kDefaultRow, TRUE);
  for (int step = 0; step < DrawingBarModel::kRows && list_.GetTopIndex() < kDefaultRow; ++step)
    list_.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
}

int32_t CDrawingBar::TopPair() const {
  const int top = list_.GetTopIndex();
  const CEditListRow* row = top >= 0 ? list_.GetRow(top) : nullptr;
  return row != nullptr ? int32_t(row->GetData()) : -1;
}

void CDrawingBar::OnUpdateHint(MUpdateBase& hint) {
  const DrawingBarModel::Reaction reaction = model_.OnHint(hint, IsWindow() && IsWindowVisible());
  if (!IsWindow()) return;
  if (reaction.fillList) FillList();
  if (reaction.toggle && model_.Toggle(TopPair())) ShowValues();
  if (reaction.start && !model_.SendStart(TopPair())) return;
  if (reaction.refresh || reaction.start) ShowValues();
}

bool CDrawingBar::SameSizeChecked() const { return sameSize_.GetCheck() == BST_CHECKED; }

void CDrawingBar::SendGeometry() {
  bool corrected = false;
  MString error;
  if (!model_.SendGeometry(TextOf(width_).c_str(), TextOf(height_).c_str(), corrected, &error)) {
    vx::platform::ShowMessageBox(error.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (corrected) ShowValues();
}

void CDrawingBar::OnShape() {
  model_.SetShape(shape_.GetCurSel());
}

void CDrawingBar::OnSizeEdited() {
  if (width_.IsWindow() && height_.IsWindow()) SendGeometry();
}

void CDrawingBar::Mirror(CIntEdit& from, CIntEdit& to) {
  if (mirroring_ || !SameSizeChecked()) return;
  const std::string text = TextOf(from);
  if (text == TextOf(to)) return;
  mirroring_ = true;
  to.SetWindowText(text.c_str());
  mirroring_ = false;
}

void CDrawingBar::OnWidthChange() { Mirror(width_, height_); }
void CDrawingBar::OnHeightChange() { Mirror(height_, width_); }

void CDrawingBar::Spin(CIntEdit& edit, const NMHDR* header, LRESULT* result) {
  const auto* change = reinterpret_cast<const NMUPDOWN*>(header);
  uint32_t value = 0;
  if (!DrawingBarModel::ParseUnsigned(TextOf(edit).c_str(), value)) value = 1;
  const int64_t stepped = std::clamp<int64_t>(int64_t(value) + change->iDelta, 1,
                                              DrawingBarModel::kMaxSize);
  edit.SetWindowText(std::to_string(stepped).c_str());
  SendGeometry();
  *result = 0;
}

void CDrawingBar::OnWidthSpin(NMHDR* header, LRESULT* result) { Spin(width_, header, result); }
void CDrawingBar::OnHeightSpin(NMHDR* header, LRESULT* result) { Spin(height_, header, result); }

void CDrawingBar::OnSameSize() {
  bool corrected = false;
  MString error;
  if (!model_.SetSameSize(SameSizeChecked(), TextOf(width_).c_str(), TextOf(height_).c_str(),
                          corrected, &error)) {
    vx::platform::ShowMessageBox(error.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (corrected) ShowValues();
}

void CDrawingBar::Operation(int32_t operation) {
  model_.SetOperation(operation, TopPair());
  ShowValues();
}

void CDrawingBar::OnDraw() { Operation(0); }
void CDrawingBar::OnErase() { Operation(1); }
void CDrawingBar::OnThreshold() { Operation(2); }

void CDrawingBar::OnToggle() {
  if (!IsWindowVisible()) return;
  if (model_.Toggle(TopPair())) ShowValues();
}

void CDrawingBar::OnListChanging(NMHDR* header, LRESULT* result) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  *result = 0;
  const CEditListCell* low = list_.GetCell(change->iItem, 0);
  const CEditListCell* high = list_.GetCell(change->iItem, 1);
  if (low == nullptr || high == nullptr) return;
  if (!model_.AcceptsEdit(change->iItem, low->text_.c_str(), high->text_.c_str())) *result = 1;
}

void CDrawingBar::OnListChanged(NMHDR* header, LRESULT* result) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
  *result = 0;
  const CEditListCell* low = list_.GetCell(change->iItem, 0);
  const CEditListCell* high = list_.GetCell(change->iItem, 1);
  if (low == nullptr || high == nullptr) return;
  model_.TakeEdit(change->iItem, low->text_.c_str(), high->text_.c_str());
}

void CDrawingBar::OnListKillFocus(NMHDR* header, LRESULT* result) {
  (void)header;
  *result = 0;
  model_.ListLostFocus(TopPair());
}

void CDrawingBar::OnCloseTool() { model_.Close(); }

void CDrawingBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  (void)disableIfNoHandler;
  // The bar's own buttons are handled here; Update Polylines goes through the frame's route.
  CDialogBar::OnUpdateCmdUI(target, FALSE);
}
