#include "surface/mesh/PointMeshDistance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

double Clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// The squared distance from (x, y, z) to the box of the triangle's vertices: a lower bound of
// the squared distance to any point of the triangle.
double BoxDistanceSquared(const MTriangle& triangle, double x, double y, double z) {
  const MVertex& a = *triangle.vertex[0];
  const MVertex& b = *triangle.vertex[1];
  const MVertex& c = *triangle.vertex[2];
  auto gap = [](double p, int32_t u, int32_t v, int32_t w) {
    const double low = double(std::min(u, std::min(v, w)));
    const double high = double(std::max(u, std::max(v, w)));
    return p < low ? low - p : (p > high ? p - high : 0.0);
  };
  const double dx = gap(x, a.x, b.x, c.x);
  const double dy = gap(y, a.y, b.y, c.y);
  const double dz = gap(z, a.z, b.z, c.z);
  return dx * dx + dy * dy + dz * dz;
}

}  // namespace

double PointTriangleDistance(const MTriangle& triangle, double x, double y, double z) {
  const MVertex& a = *triangle.vertex[0];
  const MVertex& b = *triangle.vertex[1];
  const MVertex& c = *triangle.vertex[2];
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
  // A triangle whose box lies farther than the best so far cannot improve on it: every point
  // PointTriangleDistance measures to lies in the triangle. The margin keeps rounding from
  // skipping a triangle that would win by it.
  double skipBeyond = DBL_MAX;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next) {
    if (BoxDistanceSquared(*t, x, y, z) > skipBeyond) continue;
    const double distance = PointTriangleDistance(*t, x, y, z);
    if (distance < best) {
      best = distance;
      nearest = t;
      skipBeyond = best * best * (1.0 + 1e-9) + 1.0;
    }
  }
  return best;
}
