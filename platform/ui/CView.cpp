/*
 * Ties a view to its document and its frame over the life of its window. Creation adds the view to
 * the document from the creation context, painting runs OnPrepareDC and then OnDraw, and
 * destruction withdraws it from the frame before the object goes and leaves the document. Commands
 * the view does not handle pass on to the document.
 */
#include "platform/ui/CView.h"

#include "platform/ui/CDocument.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/WindowDC.h"
#include "platform/ui/WindowSystem.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
END_MESSAGE_MAP()

CView::~CView() {
  if (m_pDocument != nullptr) m_pDocument->RemoveView(this);
}

int CView::OnCreate(LPCREATESTRUCT create) {
  if (CWnd::OnCreate(create) == -1) return -1;
  auto* context = static_cast<CCreateContext*>(create->lpCreateParams);
  if (context != nullptr && context->m_pCurrentDoc != nullptr)
    context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // The view is deleted once its window has ended, so a frame that still had it as active view
  // would keep a dangling pointer.
  if (CFrameWnd* frame = GetParentFrame())
    if (frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
  CWnd::OnDestroy();
}

void CView::OnPaint() {
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

void CView::UseDevicePixels() {
  if (!IsWindow() || m_hWnd->devicePixels) return;
  m_hWnd->devicePixels = true;
  Invalidate(FALSE);
}

// Once painted, the answer is the scale of the existing picture, which may lag behind
// UseDevicePixels until the next paint.
int CView::GetPictureScale() const {
  if (!IsWindow()) return 1;
  // Before the first paint the picture takes the screen's scale.
  return m_hWnd->backingBitmap != nullptr ? m_hWnd->pictureScale
         : m_hWnd->devicePixels           ? vx::ui::DeviceScale(m_hWnd->window)
                                          : 1;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
  (void)sender;
  (void)hint;
  (void)hintObject;
  Invalidate(TRUE);
}

void CView::OnPrepareDC(CDC* dc, CPrintInfo* info) {
  (void)dc;
  (void)info;
}

void CView::OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) {
  (void)deactiveView;
  // Both views are checked, so a call about another view does not pull the focus here.
  if (activate && activateView == this && IsWindow()) SetFocus();
}

void CView::OnActivateFrame(UINT state, CFrameWnd* frame) {
  (void)state;
  (void)frame;
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (CWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  return m_pDocument != nullptr && m_pDocument->OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITIALUPDATE) {
    OnInitialUpdate();
    *result = 0;
    return TRUE;
  }
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
    // A click activates the view and its frame first.
    if (CFrameWnd* frame = GetParentFrame()) {
      if (auto* child = dynamic_cast<CMDIChildWnd*>(frame)) child->MDIActivate();
      frame->SetActiveView(this);
    }
    // Activation runs other handlers, which may destroy this window; the click then counts as
    // handled. Otherwise it goes on to the normal handlers.
    if (!IsWindow()) return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}
