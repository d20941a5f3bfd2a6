#pragma once
// CView: a child window of a frame that shows its document. It paints with OnDraw (through
// OnPrepareDC), is told of changes by OnUpdate (the default repaints it) and is made ready by
// OnInitialUpdate when its frame first shows the document. Commands reach the view first and
// then its document. A click in the view makes it the frame's active view.
//
// Views are made by their frame from the creation context (CFrameWnd::CreateView) and delete
// themselves when their window ends.
#include "platform/ui/CWnd.h"

class CDocument;
class CFrameWnd;
struct CPrintInfo;

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CView() = default;
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }

  // Gives the view a picture of the screen's device pixels: from the next paint, OnDraw draws
  // into a picture of GetPictureScale() times the client size in those pixels (the paint
  // rectangle too), so that a frame rendered at that size is sharp on a display with a content
  // scale above 1 (GDK_SCALE=2) instead of doubled. Client rectangles and mouse positions stay
  // in client pixels.
  void UseDevicePixels();
  // Device pixels per client pixel of the picture OnDraw draws into: 1 unless UseDevicePixels
  // was called and the screen's content scale is above 1.
  int GetPictureScale() const;

  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
  // The view became (activate) or stopped being the active view of its frame; the active one
  // takes the focus.
  virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
  // Its frame became active (WA_ACTIVE) or inactive (WA_INACTIVE).
  virtual void OnActivateFrame(UINT state, CFrameWnd* frame);

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PostNcDestroy() override { delete this; }

  CDocument* m_pDocument = nullptr;

 protected:
  int OnCreate(LPCREATESTRUCT create);
  void OnDestroy();
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  friend class CDocument;
};
