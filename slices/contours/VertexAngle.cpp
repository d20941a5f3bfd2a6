#include "slices/contours/VertexAngle.h"

#include <cmath>
#include <numbers>

#include "slices/contours/IntegerGeometry.h"

namespace {

// atan2 measures with the true π, so its results are converted with it: a reversal is then
// exactly 360 (folded to 0) and a straight continuation exactly 180.
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// The product of two differences of int32 values as a double: exact in 64 bits while both
// differences fit 31 bits, otherwise formed in 128 bits.
double CrossOf(const Vector2l& u, const Vector2l& v, bool small) {
  if (small) return double(u.x * v.y - u.y * v.x);
  return double(Cross(u, v));
}
double DotOf(const Vector2l& u, const Vector2l& v, bool small) {
  if (small) return double(u.x * v.x + u.y * v.y);
  return double(Dot(u, v));
}

bool Fits31Bits(const Vector2l& v) {
  constexpr int64_t kLimit = int64_t(1) << 30;
  return v.x > -kLimit && v.x < kLimit && v.y > -kLimit && v.y < kLimit;
}

double FoldDegrees(double angle) {
  if (angle >= 360.0) angle -= 360.0;
  if (angle < 0.0) angle += 360.0;
  return angle;
}

}  // namespace

double VertexAngle(const Point2i& a, const Point2i& b, const Point2i& c) {
  const Vector2l in = Difference(b, a);
  const Vector2l out = Difference(c, b);
  if (IsZero(in) || IsZero(out)) {
    // atan2 (0, 0) is 0: the other edge alone decides.
    const double angleIn = IsZero(in) ? 0.0 : std::atan2(double(in.y), double(in.x));
    const double angleOut = IsZero(out) ? 0.0 : std::atan2(double(out.y), double(out.x));
    return FoldDegrees((angleOut + std::numbers::pi - angleIn) * kDegreesPerRadian);
  }
  const bool small = Fits31Bits(in) && Fits31Bits(out);
  const double turn = std::atan2(CrossOf(in, out, small), DotOf(in, out, small));
  return FoldDegrees(180.0 + turn * kDegreesPerRadian);
}

double VertexAngleXY(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  return VertexAngle(Point2i(x1, y1), Point2i(x2, y2), Point2i(x3, y3));
}

double VertexAngleOfIndex(int32_t i, const int32_t* points, int32_t n) {
  const int32_t previous = i == 0 ? n - 1 : i - 1;
  const int32_t next = i + 1 == n ? 0 : i + 1;
  return VertexAngleXY(points[2 * previous], points[2 * previous + 1], points[2 * i],
                       points[2 * i + 1], points[2 * next], points[2 * next + 1]);
}

double TurningMeasure(double vertexAngle) {
  double t = vertexAngle * kContourPi / 180.0;
  if (t > kContourPi) t -= 2.0 * kContourPi;
  return std::fabs(t);
}

VertexTurn TurnAt(const Point2i& a, const Point2i& b, const Point2i& c) {
  const Vector2l in = Difference(b, a);
  const Vector2l out = Difference(c, b);
  const bool small = Fits31Bits(in) && Fits31Bits(out);
  return VertexTurn{CrossOf(in, out, small), DotOf(in, out, small), IsZero(in) || IsZero(out)};
}
