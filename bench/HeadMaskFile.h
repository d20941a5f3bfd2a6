#pragma once
// The synthetic head's mask written as a 3DD file, for the benchmarks that start from one: grey
// 1000 inside the head and 0 outside and on the volume's border, pixels 0.5 mm, slices 0.5 mm
// apart from 10 mm up.
#include <cstdint>
#include <string>
#include <vector>

#include "bench/SyntheticVolumes.h"
#include "foundation/MFileName.h"
#include "imaging/MImage.h"
#include "surface/files/M3ddFile.h"

namespace synthetic_volumes {

inline constexpr float kHeadPixelSize = 0.5f;
inline constexpr float kHeadSliceDistance = 0.5f;
inline constexpr float kHeadFirstPosition = 10.0f;

// Writes the mask of the slices that `walk` hands on as a 3DD file of `slices` slices: walk(take)
// calls take(k, values of slice k) for k = 0 … slices − 1 in order → whether the file is
// complete.
template <typename Walk>
bool WriteMaskSlices(const std::string& target, int slices, Walk walk) {
  M3ddFile file;
  file.SetUShort(M3ddFile::kXSize, kColumns);
  file.SetUShort(M3ddFile::kYSize, kRows);
  file.SetUShort(M3ddFile::kZSize, uint16_t(slices));
  file.SetFloat(M3ddFile::kPixelSize, kHeadPixelSize);
  file.SetFloat(M3ddFile::kGantryTilt, 0.0f);
  file.SetString(M3ddFile::kOrientation, "RBP");
  file.SetUByte(M3ddFile::kRightHanded, 1);
  const uint16_t box[6] = {0, kColumns - 1, 0, kRows - 1, 0, uint16_t(slices - 1)};
  for (int i = 0; i < 6; ++i) file.GetBox()[i] = box[i];
  if (!file.OpenWrite(MFileName(target.c_str()))) return false;
  MImage16 grey(kRows, kColumns);
  bool written = true;
  walk([&](int k, const int32_t* slice) {
    uint16_t* pixels = grey.GetPixels();
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        const bool frame = r == 0 || c == 0 || r == kRows - 1 || c == kColumns - 1;
        pixels[r * kColumns + c] = !frame && slice[r * kColumns + c] > 0 ? 1000 : 0;
      }
    const float position = kHeadFirstPosition + k * kHeadSliceDistance;
    written = written && file.WriteSlice(grey, 500, 0xFFFF, position, false);
  });
  return file.CloseFile() && written;
}

// Writes the mask of values (a volume of this header's size) to target → whether the file is
// complete.
inline bool WriteHeadMaskFile(const std::vector<int32_t>& values, const std::string& target) {
  return WriteMaskSlices(target, kSlices, [&](auto take) {
    for (int k = 0; k < kSlices; ++k) take(k, values.data() + size_t(k) * kRows * kColumns);
  });
}

// The head stretched to `slices` slices (HeadSlices) written as its mask, one slice in memory at
// a time → whether the file is complete.
inline bool WriteStretchedHeadMaskFile(int slices, const std::string& target) {
  return WriteMaskSlices(target, slices, [&](auto take) { HeadSlices(slices, take); });
}

}  // namespace synthetic_volumes
