#pragma once

// Rounding, minimum/maximum, absolute value and square helpers shared by every numeric part of
// the program. All are pure functions on values; none allocates.
//
// Layer and mesh coordinates are produced with these rounding rules, so they must not change:
// RoundToInt and RoundDoubleToInt take halves away from zero, RoundHalfUp adds one half and
// truncates for every sign.

#include <cmath>
#include <cstdint>

// Converts toward zero like the C conversion. A value outside the int32 range (or NaN) gives
// INT32_MIN, the "integer indefinite" result of the 32-bit x86 conversion the stored
// coordinates were produced with, instead of undefined behaviour.
inline int32_t TruncateToInt(double v) {
  return v > -2147483649.0 && v < 2147483648.0 ? static_cast<int32_t>(v) : INT32_MIN;
}

// Converts toward zero like the C conversion, a value beyond the int32 range becoming the
// nearest end of it and NaN becoming 0: device pixels and other coordinates made from computed
// values, where a far point must stay far on its own side instead of jumping.
inline int32_t TruncateSaturated(double v) {
  if (!(v == v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// v < 0: trunc(v - 0.5), otherwise trunc(v + 0.5): 2.5 -> 3, -2.5 -> -3, -0.4 -> 0.
// The sum is formed in double, so no float rounding moves a value across a half.
inline int32_t RoundToInt(float v) {
  return v < 0.0f ? TruncateToInt(double(v) - 0.5) : TruncateToInt(double(v) + 0.5);
}

// The same rule as RoundToInt; kept under its own name for the callers that use it.
inline int32_t RoundToIntCopy(float v) { return RoundToInt(v); }

// RoundToInt's rule on a double.
inline int32_t RoundDoubleToInt(double v) {
  return v < 0.0 ? TruncateToInt(v - 0.5) : TruncateToInt(v + 0.5);
}

// trunc(v + 0.5) for every sign: -2.7 -> -2, -2.5 -> -2. Correct rounding only for v >= -0.5.
inline int32_t RoundHalfUp(float v) { return TruncateToInt(double(v) + 0.5); }

// The smaller of a and b; b on a tie.
inline int32_t IntMin(int32_t a, int32_t b) { return a < b ? a : b; }
// The larger of a and b; a on a tie.
inline int32_t IntMax(int32_t a, int32_t b) { return a < b ? b : a; }
inline int32_t MinInt(int32_t a, int32_t b) { return IntMin(a, b); }
inline int32_t MaxInt(int32_t a, int32_t b) { return IntMax(a, b); }

// Compare only the low 16 bits as unsigned values and return the whole 32-bit argument that
// wins; the second argument on a tie.
inline uint32_t MinU16Value(uint32_t a, uint32_t b) {
  return (a & 0xFFFFu) < (b & 0xFFFFu) ? a : b;
}
inline uint32_t MaxU16(uint32_t a, uint32_t b) { return (a & 0xFFFFu) > (b & 0xFFFFu) ? a : b; }

// |v|; INT32_MIN has no positive counterpart and is returned unchanged.
inline int32_t AbsInt(int32_t v) {
  return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
}

// The smaller / larger of a and b compared in double; b on a tie in both.
inline float FloatMin(float a, float b) { return double(a) < double(b) ? a : b; }
inline float FloatMax(float a, float b) { return double(a) > double(b) ? a : b; }

// |v| widened to double.
inline double FloatAbs(float v) { return v < 0.0f ? -double(v) : double(v); }

inline double SquareD(double v) { return v * v; }
// The float is widened before the multiplication, so the square is exact.
inline double SquareF(float v) { return double(v) * double(v); }

// a and b each point to a pair of doubles (start, end): 1 when a's start is greater than b's
// end, otherwise -1 (also when they are equal).
inline int IntervalStartsAfter(const double* a, const double* b) { return a[0] > b[1] ? 1 : -1; }

// Whether each of the `count` values is finite (no NaN, no infinity).
inline bool AllFinite(const float* values, int count) {
  for (int k = 0; k < count; ++k)
    if (!std::isfinite(values[k])) return false;
  return true;
}
