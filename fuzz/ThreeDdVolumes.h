#pragma once
// 3DD volume files made by the mask export's writer (M3ddFile), for the seeds of the targets
// that read them: a mask given by a function of (column, row, slice), grey 1000 inside and 0
// outside with the outer one-pixel frame cleared, the data box from the mask's bounds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MFileName.h"
#include "fuzz/FuzzSupport.h"
#include "imaging/MImage.h"
#include "surface/files/M3ddFile.h"

namespace vx::fuzz {

// inside(column, row, slice).
using VolumeMask = std::function<bool(int, int, int)>;

struct VolumeShape {
  uint16_t columns = 16;
  uint16_t rows = 12;
  uint16_t slices = 4;
  uint16_t writtenSlices = 0xFFFF;  // slices written; the rest of Z_SIZE never is
  float pixelSize = 0.5f;
  float sliceDistance = 0.5f;
  float tilt = 0.0f;  // degrees; a tilt writes the two tilt fields
  uint8_t rightHanded = 1;
  bool withoutImage = false;  // the slices hold their positions only
};

// Writes the volume at `path`; `prepare` may set labels before the file is opened → true when
// the file is complete.
inline bool WriteVolume(const std::string& path, const VolumeShape& shape, const VolumeMask& inside,
                        const std::function<void(M3ddFile&)>& prepare = {}) {
  M3ddFile file;
  file.SetUShort(M3ddFile::kXSize, shape.columns);
  file.SetUShort(M3ddFile::kYSize, shape.rows);
  file.SetUShort(M3ddFile::kZSize, shape.slices);
  file.SetFloat(M3ddFile::kPixelSize, shape.pixelSize);
  file.SetFloat(M3ddFile::kGantryTilt, shape.tilt);
  file.SetString(M3ddFile::kOrientation, "RBP");
  file.SetUByte(M3ddFile::kRightHanded, shape.rightHanded);
  if (shape.tilt != 0.0f) {
    file.SetFloat(M3ddFile::kGtZBase, 1.0f);
    file.SetFloat(M3ddFile::kGtYSize, float(shape.rows) + 2.0f);
  }
  std::vector<std::unique_ptr<MImage16>> images;
  int box[6] = {shape.columns, 0, shape.rows, 0, shape.slices, 0};
  for (int k = 0; k < shape.slices; ++k) {
    MImage16& image = *images.emplace_back(std::make_unique<MImage16>(shape.rows, shape.columns));
    for (int r = 0; r < shape.rows; ++r) {
      for (int c = 0; c < shape.columns; ++c) {
        const bool frame = r == 0 || c == 0 || r == shape.rows - 1 || c == shape.columns - 1;
        const bool in = !frame && inside(c, r, k);
        image.GetPixels()[r * shape.columns + c] = in ? 1000 : 0;
        if (in) {
          box[0] = std::min(box[0], c);
          box[1] = std::max(box[1], c);
          box[2] = std::min(box[2], r);
          box[3] = std::max(box[3], r);
          box[4] = std::min(box[4], k);
          box[5] = std::max(box[5], k);
        }
      }
    }
  }
  for (int i = 0; i < 6; ++i) file.GetBox()[i] = uint16_t(std::max(box[i], 0));
  if (prepare) prepare(file);
  if (!file.OpenWrite(MFileName(path.c_str()))) return false;
  const int written = std::min<int>(shape.slices, shape.writtenSlices);
  for (int k = 0; k < written; ++k) {
    if (!file.WriteSlice(*images[size_t(k)], 500, 0xFFFF, 10.0f + k * shape.sliceDistance,
                         shape.withoutImage))
      return false;
  }
  return file.CloseFile();
}

// Adds the volume as the seed `name`.
inline void AddVolume(SeedWriter& seeds, const std::string& name, const VolumeShape& shape,
                      const VolumeMask& inside,
                      const std::function<void(M3ddFile&)>& prepare = {}) {
  const std::string path = ScratchPath(name.c_str());
  if (WriteVolume(path, shape, inside, prepare)) seeds.AddFile(name, path);
  std::remove(path.c_str());
}

// A ball about (cc, cr, ck) of `radius` pixels, slices `pixelsPerSlice` pixels apart.
inline VolumeMask Ball(double cc, double cr, double ck, double radius, double pixelsPerSlice) {
  return [=](int c, int r, int k) {
    const double dz = (k - ck) * pixelsPerSlice;
    return (c - cc) * (c - cc) + (r - cr) * (r - cr) + dz * dz <= radius * radius;
  };
}

}  // namespace vx::fuzz
