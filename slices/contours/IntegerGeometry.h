#pragma once
// Exact predicates on int32 points for the contour algorithms: cross and dot products of point
// differences, the order of directions around a point and the order of exact fractions.
//
// Differences of int32 coordinates need 33 bits and their products 66, so products are formed
// in 128 bits; a comparison of two fractions of such products needs 256 bits and is made on
// 64-bit words. None of these rounds, so a sign, an equality or an order they give is the true
// one for every int32 input.
#include <cstdint>

#include "foundation/Point2i.h"

using Int128 = __int128;

// A direction or difference vector with 64-bit components (differences of int32 values).
struct Vector2l {
  int64_t x;
  int64_t y;
};

inline Vector2l Difference(const Point2i& to, const Point2i& from) {
  return {int64_t(to.x) - from.x, int64_t(to.y) - from.y};
}
inline Vector2l Negated(const Vector2l& v) { return {-v.x, -v.y}; }
inline bool IsZero(const Vector2l& v) { return v.x == 0 && v.y == 0; }
inline bool SamePoint(const Point2i& a, const Point2i& b) { return a.x == b.x && a.y == b.y; }

// u.x·v.y − u.y·v.x: positive when v turns left (counter-clockwise, y up) from u.
inline Int128 Cross(const Vector2l& u, const Vector2l& v) {
  return Int128(u.x) * v.y - Int128(u.y) * v.x;
}
inline Int128 Dot(const Vector2l& u, const Vector2l& v) {
  return Int128(u.x) * v.x + Int128(u.y) * v.y;
}
// Cross(b − a, p − a): positive when p lies left of the line a → b, 0 on it.
inline Int128 SideOf(const Point2i& a, const Point2i& b, const Point2i& p) {
  return Cross(Difference(b, a), Difference(p, a));
}

inline int Sign(Int128 v) { return (v > 0) - (v < 0); }
inline int Sign(int64_t v) { return (v > 0) - (v < 0); }

// True when u and v point the same way: a zero cross product and a positive dot product.
inline bool SameWay(const Vector2l& u, const Vector2l& v) {
  return Cross(u, v) == 0 && Dot(u, v) > 0;
}

// 0 for directions at angles [0, π) from the +x axis, 1 for [π, 2π).
inline int HalfPlane(const Vector2l& v) { return (v.y < 0 || (v.y == 0 && v.x < 0)) ? 1 : 0; }

// Orders non-zero directions by their angle in [0, 2π) from the +x axis (counter-clockwise):
// true when u comes strictly before v.
inline bool AngleBefore(const Vector2l& u, const Vector2l& v) {
  const int hu = HalfPlane(u);
  const int hv = HalfPlane(v);
  if (hu != hv) return hu < hv;
  return Cross(u, v) > 0;
}

// The same order with the angles measured from `reference` instead of the +x axis: directions
// equal to `reference` come first (angle 0).
inline int RelativeHalf(const Vector2l& reference, const Vector2l& v) {
  const Int128 c = Cross(reference, v);
  if (c > 0) return 0;
  if (c < 0) return 1;
  return Dot(reference, v) > 0 ? 0 : 1;
}
inline bool RelativeAngleBefore(const Vector2l& reference, const Vector2l& u, const Vector2l& v) {
  const int hu = RelativeHalf(reference, u);
  const int hv = RelativeHalf(reference, v);
  if (hu != hv) return hu < hv;
  return Cross(u, v) > 0;
}

// Sign of a·b − c·d for |a|, |b|, |c|, |d| < 2^127.
int CompareProducts(Int128 a, Int128 b, Int128 c, Int128 d);

// An exact fraction num / den with den > 0.
struct Fraction {
  Int128 num;
  Int128 den;
};
// Sign of x − y.
inline int CompareFractions(const Fraction& x, const Fraction& y) {
  return CompareProducts(x.num, y.den, y.num, x.den);
}
