#pragma once
// The two receivers that MUpdateBase::Send delivers a hint to, declared here and implemented by
// the document (project/) and the main frame (app/), which this folder must not reach.
//
// Delivery order, which Send relies on and the implementations keep:
//   1. the document of the hint: MHintDocument::SendUpdate runs the document's own reaction and
//      then hands the hint to every view of the document, in the order the document keeps them;
//   2. the main window: MHintWindow::OnHint handles the frame's own codes, then passes the hint,
//      in this order, to the thresholding, region-growing, cavity-fill and polyline selector
//      bars, the 2D and 3D visualisation bars, the drawing bar, the project management panel
//      (which passes it to the pages of its tab strip), the profile dialog, the gantry tilt
//      dialog, and last the active child frame (unless that is the main window itself or
//      there is none), which passes it to its slider bar.
// A receiver accepts a hint of its own document only (the document: the hint's document is
// itself; a view: it is the view's document); a bar, dialog, page or slider bar drops a hint
// that it sent itself (MUpdateBase::IsSentBy). Every receiver tests the hint's class with the
// registry's kind test, most specific first, and ignores classes and codes it does not handle.
//
// Delivery is synchronous and re-entrant on the user-interface thread: a reaction may send
// further hints, each delivered completely before the outer delivery goes on with its next
// receiver. A receiver keeps neither the hint nor what its slots point to beyond its reaction;
// it takes its own handle on a counted object it keeps.
class MUpdateBase;

class MHintDocument {
 public:
  // Step 1 above.
  virtual void SendUpdate(MUpdateBase& hint) = 0;

 protected:
  ~MHintDocument() = default;
};

class MHintWindow {
 public:
  // Step 2 above.
  virtual void OnHint(MUpdateBase& hint) = 0;
  // The document of the active view of the active child frame, null when there is no active
  // child frame or it has no active view.
  virtual MHintDocument* GetActiveDocument() = 0;

 protected:
  ~MHintWindow() = default;
};
