#pragma once
// The screen of this process as the drawing layer describes it: its size and colour depth,
// and whether it realises palettes. The default is a true-colour display without hardware
// palette, as every Linux display is; the window layer sets the real size once it knows the
// display, and tests describe palette displays with SetScreenDescription. Device contexts read
// their device capabilities from here, and the batch worker checks the display through it
// without opening one.
//
// On a palette display the system palette holds 256 entries, of which the first and last
// colourCount / 2 are static colours while systemPaletteUse is SYSPAL_STATIC.
#include <cstdint>

#include "platform/GdiPalette.h"

// System palette use of a palette display.
inline constexpr uint32_t SYSPAL_STATIC = 1;
inline constexpr uint32_t SYSPAL_NOSTATIC = 2;

namespace vx::platform {

struct ScreenDescription {
  int32_t width = 1280;        // HORZRES, pixels
  int32_t height = 1024;       // VERTRES, pixels
  bool sizeReported = false;   // a display gave width and height (else they are the default)
  int32_t bitsPerPixel = 32;   // BITSPIXEL
  int32_t pixelsPerInch = 96;  // LOGPIXELSX and LOGPIXELSY
  bool paletteDevice = false;  // the display realises palettes (RASTERCAPS has RC_PALETTE)
  int32_t paletteSize = 0;     // SIZEPALETTE: entries of the hardware palette (256 or fewer)
  int32_t colourCount = 0;     // NUMCOLORS of a palette display: its static colours
  uint32_t systemPaletteUse = SYSPAL_STATIC;       // SYSPAL_STATIC or SYSPAL_NOSTATIC
  PALETTEENTRY systemPalette[kMaxPaletteEntries];  // the hardware palette
};

// The screen of this process.
const ScreenDescription& GetScreenDescription();
// Describes the screen → the previous description.
ScreenDescription SetScreenDescription(const ScreenDescription& screen);

// Copies up to `count` entries of the system palette from `first` → entries copied; 0 on a
// display without hardware palette (the buffer is left as it was) or for a null buffer.
uint32_t GetSystemPaletteEntries(uint32_t first, uint32_t count, PALETTEENTRY* entries);
// SYSPAL_STATIC or SYSPAL_NOSTATIC on a palette display; 0 (unknown) on a true-colour one.
uint32_t GetSystemPaletteUse();

// Realises the palette on the screen → the number of system palette entries that changed. A
// display without hardware palette maps nothing and gives 0, and so does a realisation in the
// background, which only matches the colours the system palette already holds. In the
// foreground, entry k of the palette takes system entry k of the non-static range (the static
// colours stay) where it differs; entries beyond that range are matched, not placed.
uint32_t RealizePaletteOnScreen(const GdiPalette* palette, bool background);

}  // namespace vx::platform
