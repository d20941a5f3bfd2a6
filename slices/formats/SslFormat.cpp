/*
 * Turns sliced layers into SSL text and splits SSL text back into words and numbers. The append
 * functions only extend the caller's string and leave the output to the caller. Reading goes word
 * by word: Next() copies one word from the block reader into a member buffer, and Is(), Number()
 * and Word() look at that buffer until the following Next() overwrites it. SslToInternal then
 * brings a number that was read to internal units.
 */
#include "slices/formats/SslFormat.h"

#include <cstring>

#include "foundation/NumericHelpers.h"
#include "slices/formats/ContourWriteOrder.h"
#include "slices/formats/LayerFileText.h"
#include "slices/MSliceLayer.h"

namespace {

// Bytes a word may need from the reader at once: the longest word kept and its separator.
constexpr int32_t kWindow = 4096;

// Every control byte counts as a separator along with the blank, so lines ended by CR LF split
// like those ended by LF. The unsigned type keeps bytes from 128 up inside words.
inline bool IsSeparator(uint8_t c) { return c <= ' '; }

inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Exact powers of ten: every one of them is a double.
constexpr double kPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// The flag only picks the UNITS word; the numbers are scaled by the style given to AppendSslLayer,
// so the two have to agree.
void AppendSslHeader(std::string& out, const char* path, bool inches) {
  out += "Slice V0\nFILE(0,";
  out += path;
  out += inches ? ")\nUNITS(INCH)\nSLICES()\n" : ")\nUNITS(MM)\nSLICES()\n";
}

void AppendSslLayer(std::string& out, const MSliceLayer& layer, int32_t thickness,
                    const SslStyle& style) {
  // With scale 10000 the value 254000 gives 25.4; with the inch factor it gives about 1.0.
  auto value = [&](int32_t v) {
    return style.inchFactor ? double(float(v) * 3.937008e-06f) : double(v) / style.scale;
  };
  auto point = [&](int32_t x, int32_t y, int decimals) {
    AppendFixed(out, value(x), decimals);
    out += ' ';
    AppendFixed(out, value(y), decimals);
    out += '\n';
  };
  out += "Z ";
  AppendFixed(out, value(layer.z), 6);
  out += ' ';
  AppendFixed(out, value(thickness), 6);
  out += '\n';
  for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next) {
    if (p->count <= 0) continue;
    const ContourWriteOrder order(*p, true,
                                  p->kind == kPolylineOpen ? ContourWriteOrder::Side::kAsStored
                                                           : ContourWriteOrder::ClassSide(*p));
    for (int32_t i = 0; i < order.Count(); ++i) {
      const int32_t k = order.Index(i);
      point(p->X(k), p->Y(k), style.pointDecimals);
    }
    out += "C\n";
  }
  if (!style.hatches) return;
  for (const MHatch* h = layer.hatches.head; h != nullptr; h = h->next) {
    // A segment is four values, x and y of its start and then of its end. A count of 10 gives 2
    // segments and the last two values are ignored.
    const int32_t segments = h->count / 4;
    if (segments == 0) continue;
    const int32_t* v = h->values;
    point(v[0], v[1], 6);
    for (int32_t s = 0; s < segments; ++s) {
      const int32_t* end = v + 4 * s + 2;
      point(end[0], end[1], style.pointDecimals);
      // end[2] and end[3] are the start of the next segment, so they may be read only when there
      // is one. Segments (0,0)-(5,0), (5,0)-(5,5), (9,9)-(12,9) give one run of three points, an
      // O, then a run of two.
      if (s + 1 < segments && (end[2] != end[0] || end[3] != end[1])) {
        out += "O\n";
        point(end[2], end[3], style.pointDecimals);
      }
    }
    out += "O\n";
  }
}

bool SslWordReader::Next() {
  const uint8_t* data = nullptr;
  for (;;) {
    const int32_t available = in_.Window(kWindow, data);
    if (available == 0) return false;
    int32_t i = 0;
    while (i < available && IsSeparator(data[i])) ++i;
    in_.Consume(i);
    if (i < available) break;
  }
  // The word may start at the very end of the window just scanned, so a new one is asked for at
  // its first character; the old data pointer is not used past Consume.
  int32_t available = in_.Window(kSslMaxWord + 1, data);
  position_ = in_.Position();
  int32_t n = 0;
  while (n < available && !IsSeparator(data[n]) && n < kSslMaxWord) {
    word_[n] = char(data[n]);
    ++n;
  }
  word_[n] = '\0';
  length_ = n;
  in_.Consume(n);
  // The rest of a longer word is passed over.
  if (n == kSslMaxWord) {
    // A word of exactly 255 characters meets its separator at once and loses nothing; one of 300
    // has its last 45 skipped. The test for an empty window ends the loop when the file ends
    // inside the word.
    for (;;) {
      available = in_.Window(kWindow, data);
      int32_t i = 0;
      while (i < available && !IsSeparator(data[i])) ++i;
      in_.Consume(i);
      if (i < available || available == 0) break;
    }
  }
  return true;
}

bool SslWordReader::Is(const char* text) const {
  int32_t i = 0;
  for (; text[i] != '\0'; ++i)
    if (i >= length_ || Lower(word_[i]) != Lower(text[i])) return false;
  // The word must end where the text ends: "ENDX" passes the loop against "END" but fails here.
  return i == length_;
}

bool SslWordReader::Number(double& value) const {
  // The plain decimal forms the writers give are converted exactly here (a mantissa of at most
  // 19 digits that a double holds, divided by an exact power of ten, is correctly rounded);
  // every other form goes to the general reader.
  const char* s = word_;
  const char* end = word_ + length_;
  bool negative = false;
  if (s < end && (*s == '-' || *s == '+')) negative = *s++ == '-';
  uint64_t mantissa = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; s < end; ++s) {
    if (*s >= '0' && *s <= '9') {
      // Nineteen digits fit in 64 bits without overflow. Leaving the loop early keeps s short of
      // end, which sends the word to the general reader.
      if (++digits > 19) break;
      mantissa = mantissa * 10 + uint64_t(*s - '0');
      if (point) ++decimals;
    } else if (*s == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // "-12.50" arrives with mantissa 1250 and two decimals and gives -12.5. A lone sign or point has
  // no digits and is not accepted here.
  if (s == end && digits > 0 && mantissa <= (uint64_t(1) << 53) && decimals <= 22) {
    const double v = double(mantissa) / kPowers[decimals];
    value = negative ? -v : v;
    return true;
  }
  return ParseDecimalWord(word_, end, value);
}

bool SslToInternal(double v, int32_t scale, int32_t& internal) {
  // Single precision holds 24 bits, so large products are rounded here: 1677.7217 at scale 10000
  // becomes 16777216, not 16777217.
  const double x = double(float(v * double(scale)));
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(x > -2147483648.5 && x < 2147483647.5)) return false;
  internal = RoundDoubleToInt(x);
  return true;
}
