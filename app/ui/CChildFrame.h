#pragma once
// CChildFrame: the window of one open project, a child of the main frame. Its client area holds
// three views (3-way layout: a large view on the left, two stacked on the right) or four (4-way:
// two columns of two) in static splitters, chosen by the layout value of ChildLayout.h, with the
// object slider bar docked at its right edge. The views are of the class the document template
// names (the creation context's view class), so that they attach to the frame's document.
#include "app/ui/CObjectSliderBar.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CSplitterWnd.h"

class MUpdateBase;

class CChildFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CChildFrame)

 public:
  CChildFrame() = default;

  // The hint entry, called by the main frame for the active child frame: passed to the slider
  // bar.
  void OnHint(MUpdateBase& hint);

  CObjectSliderBar& GetSliderBar() { return sliderBar_; }
  CSplitterWnd& GetOuterSplitter() { return outer_; }
  // The nested splitters: left only in the 4-way layout, right in both.
  CSplitterWnd& GetLeftSplitter() { return left_; }
  CSplitterWnd& GetRightSplitter() { return right_; }

  // A 4-way window asks for 310 by 310 pixels (the size a restored child would have; on this
  // platform a child always fills its tab).
  BOOL PreCreateWindow(CREATESTRUCT& create) override;
  // The default show command opens project windows maximised.
  void ActivateFrame(int cmdShow = -1) override;

 protected:
  // The splitters and views of the layout value, which then becomes 3-way again → false when
  // a splitter or view cannot be made (the frame is not made).
  BOOL OnCreateClient(LPCREATESTRUCT create, CCreateContext* context) override;
  // The frame, then its slider bar → −1 when either cannot be made.
  int OnCreate(LPCREATESTRUCT create);
  DECLARE_MESSAGE_MAP()

 private:
  // The outer splitter: one row, two columns of `idealWidth` (at least 50 pixels).
  BOOL CreateOuter(int idealWidth);
  // A nested splitter of two rows in column `index` of the outer one, with its two views.
  BOOL CreateColumn(CSplitterWnd& column, int index, SIZE top, SIZE bottom,
                    CCreateContext* context);
  BOOL CreateThreeWay(CCreateContext* context);
  BOOL CreateFourWay(CCreateContext* context);

  CObjectSliderBar sliderBar_;
  CSplitterWnd outer_;
  CSplitterWnd left_;
  CSplitterWnd right_;
};
