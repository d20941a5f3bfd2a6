#pragma once
// Frame windows: the windows that hold a document's views (and the program's bars) and take
// part in command routing.
//
// CFrameWnd is a top-level window with a menu bar and a title; CMDIFrameWnd is the program's
// main window, whose client area holds its child frames (CMDIChildWnd), one of them active.
// The child frames are wxWidgets' own MDI children: on GTK the MDI client is a notebook and each
// child is one of its tabs (as GTK programs show documents), so a child always fills its tab:
// there is no restored child with a rectangle of its own, no cascading or tiling, and a child
// counts as maximised. Choosing a tab activates its child for commands and update handlers;
// the tab's close button closes the child as WM_CLOSE does (through its document).
// The views of a frame are child windows; the one with id AFX_IDW_PANE_FIRST fills what the
// bars leave of the client area (RecalcLayout, on every WM_SIZE).
//
// Commands from menus, accelerators and buttons are routed: the active view, its document,
// the (child) frame, the main frame, the application object; the first handler ends the route.
// A command whose update handler disables it is not routed at all. The entries of a menu are
// asked through the same route (WM_INITMENUPOPUP) before the menu opens; with
// m_bAutoMenuEnable a command nobody handles is shown disabled.
//
// Lifetime: frames are made with new (or by a document template from its run-time class) and
// delete themselves when their window ends (PostNcDestroy). Closing a frame asks the document
// to save first when it is the document's last frame, and closing the main window asks every
// document and ends the program's message loop.
#include <vector>

#include "platform/ui/CMenu.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/StandardIds.h"

class CControlBar;
class wxFrame;
class wxWindow;
inline constexpr DWORD CBRS_ALIGN_ANY_EDGES = 0xF000;
class CDocTemplate;
class CDocument;
class CMDIChildWnd;
class CView;

// What a frame needs to make its views: the class of the view and the document they show.
struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  CFrameWnd();
  ~CFrameWnd() override;
  // Whether the object exists (frames delete themselves when their window ends).
  static bool Exists(const CFrameWnd* frame);

  // The default place of a new frame: the window manager decides.
  static const RECT rectDefault;

  // Makes the top-level frame with the title and the menu resource `menuId` (0: none) → false
  // when there are no windows, the menu is missing or PreCreateWindow refused (the object
  // stays), or when WM_CREATE refused (the window made ends, and the object with it).
  BOOL Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent,
              UINT menuId, CCreateContext* context = nullptr) override;
  // Create with the title of string resource `resourceId` (up to its first line break) and
  // its menu resource when there is one.
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* parent = nullptr, CCreateContext* context = nullptr);

  // Makes a view of the context's class as a child pane with `id`, showing the context's
  // document → the view, or null (the view object is then gone).
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);

  // The view that gets commands first, and the frame that shows the active document (the
  // active child of a main frame, else this frame).
  CView* GetActiveView() const { return activeView_; }
  virtual void SetActiveView(CView* view, BOOL notify = TRUE);
  virtual CDocument* GetActiveDocument();
  virtual CFrameWnd* GetActiveFrame() { return this; }

  // Shows the frame's document for the first time: the first pane becomes the active view,
  // every view gets WM_INITIALUPDATE, and the frame is shown when makeVisible.
  void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
  // Shows and activates the frame; -1 is the default show command.
  virtual void ActivateFrame(int cmdShow = -1);
  virtual void OnUpdateFrameTitle(BOOL addToTitle);
  void SetTitle(const char* title) { m_strTitle = title; }
  CString GetTitle() const { return m_strTitle; }

  // Places the bars along the edges and the first pane in the rest of the client area.
  virtual void RecalcLayout(BOOL notify = TRUE);
  // The bars of the frame, in the order they take their edges.
  void AddControlBar(CControlBar* bar);
  void RemoveControlBar(CControlBar* bar);
  const std::vector<CControlBar*>& ControlBars() const { return m_listControlBars; }
  void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
  // The edges bars may be docked on (CBRS_ALIGN_ bits), and docking a bar there.
  void EnableDocking(DWORD style) { dockEdges_ = style & CBRS_ALIGN_ANY_EDGES; }
  void DockControlBar(CControlBar* bar);
  // Asks the visible bars to update their buttons and panes from the command route.
  virtual void OnIdleUpdateCmdUI();

  // The menu bar shown (not owned): a frame's own, or a document template's shared one.
  HMENU GetMenuBar() const { return menuShown_; }
  void SetMenuBar(HMENU menu);

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override { delete this; }
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  BOOL m_bAutoMenuEnable = TRUE;
  CString m_strTitle;
  UINT m_nIDHelp = 0;

 protected:
  // The wx window of a top-level frame (a plain frame; wxWidgets' MDI parent for CMDIFrameWnd).
  virtual wxFrame* MakeFrameWindow(wxWindow* parent, const CREATESTRUCT& create);
  // Attaches the handle of the frame's wx window and sends WM_NCCREATE and WM_CREATE → false
  // (the window ended) when either refused.
  BOOL AttachFrameWindow(wxFrame* frame, CREATESTRUCT& create);
  virtual BOOL OnCreateClient(LPCREATESTRUCT create, CCreateContext* context);
  // The route below the main frame: the active view (and its document), then this frame.
  BOOL RouteToViewAndSelf(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo);
  // Updates the entries of a menu about to open through the command route.
  void UpdateMenuEntries(HMENU menu);

  int OnCreate(LPCREATESTRUCT create);
  void OnSize(UINT type, int cx, int cy);
  void OnClose();
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

  std::vector<CControlBar*> m_listControlBars;
  DWORD dockEdges_ = 0;
  CMenu menuOwn_;  // loaded by Create
  HMENU menuShown_ = nullptr;

 private:
  CView* activeView_ = nullptr;
};

// The program's main window: its client area (the MDI client, m_hWndMDIClient, the notebook of
// wxWidgets' MDI parent) holds the child frames. The active child's menu (its template's shared
// menu) replaces the frame's own while the child is active, as MFC merges menus. The menu bar's
// Window menu (the popup holding an ID_WINDOW_ command) lists the children after a separator,
// the active one checked; choosing an entry (AFX_IDM_FIRST_MDICHILD + k) activates child k.
class CMDIFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIFrameWnd)

 public:
  CMDIFrameWnd() = default;

  // The active child frame, or null; `maximized` (may be null) tells whether it fills the
  // client area: always, for a child that is a tab.
  CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
  // Activates the child (and brings its tab to the front).
  void MDIActivate(CWnd* child);
  // A child always fills its tab: these change nothing.
  void MDIMaximize(CWnd* child);
  void MDIRestore(CWnd* child);
  // Activates the next child (in the order they were made), if there is more than one.
  void MDINext();
  // The child frames, in the order they were made.
  const std::vector<CMDIChildWnd*>& Children() const { return children_; }

  CFrameWnd* GetActiveFrame() override;
  CDocument* GetActiveDocument() override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  void RecalcLayout(BOOL notify = TRUE) override;
  void OnIdleUpdateCmdUI() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  HWND m_hWndMDIClient = nullptr;

 protected:
  wxFrame* MakeFrameWindow(wxWindow* parent, const CREATESTRUCT& create) override;
  BOOL OnCreateClient(LPCREATESTRUCT create, CCreateContext* context) override;

 private:
  friend class CMDIChildWnd;
  void AddChild(CMDIChildWnd* child);
  void RemoveChild(CMDIChildWnd* child);
  // Rewrites the children's entries of the Window menu of the menu bar shown.
  void RefreshWindowMenu();

  std::vector<CMDIChildWnd*> children_;
  CMDIChildWnd* activeChild_ = nullptr;
};

// A frame inside the main window's client area, showing one document: a tab of the MDI client
// that it fills, titled with the child's text.
class CMDIChildWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CMDIChildWnd)

 public:
  CMDIChildWnd() = default;

  // Makes the child in `parent`'s client area (null: the application's main window) with the
  // menu `menuId` of a template's shared menu (0: the main frame's own stays) → false when
  // there is no main frame (the object stays) or WM_CREATE refused (the object is deleted
  // with the window).
  BOOL Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent,
              UINT menuId, CCreateContext* context = nullptr) override;
  BOOL LoadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* parent = nullptr, CCreateContext* context = nullptr) override;

  CMDIFrameWnd* GetMDIFrame() const { return mdiFrame_; }
  void MDIActivate();
  void MDIMaximize();
  void MDIRestore();
  void MDIDestroy() { DestroyWindow(); }
  BOOL IsMaximized() const { return TRUE; }

  void ActivateFrame(int cmdShow = -1) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;

  HMENU m_hMenuShared = nullptr;  // the template's menu shown while active (not owned)

 protected:
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  friend class CMDIFrameWnd;
  CMDIFrameWnd* mdiFrame_ = nullptr;
};

namespace vx::ui {
// The string resource `id` of the program's resources → false (text empty) when missing.
bool LoadResourceString(UINT id, CString& text);
}  // namespace vx::ui
