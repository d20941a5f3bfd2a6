#pragma once
// IMaskCommands: what the mask dialogs ask of the open project's document (which lives above
// surface/ and implements it): the surface of one mask and the polylines of one mask. Each call
// shows its own progress and its own failure messages.
#include <cstdint>

class IMaskCommands {
 public:
  // Calculates the surface of mask `mask` (0..15) with the quality level's settings (0 Low,
  // 1 Medium, 2 High) and adds it to the project → false when the checks or the calculation
  // failed (the reason shown).
  virtual bool Calculate3D(uint16_t mask, uint8_t quality) = 0;
  // The contours of mask `mask` over all slices become the polyline set of the same number →
  // false when the extraction failed (the reason shown).
  virtual bool CalculatePolylinesForMask(uint16_t mask) = 0;

 protected:
  ~IMaskCommands() = default;
};
