#pragma once
// EndPointDrag: the drag of one end of a straight object (an implant's axis, a reslice) on a
// slice view. The drag moves copies: both ends are carried into device coordinates when it
// begins, the grabbed copy follows the mouse in x and y (its depth stays) with an inverted line
// to the other end, and only End writes the copies back into the object's coordinates. A lost
// capture is a Cancel, which leaves the object as it was. The engine holds the object's
// transform throughout.
#include "objects/IVEngine.h"

class EndPointDrag {
 public:
  // Starts a drag of end a (grabbed 0) or b (grabbed 1).
  void Begin(IVEngine& engine, const float a[3], const float b[3], int grabbed);
  // Starts drawing a new line from a device point with its depth: both copies there, the
  // second one grabbed (End gives two equal ends until a Move).
  void BeginAt(const float device[3]);
  // The grabbed copy at the device point (x, y): the previous line erased, the new one drawn
  // on the engine's device context (nothing drawn without one, and the copy stays).
  // Non-finite points are ignored. The second form also gives the copy the depth.
  void Move(IVEngine& engine, float x, float y);
  void Move(IVEngine& engine, float x, float y, float depth);
  // Erases a shown line and ends the drag.
  void Cancel(IVEngine& engine);
  // Ends the drag without touching the screen (the capture went while no engine is at hand;
  // the next paint removes a shown line).
  void Drop() { active_ = shown_ = false; }
  // Erases a shown line, ends the drag and gives both copies in object coordinates → false,
  // a and b unchanged, when no drag was under way or a copy is not finite.
  bool End(IVEngine& engine, float a[3], float b[3]);
  // The same with both copies left in device coordinates (for a caller that takes them into a
  // frame of its own) → false, a and b unchanged, when no drag was under way.
  bool EndInDevice(IVEngine& engine, float a[3], float b[3]);
  bool IsActive() const { return active_; }
  // Two ends make a line: every coordinate finite and the ends not equal.
  static bool IsLine(const float a[3], const float b[3]);

 private:
  void DrawLine(IVEngine& engine) const;

  bool active_ = false;
  bool shown_ = false;
  int grabbed_ = 0;
  float ends_[2][3] = {};
};
