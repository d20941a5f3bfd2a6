/*
 * Carries the engine's clip plane into the drawn object's coordinates and tests whether it lies
 * across z.
 */
#include "objects/SlicePlane.h"

#include <cmath>

#include "foundation/MTransform.h"
#include "objects/IVEngine.h"
#include "objects/IVParParts.h"

void SlicePlaneInObject(IVEngine& engine, float point[3], float normal[3]) {
  IVParClip clip;
  engine.GetDrawParameters(clip);
  const MTransform& placement = engine.GetViewTransform(IVEngine::kObjectPlacement);
  for (int k = 0; k < 3; ++k) point[k] = clip.point[k];
  placement.ApplyInverse(point[0], point[1], point[2]);
  MatrixTimesVector3(normal, placement.Inverse(), clip.normal);
}

bool ShowsAxialSlice(IVEngine& engine) {
  if (!engine.IsSliceState()) return false;
  float point[3], normal[3];
  SlicePlaneInObject(engine, point, normal);
  const float az = std::fabs(normal[2]);
  // The limits scale with az, so the normal's length does not matter: az 2 allows x up to 0.00002.
  // A zero normal fails the first test.
  return az > 0.0f && std::fabs(normal[0]) <= az * 1e-5f && std::fabs(normal[1]) <= az * 1e-5f;
}
