#include "platform/ui/CPropertySheet.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>

#include "platform/ui/CFrameWnd.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/NativeControls.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"

using vx::ui::IsLive;

namespace {

constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kHeaderHeight = 28;

class SheetWindow : public wxDialog {
 public:
  SheetWindow(wxWindow* parent, const wxString& title)
      : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE) {}
  ~SheetWindow() override {
    if (HWND h = vx::ui::HandleOf(this)) vx::ui::DestroyHandle(h);
  }
};

wxWindow* Wx(const CWnd& window) { return vx::ui::WxOf(window.m_hWnd); }

}  // namespace

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId) {
  if (captionId != 0) vx::ui::LoadResourceString(captionId, m_strCaption);
}

BOOL CPropertyPage::OnSetActive() {
  // The first time, OnInitDialog has just shown the data.
  if (firstActive_) {
    firstActive_ = false;
  } else {
    UpdateData(FALSE);
  }
  return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::PreTranslateMessage(MSG* message) {
  (void)message;
  return FALSE;
}

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : caption_(caption), parent_(parent), start_(int(selectPage)) {}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : parent_(parent), start_(int(selectPage)) {
  vx::ui::LoadResourceString(captionId, caption_);
}

CPropertySheet::~CPropertySheet() {
  for (CPropertyPage* page : pages_)
    if (page->sheet_ == this) page->sheet_ = nullptr;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (page == nullptr || GetPageIndex(page) >= 0) return;
  pages_.push_back(page);
  page->sheet_ = this;
  if (IsLive(m_hWnd) && !wizard_) {
    CString caption = page->m_strCaption;
    if (caption.IsEmpty())
      caption = vx::ui::FromWx(wxString::FromUTF8(vx::ui::XrcTitle(RT_DIALOG, page->m_nIDTemplate)))
                    .c_str();
    tabs_.InsertItem(tabs_.GetItemCount(), caption);
  }
}

void CPropertySheet::RemovePage(CPropertyPage* page) {
  const int index = GetPageIndex(page);
  if (index < 0) return;
  if (index == active_ && IsLive(m_hWnd)) {
    // Another page takes its place first.
    const int other = index + 1 < GetPageCount() ? index + 1 : index - 1;
    if (other >= 0) SetActivePage(other);
  }
  if (page->IsWindow()) page->DestroyWindow();
  pages_.erase(pages_.begin() + index);
  if (active_ > index) --active_;
  if (active_ == index) active_ = -1;
  if (IsLive(m_hWnd) && !wizard_) tabs_.DeleteItem(index);
  page->sheet_ = nullptr;
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? pages_[size_t(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  return it != pages_.end() ? int(it - pages_.begin()) : -1;
}

void CPropertySheet::SetTitle(const char* title) {
  caption_ = title;
  if (IsLive(m_hWnd)) SetWindowText(title);
}

bool CPropertySheet::MakeWindow() {
  wxWindow* parentWx = vx::ui::WxOf(HwndOf(parent_));
  if (parentWx == nullptr && wxTheApp != nullptr) {
    wxWindow* main = wxTheApp->GetTopWindow();
    if (main != nullptr && main->IsShown()) parentWx = main;
  }
  auto* window = new SheetWindow(parentWx, vx::ui::ToWx(caption_));
  window->SetEscapeId(wxID_NONE);
  window->SetAffirmativeId(wxID_NONE);
  HWND h = vx::ui::CreateHandle(window, vx::ui::WindowKind::kFrame, vx::ui::DialogProc, "#32770",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0);
  h->classBackground = COLOR_BTNFACE + 1;
  Attach(h);
  BeginModalState();
  if (wizard_) {
    auto* header = new wxStaticText(window, wxID_ANY, "");
    header->SetFont(header->GetFont().Bold());
    header_.Attach(vx::ui::WrapNativeControl(header, 0));
    new wxStaticLine(window, wxID_ANY);
  } else if (!tabs_.Create(WS_VISIBLE, RECT{0, 0, 10, 10}, this, 0x3020)) {
    return false;
  }
  struct Button {
    UINT id;
    const char* label;
    bool shown;
  };
  const Button wizardButtons[] = {{ID_WIZBACK, "< &Back", true},
                                  {ID_WIZNEXT, "&Next >", true},
                                  {ID_WIZFINISH, "&Finish", false},
                                  {IDCANCEL, "Cancel", true}};
  const Button sheetButtons[] = {{IDOK, "OK", true}, {IDCANCEL, "Cancel", true}};
  for (const Button& button :
       wizard_ ? std::vector<Button>(std::begin(wizardButtons), std::end(wizardButtons))
               : std::vector<Button>(std::begin(sheetButtons), std::end(sheetButtons))) {
    auto* control = new wxButton(window, wxID_ANY, wxString::FromUTF8(button.label));
    vx::ui::WrapNativeControl(control, int(button.id));
    if (!button.shown) control->Hide();
  }
  SetDefID(wizard_ ? ID_WIZNEXT : IDOK);
  for (size_t k = 0; k < pages_.size() && !wizard_; ++k) {
    CPropertyPage* page = pages_[k];
    CString caption = page->m_strCaption;
    if (caption.IsEmpty())
      caption = vx::ui::FromWx(wxString::FromUTF8(vx::ui::XrcTitle(RT_DIALOG, page->m_nIDTemplate)))
                    .c_str();
    tabs_.InsertItem(int(k), caption);
  }
  return true;
}

bool CPropertySheet::MakePage(int index) {
  CPropertyPage* page = GetPage(index);
  if (page == nullptr) return false;
  if (page->IsWindow()) return true;
  page->sheet_ = this;
  page->firstActive_ = true;
  CWnd* parent = wizard_ ? static_cast<CWnd*>(this) : static_cast<CWnd*>(&tabs_);
  if (!page->Create(page->m_nIDTemplate, parent)) return false;
  // Only templates laid out as panels can be pages.
  if (vx::ui::WxOf(page->m_hWnd)->IsTopLevel()) {
    page->DestroyWindow();
    return false;
  }
  page->ShowWindow(SW_HIDE);
  RECT rect;
  page->GetWindowRect(&rect);
  pageSize_.cx = std::max(pageSize_.cx, rect.right - rect.left);
  pageSize_.cy = std::max(pageSize_.cy, rect.bottom - rect.top);
  Layout();
  return true;
}

void CPropertySheet::Layout() {
  wxWindow* window = Wx(*this);
  if (window == nullptr) return;
  int top = kMargin;
  int contentWidth = pageSize_.cx;
  int bottom = 0;
  if (wizard_) {
    if (wxWindow* header = Wx(header_)) header->SetSize(kMargin, top, pageSize_.cx, kHeaderHeight);
    top += kHeaderHeight;
    bottom = top + pageSize_.cy;
  } else {
    RECT area{0, 0, pageSize_.cx, pageSize_.cy};
    tabs_.AdjustRect(TRUE, &area);
    contentWidth = area.right - area.left;
    tabs_.MoveWindow(kMargin, top, contentWidth, area.bottom - area.top);
    bottom = top + area.bottom - area.top;
  }
  for (CPropertyPage* page : pages_) {
    if (!page->IsWindow()) continue;
    if (wizard_) {
      page->MoveWindow(kMargin, top, pageSize_.cx, pageSize_.cy);
    } else {
      RECT inside{0, 0, contentWidth, bottom - top};
      tabs_.AdjustRect(FALSE, &inside);
      page->MoveWindow(&inside);
    }
  }
  // The line above the buttons, and the buttons right-aligned below.
  int width = contentWidth + 2 * kMargin;
  int y = bottom + kMargin;
  int buttonHeight = 0, buttonsWidth = 0;
  std::vector<wxWindow*> buttons;
  wxStaticLine* line = nullptr;
  for (wxWindow* child : window->GetChildren()) {
    if (auto* separator = dynamic_cast<wxStaticLine*>(child)) {
      line = separator;
    } else if (dynamic_cast<wxButton*>(child) != nullptr && child->IsShown()) {
      buttons.push_back(child);
      const wxSize best = child->GetBestSize();
      buttonHeight = std::max(buttonHeight, best.y);
      buttonsWidth += std::max(best.x, 90) + kGap;
    }
  }
  if (wizard_) y += 2 + kMargin;
  width = std::max(width, buttonsWidth + 2 * kMargin);
  if (line != nullptr) line->SetSize(kMargin, y, width - 2 * kMargin, 2);
  int x = width - kMargin - buttonsWidth + kGap;
  for (wxWindow* button : buttons) {
    const int w = std::max(button->GetBestSize().x, 90);
    // The wizard's Cancel stands a little apart.
    if (wizard_ && vx::ui::HandleOf(button)->id == int(IDCANCEL)) x += kGap;
    button->SetSize(x, y, w, buttonHeight);
    x += w + kGap;
  }
  window->SetClientSize(width + (wizard_ ? kGap : 0), y + buttonHeight + kMargin);
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (!IsLive(m_hWnd)) {
    if (index < 0 || index >= GetPageCount()) return FALSE;
    start_ = index;
    return TRUE;
  }
  if (index == active_) return TRUE;
  if (index < 0 || index >= GetPageCount() || !MakePage(index)) return FALSE;
  CPropertyPage* previous = GetActivePage();
  if (previous != nullptr && !previous->OnKillActive()) return FALSE;
  CPropertyPage* page = GetPage(index);
  if (!page->OnSetActive()) return FALSE;
  if (previous != nullptr && previous->IsWindow()) previous->ShowWindow(SW_HIDE);
  active_ = index;
  page->ShowWindow(SW_SHOW);
  if (wizard_) {
    CString caption = page->m_strCaption;
    if (caption.IsEmpty())
      caption = vx::ui::FromWx(wxString::FromUTF8(vx::ui::XrcTitle(RT_DIALOG, page->m_nIDTemplate)))
                    .c_str();
    header_.SetWindowText(caption);
  } else if (tabs_.GetCurSel() != index) {
    tabs_.SetCurSel(index);
  }
  return TRUE;
}

void CPropertySheet::SetWizardButtons(DWORD flags) {
  wizardButtons_ = flags;
  if (!IsLive(m_hWnd) || !wizard_) return;
  const bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  if (CWnd* back = GetDlgItem(ID_WIZBACK)) back->EnableWindow((flags & PSWIZB_BACK) != 0);
  if (CWnd* next = GetDlgItem(ID_WIZNEXT)) {
    next->ShowWindow(finish ? SW_HIDE : SW_SHOW);
    next->EnableWindow((flags & PSWIZB_NEXT) != 0);
  }
  if (CWnd* done = GetDlgItem(ID_WIZFINISH)) {
    done->ShowWindow(finish ? SW_SHOW : SW_HIDE);
    done->EnableWindow((flags & PSWIZB_FINISH) != 0);
  }
  SetDefID(finish ? ID_WIZFINISH : ID_WIZNEXT);
  Layout();
}

BOOL CPropertySheet::PressButton(int button) {
  UINT id = 0;
  switch (button) {
    case PSBTN_BACK:
      id = ID_WIZBACK;
      break;
    case PSBTN_NEXT:
      id = ID_WIZNEXT;
      break;
    case PSBTN_FINISH:
      id = ID_WIZFINISH;
      break;
    case PSBTN_OK:
      id = IDOK;
      break;
    case PSBTN_CANCEL:
      id = IDCANCEL;
      break;
    default:
      return FALSE;
  }
  CWnd* control = GetDlgItem(int(id));
  if (control == nullptr || !control->IsWindowEnabled() || !control->IsWindowVisible())
    return FALSE;
  SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(control->m_hWnd));
  return TRUE;
}

void CPropertySheet::Travel(int direction, LRESULT target) {
  if (target == -1) return;
  int next = active_ + direction;
  if (target != 0) {
    next = -1;
    for (int k = 0; k < GetPageCount(); ++k)
      if (LRESULT(pages_[size_t(k)]->m_nIDTemplate) == target) next = k;
  }
  for (; next >= 0 && next < GetPageCount(); next += direction) {
    if (SetActivePage(next)) return;
    // The page left refused to let go: stay.
    if (GetActivePage() != nullptr && !GetActivePage()->IsWindowVisible()) return;
    if (target != 0) return;
  }
}

void CPropertySheet::Finish() {
  CPropertyPage* page = GetActivePage();
  if (page != nullptr && !page->OnWizardFinish()) return;
  EndDialog(ID_WIZFINISH);
}

void CPropertySheet::Apply() {
  CPropertyPage* page = GetActivePage();
  if (page != nullptr && !page->OnKillActive()) return;
  for (CPropertyPage* each : pages_)
    if (each->IsWindow() && !each->OnApply()) return;
  EndDialog(IDOK);
}

void CPropertySheet::CancelSheet() {
  CPropertyPage* page = GetActivePage();
  if (page != nullptr && !page->OnQueryCancel()) return;
  for (CPropertyPage* each : pages_)
    if (each->IsWindow()) each->OnReset();
  EndDialog(IDCANCEL);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    CPropertyPage* page = GetActivePage();
    switch (LOWORD(wParam)) {
      case ID_WIZBACK:
        if (page != nullptr) Travel(-1, page->OnWizardBack());
        return TRUE;
      case ID_WIZNEXT:
        if (page != nullptr) Travel(+1, page->OnWizardNext());
        return TRUE;
      case ID_WIZFINISH:
        Finish();
        return TRUE;
      case IDOK:
        if (wizard_) return TRUE;
        Apply();
        return TRUE;
      case IDCANCEL:
        CancelSheet();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CPropertySheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header != nullptr && !wizard_ && header->hwndFrom == tabs_.m_hWnd) {
    if (header->code == TCN_SELCHANGING) {
      CPropertyPage* page = GetActivePage();
      *result = page != nullptr && !page->OnKillActive() ? TRUE : FALSE;
      return TRUE;
    }
    if (header->code == TCN_SELCHANGE) {
      // The page left has let go already.
      const int index = tabs_.GetCurSel();
      CPropertyPage* previous = GetActivePage();
      active_ = -1;
      if (!MakePage(index) || !GetPage(index)->OnSetActive()) {
        active_ = previous != nullptr ? GetPageIndex(previous) : -1;
        tabs_.SetCurSel(active_);
        return TRUE;
      }
      if (previous != nullptr) previous->ShowWindow(SW_HIDE);
      active_ = index;
      GetPage(index)->ShowWindow(SW_SHOW);
      *result = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

intptr_t CPropertySheet::DoModal() {
  if (pages_.empty() || m_hWnd != nullptr || !vx::ui::HasWindows()) return -1;
  if (!MakeWindow()) {
    if (IsLive(m_hWnd)) DestroyWindow();
    return -1;
  }
  SendMessage(WM_INITDIALOG, 0, 0);
  active_ = -1;
  pageSize_ = SIZE{0, 0};
  bool shown = false;
  for (int k = std::clamp(start_, 0, GetPageCount() - 1); k < GetPageCount() && !shown; ++k)
    shown = SetActivePage(k) != FALSE;
  if (wizard_) SetWizardButtons(wizardButtons_);
  Layout();
  if (!shown) {
    DestroyWindow();
    return -1;
  }
  const intptr_t result = RunModalWindow();
  active_ = -1;
  header_.m_hWnd = nullptr;
  return result;
}
