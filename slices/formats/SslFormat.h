#pragma once
// The SSL layer format as the layer-file class (MSslFile) and the stream functions
// (SslStream.h) write and read it: a text of lines ended by a line feed.
//
//   Slice V0
//   FILE(0,<path>)
//   UNITS(MM)                      or UNITS(INCH)
//   SLICES()
//   Z <height> <thickness>         per layer, "%f %f"
//   <x> <y>                        per point of a contour, "%.2f %.2f" in millimetres,
//   C                              "%.4f %.4f" in inches; C ends a contour
//   <x> <y> ... O                  a run of touching hatch segments, its first point "%f %f"
//   END
//
// Numbers are read as words (blank- or line-separated, at most 255 characters: longer ones
// are cut) and converted to internal units as round(v * scale) in single precision. Words
// compare without case: "Z" starts a layer, "C" and "O" end a run, "END" ends the file. Closed
// contours are written counter-clockwise when outer (or unclassified) and clockwise when inner
// (ContourWriteOrder), without repeating their first point.
#include <cstdint>
#include <string>

#include "foundation/MString.h"
#include "slices/formats/LayerFileIO.h"

struct MSliceLayer;

inline constexpr int32_t kSslMaxWord = 255;

// How a layer's numbers are written.
struct SslStyle {
  // v / scale (the class), or v × 3.937008e-06f in single precision (the older writer, always
  // inches).
  bool inchFactor = false;
  double scale = 10000.0;
  int pointDecimals = 2;  // 2 in millimetres, 4 in inches
  bool hatches = true;    // the older writer leaves them out
};

// The header lines with `path` in "FILE(0,...)" and the units of `scale` (10000: millimetres).
void AppendSslHeader(std::string& out, const char* path, bool inches);
// One layer: its height line (height and `thickness` in file units), each polyline with points
// and "C", each hatch node of at least one whole segment as runs ended by "O".
void AppendSslLayer(std::string& out, const MSliceLayer& layer, int32_t thickness,
                    const SslStyle& style);

// The words of an SSL text from a block reader's position.
class SslWordReader {
 public:
  explicit SslWordReader(LayerFileReader& in) : in_(in) {}

  // The next word → false at the end of the file.
  bool Next();
  const char* Word() const { return word_; }
  int32_t Length() const { return length_; }
  // The file position of the word's first character.
  int64_t Position() const { return position_; }
  // True when the word is `text` compared without case.
  bool Is(const char* text) const;
  // The word as a number → false when it is none.
  bool Number(double& value) const;

 private:
  LayerFileReader& in_;
  char word_[kSslMaxWord + 1] = {};
  int32_t length_ = 0;
  int64_t position_ = 0;
};

// round(v * scale) with the product in single precision → false when v is no number or the
// result lies outside int32.
bool SslToInternal(double v, int32_t scale, int32_t& internal);
