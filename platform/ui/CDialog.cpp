#include "platform/ui/CDialog.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>

#include "platform/gdi/GdiText.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"

using vx::ui::IsLive;

namespace {

// The windows of dialogs; their handle ends before their members do.
class DialogWindow : public wxDialog {
 public:
  ~DialogWindow() override {
    if (HWND h = vx::ui::HandleOf(this)) vx::ui::DestroyHandle(h);
  }
};

class DialogPanel : public wxPanel {
 public:
  ~DialogPanel() override {
    if (HWND h = vx::ui::HandleOf(this)) vx::ui::DestroyHandle(h);
  }
};

}  // namespace

namespace vx::ui {

LRESULT DialogProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case DM_GETDEFID:
      return MAKELRESULT(h->defId, DC_HASDEFID);
    case DM_SETDEFID:
      h->defId = UINT(wParam);
      return TRUE;
    case WM_CLOSE: {
      HWND cancel = nullptr;
      if (CWnd* dialog = CWnd::FromHandle(h)) dialog->GetDlgItem(IDCANCEL, &cancel);
      vx::ui::Deliver(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
      return 0;
    }
    default:
      return vx::ui::DefaultProc(h, message, wParam, lParam);
  }
}

}  // namespace vx::ui

namespace {

// The first control in the dialog's order that takes the focus by Tab.
HWND FirstTabStop(wxWindow* window) {
  for (wxWindow* child : window->GetChildren()) {
    if (child->IsTopLevel()) continue;
    if (HWND h = vx::ui::HandleOf(child))
      if ((h->style & WS_TABSTOP) && child->IsShown() && child->IsThisEnabled()) return h;
    if (HWND inner = FirstTabStop(child)) return inner;
  }
  return nullptr;
}

bool IsPushButton(HWND h) {
  const UINT code = UINT(::SendMessage(h, WM_GETDLGCODE, 0, 0));
  return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDHelp(templateId), m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() {
  if (IsLive(m_hWnd) && m_hWnd->cwnd == this) DestroyWindow();
}

BOOL CDialog::CreateFromTemplate(UINT templateId, CWnd* parent, bool modal) {
  if (m_hWnd != nullptr || !vx::ui::HasWindows()) return FALSE;
  std::string message;
  const std::string rootClass = vx::ui::LoadXrcResource(RT_DIALOG, templateId, &message);
  if (rootClass.empty()) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return FALSE;
  }
  wxWindow* parentWx = vx::ui::WxOf(HwndOf(parent));
  if (parentWx == nullptr && rootClass == "wxDialog" && wxTheApp != nullptr) {
    wxWindow* main = wxTheApp->GetTopWindow();
    if (main != nullptr && main->IsShown()) parentWx = main;
  }
  const wxString name = vx::ui::XrcName(templateId);
  wxWindow* window = nullptr;
  DWORD style = 0;
  if (rootClass == "wxPanel") {
    if (parentWx == nullptr) return FALSE;
    auto* panel = new DialogPanel;
    if (!wxXmlResource::Get()->LoadPanel(panel, parentWx, name)) {
      delete panel;
      return FALSE;
    }
    window = panel;
    style = WS_CHILD;
  } else if (rootClass == "wxDialog") {
    auto* dialog = new DialogWindow;
    if (!wxXmlResource::Get()->LoadDialog(dialog, parentWx, name)) {
      delete dialog;
      return FALSE;
    }
    // The dialog keyboard is the window layer's (IsDialogMessage), not wxWidgets'.
    dialog->SetEscapeId(wxID_NONE);
    dialog->SetAffirmativeId(wxID_NONE);
    window = dialog;
    // The caption and system menu as the layout gives them (wxWidgets' default style has both;
    // the About layout has neither).
    style = WS_POPUP | (dialog->HasFlag(wxCAPTION) ? WS_CAPTION : 0) |
            (dialog->HasFlag(wxSYSTEM_MENU) ? WS_SYSMENU : 0);
  } else {
    std::fprintf(stderr, "Resource %u is no dialog template.\n", templateId);
    return FALSE;
  }
  if (wxSizer* sizer = window->GetSizer()) {
    if (window->IsTopLevel()) {
      sizer->SetSizeHints(window);
    } else {
      window->SetSize(sizer->GetMinSize());
    }
  }
  HWND h = vx::ui::CreateHandle(window, vx::ui::WindowKind::kFrame, vx::ui::DialogProc, "#32770",
                                style, 0, rootClass == "wxPanel" ? int(templateId) : 0);
  h->classBackground = COLOR_BTNFACE + 1;
  vx::ui::WrapTemplateControls(window);
  Attach(h);
  modal_ = modal;
  ended_ = false;
  m_nModalResult = -1;
  HWND first = FirstTabStop(window);
  if (::SendMessage(h, WM_INITDIALOG, WPARAM(first), 0) != 0 && IsLive(first)) ::SetFocus(first);
  return IsLive(h) ? TRUE : FALSE;
}

intptr_t CDialog::DoModal() {
  if (!CreateFromTemplate(m_nIDTemplate, m_pParentWnd, true)) return -1;
  return RunModalWindow();
}

intptr_t CDialog::RunModalWindow() {
  HWND h = m_hWnd;
  auto* dialog = dynamic_cast<wxDialog*>(h->window);
  if (dialog == nullptr) {
    DestroyWindow();
    return -1;
  }
  if (!ended_) {
    dialog->CentreOnParent();
    if (vx::ui::ModalScript::Active()) {
      dialog->Show();
      dialog->Raise();
      vx::ui::FlushEvents();
      vx::ui::ModalRun run;
      run.kind = vx::ui::ModalRun::Kind::kDialog;
      run.window = this;
      run.text = vx::ui::FromWx(dialog->GetTitle());
      if (!ended_ && IsLive(h)) {
        const bool ran = vx::ui::ModalScript::Run(run);
        if (IsLive(h) && !ended_) {
          if (ran)
            vx::ui::ReportUnscriptedModal("the dialog \"" + run.text +
                                          "\" was left open by its step");
          EndDialog(IDCANCEL);
        }
      }
    } else {
      dialog->ShowModal();
    }
  }
  const int result = m_nModalResult;
  if (IsLive(h) && h->cwnd == this) DestroyWindow();
  modal_ = false;
  ended_ = false;
  return result;
}

void CDialog::BeginModalState() {
  modal_ = true;
  ended_ = false;
  m_nModalResult = -1;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  m_nIDTemplate = templateId;
  m_pParentWnd = parent;
  return CreateFromTemplate(templateId, parent, false);
}

void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  ended_ = true;
  if (!IsLive(m_hWnd)) return;
  auto* dialog = dynamic_cast<wxDialog*>(m_hWnd->window);
  if (modal_) {
    if (dialog != nullptr && dialog->IsModal()) dialog->EndModal(result);
  } else {
    ShowWindow(SW_HIDE);
  }
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::SetDefID(UINT id) { SendMessage(DM_SETDEFID, id); }

DWORD CDialog::GetDefID() const {
  return DWORD(const_cast<CDialog*>(this)->SendMessage(DM_GETDEFID));
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control == nullptr) return;
  control->SetFocus();
  if (dynamic_cast<wxTextCtrl*>(vx::ui::WxOf(control->m_hWnd)) != nullptr)
    control->SendMessage(EM_SETSEL, 0, -1);
}

void CDialog::NextDlgCtrl() const {
  if (wxWindow* focus = vx::ui::WxOf(::GetFocus()))
    focus->Navigate(wxNavigationKeyEvent::IsForward);
}

void CDialog::PrevDlgCtrl() const {
  if (wxWindow* focus = vx::ui::WxOf(::GetFocus()))
    focus->Navigate(wxNavigationKeyEvent::IsBackward);
}

void CDialog::MapDialogRect(RECT* rect) const {
  TEXTMETRIC metrics;
  HDC scratch = vx::platform::CreateCompatibleDC(nullptr);
  vx::platform::SelectObject(scratch, static_cast<HFONT>(GetFont()->GetSafeHandle()));
  vx::platform::GetTextMetrics(scratch, &metrics);
  vx::platform::DeleteDC(scratch);
  const int x = metrics.tmAveCharWidth, y = metrics.tmHeight;
  rect->left = rect->left * x / 4;
  rect->right = rect->right * x / 4;
  rect->top = rect->top * y / 8;
  rect->bottom = rect->bottom * y / 8;
}

BOOL CDialog::IsDialogMessage(MSG* message) {
  if (message->message != WM_KEYDOWN) return FALSE;
  if (message->wParam != VK_RETURN && message->wParam != VK_ESCAPE) return FALSE;
  HWND focus = message->hwnd;
  const UINT code =
      IsLive(focus) && focus != m_hWnd
          ? UINT(::SendMessage(focus, WM_GETDLGCODE, message->wParam, LPARAM(message)))
          : 0;
  if (code & DLGC_WANTALLKEYS) return FALSE;
  if (message->wParam == VK_ESCAPE) {
    HWND cancel = nullptr;
    GetDlgItem(IDCANCEL, &cancel);
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
    return TRUE;
  }
  if (IsLive(focus) && focus != m_hWnd && IsPushButton(focus)) {
    ::SendMessage(focus, BM_CLICK, 0, 0);
    return TRUE;
  }
  const UINT id = LOWORD(uintptr_t(GetDefID()));
  HWND button = nullptr;
  GetDlgItem(int(id), &button);
  if (button != nullptr && !button->window->IsThisEnabled()) {
    ::MessageBeep(0);
    return TRUE;
  }
  SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button));
  return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* message) { return IsDialogMessage(message); }

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    *result = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}
