#pragma once
// The plan file of a dental planning program that the project document imports: seven implant
// records, one every 512 bytes, of 32-bit little-endian integers at fixed offsets:
//   2052 + 512 k: position a, b, c (c unused);
//   2064 + 512 k: the axis frame, a 3 × 3 matrix row by row, unit 1e-9;
//   2176 + 512 k: length, 2180 + 512 k: diameter, unit 1e-6 mm.
// The implant starts at (a · 1e-6 · 0.274 − 11.2, b · 1e-6 · 0.274 − 28.0, z0) and runs along
// the frame applied to (0, 0, length); both ends are then raised by 63.564 mm. The constants are
// fixed values of the import.
#include <array>
#include <cstdint>

class MFileName;

struct PlannedImplant {
  float p1[3] = {0.0f, 0.0f, 0.0f};
  float p2[3] = {0.0f, 0.0f, 0.0f};
  float radius = 0.0f;
  float length = 0.0f;
};

inline constexpr int32_t kPlannedImplants = 7;

// Reads the seven records of the file at `path` with z0 = `firstSlicePosition` → false, nothing
// filled, when the file cannot be opened. A value past the end of a short file reads as 0, so a
// readable file always gives seven implants.
bool ReadDentalPlan(const MFileName& path, float firstSlicePosition,
                    std::array<PlannedImplant, kPlannedImplants>& implants);
