/*
 * Peels an image's foreground down to thin lines by alternating two sub-passes, each stripping a
 * different side, until neither removes a pixel. Each sub-pass first marks pixels and only then
 * erases them, so its decisions don't depend on scan order. A final sweep works in place and drops
 * redundant corner pixels. Everything happens in the image's own buffer, and the frame must be
 * background first because the ring tests read all eight neighbours.
 */
#include "surface/contours/BinaryThinning.h"

#include "imaging/MImage.h"
#include "surface/contours/SliceImageHelpers.h"

namespace {

constexpr uint8_t kBackground = 255;
constexpr uint8_t kRemovable = 0;
constexpr uint8_t kMarked = 128;

// A marked pixel (128) still counts as foreground, so marking leaves its neighbours' tests
// unchanged.
bool IsForeground(uint8_t value) { return value < kBackground; }

// The eight neighbours of a pixel in circular order N, NE, E, SE, S, SW, W, NW; N is the row
// before the pixel's.
struct Neighbourhood {
  uint8_t n, ne, e, se, s, sw, w, nw;

  Neighbourhood(const uint8_t* p, uint32_t i, uint32_t width)
      : n(p[i - width]),
        ne(p[i - width + 1]),
        e(p[i + 1]),
        se(p[i + width + 1]),
        s(p[i + width]),
        sw(p[i + width - 1]),
        w(p[i - 1]),
        nw(p[i - width - 1]) {}

  int ForegroundCount() const {
    const uint8_t ring[8] = {n, ne, e, se, s, sw, w, nw};
    int count = 0;
    for (uint8_t v : ring) count += IsForeground(v) ? 1 : 0;
    return count;
  }

  // Background-to-foreground steps around the ring, back to N.
  int Transitions() const {
    // N is repeated at the end so that a step from NW to N is counted too.
    const uint8_t ring[9] = {n, ne, e, se, s, sw, w, nw, n};
    int count = 0;
    for (int k = 0; k < 8; ++k)
      count += (!IsForeground(ring[k]) && IsForeground(ring[k + 1])) ? 1 : 0;
    return count;
  }
};

bool IsRemovable(const Neighbourhood& h, bool firstPass) {
  const int neighbours = h.ForegroundCount();
  // One neighbour or none means a line end or lone pixel, which must stay; two or more transitions
  // mean removal could split the line.
  if (neighbours < 2 || neighbours > 6 || h.Transitions() != 1) return false;
  const bool n = IsForeground(h.n), e = IsForeground(h.e);
  const bool s = IsForeground(h.s), w = IsForeground(h.w);
  // In a bar two rows thick, an inner pixel of the lower row has S background and goes here, while
  // the one above has E, S and W set and stays; one shared test for both sides would erase the
  // bar.
  if (firstPass) return !(n && e && s) && !(e && s && w);
  return !n || !w || (!e && !s);
}

// One sub-pass: marks the removable pixels, then removes them → true when any was.
bool ThinningPass(uint8_t* p, uint32_t width, uint32_t height, bool firstPass) {
  bool changed = false;
  for (uint32_t r = 1; r + 1 < height; ++r)
    for (uint32_t c = 1; c + 1 < width; ++c) {
      const uint32_t i = r * width + c;
      if (p[i] == kRemovable && IsRemovable(Neighbourhood(p, i, width), firstPass)) p[i] = kMarked;
    }
  for (uint32_t i = 0; i < width * height; ++i)
    if (p[i] == kMarked) {
      p[i] = kBackground;
      changed = true;
    }
  return changed;
}

void RemoveStepCorners(uint8_t* p, uint32_t width, uint32_t height) {
  for (uint32_t r = 1; r + 1 < height; ++r)
    for (uint32_t c = 1; c + 1 < width; ++c) {
      const uint32_t i = r * width + c;
      if (p[i] != kRemovable) continue;
      const Neighbourhood h(p, i, width);
      // With N and E set, every other neighbour except SW touches one of them, so SW must be
      // background for the connection to survive.
      const bool corner = (h.n == 0 && h.e == 0 && h.sw == kBackground) ||
                          (h.e == 0 && h.s == 0 && h.nw == kBackground) ||
                          (h.s == 0 && h.w == 0 && h.ne == kBackground) ||
                          (h.w == 0 && h.n == 0 && h.se == kBackground);
      if (corner) p[i] = kBackground;
    }
}

}  // namespace

void ThinBinaryImage(MImage8* image) {
  if (image == nullptr || image->GetPixels() == nullptr || image->GetPixelCount() == 0) return;
  SetImageBorder8(image, kBackground);
  uint8_t* p = image->GetPixels();
  const uint32_t width = image->GetColumns();
  const uint32_t height = image->GetRows();
  bool changed = true;
  while (changed) {
    // Stored separately because putting both calls in one || would skip the second sub-pass
    // whenever the first changed something.
    const bool first = ThinningPass(p, width, height, true);
    const bool second = ThinningPass(p, width, height, false);
    changed = first || second;
  }
  RemoveStepCorners(p, width, height);
}
