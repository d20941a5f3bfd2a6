#include "platform/ui/CControlBar.h"

#include "platform/ui/CFrameWnd.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CControlBar::~CControlBar() {
  if (m_pDockSite != nullptr) m_pDockSite->RemoveControlBar(this);
}

CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
  (void)stretch;
  RECT rect;
  GetWindowRect(&rect);
  const CSize size(rect.right - rect.left, rect.bottom - rect.top);
  return horizontal ? CSize(32767, size.cy) : CSize(size.cx, 32767);
}

void CControlBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  (void)target;
  (void)disableIfNoHandler;
}

void CControlBar::JoinFrame(CWnd* parent) {
  m_pDockSite = dynamic_cast<CFrameWnd*>(parent);
  if (m_pDockSite != nullptr) m_pDockSite->AddControlBar(this);
}

void CControlBar::OnDestroy() {
  if (m_pDockSite != nullptr) m_pDockSite->RemoveControlBar(this);
  m_pDockSite = nullptr;
  CWnd::OnDestroy();
}
