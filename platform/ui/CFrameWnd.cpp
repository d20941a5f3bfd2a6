#include "platform/ui/CFrameWnd.h"

#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/mdi.h>
#include <wx/menu.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/ResourceModule.h"
#include "platform/ui/CControlBar.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"

using vx::ui::IsLive;

namespace vx::ui {

bool LoadResourceString(UINT id, CString& text) {
  text.Empty();
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!vx::platform::FindResource(nullptr, id, RT_STRING, data, size)) return false;
  const auto* begin = reinterpret_cast<const char*>(data);
  // A string resource may carry its terminator.
  text = CString(begin, int(std::find(begin, begin + size, '\0') - begin));
  return true;
}

}  // namespace vx::ui

namespace {

// The windows of top-level frames; their handle ends before their members do.
class FrameWindow : public wxFrame {
 public:
  FrameWindow(wxWindow* parent, const wxString& title, const wxPoint& position, const wxSize& size)
      : wxFrame(parent, wxID_ANY, title, position, size) {}
  ~FrameWindow() override {
    if (HWND h = vx::ui::HandleOf(this)) vx::ui::DestroyHandle(h);
  }
};

// The main window of child frames: wxWidgets' MDI parent, whose client window is a GTK notebook.
class MDIFrameWindow : public wxMDIParentFrame {
 public:
  MDIFrameWindow(wxWindow* parent, const wxString& title, const wxPoint& position,
                 const wxSize& size)
      : wxMDIParentFrame(parent, wxID_ANY, title, position, size, wxDEFAULT_FRAME_STYLE) {}
  ~MDIFrameWindow() override {
    if (HWND h = vx::ui::HandleOf(this)) vx::ui::DestroyHandle(h);
  }
};

// A child frame: a page of the MDI parent's notebook. wxWidgets labels a tab with a bare label;
// GTK programs give a document's tab a close button, so the tab carries the title and a button
// that sends the child WM_CLOSE (its document decides, as for a close from the Window menu).
class ChildFrameWindow : public wxMDIChildFrame {
 public:
  ChildFrameWindow(wxMDIParentFrame* parent, const wxString& title)
      : wxMDIChildFrame(parent, wxID_ANY, title) {
    GtkNotebook* notebook = Notebook();
    GtkWidget* page = GetHandle();
    if (notebook == nullptr || page == nullptr) return;
    tab_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    label_ = gtk_label_new(title.utf8_str());
    close_ = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_MENU);
    gtk_button_set_relief(GTK_BUTTON(close_), GTK_RELIEF_NONE);
    gtk_widget_set_focus_on_click(close_, FALSE);
    gtk_widget_set_tooltip_text(close_, "Close");
    gtk_box_pack_start(GTK_BOX(tab_), label_, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(tab_), close_, FALSE, FALSE, 0);
    gtk_widget_show_all(tab_);
    gtk_notebook_set_tab_label(notebook, page, tab_);
    g_signal_connect(close_, "clicked", G_CALLBACK(CloseClicked), this);
  }
  ~ChildFrameWindow() override {
    if (close_ != nullptr) g_signal_handlers_disconnect_by_data(close_, this);
    if (HWND h = vx::ui::HandleOf(this)) vx::ui::DestroyHandle(h);
  }
  // wxWidgets would replace the tab's label and button by a plain label.
  void SetTitle(const wxString& title) override {
    m_title = title;
    if (label_ != nullptr) gtk_label_set_text(GTK_LABEL(label_), title.utf8_str());
  }
  GtkWidget* Tab() const { return tab_; }
  GtkWidget* CloseButton() const { return close_; }

 private:
  GtkNotebook* Notebook() const {
    wxWindow* client = GetParent();
    return client != nullptr ? GTK_NOTEBOOK(client->GetHandle()) : nullptr;
  }
  static void CloseClicked(GtkButton*, gpointer self) {
    // Posted: the button is part of the tab that closing the child removes.
    if (HWND h = vx::ui::HandleOf(static_cast<ChildFrameWindow*>(self))) ::PostMessage(h, WM_CLOSE, 0, 0);
  }
  GtkWidget* tab_ = nullptr;
  GtkWidget* label_ = nullptr;
  GtkWidget* close_ = nullptr;
};

// The screen rectangle of a widget drawn on its parent's GDK window.
bool ScreenRectOf(GtkWidget* widget, RECT* rect) {
  if (widget == nullptr || !gtk_widget_get_mapped(widget)) return false;
  GdkWindow* window = gtk_widget_get_window(widget);
  if (window == nullptr) return false;
  int x = 0, y = 0;
  gdk_window_get_origin(window, &x, &y);
  GtkAllocation box;
  gtk_widget_get_allocation(widget, &box);
  if (!gtk_widget_get_has_window(widget)) {
    x += box.x;
    y += box.y;
  }
  *rect = RECT{x, y, x + box.width, y + box.height};
  return true;
}

LRESULT FrameProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  return vx::ui::DefaultProc(h, message, wParam, lParam);
}

constexpr UINT kListedChildren = 9;  // the Window menu lists the first nine children, as MFC's

// Applies what update handlers say to an entry of a menu, by position.
class MenuCmdUI : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    CCmdUI::Enable(on);
    m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  }
  void SetCheck(int check) override {
    CCmdUI::SetCheck(check);
    m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check != 0 ? MF_CHECKED : MF_UNCHECKED));
  }
  void SetText(const char* text) override {
    CCmdUI::SetText(text);
    const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & MF_GRAYED;
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
  }
};

// The first descendant with the id that is a view, searched depth first in child order.
CView* FindPaneView(wxWindow* window, int id) {
  for (wxWindow* child : window->GetChildren()) {
    if (child->IsTopLevel()) continue;
    if (HWND h = vx::ui::HandleOf(child)) {
      if (h->id == id && h->cwnd != nullptr && h->cwnd->IsKindOf(RUNTIME_CLASS(CView)))
        return static_cast<CView*>(h->cwnd);
    }
    if (CView* inner = FindPaneView(child, id)) return inner;
  }
  return nullptr;
}

// The direct child window (in Win32's sense) with the id, or null.
HWND ChildWithId(HWND parent, int id) {
  CWnd* window = CWnd::FromHandlePermanent(parent);
  if (window == nullptr) return nullptr;
  HWND child = nullptr;
  window->GetDlgItem(id, &child);
  return child;
}

bool Dying(HWND h) { return !IsLive(h) || h->destroying; }

std::set<const CFrameWnd*>& Frames() {
  static std::set<const CFrameWnd*> frames;
  return frames;
}

}  // namespace

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const RECT CFrameWnd::rectDefault = {int32_t(0x80000000), int32_t(0x80000000), 0, 0};

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() { Frames().insert(this); }

bool CFrameWnd::Exists(const CFrameWnd* frame) { return Frames().count(frame) != 0; }

CFrameWnd::~CFrameWnd() {
  Frames().erase(this);
  for (CControlBar* bar : m_listControlBars) bar->m_pDockSite = nullptr;
}

BOOL CFrameWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect,
                       CWnd* parent, UINT menuId, CCreateContext* context) {
  (void)className;
  if (m_hWnd != nullptr || !vx::ui::HasWindows()) return FALSE;
  if (menuId != 0 && menuOwn_.GetSafeHmenu() == nullptr && !menuOwn_.LoadMenu(menuId)) return FALSE;
  const bool byDefault = std::memcmp(&rect, &rectDefault, sizeof(RECT)) == 0;
  CREATESTRUCT create;
  create.lpCreateParams = context;
  create.hwndParent = HwndOf(parent);
  create.x = byDefault ? -1 : rect.left;
  create.y = byDefault ? -1 : rect.top;
  create.cx = byDefault ? 800 : rect.right - rect.left;
  create.cy = byDefault ? 600 : rect.bottom - rect.top;
  create.style = style;
  create.dwExStyle = 0;
  create.lpszName = title;
  create.lpszClass = "Frame";
  if (!PreCreateWindow(create)) return FALSE;
  m_strTitle = title != nullptr ? title : "";
  wxFrame* frame = MakeFrameWindow(vx::ui::WxOf(create.hwndParent), create);
  // Menus are the top-level frame's: wxWidgets gives their events to the frame.
  frame->Bind(wxEVT_MENU, [frame](wxCommandEvent& event) {
    HWND handle = vx::ui::HandleOf(frame);
    if (handle == nullptr) return event.Skip();
    vx::ui::Deliver(handle, WM_COMMAND,
                    MAKEWPARAM(vx::ui::CommandIdOfWx(event.GetId()) & 0xFFFF, 0), 0);
  });
  frame->Bind(wxEVT_MENU_OPEN, [frame](wxMenuEvent& event) {
    event.Skip();
    HWND handle = vx::ui::HandleOf(frame);
    if (handle != nullptr && event.GetMenu() != nullptr)
      vx::ui::Deliver(handle, WM_INITMENUPOPUP, WPARAM(vx::ui::MenuHandleOf(event.GetMenu())), 0);
  });
  if (!AttachFrameWindow(frame, create)) return FALSE;
  RecalcLayout();
  if (create.style & WS_VISIBLE) frame->Show();
  return TRUE;
}

wxFrame* CFrameWnd::MakeFrameWindow(wxWindow* parent, const CREATESTRUCT& create) {
  return new FrameWindow(parent, vx::ui::ToWx(m_strTitle), wxPoint(create.x, create.y),
                         wxSize(create.cx, create.cy));
}

BOOL CFrameWnd::AttachFrameWindow(wxFrame* frame, CREATESTRUCT& create) {
  HWND h = vx::ui::CreateHandle(frame, vx::ui::WindowKind::kFrame, FrameProc, create.lpszClass,
                                create.style & ~WS_VISIBLE, 0, 0);
  h->classBackground = COLOR_BTNFACE + 1;
  Attach(h);
  PreSubclassWindow();
  if (menuOwn_.GetSafeHmenu() != nullptr) SetMenuBar(menuOwn_.GetSafeHmenu());
  if (::SendMessage(h, WM_NCCREATE, 0, LPARAM(&create)) == 0 ||
      (IsLive(h) && ::SendMessage(h, WM_CREATE, 0, LPARAM(&create)) == -1)) {
    vx::ui::DestroyWindowAndWx(h);
    return FALSE;
  }
  if (!IsLive(h)) return FALSE;
  m_hWnd->style |= create.style & WS_VISIBLE;
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  if (!vx::ui::HasWindows()) return FALSE;
  CString title;
  vx::ui::LoadResourceString(resourceId, title);
  const int lineBreak = title.Find('\n');
  if (lineBreak >= 0) title = title.Left(lineBreak);
  if (menuOwn_.GetSafeHmenu() == nullptr) menuOwn_.LoadMenu(resourceId);
  m_nIDHelp = resourceId;
  return Create(nullptr, title, style, rectDefault, parent, 0, context);
}

int CFrameWnd::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  auto* context = static_cast<CCreateContext*>(create->lpCreateParams);
  return OnCreateClient(create, context) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT create, CCreateContext* context) {
  (void)create;
  if (context != nullptr && context->m_pNewViewClass != nullptr)
    return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr ? TRUE : FALSE;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  if (context == nullptr || context->m_pNewViewClass == nullptr) return nullptr;
  CObject* object = context->m_pNewViewClass->Create();
  auto* view = dynamic_cast<CWnd*>(object);
  if (view == nullptr) {
    delete object;
    return nullptr;
  }
  // A view that fails ends with its window (PostNcDestroy).
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, id, context))
    return nullptr;
  return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
  CView* previous = activeView_;
  if (view == previous) return;
  activeView_ = view;
  if (!notify) return;
  if (previous != nullptr) previous->OnActivateView(FALSE, view, previous);
  if (view != nullptr && activeView_ == view) view->OnActivateView(TRUE, view, previous);
}

CDocument* CFrameWnd::GetActiveDocument() {
  return activeView_ != nullptr ? activeView_->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible) {
  (void)document;
  if (!IsLive(m_hWnd)) return;
  CView* view = GetActiveView();
  if (view == nullptr) {
    view = FindPaneView(m_hWnd->window, int(AFX_IDW_PANE_FIRST));
    if (view != nullptr) SetActiveView(view, FALSE);
  }
  if (makeVisible) {
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    ActivateFrame();
    if (view != nullptr && GetActiveView() == view) view->OnActivateView(TRUE, view, view);
  }
  OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int cmdShow) {
  ShowWindow(cmdShow == -1 ? SW_SHOW : cmdShow);
  BringWindowToTop();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  if (!IsLive(m_hWnd)) return;
  CString title = m_strTitle;
  CDocument* document = GetActiveDocument();
  if (addToTitle && (GetStyle() & FWS_ADDTOTITLE) && document != nullptr) {
    title = document->GetTitle();
    if (!m_strTitle.IsEmpty()) title = title + " - " + m_strTitle;
  }
  SetWindowText(title);
}

void CFrameWnd::RecalcLayout(BOOL notify) {
  (void)notify;
  if (!IsLive(m_hWnd)) return;
  RECT rest;
  GetClientRect(&rest);
  // The status bar takes the bottom first, then the others their edges in docking order.
  std::vector<CControlBar*> order;
  for (CControlBar* bar : m_listControlBars)
    if (bar->GetDlgCtrlID() == int(AFX_IDW_STATUS_BAR)) order.push_back(bar);
  for (CControlBar* bar : m_listControlBars)
    if (bar->GetDlgCtrlID() != int(AFX_IDW_STATUS_BAR)) order.push_back(bar);
  for (CControlBar* bar : order) {
    if (!bar->IsWindow() || !bar->IsWindowVisible()) continue;
    const DWORD edge = bar->m_dwStyle & CBRS_ALIGN_ANY;
    const bool horizontal = (edge & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
    const CSize size = bar->CalcFixedLayout(TRUE, horizontal ? TRUE : FALSE);
    RECT place = rest;
    if (edge & CBRS_ALIGN_TOP) {
      place.bottom = std::min(rest.bottom, rest.top + size.cy);
      rest.top = place.bottom;
    } else if (edge & CBRS_ALIGN_BOTTOM) {
      place.top = std::max(rest.top, rest.bottom - size.cy);
      rest.bottom = place.top;
    } else if (edge & CBRS_ALIGN_LEFT) {
      place.right = std::min(rest.right, rest.left + size.cx);
      rest.left = place.right;
    } else if (edge & CBRS_ALIGN_RIGHT) {
      place.left = std::max(rest.left, rest.right - size.cx);
      rest.right = place.left;
    } else {
      continue;
    }
    bar->MoveWindow(&place);
  }
  if (HWND pane = ChildWithId(m_hWnd, int(AFX_IDW_PANE_FIRST)))
    CWnd::FromHandle(pane)->MoveWindow(&rest);
}

void CFrameWnd::AddControlBar(CControlBar* bar) {
  if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) == m_listControlBars.end())
    m_listControlBars.push_back(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar) {
  m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), bar),
                          m_listControlBars.end());
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
  (void)delay;
  if (bar == nullptr || !bar->IsWindow()) return;
  bar->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
  RecalcLayout();
}

void CFrameWnd::DockControlBar(CControlBar* bar) {
  if (bar == nullptr) return;
  const DWORD allowed = dockEdges_ & bar->m_dwDockStyle;
  DWORD edge = bar->m_dwStyle & CBRS_ALIGN_ANY;
  if ((edge & allowed) == 0) {
    for (DWORD candidate : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
      if (allowed & candidate) {
        edge = candidate;
        break;
      }
  }
  if (edge & allowed) bar->m_dwStyle = (bar->m_dwStyle & ~CBRS_ALIGN_ANY) | (edge & allowed);
  // Docked bars follow the bars docked before them.
  RemoveControlBar(bar);
  AddControlBar(bar);
  RecalcLayout();
}

void CFrameWnd::OnIdleUpdateCmdUI() {
  for (CControlBar* bar : m_listControlBars)
    if (bar->IsWindow() && bar->IsWindowVisible()) bar->OnUpdateCmdUI(this, m_bAutoMenuEnable);
}

void CFrameWnd::SetMenuBar(HMENU menu) {
  menuShown_ = menu;
  auto* frame = dynamic_cast<wxFrame*>(vx::ui::WxOf(m_hWnd));
  if (frame == nullptr) return;
  wxMenuBar* bar = vx::ui::MenuBarOf(menu);
  if (frame->GetMenuBar() != bar) frame->SetMenuBar(bar);
}

BOOL CFrameWnd::RouteToViewAndSelf(UINT id, int code, void* extra,
                                   AFX_CMDHANDLERINFO* handlerInfo) {
  if (CView* view = GetActiveView())
    if (view->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (RouteToViewAndSelf(id, code, extra, handlerInfo)) return TRUE;
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->OnCmdMsg(id, code, extra, handlerInfo) ? TRUE : FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Menus and accelerators: a command its update handler disables does not run.
  if (lParam == 0 && code <= 1) {
    CCmdUI state;
    state.m_nID = id;
    OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
    if (!state.m_bEnabled) return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void CFrameWnd::UpdateMenuEntries(HMENU menu) {
  CMenu* entries = CMenu::FromHandle(menu);
  if (entries == nullptr) return;
  const UINT count = entries->GetMenuItemCount();
  for (UINT k = 0; k < count; ++k) {
    const UINT id = entries->GetMenuItemID(int(k));
    if (id == 0 || id == 0xFFFFFFFF) continue;
    MenuCmdUI state;
    state.m_nID = id;
    state.m_nIndex = k;
    state.m_pMenu = entries;
    state.DoUpdate(this, m_bAutoMenuEnable);
    if (!IsLive(m_hWnd)) return;
  }
}

BOOL CFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITMENUPOPUP) {
    UpdateMenuEntries(reinterpret_cast<HMENU>(wParam));
    *result = 0;
    return TRUE;
  }
  if (message == WM_IDLEUPDATECMDUI) {
    OnIdleUpdateCmdUI();
    *result = 0;
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnClose() {
  CWinApp* app = AfxGetApp();
  if (app != nullptr && app->m_pMainWnd == this) {
    if (!app->SaveAllModified()) return;
    app->CloseAllDocuments(FALSE);
    if (IsLive(m_hWnd)) DestroyWindow();
    return;
  }
  CDocument* document = GetActiveDocument();
  if (document != nullptr) {
    if (!document->CanCloseFrame(this)) return;
    // The last frame of a document closes the document, and the document its frames.
    if (document->m_bAutoDelete && document->CountFramesBesides(this) == 0) {
      document->PreCloseFrame(this);
      document->OnCloseDocument();
      return;
    }
  }
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  activeView_ = nullptr;
  if (auto* frame = dynamic_cast<wxFrame*>(vx::ui::WxOf(m_hWnd)))
    if (frame->GetMenuBar() != nullptr) frame->SetMenuBar(nullptr);
  menuShown_ = nullptr;
  CWinApp* app = AfxGetApp();
  if (app != nullptr && app->m_pMainWnd == this) app->OnMainWindowDestroyed();
  CWnd::OnDestroy();
}

// ---- The main window of child frames ----

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)

wxFrame* CMDIFrameWnd::MakeFrameWindow(wxWindow* parent, const CREATESTRUCT& create) {
  return new MDIFrameWindow(parent, vx::ui::ToWx(m_strTitle), wxPoint(create.x, create.y),
                            wxSize(create.cx, create.cy));
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT create, CCreateContext* context) {
  (void)create;
  (void)context;
  auto* frame = dynamic_cast<wxMDIParentFrame*>(vx::ui::WxOf(m_hWnd));
  wxWindow* notebook = frame != nullptr ? frame->GetClientWindow() : nullptr;
  if (notebook == nullptr) return FALSE;
  // The notebook draws itself (a native control); RecalcLayout places it as the first pane.
  m_hWndMDIClient = vx::ui::CreateHandle(notebook, vx::ui::WindowKind::kNative, nullptr,
                                         "MDICLIENT", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                         int(AFX_IDW_PANE_FIRST));
  return TRUE;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
  if (maximized != nullptr) *maximized = activeChild_ != nullptr ? TRUE : FALSE;
  return activeChild_;
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
  auto* next = dynamic_cast<CMDIChildWnd*>(child);
  if (next != nullptr && std::find(children_.begin(), children_.end(), next) == children_.end())
    return;
  CMDIChildWnd* previous = activeChild_;
  if (next == previous) return;
  // Set first: bringing the tab to the front reports the activation again.
  activeChild_ = next;
  if (previous != nullptr && previous->GetActiveView() != nullptr)
    previous->GetActiveView()->OnActivateFrame(WA_INACTIVE, previous);
  if (next != nullptr) {
    if (auto* page = dynamic_cast<wxMDIChildFrame*>(vx::ui::WxOf(next->m_hWnd))) page->Activate();
    if (CView* view = next->GetActiveView()) {
      view->OnActivateFrame(WA_ACTIVE, next);
      view->OnActivateView(TRUE, view, view);
    }
  }
  if (Dying(m_hWnd)) return;
  SetMenuBar(next != nullptr && next->m_hMenuShared != nullptr ? next->m_hMenuShared
                                                               : menuOwn_.GetSafeHmenu());
  RefreshWindowMenu();
  OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::MDIMaximize(CWnd* child) { (void)child; }

void CMDIFrameWnd::MDIRestore(CWnd* child) { (void)child; }

void CMDIFrameWnd::MDINext() {
  if (children_.size() < 2 || activeChild_ == nullptr) return;
  auto it = std::find(children_.begin(), children_.end(), activeChild_);
  ++it;
  MDIActivate(it == children_.end() ? children_.front() : *it);
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  return activeChild_ != nullptr ? static_cast<CFrameWnd*>(activeChild_) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
  return activeChild_ != nullptr ? activeChild_->GetActiveDocument() : nullptr;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (activeChild_ != nullptr && activeChild_->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (lParam == 0 && id >= AFX_IDM_FIRST_MDICHILD && id < AFX_IDM_FIRST_MDICHILD + kListedChildren) {
    const size_t index = id - AFX_IDM_FIRST_MDICHILD;
    if (index < children_.size()) MDIActivate(children_[index]);
    return TRUE;
  }
  return CFrameWnd::OnCommand(wParam, lParam);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  if (!IsLive(m_hWnd)) return;
  CString title = m_strTitle;
  CDocument* document = GetActiveDocument();
  if (addToTitle && (GetStyle() & FWS_ADDTOTITLE) && document != nullptr)
    title = m_strTitle.IsEmpty() ? document->GetTitle() : m_strTitle + " - " + document->GetTitle();
  SetWindowText(title);
}

void CMDIFrameWnd::RecalcLayout(BOOL notify) {
  CFrameWnd::RecalcLayout(notify);
  // GTK allocates no notebook less than its tabs need (it complains and draws nothing), which a
  // frame the window manager has not sized yet would give it.
  wxWindow* notebook = vx::ui::WxOf(m_hWndMDIClient);
  if (notebook == nullptr || notebook->GetHandle() == nullptr) return;
  GtkRequisition minimum{};
  gtk_widget_get_preferred_size(notebook->GetHandle(), &minimum, nullptr);
  const wxSize size = notebook->GetSize();
  if (size.x < minimum.width || size.y < minimum.height)
    notebook->SetSize(std::max(size.x, minimum.width), std::max(size.y, minimum.height));
}

void CMDIFrameWnd::OnIdleUpdateCmdUI() {
  CFrameWnd::OnIdleUpdateCmdUI();
  if (activeChild_ != nullptr) activeChild_->OnIdleUpdateCmdUI();
}

void CMDIFrameWnd::AddChild(CMDIChildWnd* child) {
  children_.push_back(child);
  RefreshWindowMenu();
}

void CMDIFrameWnd::RemoveChild(CMDIChildWnd* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
  // While the main window itself ends, nothing becomes active.
  if (Dying(m_hWnd)) {
    if (activeChild_ == child) activeChild_ = nullptr;
    return;
  }
  if (activeChild_ != child) {
    RefreshWindowMenu();
    return;
  }
  activeChild_ = nullptr;
  // The child made last among the others becomes active.
  MDIActivate(children_.empty() ? nullptr : children_.back());
  if (activeChild_ == nullptr && !Dying(m_hWnd)) {
    SetMenuBar(menuOwn_.GetSafeHmenu());
    RefreshWindowMenu();
    OnUpdateFrameTitle(TRUE);
  }
}

void CMDIFrameWnd::RefreshWindowMenu() {
  CMenu* bar = CMenu::FromHandle(GetMenuBar());
  if (bar == nullptr) return;
  // MFC's Window menu: the popup, from the right, that holds one of the ID_WINDOW_ commands.
  CMenu* window = nullptr;
  for (int k = int(bar->GetMenuItemCount()) - 1; k >= 0 && window == nullptr; --k) {
    CMenu* popup = bar->GetSubMenu(k);
    if (popup == nullptr) continue;
    for (UINT e = 0; e < popup->GetMenuItemCount(); ++e) {
      const UINT id = popup->GetMenuItemID(int(e));
      if (id >= ID_WINDOW_NEW && id <= ID_WINDOW_SPLIT) {
        window = popup;
        break;
      }
    }
  }
  if (window == nullptr) return;
  // The entries made before, and the separator before them.
  bool listed = false;
  for (int e = int(window->GetMenuItemCount()) - 1; e >= 0; --e) {
    const UINT id = window->GetMenuItemID(e);
    if (id < AFX_IDM_FIRST_MDICHILD || id >= AFX_IDM_FIRST_MDICHILD + kListedChildren) break;
    window->DeleteMenu(UINT(e), MF_BYPOSITION);
    listed = true;
  }
  const int last = int(window->GetMenuItemCount()) - 1;
  if (listed && last >= 0 && window->GetMenuItemID(last) == 0)
    window->DeleteMenu(UINT(last), MF_BYPOSITION);
  if (children_.empty()) return;
  window->AppendMenu(MF_SEPARATOR);
  for (size_t k = 0; k < children_.size() && k < kListedChildren; ++k) {
    CString title;
    children_[k]->GetWindowText(title);
    const CString entry = "&" + CString(std::to_string(k + 1).c_str()) + " " + title;
    window->AppendMenu(MF_STRING | (children_[k] == activeChild_ ? MF_CHECKED : MF_UNCHECKED),
                       AFX_IDM_FIRST_MDICHILD + k, entry);
  }
}

// ---- Child frames ----

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CMDIChildWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect,
                          CWnd* parent, UINT menuId, CCreateContext* context) {
  (void)className;
  (void)rect;  // a child fills its tab
  (void)menuId;
  auto* mdi = dynamic_cast<CMDIFrameWnd*>(parent);
  if (mdi == nullptr && AfxGetApp() != nullptr)
    mdi = dynamic_cast<CMDIFrameWnd*>(AfxGetApp()->m_pMainWnd);
  auto* parentFrame = mdi != nullptr ? dynamic_cast<wxMDIParentFrame*>(vx::ui::WxOf(mdi->m_hWnd))
                                     : nullptr;
  if (parentFrame == nullptr || !IsLive(mdi->m_hWndMDIClient) || m_hWnd != nullptr) return FALSE;
  mdiFrame_ = mdi;
  m_strTitle = title != nullptr ? title : "";
  CREATESTRUCT create;
  create.lpCreateParams = context;
  create.hwndParent = mdi->m_hWndMDIClient;
  create.style = (style & ~(WS_VISIBLE | WS_POPUP)) | WS_CHILD | WS_CLIPCHILDREN;
  create.lpszName = title;
  create.lpszClass = "MDIChild";
  if (!PreCreateWindow(create)) return FALSE;
  auto* frame = new ChildFrameWindow(parentFrame, vx::ui::ToWx(m_strTitle));
  // wxWidgets brings the tab added last to the front at the next idle time; here the child
  // becomes active when ActivateFrame says so, as MFC's.
  parentFrame->m_justInserted = false;
  // The page's tab reports its activation: a click on it, or the page GTK shows when another
  // closes.
  frame->Bind(wxEVT_ACTIVATE, [frame](wxActivateEvent& event) {
    event.Skip();
    HWND h = vx::ui::HandleOf(frame);
    if (!event.GetActive() || Dying(h)) return;
    if (auto* child = dynamic_cast<CMDIChildWnd*>(h->cwnd))
      if (child->mdiFrame_ != nullptr && !Dying(child->mdiFrame_->m_hWnd))
        child->mdiFrame_->MDIActivate(child);
  });
  if (!AttachFrameWindow(frame, create)) return FALSE;
  m_hWnd->style |= style & FWS_ADDTOTITLE;
  mdi->AddChild(this);
  RecalcLayout();
  return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
  CString title;
  vx::ui::LoadResourceString(resourceId, title);
  const int lineBreak = title.Find('\n');
  if (lineBreak >= 0) title = title.Left(lineBreak);
  m_nIDHelp = resourceId;
  return Create(nullptr, title, style, rectDefault, parent, 0, context);
}

void CMDIChildWnd::MDIActivate() {
  if (mdiFrame_ != nullptr) mdiFrame_->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize() {}

void CMDIChildWnd::MDIRestore() {}

void CMDIChildWnd::ActivateFrame(int cmdShow) {
  ShowWindow(cmdShow == SW_HIDE ? SW_HIDE : SW_SHOW);
  if (cmdShow != SW_HIDE) MDIActivate();
}

BOOL CMDIChildWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  return RouteToViewAndSelf(id, code, extra, handlerInfo);
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
  CDocument* document = GetActiveDocument();
  if (addToTitle && (GetStyle() & FWS_ADDTOTITLE) && document != nullptr)
    SetWindowText(document->GetTitle());
  if (mdiFrame_ == nullptr) return;
  mdiFrame_->RefreshWindowMenu();
  if (mdiFrame_->MDIGetActive() == this) mdiFrame_->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnDestroy() {
  CMDIFrameWnd* mdi = mdiFrame_;
  CFrameWnd::OnDestroy();
  if (mdi != nullptr) mdi->RemoveChild(this);
  mdiFrame_ = nullptr;
}

bool vx::ui::ChildTabScreenRect(HWND child, RECT* tab, RECT* closeButton) {
  auto* page = dynamic_cast<ChildFrameWindow*>(vx::ui::WxOf(child));
  if (page == nullptr) return false;
  return ScreenRectOf(page->Tab(), tab) && ScreenRectOf(page->CloseButton(), closeButton);
}
