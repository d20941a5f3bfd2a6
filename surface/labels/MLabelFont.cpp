#include "surface/labels/MLabelFont.h"

#include <cmath>
#include <cstring>

#include "foundation/MBinaryFile.h"
#include "foundation/NumericHelpers.h"
#include "surface/files/GlyphFont.h"

namespace {

// Placement points are stored in 1/120 of an image unit.
constexpr int32_t kPlacementPerImageUnit = 120;

uint16_t ClampToU16(int64_t v) {
  return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}

// The fields of a used slot that follow its text, as stored.
struct SlotFields {
  float heights[2];      // zBottom, zTop
  int32_t placement[6];  // startX, startY, endX, endY, angle, maskNumber
  uint8_t mirrored;
  float font[2];  // height, widthFactor
  char fontFile[kLabelFontFileSize];
  float pixelSize;
  int32_t reserved;

  bool Read(MBinaryFile& file) {
    return file.Read32(heights, 2) == 2 && file.Read32(placement, 6) == 6 &&
           file.Read8(&mirrored, 1) == 1 && file.Read32(font, 2) == 2 &&
           file.Read8(fontFile, kLabelFontFileSize) == kLabelFontFileSize &&
           file.Read32(&pixelSize, 1) == 1 && file.Read32(&reserved, 1) == 1;
  }
  void CopyTo(MLabelFont& label) const {
    label.zBottom = heights[0];
    label.zTop = heights[1];
    label.startX = placement[0];
    label.startY = placement[1];
    label.endX = placement[2];
    label.endY = placement[3];
    label.angle = placement[4];
    label.maskNumber = placement[5];
    label.mirrored = mirrored;
    label.height = font[0];
    label.widthFactor = font[1];
    std::memcpy(label.fontFile, fontFile, sizeof fontFile);
    label.pixelSize = pixelSize;
  }
};

}  // namespace

MLabelFont::MLabelFont() {
  std::memset(fontFile, 0, sizeof fontFile);
  std::memcpy(fontFile, kDefaultGlyphFontFile, sizeof kDefaultGlyphFontFile);
  std::memset(text, 0, sizeof text);
}

MLabelFont::~MLabelFont() { RemoveTextFile(); }

void MLabelFont::SetText(const char* value) {
  std::memset(text, 0, sizeof text);
  if (value) std::strncpy(text, value, kLabelTextSize - 1);
}

void MLabelFont::Clear() {
  startX = startY = endX = endY = 0;
  zBottom = zTop = 0.0f;
  angle = 0;
  maskNumber = 0;
  mirrored = 0;
  pixelSize = 0.0f;
  std::memset(text, 0, sizeof text);
  textLayer.Init();
  frameLayer.Init();
  textMesh.reset();
  RemoveTextFile();
}

void MLabelFont::RemoveTextFile() {
  if (textStlFile.IsEmpty()) return;
  textStlFile.Remove();
  textStlFile.Free();
}

int32_t MLabelFont::TextLength() const {
  return static_cast<int32_t>(strnlen(text, kLabelTextSize - 1));
}

uint32_t MLabelFont::GetSlotSize() const {
  const int32_t length = TextLength();
  return length == 0 ? 4u : 4u + uint32_t(length) + uint32_t(kLabelSlotFieldBytes);
}

bool MLabelFont::Write(MBinaryFile& file) const {
  int32_t length = TextLength();
  if (file.Write32(&length, 1) != 1) return false;
  if (length == 0) return true;
  float heights[2] = {zBottom, zTop};
  int32_t placement[6] = {startX, startY, endX, endY, angle, maskNumber};
  float font[2] = {height, widthFactor};
  float pixel = pixelSize;
  int32_t reserved = 0;
  const char terminator = '\0';
  return file.Write8(text, length) == length && file.Write8(&terminator, 1) == 1 &&
         file.Write32(heights, 2) == 2 && file.Write32(placement, 6) == 6 &&
         file.Write8(&mirrored, 1) == 1 && file.Write32(font, 2) == 2 &&
         file.Write8(fontFile, kLabelFontFileSize) == kLabelFontFileSize &&
         file.Write32(&pixel, 1) == 1 && file.Write32(&reserved, 1) == 1;
}

bool MLabelFont::Read(MBinaryFile& file, MString& error) {
  Clear();
  int32_t length = 0;
  if (file.Read32(&length, 1) != 1) {
    error = "the label section ends before the label";
    return false;
  }
  if (length == 0) return true;
  bool ok = true;
  if (length < 0 || length >= kLabelTextSize) {
    error.Format("its text length %d is outside 0 to %d", length, kLabelTextSize - 1);
    ok = false;
  } else if (file.Read8(text, length + 1) != length + 1) {
    error = "the label section ends inside the label's text";
    ok = false;
  } else if (text[length] != '\0' || std::strlen(text) != size_t(length)) {
    error.Format("its text does not end after the %d characters announced", length);
    ok = false;
  } else {
    SlotFields fields;
    if (!fields.Read(file)) {
      error = "the label section ends inside the label";
      ok = false;
    } else if (std::memchr(fields.fontFile, '\0', sizeof fields.fontFile) == nullptr) {
      error = "its font file name is not terminated";
      ok = false;
    } else if (!IsPlainFontFileName(fields.fontFile)) {
      error = "its font file name is not a plain file name in the program's directory";
      ok = false;
    } else {
      fields.CopyTo(*this);
    }
  }
  if (!ok) Clear();
  return ok;
}

void MLabelFont::GetLabelBox(uint16_t& minX, uint16_t& minY, uint16_t& maxX, uint16_t& maxY,
                             float scale) const {
  int64_t x0 = ClampToU16(startX / kPlacementPerImageUnit);
  int64_t y0 = ClampToU16(startY / kPlacementPerImageUnit);
  int64_t x1 = ClampToU16(endX / kPlacementPerImageUnit);
  int64_t y1 = ClampToU16(endY / kPlacementPerImageUnit);
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  int64_t h = 0;
  if (scale > 0.0f && std::isfinite(scale)) {
    const double grow = double(height) / double(scale);
    h = std::isfinite(grow) && std::fabs(grow) < 65536.0 ? int64_t(grow) : 0;
  }
  switch (angle) {
    case 0:
      y1 += h;
      break;
    case 90:
      x0 -= h;
      break;
    case 180:
      y0 -= h;
      break;
    case 270:
      x1 += h;
      break;
    default:
      x0 -= h;
      y0 -= h;
      x1 += h;
      y1 += h;
      break;
  }
  minX = ClampToU16(x0);
  minY = ClampToU16(y0);
  maxX = ClampToU16(x1);
  maxY = ClampToU16(y1);
}

void MLabelFont::Mirror(bool toggle) {
  const bool effective = toggle ? mirrored == 0 : mirrored != 0;
  if (!effective || !textMesh) return;
  const MMeshBox& box = textMesh->Box();
  if (angle == 90 || angle == 270)
    textMesh->Mirror(true, static_cast<int32_t>((int64_t(box.minY) + box.maxY) / 2));
  else
    textMesh->Mirror(false, static_cast<int32_t>((int64_t(box.minX) + box.maxX) / 2));
}
