#pragma once
// The interaction modes of a view and the manager that routes the mouse to them.
//
// MMouseModeManager: the modes of one view in most-recently-used order (the front one is the
// active mode), the panes (render engines) the mouse acts in and the sender of the hints it
// sends. Activating a mode moves it to the front and may announce it with a mode hint
// (MUpdateMouse) to the document, its views and the main frame; the views then make that mode
// active themselves (SetActiveMode).
//
// Routing: every event first chooses its pane (a press or cursor update searches it; drags,
// releases and double clicks use the pane of the press), builds the pane's chain for device
// pixels and reads the depth under the cursor. In an objects-first mode the scene's objects that
// accept the mouse are hit-tested (topmost visible first); the first one answering a part takes
// the press and is recorded, and its drag and release go to it; otherwise the active mode gets
// the event. A press that the object or mode keeps captures the mouse until its release, or
// until a move arrives without that button (the release was lost: the drag ends without a
// release call). A one-shot mode (extra bit 0 for the left, bit 1 for the right button) returns
// to the previous mode after a handled release.
//
// Records: the object of the current press (or of the last context popup) and the object of the
// last left release (for a double click) are kept as a scene entry index with its object and
// record. Hints between press and release may rebuild the scene or delete the object: before
// each use a record is checked against the pane's scene (index below the count, the entry still
// holding the object and record) and cleared when it does not match.
//
// Coordinates: client column and row of the cursor with the scene's depth at that pixel (the
// render buffer's background depth −3.4028235e38 where nothing was drawn or outside the frame).
#include <cstdint>
#include <vector>

#include "app/MMouseMode.h"

class IVEngine;
class IVObjectMouse;
class IVPar;
class MHintDocument;
class MUpdateMouse;

class MMouseModeManager {
 public:
  // An object of the pane's scene with its entry index, record and hit part; object null when
  // nothing was hit.
  struct Hit {
    uint32_t index = 0;
    IVObjectMouse* object = nullptr;
    IVPar* record = nullptr;
    uint32_t part = 0;
  };

  // Forgets the modes, the panes, any capture and both records.
  void Reset();
  // Appends a pane (not owned; it outlives the registration).
  void AddPane(IVEngine* engine);
  // Chooses the current pane for a client point: the only pane of a view with one (for every
  // point), else the first whose destination rectangle holds the point (inclusive) → false, no
  // current pane, when none does or there are no panes.
  bool FindPane(int32_t x, int32_t y);
  // The pane of the last search; null before one or after a failed one.
  IVEngine* GetPane() const { return current_; }
  // The view and document the mode hints name.
  void SetSender(const void* sender, MHintDocument* document) {
    sender_ = sender, document_ = document;
  }
  // Appends a mode (not owned; it outlives the registration); a second mode of one id is
  // refused → false.
  bool AddMode(MMouseMode* mode);
  uint32_t GetModeCount() const { return uint32_t(modes_.size()); }
  bool IsRegistered(uint32_t id) const { return Find(id) >= 0; }
  // The front mode; null when none is registered.
  MMouseMode* GetActiveMode() const { return modes_.empty() ? nullptr : modes_.front(); }
  // The front mode's id; 0 when none is registered.
  uint32_t GetActiveId() const;
  // Moves the mode to the front without a hint, the modes before it shifted back in their order
  // → false, unchanged, when it is not registered.
  bool SetActiveMode(uint32_t id);
  // SetActiveMode, then with `flag` 1 sends `hint` (or a mode hint of its own when null) filled
  // with the manager's sender, the mode id and the temporary mark of a mode with extra bits
  // → false, nothing sent, when the mode is not registered.
  bool Activate(uint32_t id, MUpdateMouse* hint, uint8_t flag);
  // Activates the mode that was in front before the active one (flag as Activate) → false,
  // nothing sent, with fewer than two modes.
  bool ActivatePrevious(uint8_t flag);

  // The topmost visible object of the scene of the pane at the point that the active mode
  // offers the mouse to and whose hit test answers a part; nothing outside an objects-first
  // mode or over no pane.
  Hit HitAt(int32_t x, int32_t y);
  // The cursor at a client point: the recorded object when it is hit there, else the object
  // HitAt finds, else the active mode sets it → false when none did (the window's own cursor
  // then shows) or the point is over no pane.
  bool SetCursorAt(int32_t x, int32_t y);
  // The mouse messages of the view; flags are the MK_ bits of the message.
  void OnLButtonDown(uint32_t flags, int32_t x, int32_t y);
  void OnLButtonUp(uint32_t flags, int32_t x, int32_t y);
  void OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y);
  void OnRButtonDown(uint32_t flags, int32_t x, int32_t y);
  void OnRButtonUp(uint32_t flags, int32_t x, int32_t y);
  void OnMouseMove(uint32_t flags, int32_t x, int32_t y);
  // A lost capture cancels a drag: no release call, the object or mode of the drag forgets it.
  void CancelDrag();
  // Whether a left or right press is captured.
  bool IsDragging() const { return leftCapture_ || rightCapture_; }
  bool IsLeftCaptured() const { return leftCapture_; }
  // The object under the last context popup, for its popup commands; the getter clears a record
  // the scene no longer holds.
  void SetPopupTarget(const Hit& hit) { record_ = hit; }
  const Hit& GetPopupTarget();
  // The record of the current press and of the last left release, checked as GetPopupTarget.
  const Hit& GetRecord() { return Checked(record_); }
  const Hit& GetReleased() { return Checked(released_); }

  // The depth of the current pane's scene at a client point; the background depth outside the
  // frame or without a pane.
  float DepthAt(int32_t x, int32_t y) const;

 private:
  int32_t Find(uint32_t id) const;
  // Clears the record when the current pane's scene no longer holds it → the record.
  const Hit& Checked(Hit& hit) const;
  // Builds the current pane's chain for device pixels → the depth at the point.
  float Prepare(int32_t x, int32_t y);
  // The object pass at a prepared point.
  Hit ObjectPass(int32_t x, int32_t y, float depth);
  // The recorded object when the active mode is objects-first and the record is still in the
  // scene, with the engine's placement set for it; null otherwise.
  IVObjectMouse* Recorded(Hit& hit);
  void EndOneShot(uint32_t bit);
  // The press of the left or right button on the found pane → whether it is kept captured.
  bool Press(bool left, uint32_t flags, int32_t x, int32_t y);
  // The release of a captured press, with the one-shot return.
  void Release(bool left, uint32_t flags, int32_t x, int32_t y);

  std::vector<MMouseMode*> modes_;
  std::vector<IVEngine*> panes_;
  IVEngine* current_ = nullptr;
  const void* sender_ = nullptr;
  MHintDocument* document_ = nullptr;
  Hit record_;
  Hit released_;
  bool leftCapture_ = false;
  bool rightCapture_ = false;
};
