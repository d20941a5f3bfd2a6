// Opening and saving projects. Open: Read and ReadImages of a project of 300 images of 512 x
// 512, beside a plain read of the same files (every byte once, no decoding) in the same run.
// Save: Write of a project with 1000 objects, each in its own companion file, which is synced
// with its directory before it is put in place; printed per companion file.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/MFileName.h"
#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "objects/MDependency.h"
#include "project/MProjectData.h"

namespace {

constexpr int kImages = 300;
constexpr uint16_t kSize = 512;
constexpr int kObjects = 1000;

std::string Directory(const char* name) {
  const std::string path = std::filesystem::temp_directory_path().string() + "/vx_bench_" + name +
                           "_" + std::to_string(getpid()) + "/";
  std::filesystem::create_directories(path);
  return path;
}

// A series of row-compressed images of an elliptic body, as the image import writes them.
void WriteSeries(const std::string& directory) {
  MImage16 plain(kSize, kSize);
  for (int i = 0; i < kImages; ++i) {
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
  for (int i = 0; i < kImages; ++i)
    project.AddImageFile(MFileName((directory + "s" + std::to_string(1000 + i) + ".img").c_str()));
  project.Write();
}

const std::string& OpenDirectory() {
  static const std::string directory = [] {
    const std::string d = Directory("open");
    WriteSeries(d);
    return d;
  }();
  return directory;
}

// Milliseconds of the fastest of `runs` calls.
double BestOf(int runs, const std::function<void()>& call) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    call();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

void OpenProject(const std::string& directory) {
  MProjectData project;
  if (!project.Read(MFileName((directory + "open.vpj").c_str())) || !project.ReadImages())
    std::printf("the project did not open\n");
}

size_t PlainRead(const std::string& directory) {
  static std::vector<char> buffer(1 << 20);
  size_t total = 0;
  for (int i = 0; i < kImages; ++i) {
    std::FILE* file =
        std::fopen((directory + "s" + std::to_string(1000 + i) + ".img").c_str(), "rb");
    if (file == nullptr) continue;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) total += n;
    std::fclose(file);
  }
  return total;
}

}  // namespace

int main() {
  const std::string directory = OpenDirectory();
  volatile size_t bytes = 0;
  const double open = BestOf(3, [&] { OpenProject(directory); });
  const double plain = BestOf(3, [&] { bytes = bytes + PlainRead(directory); });
  std::printf(
      "open %d images of %u x %u: %.1f ms (%.0f images/s) | plain read of the files %.1f ms,"
      " open takes %.1fx\n",
      kImages, kSize, kSize, open, kImages / open * 1000.0, plain, open / plain);

  const std::string saveDirectory = Directory("save");
  MProjectData project;
  project.GetPath() = (saveDirectory + "save.vpj").c_str();
  for (int i = 0; i < kObjects; ++i)
    project.RegisterObject(new MDependency, ("Object" + std::to_string(i) + ".miv").c_str(), false);
  bool saved = true;
  const double save = BestOf(2, [&] { saved = project.Write() && saved; });
  std::printf("save %d objects: %.0f ms, %.2f ms per companion file%s\n", kObjects, save,
              save / kObjects, saved ? "" : " (a save failed)");
  std::filesystem::remove_all(saveDirectory);
  std::filesystem::remove_all(directory);
  return 0;
}
