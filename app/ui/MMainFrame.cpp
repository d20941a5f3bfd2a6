/*
 * Finds the active view through the active MDI child and the document through that view, passing
 * null on at each step.
 */
#include "app/ui/MMainFrame.h"

#include "platform/ui/CView.h"

IMPLEMENT_DYNAMIC(MMainFrame, CMDIFrameWnd)

CView* MMainFrame::GetActiveChildView() const {
  CMDIChildWnd* child = MDIGetActive();
  return child != nullptr ? child->GetActiveView() : nullptr;
}

CDocument* MMainFrame::GetActiveChildDocument() const {
  CView* view = GetActiveChildView();
  return view != nullptr ? view->GetDocument() : nullptr;
}
