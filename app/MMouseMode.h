#pragma once
// MMouseMode: one interaction mode (tool) of a view, with its id (the numbers of
// ViewModeTable.h), its objects-first flag and its extra bits. The view's mode manager
// (MMouseModeManager) hands the mode every mouse event that no scene object took, with the
// render engine of the pane under the cursor (its chain built for device pixels), the MK_ flags
// of the message, the cursor's client column and row and the depth of the drawn scene there
// (-3.4028235e38, the background, where nothing was drawn).
//
// Every operation of the base declines or does nothing, so a mode overrides only what it uses:
// it allows the context popup with no items of its own, sets no cursor, takes no press and
// ignores moves, releases and commands. Objects first: the manager offers every event first to
// the scene objects that accept the mouse. Extra bits: bit 0 (1) returns to the previous mode
// after a handled left release, bit 1 (2) after a right release; any value other than 0 marks
// the mode's hints temporary (the main frame keeps the previous tool bar). The views give 0 or 7.
#include <cstdint>

class CCmdUI;
class CMenu;
class IVEngine;

class MMouseMode {
 public:
  MMouseMode(uint32_t id, uint8_t objectsFirst, uint32_t extra)
      : id_(id), objectsFirst_(objectsFirst), extra_(extra) {}
  MMouseMode(const MMouseMode&) = delete;
  MMouseMode& operator=(const MMouseMode&) = delete;
  virtual ~MMouseMode() = default;

  uint32_t GetId() const { return id_; }
  bool IsObjectsFirst() const { return objectsFirst_ != 0; }
  uint32_t GetExtra() const { return extra_; }

  // The mode's items of the context popup → false refuses the popup. Base: true, no items.
  virtual bool AppendPopupMenu(CMenu& menu);
  // → true when the mode set the cursor. Base: false (the window's own cursor shows).
  virtual bool SetCursor(IVEngine& engine, int32_t x, int32_t y, float depth);
  // → true keeps the mouse captured, so that drags and the release come to the mode. Base: false.
  virtual bool LButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth);
  virtual void LButtonUp(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth);
  virtual void LButtonDblClk(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth);
  virtual bool RButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth);
  virtual void RButtonUp(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth);
  // A move while no press is captured.
  virtual void MouseMove(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth);
  // A move while a left or right press is captured.
  virtual void LButtonDrag(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth);
  virtual void RButtonDrag(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth);
  // → true when handled. Base: false.
  virtual bool OnCommand(uint32_t command, IVEngine& engine);
  virtual bool OnUpdateCommand(CCmdUI& update, IVEngine& engine);
  // The capture was lost during a drag (a modal box, a grab, Escape): the drag ends without a
  // release, and what the release would have done is not done. Base: nothing.
  virtual void CancelDrag();

 private:
  const uint32_t id_;
  const uint8_t objectsFirst_;
  const uint32_t extra_;
};
