#pragma once
// The lines the free-form information dialogs list for a NURBS curve or surface, without
// windows: at detail level 0 the summary (order, number of control points, closed or open, for
// the surface per direction), at level 1 the summary and the knots (each in MString's default
// double format). Numbers of 32-bit fields are written with the PRId32 macros. A definition
// whose knot array is missing or whose order and count give no knots lists the summary only.
#include <cstdint>
#include <vector>

#include "foundation/MString.h"

struct MNurbsCurve;
class MNurbsSurface;

// The detail level of a free-form dialog: 0 summary (the start), 1 with knots; SetDetail takes
// 0 or 1 and marks the state valid, any other value marks it invalid and keeps the level.
struct NurbsInfoDetail {
  uint8_t level = 0;
  uint8_t valid = 1;
  void SetDetail(int32_t detail) {
    if (detail == 0 || detail == 1) {
      level = uint8_t(detail);
      valid = 1;
    } else {
      valid = 0;
    }
  }
};

std::vector<MString> NurbsCurveInfoLines(const MNurbsCurve& curve, uint8_t level);
std::vector<MString> NurbsSurfaceInfoLines(const MNurbsSurface& surface, uint8_t level);
