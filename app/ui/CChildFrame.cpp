/*
 * Builds the splitters and views of a project window from the global layout value. PreCreateWindow
 * reads the value for the size and OnCreateClient reads it again for the panes, then sets it back
 * to 3-way, so a 4-way request serves one window. The outer splitter is made first, since the
 * nested ones are its children, and a failure at any step makes the creation fail.
 */
#include "app/ui/CChildFrame.h"

#include "app/ChildLayout.h"
#include "platform/ui/MessageMapEntries.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

constexpr int kMinimumColumn = 50;

}  // namespace

void CChildFrame::OnHint(MUpdateBase& hint) { sliderBar_.OnHint(hint); }

BOOL CChildFrame::PreCreateWindow(CREATESTRUCT& create) {
  if (GetChildLayout() == kChildLayout4Way) {
    create.cx = 310;
    create.cy = 310;
  }
  return CMDIChildWnd::PreCreateWindow(create);
}

void CChildFrame::ActivateFrame(int cmdShow) {
  // -1 stands for "no command given"; any other show command passes through unchanged.
  CMDIChildWnd::ActivateFrame(cmdShow == -1 ? SW_SHOWMAXIMIZED : cmdShow);
}

int CChildFrame::OnCreate(LPCREATESTRUCT create) {
  // The base class calls OnCreateClient during this step, so the splitters and views exist before
  // the slider bar is made.
  if (CMDIChildWnd::OnCreate(create) == -1) return -1;
  if (!sliderBar_.Create(this, WS_VISIBLE | CBRS_RIGHT)) return -1;
  return 0;
}

BOOL CChildFrame::OnCreateClient(LPCREATESTRUCT create, CCreateContext* context) {
  (void)create;
  // Without a view class there is nothing to put in the panes, so the frame is refused.
  if (context == nullptr || context->m_pNewViewClass == nullptr) return FALSE;
  const BOOL made =
      GetChildLayout() == kChildLayout4Way ? CreateFourWay(context) : CreateThreeWay(context);
  if (!made) return FALSE;
  // Reached only on success; a failed build leaves the layout value as it was.
  SetChildLayout(kChildLayout3Way);
  return TRUE;
}

BOOL CChildFrame::CreateOuter(int idealWidth) {
  if (!outer_.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
  outer_.SetColumnInfo(0, idealWidth, kMinimumColumn);
  outer_.SetColumnInfo(1, idealWidth, kMinimumColumn);
  return TRUE;
}

BOOL CChildFrame::CreateColumn(CSplitterWnd& column, int index, SIZE top, SIZE bottom,
                               CCreateContext* context) {
  const CRuntimeClass* view = context->m_pNewViewClass;
  // The child identifier from IdFromRowCol is what places the nested splitter in row 0, column
  // index of the outer one. The views come after it because they are its children.
  return column.CreateStatic(&outer_, 2, 1, WS_CHILD | WS_VISIBLE | WS_BORDER,
                             UINT(outer_.IdFromRowCol(0, index))) &&
         column.CreateView(0, 0, view, top, context) &&
         column.CreateView(1, 0, view, bottom, context);
}

BOOL CChildFrame::CreateThreeWay(CCreateContext* context) {
  SetNextViewNumber(0);
  // The && chain fixes the order, outer splitter, left view, right column, and stops at the first
  // failure.
  return CreateOuter(512) &&
         outer_.CreateView(0, 0, context->m_pNewViewClass, SIZE{512, 512}, context) &&
         CreateColumn(right_, 1, SIZE{512, 256}, SIZE{512, 256}, context);
}

BOOL CChildFrame::CreateFourWay(CCreateContext* context) {
  // The start number is set before any view is made; 3 equals the number of views in the 3-way
  // layout, which starts at 0.
  SetNextViewNumber(3);
  return CreateOuter(128) && CreateColumn(left_, 0, SIZE{128, 128}, SIZE{128, 127}, context) &&
         CreateColumn(right_, 1, SIZE{127, 128}, SIZE{127, 127}, context);
}
