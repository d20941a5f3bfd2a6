#pragma once
// How MImageVolume::Reslice serves a plane: the case its normal chooses. Planes through the
// volume's own axes are copied straight from the runs; planes that contain one of the three axes
// are walked along a digital line in the other two; planes in general position are not served.
#include <cstdint>

enum class ResliceCase : uint8_t {
  Axial,     // n = (0, 0, 1): one grid slice
  Coronal,   // n = (0, -1, 0): one volume row through every grid slice
  Sagittal,  // n = (1, 0, 0): one column through every row and grid slice
  LineXY,    // n.z = 0: a line in the slice plane, one raster row per grid slice
  LineXZ,    // n.y = 0: a line in the (x, z) plane, one raster row per volume row
  LineYZ,    // n.x = 0: a line in the (y, z) plane, one raster row per column
  Unsupported,
};

// The case of normal n, by exact comparison in the order above: (0, 1, 0) is not the coronal
// case but a line in the slice plane, and a normal with a component that is not a number is
// unsupported unless an earlier test already chose a case.
ResliceCase ChooseResliceCase(const float n[3]);

// trunc(v) into `index` → false for a value that is not finite or does not fit 32 bits.
bool TruncateIndex(float v, int32_t& index);
// Whether trunc(v) is an index in 0 .. limit - 1 (into `index`).
bool IndexInside(float v, uint32_t limit, int32_t& index);
