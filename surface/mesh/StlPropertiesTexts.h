#pragma once
// StlPropertiesTexts: what the STL Properties dialog shows of a mesh: its box in millimetres
// (units ÷ 10000, through MString's float format set to "%.2f" for the time of the conversion
// and restored after, from a copy of the format in force) and its triangle count in the
// default format of longs.
#include "foundation/MString.h"

class MTriangleMesh;

struct StlPropertiesTexts {
  // In the order minX, minY, minZ, maxX, maxY, maxZ.
  MString box[6];
  MString triangles;

  // The texts of `mesh`.
  static StlPropertiesTexts Of(const MTriangleMesh& mesh);
};
