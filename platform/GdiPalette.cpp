#include "platform/GdiPalette.h"

#include <new>

namespace vx::platform {

namespace {

ScreenPalette& Screen() {
  static ScreenPalette screen;
  return screen;
}

uint32_t CopyRange(const PALETTEENTRY* from, uint32_t size, uint32_t first, uint32_t count,
                   PALETTEENTRY* to) {
  if (first >= size) return 0;
  const uint32_t n = count < size - first ? count : size - first;
  for (uint32_t k = 0; k < n; ++k) to[k] = from[first + k];
  return n;
}

}  // namespace

HPALETTE CreatePalette(const PALETTEENTRY* entries, uint32_t count) {
  if (entries == nullptr || count == 0 || count > kMaxPaletteEntries) return nullptr;
  GdiPalette* palette = new (std::nothrow) GdiPalette;
  if (palette == nullptr) return nullptr;
  palette->size_ = count;
  for (uint32_t k = 0; k < count; ++k) palette->entries_[k] = entries[k];
  return palette;
}

uint32_t SetPaletteEntries(HPALETTE palette, uint32_t first, uint32_t count,
                           const PALETTEENTRY* entries) {
  if (palette == nullptr || entries == nullptr || first >= palette->size_) return 0;
  const uint32_t n = count < palette->size_ - first ? count : palette->size_ - first;
  for (uint32_t k = 0; k < n; ++k) palette->entries_[first + k] = entries[k];
  return n;
}

uint32_t GetPaletteEntries(HPALETTE palette, uint32_t first, uint32_t count,
                           PALETTEENTRY* entries) {
  if (palette == nullptr || entries == nullptr) return 0;
  return CopyRange(palette->GetEntry(0), palette->GetSize(), first, count, entries);
}

bool DeleteObject(HPALETTE palette) {
  if (palette == nullptr) return false;
  delete palette;
  return true;
}

const ScreenPalette& GetScreenPalette() { return Screen(); }

ScreenPalette SetScreenPalette(const ScreenPalette& screen) {
  const ScreenPalette previous = Screen();
  Screen() = screen;
  return previous;
}

uint32_t GetSystemPaletteEntries(uint32_t first, uint32_t count, PALETTEENTRY* entries) {
  const ScreenPalette& screen = Screen();
  if (!screen.paletteDevice || entries == nullptr) return 0;
  return CopyRange(screen.entries, kMaxPaletteEntries, first, count, entries);
}

}  // namespace vx::platform
