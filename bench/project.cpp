// Opening and saving projects. Open: Read and ReadImages of a project of 300 images of 512 x
// 512, beside a plain read of the same files (every byte once, no decoding) in the same run.
// The same project with 4 masks and 2 surfaces opened by the document (its segment file, the
// objects, the axes and the hints of an open), beside the same plain read; then the bytes a
// save writes after one mask was thresholded again.
// Save: Write of a project with 1000 objects, each in its own companion file, which is synced
// with its directory before it is put in place; printed per companion file.
#include <sys/stat.h>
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
#include "imaging/MSegmentation.h"
#include "objects/MDependency.h"
#include "objects/MUpdateInfo.h"
#include "project/MDocument.h"
#include "project/MProjectData.h"
#include "surface/objects/IVSrf.h"

#include "bench/ProjectSeries.h"

namespace {

using vx::bench::Directory;
using vx::bench::kImages;
using vx::bench::kSize;
using vx::bench::OpenDirectory;

constexpr int kObjects = 1000;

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

// A closed box of 12 triangles as ASCII STL, `size` mm wide.
std::string BoxStl(float size) {
  const float v[8][3] = {{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0},
                         {0, 0, size}, {size, 0, size}, {size, size, size}, {0, size, size}};
  const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                        {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  std::string s = "solid box\n";
  for (const auto& t : f) {
    s += "facet normal 0 0 0\nouter loop\n";
    for (int k : t)
      s += "vertex " + std::to_string(v[k][0]) + " " + std::to_string(v[k][1]) + " " +
           std::to_string(v[k][2]) + "\n";
    s += "endloop\nendfacet\n";
  }
  return s + "endsolid box\n";
}

void SendMaskHint(MDocument& doc, int32_t sub, int32_t slot1) {
  MUpdateInfo hint(&doc);
  hint.SetCode(MUpdateInfo::kMask);
  hint.SetSubCode(sub);
  hint.SetInt(1, slot1);
  hint.Send();
}

// Makes the document project: the open project's images with 4 thresholded masks and 2 surfaces.
bool BuildDocumentProject(const std::string& directory) {
  MDocument doc;
  if (!doc.Open(MFileName((directory + "open.vpj").c_str()), false)) return false;
  while (doc.GetProject().FindSegmentation()->FindFreeMask() < 4)
    SendMaskHint(doc, MUpdateInfo::kMaskCreate, 1);
  for (int i = 0; i < 2; ++i) {
    const std::string stl = directory + "box" + std::to_string(i) + ".stl";
    std::FILE* file = std::fopen(stl.c_str(), "w");
    if (file == nullptr) return false;
    const std::string text = BoxStl(20.0f + 10.0f * i);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    MObjectRef object("IVSrf");
    IVSrf* surface = IVSrf::From(object);
    if (surface == nullptr || !surface->OpenSTLFile(stl.c_str())) return false;
    MObjectRef record = surface->CreatePar();
    MUpdateInfo hint(&doc);
    hint.SetCode(MUpdateInfo::kObjectCreated);
    hint.SetObject(0, object.GetObject());
    hint.SetObject(1, record.GetObject());
    hint.Send();
    std::filesystem::remove(stl);
  }
  return doc.Save();
}

// Every file of the directory with its inode and size.
struct FileState {
  uintmax_t inode;
  uintmax_t size;
  int64_t time;
};
std::vector<std::pair<std::string, FileState>> States(const std::string& directory) {
  std::vector<std::pair<std::string, FileState>> states;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    struct stat info;
    if (::stat(entry.path().c_str(), &info) != 0) continue;
    states.push_back({entry.path().filename().string(),
                      {uintmax_t(info.st_ino), uintmax_t(info.st_size),
                       int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec}});
  }
  return states;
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

  if (!BuildDocumentProject(directory)) {
    std::printf("the document project could not be made\n");
  } else {
    const double document = BestOf(3, [&] {
      MDocument doc;
      if (!doc.Open(MFileName((directory + "open.vpj").c_str()), false))
        std::printf("the document did not open\n");
    });
    const double again = BestOf(3, [&] { bytes = bytes + PlainRead(directory); });
    std::printf(
        "document open of %d images with 4 masks and 2 surfaces: %.1f ms | plain read of the "
        "images %.1f ms, open takes %.1fx\n",
        kImages, document, again, document / again);

    // One mask thresholded again, then saved: the bytes of the files the save replaced.
    MDocument doc;
    if (doc.Open(MFileName((directory + "open.vpj").c_str()), false)) {
      const auto before = States(directory);
      vx::bench::ApplyThreshold(doc, 1200, 4095);
      const bool saved = doc.Save();
      uintmax_t written = 0, total = 0;
      int files = 0;
      std::string names;
      for (const auto& [name, state] : States(directory)) {
        total += state.size;
        const auto old = std::find_if(before.begin(), before.end(),
                                      [&](const auto& b) { return b.first == name; });
        if (old == before.end() || old->second.inode != state.inode ||
            old->second.time != state.time) {
          written += state.size;
          ++files;
          names += " " + name + " (" + std::to_string(state.size) + ")";
        }
      }
      std::printf("save after one mask edit: %ju bytes in %d files written of %ju bytes in the "
                  "project%s:%s\n",
                  written, files, total, saved ? "" : " (the save failed)", names.c_str());
    }
  }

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
