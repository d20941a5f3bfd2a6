#pragma once
// The interaction modes of a view and the manager that routes the mouse to them.
//
// MMouseMode: one mode (tool) with its id (the numbers of ViewModeTable.h), its objects-first
// flag and its extra bits. This is the generic mode: it has no behaviour of its own, so the
// mouse goes to the scene objects (objects first) and the objects do the tool's work; the
// navigation, creation and manipulation modes derive from it where they are built.
//
// MMouseModeManager: the modes of one view in most-recently-used order (the front one is the
// active mode), the pane (render engine) the mouse acts in and the sender of the hints it sends.
// Activating a mode moves it to the front and may announce it with a mode hint (MUpdateMouse)
// to the document, its views and the main frame; the views then make that mode active
// themselves (MakeActive). Mouse events of an objects-first mode go to the topmost visible
// scene object whose hit test answers a part; an object that takes the button keeps the drag
// until the button goes up. A one-shot mode (extra bit 1 for the left, 2 for the right button)
// returns to the previous mode after a release.
//
// Coordinates: client column and row of the cursor with the scene's depth at that pixel (the
// render buffer's background depth −3.4028235e38 where nothing was drawn).
#include <cstdint>
#include <vector>

class IVEngine;
class IVObjectMouse;
class IVPar;
class MHintDocument;
class MUpdateMouse;

class MMouseMode {
 public:
  MMouseMode(uint32_t id, uint8_t objectsFirst, uint8_t extra)
      : id_(id), objectsFirst_(objectsFirst), extra_(extra) {}
  virtual ~MMouseMode() = default;
  uint32_t GetId() const { return id_; }
  bool IsObjectsFirst() const { return objectsFirst_ != 0; }
  uint8_t GetExtra() const { return extra_; }

 private:
  uint32_t id_;
  uint8_t objectsFirst_;
  uint8_t extra_;
};

class MMouseModeManager {
 public:
  // The object under the cursor and its hit part; object null when nothing was hit.
  struct Hit {
    IVObjectMouse* object = nullptr;
    IVPar* record = nullptr;
    uint32_t part = 0;
  };

  // Forgets the modes, the pane and any drag.
  void Reset();
  void SetPane(IVEngine* engine) { pane_ = engine; }
  IVEngine* GetPane() const { return pane_; }
  // The view and document the mode hints name.
  void SetSender(const void* sender, MHintDocument* document) {
    sender_ = sender, document_ = document;
  }
  // Appends a mode (not owned; it outlives the registration); a second mode of one id is
  // refused → false.
  bool Register(MMouseMode* mode);
  uint32_t GetModeCount() const { return uint32_t(modes_.size()); }
  bool IsRegistered(uint32_t id) const { return Find(id) >= 0; }
  // The front mode; null when none is registered.
  MMouseMode* GetActiveMode() const { return modes_.empty() ? nullptr : modes_.front(); }
  // The front mode's id; 0 when none is registered.
  uint32_t GetActiveId() const;
  // Moves the mode to the front without a hint → false, unchanged, when it is not registered.
  bool MakeActive(uint32_t id);
  // MakeActive, then with `flag` 1 sends `hint` (or a mode hint of its own when null) filled
  // with the manager's sender, the mode id and the temporary mark of a mode with extra bits
  // → false, nothing sent, when the mode is not registered.
  bool Activate(uint32_t id, MUpdateMouse* hint, uint8_t flag);
  // Activates the mode that was in front before the active one (flag as Activate) → false when
  // there is none.
  bool ActivatePrevious(uint8_t flag);

  // The topmost visible object of the pane's scene that the active mode offers the mouse to
  // and whose hit test answers a part at the point; nothing outside an objects-first mode.
  Hit HitAt(int32_t x, int32_t y);
  // The cursor at a client point: the object HitAt finds sets it → false when none was hit (the
  // window's own cursor then shows).
  bool SetCursorAt(int32_t x, int32_t y);
  // The mouse events of the pane; keyFlags are the MK_ bits of the message.
  void LButtonDown(uint32_t keyFlags, int32_t x, int32_t y);
  void LButtonUp(uint32_t keyFlags, int32_t x, int32_t y);
  void LButtonDblClk(uint32_t keyFlags, int32_t x, int32_t y);
  void RButtonDown(uint32_t keyFlags, int32_t x, int32_t y);
  void RButtonUp(uint32_t keyFlags, int32_t x, int32_t y);
  void MouseMove(uint32_t keyFlags, int32_t x, int32_t y);
  // A lost capture ends a drag without a button release.
  void CancelDrag() { drag_ = Hit(), dragButton_ = 0; }
  bool IsDragging() const { return dragButton_ != 0; }
  // The object that answered the last hit test of a context menu, for its popup commands.
  void SetPopupTarget(const Hit& hit) { popupTarget_ = hit; }
  const Hit& GetPopupTarget() const { return popupTarget_; }

  // The depth of the pane's scene at a client point (the background depth outside the frame).
  float DepthAt(int32_t x, int32_t y) const;

 private:
  int32_t Find(uint32_t id) const;
  void EndOneShot(uint8_t button);
  // The press and release of the left or right button, routed as the public handlers say.
  void ButtonDown(uint8_t button, uint32_t keyFlags, int32_t x, int32_t y);
  void ButtonUp(uint8_t button, uint32_t keyFlags, int32_t x, int32_t y);

  std::vector<MMouseMode*> modes_;
  IVEngine* pane_ = nullptr;
  const void* sender_ = nullptr;
  MHintDocument* document_ = nullptr;
  Hit drag_;
  uint8_t dragButton_ = 0;  // 1 left, 2 right
  Hit popupTarget_;
};
