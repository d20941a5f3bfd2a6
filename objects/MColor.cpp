/*
 * Converts a four-byte colour to and from its COLORREF and stream forms, packs it as a DIB entry
 * and scales its channels, carrying the kind along except in the DIB form.
 */
#include "objects/MColor.h"

#include <cmath>

#include "foundation/MBinaryFile.h"

void MColor::SetColorRef(uint32_t colorRef) {
  red = uint8_t(colorRef);
  green = uint8_t(colorRef >> 8);
  blue = uint8_t(colorRef >> 16);
  // The kind codes are not the COLORREF top bytes: 0x01000005 becomes red 5 with kind 2, and
  // GetColorRef turns that back into 0x01000005.
  switch (colorRef >> 24) {
    case 1:
      kind = kPaletteIndex;
      break;
    case 2:
      kind = kPaletteRelative;
      break;
    default:
      kind = kPlain;
      break;
  }
}

uint32_t MColor::GetColorRef() const {
  uint32_t value = uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
  if (kind == kPaletteIndex) value |= kPaletteIndexFlag;
  if (kind == kPaletteRelative) value |= kPaletteRgbFlag;
  return value;
}

uint32_t MColor::ToRGBQuad() const {
  return uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16;
}

namespace {

uint8_t ScaledChannel(uint8_t channel, float factor) {
  const float product = float(channel) * factor;
  // Converting a float beyond the integer range is undefined; such factors are no colour.
  if (!std::isfinite(product) || std::fabs(product) >= 2147483648.0f) return 0;
  // Going through int32_t keeps the low byte instead of clamping: 200 * 1.5 = 300 gives 44.
  return uint8_t(int32_t(product));
}

}  // namespace

void MColor::Scale(const MColor& source, float factor) {
  Set(ScaledChannel(source.red, factor), ScaledChannel(source.green, factor),
      ScaledChannel(source.blue, factor), source.kind);
}

bool MColor::Write(MBinaryFile& file) const {
  const uint8_t bytes[4] = {red, green, blue, kind};
  return file.Write8(bytes, 4) == 4;
}

bool MColor::Read(MBinaryFile& file) {
  // Buffered so that a short read changes no channel.
  uint8_t bytes[4];
  if (file.Read8(bytes, 4) != 4) return false;
  Set(bytes[0], bytes[1], bytes[2], bytes[3]);
  return true;
}
