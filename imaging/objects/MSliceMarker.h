#pragma once
// MSliceMarker: the orientation marker at one edge of a slice view: a letter of the volume's
// orientation code (or "X" where the code has no opposite letter) in a small square, for one
// end (side) of one volume axis. The image slice places and labels the four markers each time it
// draws its annotations; a click on one opens the orientation menu ("&Orientation": "&Anterior"
// 32909, "&Posterior" 32910, "&Top" 32911, "&Bottom" 32912, "&Left" 32907, "&Right" 32908).
//
// The menu belongs to the window layer: it installs it with SetMenuHook; without it a click is
// not taken. The cursor goes through object_cursor (ObjectCursor.h).
#include <cstdint>

#include "imaging/objects/MHotSpot.h"

class MSliceMarker : public MHotSpot {
 public:
  // The orientation menu (menu resource 176, its first submenu) at the screen point of the
  // device point (x, y) of `window` → true when it was shown.
  using MenuHook = bool (*)(CWnd* window, int32_t x, int32_t y);
  static constexpr uint32_t kMarkerCursor = 10004;
  static constexpr int16_t kNoAxis = -1;

  // The text in red (255, 0, 0) when it is "X", else yellow (255, 255, 0), on an opaque
  // background, centred in the rectangle on one line. The context's text colour and background
  // mode are left as this call set them; the caller saves and restores them.
  void Draw(CDC& dc) override;
  // When the point lies in the rectangle, the orientation menu there → whether it was shown.
  bool OnClick(CWnd* window, int32_t x, int32_t y) override;
  // When the point lies in the rectangle, cursor 10004 → true.
  bool SetCursor(int32_t x, int32_t y) override;

  static void SetMenuHook(MenuHook menu);

  // 0 the low end of its axis, 1 the high end.
  uint8_t side = 0;
  // kNoAxis, else 0 x, 1 y, 2 z.
  int16_t axis = kNoAxis;
};
