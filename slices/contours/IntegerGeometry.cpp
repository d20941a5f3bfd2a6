#include "slices/contours/IntegerGeometry.h"

namespace {

using UInt128 = unsigned __int128;

// A 256-bit unsigned value as four 64-bit words, the lowest first.
struct UInt256 {
  uint64_t word[4];
};

UInt256 Multiply(UInt128 a, UInt128 b) {
  const uint64_t a0 = uint64_t(a), a1 = uint64_t(a >> 64);
  const uint64_t b0 = uint64_t(b), b1 = uint64_t(b >> 64);
  const UInt128 p00 = UInt128(a0) * b0;
  const UInt128 p01 = UInt128(a0) * b1;
  const UInt128 p10 = UInt128(a1) * b0;
  const UInt128 p11 = UInt128(a1) * b1;
  UInt256 r;
  r.word[0] = uint64_t(p00);
  // The middle column: the high half of p00 and the low halves of p01 and p10, with its carry.
  const UInt128 middle = (p00 >> 64) + uint64_t(p01) + uint64_t(p10);
  r.word[1] = uint64_t(middle);
  const UInt128 upper = (middle >> 64) + (p01 >> 64) + (p10 >> 64) + uint64_t(p11);
  r.word[2] = uint64_t(upper);
  r.word[3] = uint64_t((upper >> 64) + (p11 >> 64));
  return r;
}

int Compare(const UInt256& x, const UInt256& y) {
  for (int i = 3; i >= 0; --i) {
    if (x.word[i] != y.word[i]) return x.word[i] < y.word[i] ? -1 : 1;
  }
  return 0;
}

UInt128 Magnitude(Int128 v) { return v < 0 ? UInt128(0) - UInt128(v) : UInt128(v); }

}  // namespace

int CompareProducts(Int128 a, Int128 b, Int128 c, Int128 d) {
  const int left = Sign(a) * Sign(b);
  const int right = Sign(c) * Sign(d);
  if (left != right) return left < right ? -1 : 1;
  if (left == 0) return 0;
  const int magnitudes =
      Compare(Multiply(Magnitude(a), Magnitude(b)), Multiply(Magnitude(c), Magnitude(d)));
  return left > 0 ? magnitudes : -magnitudes;
}
