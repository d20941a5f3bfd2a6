// Project files as the document opens them: the seven sections of the project file and the
// object files it lists, read from a project directory of the process that holds two images,
// an object file and a polyline file. The seeds are projects saved by the record itself, and one
// of them in the older generation's form (sections holding their fields directly), which the
// reader upgrades in place before it reads.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/MFileName.h"
#include "fuzz/FuzzSupport.h"
#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "objects/MDependency.h"
#include "project/MProjectData.h"

namespace {

// Answers Yes to the missing files, so the rest of the record is walked too.
class AcceptingQuestions : public ProjectQuestions {
 public:
  void ShowDuplicateImages(const std::vector<DuplicateImage>&) override {}
  bool ConfirmRemoveMissingFiles(const std::vector<MString>&) override { return true; }
};

void WriteImage(const std::string& path, float position) {
  MImage16 plain(4, 6);
  for (uint32_t i = 0; i < plain.GetPixelCount(); ++i) plain.GetPixels()[i] = uint16_t(i * 97);
  plain.SetPixelsValid(true);
  MImageFile file;
  file.SetFloat(MImageFile::kSlicePos, position);
  file.SetFloat(MImageFile::kPixelSize, 0.5f);
  file.SetString(MImageFile::kPatientOrientation, "RBP");
  file.SetFromImage(plain);
  if (file.Open(MFileName(path.c_str()), MBinaryFile::ModeWrite) && file.WriteHeader() > 0)
    file.WriteImage(plain);
  file.Close();
}

// The project directory of this process with its companion files; made once.
const std::string& ProjectDirectory() {
  static const std::string directory = [] {
    const std::string path = vx::fuzz::ScratchPath("project") + "/";
    mkdir(path.c_str(), 0700);
    WriteImage(path + "s0.img", 0.0f);
    WriteImage(path + "s1.img", 2.0f);
    MProjectData project;
    project.GetPath() = (path + "seed.vpj").c_str();
    project.AddImageFile(MFileName((path + "s0.img").c_str()));
    project.AddImageFile(MFileName((path + "s1.img").c_str()));
    project.RegisterObject(new MDependency, "Object1.miv", false);
    std::FILE* polyline = std::fopen((path + "Polyline1.dcp").c_str(), "wb");
    if (polyline != nullptr) std::fclose(polyline);
    project.PolylineFiles().emplace_back();
    project.PolylineFiles().back() = "Polyline1.dcp";
    project.CurrentPolyline() = 0;
    project.Write();
    return path;
  }();
  return directory;
}

void Walk(MProjectData& project) {
  size_t total = 0;
  for (const auto* list : {&project.ImageFiles(), &project.SegmentFiles(), &project.ExternalFiles(),
                           &project.PolylineFiles(), &project.StlFiles()})
    for (const MString& name : *list) total += name.GetLength();
  for (const ObjectFileEntry& entry : project.Objects()) {
    if (entry.object.GetObject() == nullptr) std::abort();
    total += entry.name.GetLength();
  }
  const auto inside = [](int32_t current, size_t count) {
    return current >= -1 && current < static_cast<int32_t>(count);
  };
  if (!inside(project.CurrentSegment(), project.SegmentFiles().size()) ||
      !inside(project.CurrentExternal(), project.ExternalFiles().size()) ||
      !inside(project.CurrentPolyline(), project.PolylineFiles().size()))
    std::abort();
  if (project.storedLow > project.storedHigh || project.storedHigh > 4095) std::abort();
  if (total > (1u << 30)) std::abort();
}

uint32_t Length(const std::string& bytes, size_t at) {
  uint32_t n = 0;
  for (int k = 3; k >= 0; --k) n = (n << 8) | uint8_t(bytes[at + 8 + size_t(k)]);
  return n;
}

// The saved project in the older form: the marker of version 1.0, and each section a chunk of
// its DATA chunk's version holding the DATA chunk's fields.
std::string OlderForm(const std::string& saved) {
  std::string older;
  for (size_t at = 0; at + 12 <= saved.size();) {
    const uint32_t length = Length(saved, at);
    if (length > saved.size() - at - 12) break;
    std::string header = saved.substr(at, 12);
    std::string fields;
    if (header.compare(0, 6, std::string("VEREZU", 6)) == 0) {
      header[6] = 1, header[7] = 0;
    } else if (length >= 12) {
      header[6] = saved[at + 12 + 6], header[7] = saved[at + 12 + 7];
      fields = saved.substr(at + 24, std::min<size_t>(Length(saved, at + 12), length - 12));
    }
    for (int k = 0; k < 4; ++k) header[8 + size_t(k)] = char((fields.size() >> (8 * k)) & 0xFF);
    older += header + fields;
    at += 12 + length;
  }
  return older;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  vx::fuzz::SilenceMessageBoxes();
  seeds.AddFile("saved.vpj", ProjectDirectory() + "seed.vpj");
  std::ifstream saved(ProjectDirectory() + "seed.vpj", std::ios::binary);
  seeds.Add("older.vpj", OlderForm(std::string(std::istreambuf_iterator<char>(saved),
                                               std::istreambuf_iterator<char>())));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::fuzz::SilenceMessageBoxes();
  vx::fuzz::SilenceStandardOutput();
  static AcceptingQuestions questions;
  SetProjectQuestions(&questions);
  const std::string path = ProjectDirectory() + "input.vpj";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  if (!written) return 0;
  MProjectData project;
  if (project.Read(MFileName(path.c_str()))) Walk(project);
  return 0;
}
