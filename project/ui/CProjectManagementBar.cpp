/*
 * Builds the panel, its tab strip and its pages, and passes hints and tab clicks to them. Create
 * binds the strip first, since CreatePages makes the pages as its children. The page lists filled
 * there are what OnUpdateHint and OnNotify walk later; until then they are empty and a hint
 * reaches no page.
 */
#include "project/ui/CProjectManagementBar.h"

#include "platform/ui/DataExchange.h"

BOOL CProjectManagementBar::Create(CWnd* parent, UINT style) {
  if (!CDialogBar::Create(parent, kTemplate, style, kBarId)) return FALSE;
  SetWindowText("Project Management");
  // Runs DoDataExchange, which attaches tabs_ to the layout's control; the check below relies on
  // it.
  UpdateData(FALSE);
  if (tabs_.GetSafeHwnd() == nullptr) {
    DestroyWindow();
    return FALSE;
  }
  CreatePages();
  return TRUE;
}

void CProjectManagementBar::DoDataExchange(CDataExchange* exchange) {
  CDialogBar::DoDataExchange(exchange);
  DDX_Control(exchange, kTabs, tabs_);
}

void CProjectManagementBar::CreatePages() {
  // Made in this order, each page's OnInitDialog setting its text and columns.
  CProjectTab* const made[] = {&masks_, &surfaces_, &labels_,   &polylines_, &objects_,
                               &stl_,   &implants_, &abutment_, &reslices_,  &dentalPoly_};
  // Pages are made without the visible style: only the strip's current page is shown.
  for (CProjectTab* page : made) {
    page->Create(page->m_nIDTemplate, &tabs_);
    page->ShowWindow(SW_HIDE);
  }
  strip_ = {&masks_, &surfaces_, &polylines_, &objects_, &stl_};
  dental_ = {&implants_, &abutment_, &reslices_, &dentalPoly_};
  for (size_t k = 0; k < strip_.size(); ++k) {
    if (!strip_[k]->IsInUse()) continue;
    CString title;
    strip_[k]->GetWindowText(title);
    // The tab stores its page's address in lParam, so OnNotify finds the page without mapping a
    // tab position back to strip_.
    tabs_.InsertItem(TCIF_TEXT | TCIF_PARAM, int(k), title.GetString(), -1, LPARAM(strip_[k]));
  }
  RECT area;
  tabs_.GetClientRect(&area);
  // FALSE turns the strip's client area into the part left for a page. The pages are children of
  // the strip, so MoveWindow can take the rectangle as it is.
  tabs_.AdjustRect(FALSE, &area);
  for (CProjectTab* page : dental_) {
    // A page's OnOK and OnCancel send to its owner, which must be the panel; the page's parent is
    // the tab strip.
    page->SetOwner(this);
    page->MoveWindow(&area, FALSE);
  }
  for (size_t k = 0; k < strip_.size(); ++k) {
    CProjectTab* page = strip_[k];
    page->SetOwner(this);
    page->MoveWindow(&area, FALSE);
    if (k == 0) {
      tabs_.SetCurSel(0);
      page->ShowWindow(SW_SHOW);
      page->SetFocus();
    } else {
      page->ShowWindow(SW_HIDE);
    }
  }
}

void CProjectManagementBar::OnUpdateHint(MUpdateBase& hint) {
  for (CProjectTab* page : strip_)
    if (page->IsInUse()) page->OnUpdateHint(hint);
  for (CProjectTab* page : dental_) page->OnUpdateHint(hint);
}

BOOL CProjectManagementBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header->idFrom != UINT_PTR(kTabs) || header->code != TCN_SELCHANGE)
    return CDialogBar::OnNotify(wParam, lParam, result);
  for (CProjectTab* page : strip_)
    if (page->IsInUse()) page->ShowWindow(SW_HIDE);
  TCITEM item{};
  item.mask = TCIF_PARAM;
  const int current = tabs_.GetCurSel();
  if (current >= 0 && tabs_.GetItem(current, &item) && item.lParam != 0)
    reinterpret_cast<CProjectTab*>(item.lParam)->ShowWindow(SW_SHOW);
  *result = 0;
  return TRUE;
}
