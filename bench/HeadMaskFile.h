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

// Writes the mask of values (a volume of this header's size) to target → whether the file is
// complete.
inline bool WriteHeadMaskFile(const std::vector<int32_t>& values, const std::string& target) {
  M3ddFile file;
  file.SetUShort(M3ddFile::kXSize, kColumns);
  file.SetUShort(M3ddFile::kYSize, kRows);
  file.SetUShort(M3ddFile::kZSize, kSlices);
  file.SetFloat(M3ddFile::kPixelSize, kHeadPixelSize);
  file.SetFloat(M3ddFile::kGantryTilt, 0.0f);
  file.SetString(M3ddFile::kOrientation, "RBP");
  file.SetUByte(M3ddFile::kRightHanded, 1);
  const uint16_t box[6] = {0, kColumns - 1, 0, kRows - 1, 0, kSlices - 1};
  for (int i = 0; i < 6; ++i) file.GetBox()[i] = box[i];
  if (!file.OpenWrite(MFileName(target.c_str()))) return false;
  MImage16 grey(kRows, kColumns);
  for (int k = 0; k < kSlices; ++k) {
    uint16_t* pixels = grey.GetPixels();
    const int32_t* slice = values.data() + size_t(k) * kRows * kColumns;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        const bool frame = r == 0 || c == 0 || r == kRows - 1 || c == kColumns - 1;
        pixels[r * kColumns + c] = !frame && slice[r * kColumns + c] > 0 ? 1000 : 0;
      }
    const float position = kHeadFirstPosition + k * kHeadSliceDistance;
    if (!file.WriteSlice(grey, 500, 0xFFFF, position, false)) return false;
  }
  return file.CloseFile();
}

}  // namespace synthetic_volumes
