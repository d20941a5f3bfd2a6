/*
 * Gives the pages their shared window work: binding and filling a list, the colour and save
 * dialogs, and message routing. OnCommand and OnNotify turn raw messages into OnButton and the
 * OnList calls, which do nothing or accept the change unless a page overrides them. SetList has to
 * run before list notifications can reach a page, as it records the id that OnNotify compares.
 */
#include "project/ui/CProjectTab.h"

#include "platform/ui/CWinApp.h"
#include "platform/ui/CommonDialogs.h"

namespace {

constexpr COLORREF kImageMask = RGB(255, 0, 255);
// CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR.
constexpr DWORD kColourFlags = 0x103;
// OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, and the extension-differs flag the desktop's dialog
// has no use for.
constexpr DWORD kIgesFlags = 0x406;

// Overwrites the cells a row already has and adds the missing ones: three source cells on a row
// with one replace cell 0 and add two more. Surplus target cells stay. Nothing is repainted here;
// SetRow does that itself.
void CopyCells(CEditListRow& target, const ProjectPageRow& row) {
  for (size_t k = 0; k < row.cells.size(); ++k) {
    const ProjectPageCell& from = row.cells[k];
    CEditListCell* cell = target.Cell(int(k));
    if (cell == nullptr) cell = target.AddCell(nullptr);
    cell->text_ = from.text;
    cell->image_ = from.image;
    cell->checked_ = from.checked;
    cell->hasColour_ = from.hasColour;
    cell->colour_ = from.colour;
  }
}

}  // namespace

void CProjectTab::OnOK() {
  if (CWnd* owner = GetOwner()) owner->SendMessage(WM_COMMAND, IDOK, 0);
}

void CProjectTab::OnCancel() {
  if (CWnd* owner = GetOwner()) owner->SendMessage(WM_COMMAND, IDCANCEL, 0);
}

LRESULT CProjectTab::OnListChanging(int, int, UINT) { return 0; }
void CProjectTab::OnListChanged(int, int, UINT) {}
LRESULT CProjectTab::OnListBeginEdit(int, int) { return 0; }
void CProjectTab::OnButton(UINT) {}

bool CProjectTab::SetList(CEditList& list, int id) {
  if (list.GetSafeHwnd() == nullptr && !list.SubclassDlgItem(UINT(id), this)) return false;
  listId_ = id;
  const bool pictures =
      images_.GetSafeHandle() != nullptr || images_.Create(kImages, 16, 0, kImageMask);
  // Without pictures the list is still bound and its id recorded, so its notifications arrive
  // although the result is false.
  list.SetReportStyle(pictures ? &images_ : nullptr);
  return pictures;
}

void CProjectTab::Fill(CEditList& list, const std::vector<ProjectPageRow>& rows) {
  // All rows are made anew, so item positions and cell pointers taken before a refill must not be
  // used after it.
  list.DeleteAllItems();
  for (const ProjectPageRow& row : rows) CopyCells(*list.InsertRow(row.data), row);
}

void CProjectTab::SetRow(CEditList& list, int item, const ProjectPageRow& row) {
  CEditListRow* target = list.GetRow(item);
  if (target == nullptr) return;
  CopyCells(*target, row);
  list.RedrawItems(item, item);
}

int CProjectTab::FindRow(const CEditList& list, uint32_t data) {
  for (int item = 0; item < list.GetItemCount(); ++item)
    if (const CEditListRow* row = list.GetRow(item); row != nullptr && row->GetData() == data)
      return item;
  return -1;
}

std::vector<uint32_t> CProjectTab::Selected(const CEditList& list) {
  std::vector<uint32_t> data;
  list.GetSelectedData(data);
  return data;
}

bool CProjectTab::DataOf(const CEditList& list, int item, uint32_t& data) {
  const CEditListRow* row = list.GetRow(item);
  if (row == nullptr) return false;
  data = row->GetData();
  return true;
}

bool CProjectTab::ChooseColour(uint32_t& colour, COLORREF custom[16]) {
  CColorDialog dialog(colour, kColourFlags, this);
  // The dialog writes the user's custom colours back into this array, so it must hold 16 entries
  // and outlive the dialog.
  dialog.m_cc.lpCustColors = custom;
  if (dialog.DoModal() != IDOK) return false;
  colour = dialog.GetColor();
  return true;
}

bool CProjectTab::AskIgesPath(const char* name, CString& path) {
  CFileDialog dialog(FALSE, "igs", name, kIgesFlags, "IGES Files (*.igs)|*.igs||", this);
  dialog.m_ofn.lpstrTitle = "Export Iges model";
  if (dialog.DoModal() != IDOK) return false;
  path = dialog.GetPathName();
  return true;
}

void CProjectTab::SendFrameCommand(UINT id, int button) {
  CWnd* main = AfxGetMainWnd();
  if (main == nullptr) return;
  CWnd* control = button != 0 ? GetDlgItem(button) : nullptr;
  // SendMessage waits until the command is handled, which CMasksTab::StartCommand relies on. A
  // button of 0, or one the page lacks, gives an lParam of 0.
  main->SendMessage(WM_COMMAND, id, control != nullptr ? LPARAM(control->m_hWnd) : 0);
}

BOOL CProjectTab::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // A control's click has its window in lParam; menu and accelerator commands carry 0 there. IDOK
  // and IDCANCEL are left to CDialog, which leads to OnOK and OnCancel.
  if (lParam != 0 && HIWORD(wParam) == BN_CLICKED && id != IDOK && id != IDCANCEL) {
    OnButton(id);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CProjectTab::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The list's own handlers see its notifications first (reflection).
  if (CDialog::OnNotify(wParam, lParam, result)) return TRUE;
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  // An id of 0 means SetList has bound no list yet, so nothing is matched.
  if (listId_ == 0 || int(header->idFrom) != listId_) return FALSE;
  if (header->code == LVN_ITEMCHANGING || header->code == LVN_ITEMCHANGED) {
    auto* change = reinterpret_cast<NMLISTVIEW*>(lParam);
    if (header->code == LVN_ITEMCHANGING) {
      *result = OnListChanging(change->iItem, change->iSubItem, change->uChanged);
    } else {
      *result = 0;
      OnListChanged(change->iItem, change->iSubItem, change->uChanged);
    }
    return TRUE;
  }
  if (header->code == LVN_BEGINLABELEDIT) {
    auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
    *result = OnListBeginEdit(info->item.iItem, info->item.iSubItem);
    return TRUE;
  }
  return FALSE;
}
