/*
 * Holds a table of colour entries together with a platform palette handle created from it, and
 * converts colours between direct components and table indices. The setters and the file reader
 * change the table first and then push the touched range to the handle through UpdateHandle.
 * Matching, expanding and the colour table export read only the table, so they never consult the
 * handle.
 */
#include "objects/MPalette.h"

#include <cfloat>

#include "foundation/MBinaryFile.h"
#include "platform/ScreenDescription.h"

namespace {

// The 16-bit arguments are widened to 32 bits, so the sum cannot wrap; an empty range ending
// exactly at the table's end passes.
bool InsideTable(uint32_t first, uint32_t count) { return first + count <= MPalette::kEntryCount; }

}  // namespace

MPalette::MPalette() {
  handle_ = vx::platform::CreatePalette(logical_.entries, logical_.entryCount);
}

MPalette::~MPalette() {
  if (handle_ != nullptr) vx::platform::DeleteObject(handle_);
}

void MPalette::UpdateHandle(uint16_t first, uint16_t count) {
  if (count != 0) vx::platform::SetPaletteEntries(handle_, first, count, &logical_.entries[first]);
}

bool MPalette::SetEntries(uint16_t first, uint16_t count, const MColor& from, const MColor& to) {
  if (!InsideTable(first, count)) return false;
  if (count == 0) return true;
  // A single entry takes `from` alone; the ramp below would divide by zero steps.
  if (count == 1) {
    logical_.entries[first] = {from.red, from.green, from.blue, from.kind};
  } else {
    const int32_t steps = count - 1;
    const int32_t dRed = int32_t(to.red) - from.red;
    const int32_t dGreen = int32_t(to.green) - from.green;
    const int32_t dBlue = int32_t(to.blue) - from.blue;
    for (int32_t k = 0; k < count; ++k) {
      PALETTEENTRY& entry = logical_.entries[first + k];
      // Multiplying before dividing makes the last entry land exactly on `to`: red 10 to 20 over
      // four entries gives 10, 13, 16, 20.
      entry.peRed = uint8_t(from.red + k * dRed / steps);
      entry.peGreen = uint8_t(from.green + k * dGreen / steps);
      entry.peBlue = uint8_t(from.blue + k * dBlue / steps);
      entry.peFlags = from.kind;
    }
  }
  UpdateHandle(first, count);
  return true;
}

bool MPalette::SetFromColors(uint16_t first, uint16_t count, const uint32_t* colors) {
  if (colors == nullptr || !InsideTable(first, count)) return false;
  for (uint16_t k = 0; k < count; ++k) {
    const uint32_t quad = colors[k];
    // Red sits in bits 16 to 23, so 0x00102030 stores red 0x10, green 0x20, blue 0x30; the top
    // byte is dropped.
    logical_.entries[first + k] = {uint8_t(quad >> 16), uint8_t(quad >> 8), uint8_t(quad), 0};
  }
  UpdateHandle(first, count);
  return true;
}

bool MPalette::SetEntry(uint16_t index, const PALETTEENTRY& value) {
  if (index >= kEntryCount) return false;
  logical_.entries[index] = value;
  UpdateHandle(index, 1);
  return true;
}

bool MPalette::ReadEntries(MBinaryFile& file) {
  uint8_t records[kEntryCount * 4];
  // The table is touched only after a full read, so a short file leaves it unchanged.
  if (file.Read8(records, kEntryCount * 4) != kEntryCount * 4) return false;
  for (uint16_t k = 0; k < kEntryCount; ++k) {
    PALETTEENTRY& entry = logical_.entries[k];
    // Records are stored blue first; the fourth byte is skipped and the entry keeps its flags.
    entry.peBlue = records[4 * k];
    entry.peGreen = records[4 * k + 1];
    entry.peRed = records[4 * k + 2];
  }
  UpdateHandle(0, kEntryCount);
  return true;
}

const uint32_t* MPalette::FillColorTable() const {
  // One buffer serves every palette: the next call overwrites what an earlier result points to.
  static uint32_t table[kEntryCount];
  for (uint16_t k = 0; k < kEntryCount; ++k) {
    const PALETTEENTRY& entry = logical_.entries[k];
    table[k] = MColor(entry.peRed, entry.peGreen, entry.peBlue).ToRGBQuad();
  }
  return table;
}

// Writes through the pointer change only the table; the handle follows at the next update covering
// that entry.
PALETTEENTRY* MPalette::GetEntryAddress(uint16_t index) {
  return index < kEntryCount ? &logical_.entries[index] : nullptr;
}

const PALETTEENTRY* MPalette::GetEntryAddress(uint16_t index) const {
  return index < kEntryCount ? &logical_.entries[index] : nullptr;
}

void MPalette::LoadSystemPalette() {
  PALETTEENTRY system[kEntryCount] = {};
  vx::platform::GetSystemPaletteEntries(0, kEntryCount, system);
  for (uint16_t k = 0; k < kEntryCount; ++k) {
    // The red component alone becomes the grey level.
    const uint8_t grey = system[k].peRed;
    logical_.entries[k] = {grey, grey, grey, 0};
  }
  const vx::platform::ScreenDescription& screen = vx::platform::GetScreenDescription();
  uint8_t reserved = 0;
  if (screen.paletteDevice) {
    reserved = vx::platform::GetSystemPaletteUse() == SYSPAL_NOSTATIC
                   ? 1
                   : uint8_t(screen.colourCount / 2);
  }
  lowReserved_ = reserved;
  highReserved_ = reserved;
}

float MPalette::MatchColour(MColor& colour) const {
  if (colour.kind == MColor::kPaletteIndex) return 0.0f;
  float best = FLT_MAX;
  uint16_t bestIndex = 0;
  for (uint16_t k = 0; k < kEntryCount; ++k) {
    const PALETTEENTRY& entry = logical_.entries[k];
    const int32_t dRed = int32_t(entry.peRed) - colour.red;
    const int32_t dGreen = int32_t(entry.peGreen) - colour.green;
    const int32_t dBlue = int32_t(entry.peBlue) - colour.blue;
    if (dRed == 0 && dGreen == 0 && dBlue == 0) {
      colour.Set(uint8_t(k), 0, 0, MColor::kPaletteIndex);
      return 0.0f;
    }
    // The distance stays squared: differences of 3, 4 and 0 return 25, not 5.
    const float distance = float(dRed * dRed + dGreen * dGreen + dBlue * dBlue);
    // The strict comparison lets the lowest index win a tie.
    if (distance < best) {
      best = distance;
      bestIndex = k;
    }
  }
  colour.Set(uint8_t(bestIndex), 0, 0, MColor::kPaletteIndex);
  return best;
}

void MPalette::ExpandColour(MColor& colour) const {
  if (colour.kind != MColor::kPaletteIndex) return;
  // For an indexed colour the red component carries the index, as MatchColour stores it.
  const PALETTEENTRY& entry = logical_.entries[colour.red];
  colour.Set(entry.peRed, entry.peGreen, entry.peBlue, entry.peFlags);
}
