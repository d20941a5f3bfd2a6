#pragma once
// MPalette: the program's 256-entry logical palette and the GDI palette made from it. The
// grey-value controls and the image-slice displays fill it with linear colour ramps, the
// software renderer matches colours against it, and the DIB code takes its colour table.
//
// Shared through MHandle<MPalette> (an MShared body); the GDI palette lives as long as the
// palette does. Single-threaded, like every user of it.
//
// Index ranges that do not lie inside the 256 entries are refused (false, nothing changed):
// the entries are a fixed table and an index comes from callers and files.
#include <cstdint>

#include "objects/MColor.h"
#include "platform/GdiPalette.h"

class MBinaryFile;

class MPalette {
 public:
  static constexpr uint16_t kEntryCount = 256;
  static constexpr uint16_t kVersion = 0x300;

  // The logical palette: version, entry count and the entries.
  struct LogicalPalette {
    uint16_t version = kVersion;
    uint16_t entryCount = kEntryCount;
    PALETTEENTRY entries[kEntryCount];
  };

  // 256 entries all zero (flags included), reserved counts 0, and the GDI palette made from
  // them (GetHandle is null only when that failed for want of memory).
  MPalette();
  // Deletes the GDI palette.
  virtual ~MPalette();
  MPalette(const MPalette&) = delete;
  MPalette& operator=(const MPalette&) = delete;

  // count 1: entry[first] becomes the four bytes of `from` (its kind as the flags). count 2 or
  // more: entries first .. first + count - 1 become the linear ramp from `from` to `to`: entry
  // first + k has channel c = from.c + (k * (to.c - from.c)) / (count - 1), the division
  // truncating toward zero, kept in 8 bits, and flags from.kind; so the first entry equals
  // `from` and the last `to`. count 0 changes nothing. The changed entries go to the GDI
  // palette. False, nothing changed, when the range passes entry 255.
  bool SetEntries(uint16_t first, uint16_t count, const MColor& from, const MColor& to);
  // entry[first + k] = red, green, blue of colors[k] (RGBQUAD values as ToRGBQuad gives them:
  // blue in bits 0-7, green 8-15, red 16-23), flags 0, for k below count; then to the GDI
  // palette. False, nothing changed, when colors is null or the range passes entry 255.
  bool SetFromColors(uint16_t first, uint16_t count, const uint32_t* colors);
  // entry[index] = value; then to the GDI palette. False for an index above 255.
  bool SetEntry(uint16_t index, const PALETTEENTRY& value);

  // Reads 256 records of four bytes, blue, green, red and one ignored byte, into entries 0 to
  // 255 (flags unchanged) and passes them to the GDI palette → true. False, nothing changed,
  // when the file ends before the last record.
  bool ReadEntries(MBinaryFile& file);

  // The 256 entries as DIB colour-table entries (blue, green, red, 0; the ToRGBQuad values) in
  // one table shared by the whole program, valid until the next call.
  const uint32_t* FillColorTable() const;

  HPALETTE GetHandle() const { return handle_; }
  // The address of entry[index]; nullptr for an index above 255.
  PALETTEENTRY* GetEntryAddress(uint16_t index);
  const PALETTEENTRY* GetEntryAddress(uint16_t index) const;
  const LogicalPalette& GetLogicalPalette() const { return logical_; }

  // Each entry becomes a grey of the screen's system-palette entry at its index (red, green
  // and blue all equal to the system entry's red byte), flags 0; a display without hardware
  // palette has no system entries and gives black. Then the reserved counts: 0 each on a
  // display without palette, 1 each when the system palette holds no static colours, else the
  // device's colour count / 2 each. The GDI palette is not updated.
  void LoadSystemPalette();
  uint8_t GetLowReserved() const { return lowReserved_; }
  uint8_t GetHighReserved() const { return highReserved_; }

  // The renderer's conversion of a colour to the palette. A colour of kind 2 stays and gives 0.
  // Otherwise the first entry equal in red, green and blue, or else the entry with the
  // smallest squared distance (the lower index on ties), becomes the colour (index, 0, 0,
  // kind 2) → that squared distance.
  float MatchColour(MColor& colour) const;
  // A colour of kind 2 takes red, green and blue of entry[red] and that entry's flags as kind;
  // other colours stay as they are.
  void ExpandColour(MColor& colour) const;

 private:
  // Passes entries first .. first + count - 1 to the GDI palette.
  void UpdateHandle(uint16_t first, uint16_t count);

  HPALETTE handle_ = nullptr;
  LogicalPalette logical_;
  uint8_t lowReserved_ = 0;
  uint8_t highReserved_ = 0;
};
