#include "platform/ui/CFrameWnd.h"

#include <wx/frame.h>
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

LRESULT FrameProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  return vx::ui::DefaultProc(h, message, wParam, lParam);
}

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

// The rectangle of a child window in its parent's client coordinates.
RECT PlaceInParent(HWND h) {
  const wxRect rect = h->window->GetRect();
  return RECT{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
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
  auto* frame = new FrameWindow(vx::ui::WxOf(create.hwndParent), vx::ui::ToWx(m_strTitle),
                                wxPoint(create.x, create.y), wxSize(create.cx, create.cy));
  HWND h = vx::ui::CreateHandle(frame, vx::ui::WindowKind::kFrame, FrameProc, "Frame",
                                create.style & ~WS_VISIBLE, 0, 0);
  h->classBackground = COLOR_BTNFACE + 1;
  Attach(h);
  PreSubclassWindow();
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
  if (menuOwn_.GetSafeHmenu() != nullptr) SetMenuBar(menuOwn_.GetSafeHmenu());
  if (::SendMessage(h, WM_NCCREATE, 0, LPARAM(&create)) == 0 ||
      (IsLive(h) && ::SendMessage(h, WM_CREATE, 0, LPARAM(&create)) == -1)) {
    vx::ui::DestroyWindowAndWx(h);
    return FALSE;
  }
  if (!IsLive(h)) return FALSE;
  m_hWnd->style |= create.style & WS_VISIBLE;
  RecalcLayout();
  if (create.style & WS_VISIBLE) frame->Show();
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

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT create, CCreateContext* context) {
  (void)create;
  (void)context;
  HWND client = vx::ui::CreateWindowOfClass(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                            m_hWnd->window, wxPoint(0, 0), wxSize(1, 1),
                                            int(AFX_IDW_PANE_FIRST), nullptr, nullptr);
  if (client == nullptr) return FALSE;
  client->className = "MDICLIENT";
  client->classBackground = COLOR_APPWORKSPACE + 1;
  m_hWndMDIClient = client;
  return TRUE;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
  if (maximized != nullptr) *maximized = activeChild_ != nullptr && activeChild_->maximized_;
  return activeChild_;
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
  auto* next = dynamic_cast<CMDIChildWnd*>(child);
  if (next != nullptr && std::find(children_.begin(), children_.end(), next) == children_.end())
    return;
  CMDIChildWnd* previous = activeChild_;
  if (next == previous) return;
  activeChild_ = next;
  if (previous != nullptr && previous->GetActiveView() != nullptr)
    previous->GetActiveView()->OnActivateFrame(WA_INACTIVE, previous);
  if (next != nullptr) {
    next->BringWindowToTop();
    if (CView* view = next->GetActiveView()) {
      view->OnActivateFrame(WA_ACTIVE, next);
      view->OnActivateView(TRUE, view, view);
    }
  }
  if (Dying(m_hWnd)) return;
  SetMenuBar(next != nullptr && next->m_hMenuShared != nullptr ? next->m_hMenuShared
                                                               : menuOwn_.GetSafeHmenu());
  OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::MDIMaximize(CWnd* child) {
  if (auto* frame = dynamic_cast<CMDIChildWnd*>(child)) frame->MDIMaximize();
}

void CMDIFrameWnd::MDIRestore(CWnd* child) {
  if (auto* frame = dynamic_cast<CMDIChildWnd*>(child)) frame->MDIRestore();
}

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
  FitChildren();
}

void CMDIFrameWnd::OnIdleUpdateCmdUI() {
  CFrameWnd::OnIdleUpdateCmdUI();
  if (activeChild_ != nullptr) activeChild_->OnIdleUpdateCmdUI();
}

void CMDIFrameWnd::AddChild(CMDIChildWnd* child) { children_.push_back(child); }

void CMDIFrameWnd::RemoveChild(CMDIChildWnd* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
  if (activeChild_ != child) return;
  activeChild_ = nullptr;
  // While the main window itself ends, nothing becomes active.
  if (Dying(m_hWnd)) return;
  // The child made last among the others becomes active.
  MDIActivate(children_.empty() ? nullptr : children_.back());
  if (activeChild_ == nullptr && !Dying(m_hWnd)) {
    SetMenuBar(menuOwn_.GetSafeHmenu());
    OnUpdateFrameTitle(TRUE);
  }
}

void CMDIFrameWnd::FitChildren() {
  if (!IsLive(m_hWndMDIClient)) return;
  RECT client;
  CWnd::FromHandle(m_hWndMDIClient)->GetClientRect(&client);
  for (CMDIChildWnd* child : children_)
    if (child->maximized_ && child->IsWindow()) child->MoveWindow(&client);
}

// ---- Child frames ----

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CMDIChildWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect,
                          CWnd* parent, UINT menuId, CCreateContext* context) {
  (void)menuId;
  auto* mdi = dynamic_cast<CMDIFrameWnd*>(parent);
  if (mdi == nullptr && AfxGetApp() != nullptr)
    mdi = dynamic_cast<CMDIFrameWnd*>(AfxGetApp()->m_pMainWnd);
  if (mdi == nullptr || !IsLive(mdi->m_hWndMDIClient) || m_hWnd != nullptr) return FALSE;
  mdiFrame_ = mdi;
  m_strTitle = title != nullptr ? title : "";
  RECT place = rect;
  if (std::memcmp(&rect, &rectDefault, sizeof(RECT)) == 0) {
    // Each new child a little below and right of the one before, two thirds of the client.
    RECT client;
    CWnd::FromHandle(mdi->m_hWndMDIClient)->GetClientRect(&client);
    const int step = 24 * int(mdi->children_.size() % 8);
    place = RECT{step, step, step + std::max(200, client.right * 2 / 3),
                 step + std::max(150, client.bottom * 2 / 3)};
  }
  // The window starts hidden; ActivateFrame shows it.
  const DWORD childStyle = (style & ~(WS_VISIBLE | WS_POPUP)) | WS_CHILD | WS_CLIPCHILDREN;
  if (!CreateEx(0, className, m_strTitle, childStyle, place, CWnd::FromHandle(mdi->m_hWndMDIClient),
                0, context))
    return FALSE;
  m_hWnd->style |= style & FWS_ADDTOTITLE;
  restored_ = PlaceInParent(m_hWnd);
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

void CMDIChildWnd::MDIMaximize() {
  if (!IsWindow() || mdiFrame_ == nullptr) return;
  if (!maximized_) restored_ = PlaceInParent(m_hWnd);
  maximized_ = true;
  mdiFrame_->FitChildren();
}

void CMDIChildWnd::MDIRestore() {
  if (!IsWindow() || !maximized_) return;
  maximized_ = false;
  MoveWindow(&restored_);
}

void CMDIChildWnd::ActivateFrame(int cmdShow) {
  if (cmdShow == -1) {
    BOOL maximized = FALSE;
    if (mdiFrame_ != nullptr && mdiFrame_->MDIGetActive(&maximized) != nullptr && maximized)
      cmdShow = SW_SHOWMAXIMIZED;
  }
  if (cmdShow == SW_SHOWMAXIMIZED) {
    MDIMaximize();
  } else if (cmdShow == SW_RESTORE || cmdShow == SW_SHOWNORMAL) {
    MDIRestore();
  }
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
  if (mdiFrame_ != nullptr && mdiFrame_->MDIGetActive() == this)
    mdiFrame_->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnDestroy() {
  CMDIFrameWnd* mdi = mdiFrame_;
  CFrameWnd::OnDestroy();
  if (mdi != nullptr) mdi->RemoveChild(this);
  mdiFrame_ = nullptr;
}
