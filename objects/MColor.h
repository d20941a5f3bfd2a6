#pragma once
// MColor: the colour value of objects, masks, polyline sets and view backgrounds. Four bytes,
// red, green, blue and a kind byte:
//   0 (kPlain)           a plain RGB colour;
//   2 (kPaletteIndex)    an index into the logical palette: red holds the index, green and
//                        blue are 0;
//   3 (kPaletteRelative) a palette-relative RGB colour.
// Mesh-based objects keep their transparency level for the 3D renderer in the fourth byte
// instead; Set and copying keep any value there, and the COLORREF conversion reads every kind
// other than 2 and 3 as plain.
//
// Stream form: red, green, blue, kind, each an 8-bit item of the binary file.
#include <cstdint>

class MBinaryFile;

class MColor {
 public:
  enum Kind : uint8_t {
    kPlain = 0,
    kPaletteIndex = 2,
    kPaletteRelative = 3,
  };

  // COLORREF top bytes of the PALETTEINDEX and PALETTERGB forms.
  static constexpr uint32_t kPaletteIndexFlag = 0x1000000;
  static constexpr uint32_t kPaletteRgbFlag = 0x2000000;

  // Black, plain: four zero bytes.
  constexpr MColor() = default;
  constexpr MColor(uint8_t r, uint8_t g, uint8_t b, uint8_t k = kPlain)
      : red(r), green(g), blue(b), kind(k) {}

  void Set(uint8_t r, uint8_t g, uint8_t b, uint8_t k) {
    red = r;
    green = g;
    blue = b;
    kind = k;
  }

  // The low 24 bits become red (bits 0-7), green and blue; the top byte becomes the kind: 1
  // (PALETTEINDEX) gives kind 2, 2 (PALETTERGB) gives kind 3, anything else kind 0.
  void SetColorRef(uint32_t colorRef);
  // The same for a COLORREF stored in memory.
  void SetColorRef(const uint32_t* colorRef) { SetColorRef(*colorRef); }
  // red | green << 8 | blue << 16, plus kPaletteIndexFlag for kind 2 or kPaletteRgbFlag for
  // kind 3.
  uint32_t GetColorRef() const;

  // A DIB colour-table entry's bytes: blue, green, red become a plain colour.
  void FromBGR(uint8_t b, uint8_t g, uint8_t r) { Set(r, g, b, kPlain); }
  // The DIB colour-table entry (RGBQUAD) of the colour as a 32-bit value: blue in bits 0-7,
  // green in bits 8-15, red in bits 16-23, 0 above.
  uint32_t ToRGBQuad() const;

  // Each channel becomes the source channel times `factor`, truncated toward zero and kept in
  // 8 bits (its low byte); the kind is the source's. A product that is not a finite value
  // within ±2^31 gives 0 in that channel.
  void Scale(const MColor& source, float factor);

  // The stream form → true when all four bytes were transferred. A short read leaves the
  // colour as it was.
  bool Write(MBinaryFile& file) const;
  bool Read(MBinaryFile& file);

  bool operator==(const MColor&) const = default;

  // Named colours, all plain.
  static const MColor Black, White, Red, Green, Blue, Yellow, Magenta, Cyan;
  static const MColor DarkGrey, LightGrey;
  static const MColor DarkRed, MidRed, DarkGreen, MidGreen, DarkBlue, MidBlue;
  static const MColor DarkYellow, MidYellow;

  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t kind = kPlain;
};

static_assert(sizeof(MColor) == 4, "MColor is a 4-byte value");

inline constexpr MColor MColor::Black{0, 0, 0};
inline constexpr MColor MColor::White{255, 255, 255};
inline constexpr MColor MColor::Red{255, 0, 0};
inline constexpr MColor MColor::Green{0, 255, 0};
inline constexpr MColor MColor::Blue{0, 0, 255};
inline constexpr MColor MColor::Yellow{255, 255, 0};
inline constexpr MColor MColor::Magenta{255, 0, 255};
inline constexpr MColor MColor::Cyan{0, 255, 255};
inline constexpr MColor MColor::DarkGrey{64, 64, 64};
inline constexpr MColor MColor::LightGrey{192, 192, 192};
inline constexpr MColor MColor::DarkRed{64, 0, 0};
inline constexpr MColor MColor::MidRed{192, 0, 0};
inline constexpr MColor MColor::DarkGreen{0, 64, 0};
inline constexpr MColor MColor::MidGreen{0, 192, 0};
inline constexpr MColor MColor::DarkBlue{0, 0, 64};
inline constexpr MColor MColor::MidBlue{0, 0, 192};
inline constexpr MColor MColor::DarkYellow{64, 64, 0};
inline constexpr MColor MColor::MidYellow{192, 192, 0};
