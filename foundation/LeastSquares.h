#pragma once

// Running sums for algebraic least-squares fits, for interactive tools that refit after every
// picked point: MPlaneFitSums for a plane through 3D points, MCircleFitSums for a circle through
// 2D points. Adding a point costs a constant number of operations; Solve turns the sums into
// the shape and may be called any number of times without changing them.

#include <cstdint>

#include "foundation/DVector4.h"
#include "foundation/Point3.h"

// A fitted circle: centre (a, b) and radius r.
struct MFittedCircle {
  double a = 0.0;
  double b = 0.0;
  double r = 0.0;
};

struct MPlaneFitSums {
  int32_t n = 0;
  double sumX = 0.0;
  double sumY = 0.0;
  double sumZ = 0.0;
  double sumXX = 0.0;
  double sumYY = 0.0;
  double sumZZ = 0.0;
  double sumXY = 0.0;
  double sumXZ = 0.0;
  double sumYZ = 0.0;

  void Reset() { *this = MPlaneFitSums(); }
  // Inline: a fit over a fan of a few points is summed millions of times.
  void Add(double x, double y, double z) {
    ++n;
    sumX += x;
    sumY += y;
    sumZ += z;
    sumXX += x * x;
    sumYY += y * y;
    sumZZ += z * z;
    sumXY += x * y;
    sumXZ += x * z;
    sumYZ += y * z;
  }
  void Add(int32_t x, int32_t y, int32_t z) { Add(double(x), double(y), double(z)); }

  // The plane a·x + b·y + c·z = d with unit normal (a, b, c) fitted in the form
  // a·x + b·y + c·z = 1 through the normal equations. The coordinate planes, which that form
  // cannot express, are recognised by exact zero sums of squares: every z = 0 gives
  // (0, 0, 1, 0), every y = 0 gives (0, 1, 0, 0), every x = 0 gives (1, 0, 0, 0). Points on
  // one axis or at the origin, and points on another plane through the origin, have no
  // solution in this form: the plane is then (0, 0, 0, 0) and the result false.
  bool Solve(DVector4& plane) const;
};

struct MCircleFitSums {
  int32_t n = 0;
  double sumX = 0.0;
  double sumY = 0.0;
  double sumXX = 0.0;
  double sumYY = 0.0;
  double sumXY = 0.0;
  double sumXXX = 0.0;
  double sumYYY = 0.0;
  double sumXXY = 0.0;
  double sumXYY = 0.0;

  void Reset();
  void Add(double x, double y);
  void Add(int32_t x, int32_t y);

  // The algebraic fit of (x − a)² + (y − b)² = r²; r is the root-mean-square distance of the
  // points from the centre. Fewer than three points or collinear points (a zero determinant)
  // have no circle: the result is (0, 0, 0) and false.
  bool Solve(MFittedCircle& circle) const;
};

// Resets sums, adds the n points in order and then extra when it is not null, and solves into
// plane (see MPlaneFitSums::Solve).
bool FitPlaneToPoints(DVector4& plane, MPlaneFitSums& sums, const Point3f* points, int32_t n,
                      const Point3f* extra);
// Adds p to the existing sums and solves into plane.
bool AddPointAndFitPlane(DVector4& plane, MPlaneFitSums& sums, const Point3f& p);
// The largest a·x + b·y + c·z − d over the n points and extra (when not null), never below 0:
// how far the points lie on the side of the plane its normal points to.
float MaxPlaneDistance(const DVector4& plane, const Point3f* points, int32_t n,
                       const Point3f* extra);
