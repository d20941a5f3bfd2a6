/*
 * Grows a nearly flat patch of triangles by refitting a least-squares plane as points join.
 * AddTriangle writes its refit straight into the patch, while Classify works on scratch records
 * and leaves the patch's own as they are. Commit adopts whatever the last Classify left there, so
 * an accepted vertex needs its Commit before the next Classify.
 */
#include "surface/mesh/MPlanarPatch.h"

bool MPlanarPatch::AddTriangle(MTriangle& t) {
  if (triangleCount >= kCapacity || vertexCount > kCapacity - 3) return false;
  for (MVertex* v : t.vertex) {
    sums.Add(v->x, v->y, v->z);
    vertices[vertexCount++] = v;
  }
  triangles[triangleCount++] = &t;
  plane.Fit(sums);
  if (plane.DotNormal(t.normal) < 0.0) {
    plane.a = -plane.a;
    plane.b = -plane.b;
    plane.c = -plane.c;
    plane.d = -plane.d;
  }
  return true;
}

int MPlanarPatch::Classify(const MVertex& v, const float normal[3]) {
  const double k = cosineTolerance;
  // Cosine of twice the tolerance angle: k = 0.9 gives 0.62, so a dot product of 0.7 is rejected
  // and one of 0.5 is far off.
  const double k2 = 2.0 * k * k - 1.0;
  const double e = distanceTolerance;
  scratchSums_ = sums;
  scratchPlane_ = plane;

  if (IsFull()) {
    const double dot = plane.DotNormal(normal);
    if (dot < k2) return kFarOffInAngle;
    if (dot < k || plane.Distance(v) > e) return kRejected;
    return kFitsButFull;
  }
  if (v.mark != 0) {
    const double dot = plane.DotNormal(normal);
    if (dot < k2) return kFarOffInAngle;
    return dot >= k ? kAcceptedKnownVertex : kRejected;
  }

  scratchSums_.Add(v.x, v.y, v.z);
  scratchPlane_.Fit(scratchSums_);
  if (scratchPlane_.a * plane.a + scratchPlane_.b * plane.b + scratchPlane_.c * plane.c < 0.0) {
    scratchPlane_.a = -scratchPlane_.a;
    scratchPlane_.b = -scratchPlane_.b;
    scratchPlane_.c = -scratchPlane_.c;
    scratchPlane_.d = -scratchPlane_.d;
  }
  if (scratchPlane_.Distance(v) > e) return kRejected;
  const double dot = scratchPlane_.DotNormal(normal);
  if (dot < k2) return kFarOffInAngle;
  if (dot < k) return kRejected;
  // Refitting may tilt the plane away from earlier vertices, so they are tested against the new
  // fit too.
  for (int32_t i = 0; i < vertexCount; ++i)
    if (scratchPlane_.Distance(*vertices[i]) > e) return kRejected;
  if (triangleCount == 0) return kAcceptedNewVertex;
  for (int32_t i = 0; i < triangleCount; ++i)
    if (scratchPlane_.DotNormal(triangles[i]->normal) < k) return kRejected;
  return kAcceptedNewVertex;
}

void MPlanarPatch::Commit(MVertex* v, MTriangle* t) {
  if (IsFull()) return;
  if (v) {
    sums = scratchSums_;
    plane = scratchPlane_;
    vertices[vertexCount++] = v;
  }
  if (t) triangles[triangleCount++] = t;
}
