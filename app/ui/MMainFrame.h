#pragma once
// MMainFrame: the base of the program's main window, an MDI frame. It adds the update hints'
// entry (the hint sender hands every hint to the main window after the document and its views)
// and the look-ups of the active project window, and the idle work that the application's idle
// handler asks for; all of them empty or plain here, the program's main frame (which lives in a
// folder above, beside the bars it owns) gives them their work.
#include "platform/ui/CFrameWnd.h"

class CDocument;
class CView;
class MUpdateBase;

class MMainFrame : public CMDIFrameWnd {
  DECLARE_DYNAMIC(MMainFrame)

 public:
  MMainFrame() = default;

  // The hint entry: nothing here.
  virtual void OnHint(MUpdateBase& hint) { (void)hint; }
  // The work the application's idle handler asks for once per idle time: nothing here.
  virtual void OnIdleWork() {}

  // The active view of the active child frame, or null when there is no active child or it has
  // no active view.
  CView* GetActiveChildView() const;
  // That view's document, or null.
  CDocument* GetActiveChildDocument() const;
};
