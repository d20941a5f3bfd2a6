#pragma once
// The colours of the project management panel's pages: the colour dialog gives and takes a
// plain RGB value (COLORREF), while a mesh object keeps its renderer's transparency in the
// fourth byte of its colour, which a colour choice must not change.
#include <cstdint>

#include "objects/MColor.h"

// red | green << 8 | blue << 16, whatever the fourth byte holds.
inline uint32_t RgbOf(const MColor& colour) {
  return uint32_t(colour.red) | uint32_t(colour.green) << 8 | uint32_t(colour.blue) << 16;
}
// The three channels from a COLORREF; the fourth byte stays.
inline void SetRgb(MColor& colour, uint32_t colorRef) {
  colour.red = uint8_t(colorRef);
  colour.green = uint8_t(colorRef >> 8);
  colour.blue = uint8_t(colorRef >> 16);
}
