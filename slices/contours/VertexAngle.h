#pragma once
// The angle at a contour vertex, in degrees in [0, 360): 180 for a straight continuation, below
// 180 for a right turn (clockwise with the y axis up), above 180 for a left turn. Every angle
// threshold of the contour clean-up and offsetting is measured with it.
#include <cstdint>

#include "foundation/Point2i.h"

// The value of π the contour code converts degrees and radians with. Its thresholds were set
// with it, so it stays although it differs from the true value in the twelfth digit.
inline constexpr double kContourPi = 3.14159265359;

// The angle at b between the edges a → b and b → c: 180 + the turn from the first edge to the
// second, folded into [0, 360). The turn is taken from the exact cross and dot products of the
// two edges, so collinear points give exactly 180 and a full reversal exactly 0. An edge of
// zero length counts as pointing along +x (the angle of a zero vector is 0).
double VertexAngle(const Point2i& a, const Point2i& b, const Point2i& c);
double VertexAngleXY(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
// The angle at point i of the closed contour of n points (x, y pairs) with its cyclic
// neighbours i − 1 and i + 1. 0 <= i < n.
double VertexAngleOfIndex(int32_t i, const int32_t* points, int32_t n);

// The turning measure of a vertex angle in radians, in [0, π]: 0 for a full reversal (a
// spike), π for a straight continuation.
double TurningMeasure(double vertexAngle);

// The two edges at a vertex b (a → b and b → c) by their exact cross and dot products, rounded
// to double: the tests of the clean-up and offsetting ask only which side a vertex turns to and
// whether its angle lies within a limit of straight or of a full reversal, which these answer
// without an angle. Where an edge has no length only VertexAngle gives the angle.
struct VertexTurn {
  double cross;   // > 0 for a left turn (angle above 180)
  double dot;     // > 0 when the edges run the same way more than against each other
  bool zeroEdge;  // an edge has no length
};
VertexTurn TurnAt(const Point2i& a, const Point2i& b, const Point2i& c);
// The angle is below 180 (a right turn or a full reversal); above 180 (a left turn).
inline bool TurnsRight(const VertexTurn& t) {
  return t.cross < 0.0 || (t.cross == 0.0 && t.dot < 0.0);
}
inline bool TurnsLeft(const VertexTurn& t) { return t.cross > 0.0; }
// The angle lies within the limit whose tangent is given (a limit below 90 degrees) of 180, or
// of a full reversal (0 or 360).
inline bool NearStraight(const VertexTurn& t, double tanLimit) {
  return t.dot > 0.0 && (t.cross < 0.0 ? -t.cross : t.cross) < tanLimit * t.dot;
}
inline bool NearReversal(const VertexTurn& t, double tanLimit) {
  return t.dot < 0.0 && (t.cross < 0.0 ? -t.cross : t.cross) < -tanLimit * t.dot;
}
