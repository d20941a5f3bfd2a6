/*
 * Turns the fixed-offset integers of a plan file into implant ends, radii and lengths in
 * millimetres. ReadDentalPlan opens the file once, fetches each group of fields through ReadValues
 * and converts it in place. Only a failed open is reported; a failed seek or short read shows up
 * as zeros.
 */
#include "implant/DentalPlanFile.h"

#include <cstdio>

#include "foundation/MBinaryFile.h"
#include "foundation/MFileName.h"

namespace {

constexpr int32_t kRecordStep = 512;
constexpr int32_t kPosition = 2052;
constexpr int32_t kFrame = 2064;
constexpr int32_t kLength = 2176;
constexpr int32_t kDiameter = 2180;

// Reads `count` 32-bit values at `offset`; values the file does not hold stay 0.
void ReadValues(MBinaryFile& file, int32_t offset, int32_t* values, int32_t count) {
  for (int32_t i = 0; i < count; ++i) values[i] = 0;
  if (file.Seek(offset, SEEK_SET)) file.Read32(values, count);
}

}  // namespace

bool ReadDentalPlan(const MFileName& path, float firstSlicePosition,
                    std::array<PlannedImplant, kPlannedImplants>& implants) {
  MBinaryFile file;
  if (!file.OpenRead(path)) return false;
  for (int32_t k = 0; k < kPlannedImplants; ++k) {
    const int32_t at = kRecordStep * k;
    int32_t position[3], frame[9], length = 0, diameter = 0;
    ReadValues(file, kPosition + at, position, 3);
    ReadValues(file, kFrame + at, frame, 9);
    ReadValues(file, kLength + at, &length, 1);
    ReadValues(file, kDiameter + at, &diameter, 1);
    PlannedImplant& implant = implants[size_t(k)];
    implant.length = float(length * 1e-6);
    implant.radius = float(diameter * 1e-6 * 0.5);
    // A stored 100000000 is 100 after the unit: a gives 27.4 − 11.2 = 16.2 and b gives 27.4 − 28.0
    // = −0.6.
    implant.p1[0] = float(position[0] * 1e-6 * 0.274 - 11.2);
    implant.p1[1] = float(position[1] * 1e-6 * 0.274 - 28.0);
    implant.p1[2] = firstSlicePosition;
    // The frame applied to (0, 0, length) is its third column times the length.
    for (int i = 0; i < 3; ++i)
      implant.p2[i] = implant.p1[i] + float(frame[3 * i + 2] * 1e-9 * implant.length);
    // Raised only now, because p2 was derived from p1 above; raised earlier, p2 would get the
    // shift twice.
    implant.p1[2] += 63.564f;
    implant.p2[2] += 63.564f;
  }
  file.Close();
  return true;
}
