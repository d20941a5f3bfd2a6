/*
 * Finds the nearest live triangle by a full walk with box pruning. PointTriangleDistanceAt takes
 * each triangle in list order and compares a cheap lower bound, from TriangleBox and
 * BoxDistanceSquared, with a limit derived from the best distance so far; only triangles within it
 * reach PointTriangleDistance. The limit shrinks with each improvement, so an early near hit
 * spares more of the exact work. Nothing is kept between calls.
 */
#include "surface/mesh/PointMeshDistance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

}  // namespace

void TriangleBox(const MTriangle& triangle, int32_t low[3], int32_t high[3]) {
  const MVertex& a = *triangle.vertex[0];
  const MVertex& b = *triangle.vertex[1];
  const MVertex& c = *triangle.vertex[2];
  low[0] = std::min(a.x, std::min(b.x, c.x));
  low[1] = std::min(a.y, std::min(b.y, c.y));
  low[2] = std::min(a.z, std::min(b.z, c.z));
  high[0] = std::max(a.x, std::max(b.x, c.x));
  high[1] = std::max(a.y, std::max(b.y, c.y));
  high[2] = std::max(a.z, std::max(b.z, c.z));
}

double BoxDistanceSquared(const int32_t low[3], const int32_t high[3], double x, double y,
                          double z) {
  auto gap = [](double p, int32_t lowest, int32_t highest) {
    const double l = double(lowest);
    const double h = double(highest);
    return p < l ? l - p : (p > h ? p - h : 0.0);
  };
  const double dx = gap(x, low[0], high[0]);
  const double dy = gap(y, low[1], high[1]);
  const double dz = gap(z, low[2], high[2]);
  return dx * dx + dy * dy + dz * dz;
}

double PointTriangleDistance(const MTriangle& triangle, double x, double y, double z) {
  const MVertex& a = *triangle.vertex[0];
  const MVertex& b = *triangle.vertex[1];
  const MVertex& c = *triangle.vertex[2];
  // Converting to double before subtracting matters: the difference of two int32 coordinates may
  // need 33 bits.
  const double e1[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
  const double e2[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
  const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                       e1[0] * e2[1] - e1[1] * e2[0]};
  // The determinant of the system (e1, e2, n) is n·n.
  const double determinant = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  if (determinant == 0.0) {
    return DBL_MAX;
  }
  const double r[3] = {x - a.x, y - a.y, z - a.z};
  // Cramer's rule: s = det(r, e2, n) / det, t = det(e1, r, n) / det, with det(u, v, w) = (u × v)·w.
  auto det = [](const double* u, const double* v, const double* w) {
    return (u[1] * v[2] - u[2] * v[1]) * w[0] + (u[2] * v[0] - u[0] * v[2]) * w[1] +
           (u[0] * v[1] - u[1] * v[0]) * w[2];
  };
  // The part of r along n drops out of both determinants, so s and t belong to the foot of the
  // perpendicular from the point.
  double s = det(r, e2, n) / determinant;
  double t = det(e1, r, n) / determinant;

  if (s < 0.0) {
    s = 0.0;
    t = Clamp01(t);
  } else if (t < 0.0) {
    t = 0.0;
    s = Clamp01(s);
  } else if (t - s > 1.0) {
    s = 0.0;
    t = 1.0;
  } else if (s - t > 1.0) {
    s = 1.0;
    t = 0.0;
  } else if (s + t > 1.0) {
    // The two tests before have left |s − t| ≤ 1, so both results stay in [0, 1]: s = 0.9, t = 0.5
    // becomes 0.7 and 0.3. The old s is kept because t needs it after s is overwritten.
    const double s0 = s;
    s = (1.0 + s0 - t) / 2.0;
    t = (1.0 - s0 + t) / 2.0;
  }

  const double q[3] = {a.x + s * e1[0] + t * e2[0], a.y + s * e1[1] + t * e2[1],
                       a.z + s * e1[2] + t * e2[2]};
  const double d[3] = {x - q[0], y - q[1], z - q[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

double PointTriangleDistanceAt(const MTriangleMesh& mesh, double x, double y, double z,
                               const MTriangle*& nearest) {
  double best = DBL_MAX;
  double skipBeyond = DBL_MAX;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    int32_t low[3], high[3];
    TriangleBox(*t, low, high);
    // skipBeyond is a squared length, unlike best: with best = 10 it is just over 101, so a box at
    // squared distance 100 is still measured.
    if (BoxDistanceSquared(low, high, x, y, z) > skipBeyond) continue;
    const double distance = PointTriangleDistance(*t, x, y, z);
    if (distance < best) {
      best = distance;
      nearest = t;
      skipBeyond = PruneBeyondSquared(best);
    }
  }
  return best;
}
