#pragma once
// The project of the project benchmarks: a series of 300 row-compressed images of 512 x 512 in
// a directory of its own, with the project file "open.vpj" that lists them in order; a longer
// series of the same images for the benchmarks that need a longer operation.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/MFileName.h"
#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "objects/MUpdateInfo.h"
#include "project/MDocument.h"
#include "project/MProjectData.h"

namespace vx::bench {

constexpr int kImages = 300;
constexpr uint16_t kSize = 512;

inline std::string Directory(const char* name) {
  const std::string path = std::filesystem::temp_directory_path().string() + "/vx_bench_" + name +
                           "_" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(path);
  return path;
}

// A series of `images` row-compressed images of an elliptic body, as the image import writes
// them, and the project file "open.vpj" listing them.
inline void WriteSeries(const std::string& directory, int images = kImages) {
  MImage16 plain(kSize, kSize);
  for (int i = 0; i < images; ++i) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const int dx = x - 256, dy = y - 256;
        const bool body = dx * dx + dy * dy * 2 < 200 * 200;
        plain.GetPixels()[y * kSize + x] =
            body ? static_cast<uint16_t>(1000 + ((x * 7 + y * 3 + i) % 600)) : 0;
      }
    auto copy = std::make_unique<MImage16>(kSize, kSize);
    std::copy(plain.GetPixels(), plain.GetPixels() + plain.GetPixelCount(), copy->GetPixels());
    copy->SetPixelsValid(true);
    MCompressedImage packed;
    packed.SetPlain(std::move(copy));
    uint16_t low = 0, high = 0;
    packed.Compress(0, 4095, low, high);
    MImageFile file;
    file.SetFloat(MImageFile::kSlicePos, static_cast<float>(i));
    file.SetFloat(MImageFile::kPixelSize, 0.5f);
    file.SetFloat(MImageFile::kSliceDistance, 1.0f);
    file.SetFromImage(packed);
    const std::string path = directory + "s" + std::to_string(1000 + i) + ".img";
    if (file.Open(MFileName(path.c_str()), MBinaryFile::ModeWrite) && file.WriteHeader() > 0)
      file.WriteImage(packed);
    file.Close();
  }
  MProjectData project;
  project.GetPath() = (directory + "open.vpj").c_str();
  for (int i = 0; i < images; ++i)
    project.AddImageFile(MFileName((directory + "s" + std::to_string(1000 + i) + ".img").c_str()));
  project.Write();
}

// Thresholds the current mask of the open project to low..high, as the thresholding bar applies
// it (every slice again, whether the thresholds changed or not).
inline void ApplyThreshold(MDocument& document, int32_t low, int32_t high) {
  MUpdateInfo hint(&document);
  hint.SetCode(MUpdateInfo::kThreshold);
  hint.SetSubCode(1);
  hint.SetInt(0, low);
  hint.SetInt(1, high);
  hint.Send();
}

inline const std::string& OpenDirectory() {
  static const std::string directory = [] {
    const std::string d = Directory("open");
    WriteSeries(d);
    return d;
  }();
  return directory;
}

}  // namespace vx::bench
