// make_example: the example job of tools/run, made by the program's own code.
//
//   make_example DIR        writes a CT-like head phantom into DIR: its image files
//                           (DIR/images), the bone mask thresholded from them exported as
//                           DIR/head.3dd, and the job files converting it as the batch list
//                           would write them: DIR/jobs/head-cli.job, head-slc.job and
//                           head-stl.job into DIR/head.cli, head.slc and head.stl, and
//                           DIR/jobs/head-supports.job, which builds supports under
//                           DIR/head.cli once that is made into DIR/head-supports.cli.
//   make_example --project DIR
//                           writes the phantom's image files (DIR/images) and the example
//                           project DIR/head.vpj over them: mask 0 "Head" and mask 1 "Bone"
//                           thresholded, and the bone's surface calculated, as the workstation
//                           would make them (tools/run gui opens it).
//   make_example --describe FILE...
//                           prints what the layer files (.cli, .sli, .slc, .ssl, .f&s or
//                           .fs) and STL files hold.
//   make_example --outputs JOBFILE...
//                           prints "JOBFILE<tab>PATH" for every file each job would write
//                           (MBatchJob::OutputFiles, the path made absolute and normalised);
//                           a job file that cannot be read prints nothing, its worker says why.
//
// The phantom: 160 x 160 pixels of 1.2 mm, 64 slices 2 mm apart; 12-bit grey values of air
// (0), soft tissue (about 1040) and bone (about 2200), with noise. The skull is a closed shell
// around the brain, an enclosed cavity; a bony plate 2 pixels thick stands inside it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/MFileName.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/MaskThreshold.h"
#include "objects/MUpdateInfo.h"
#include "platform/MessageBoxService.h"
#include "project/MDocument.h"
#include "project/MProjectData.h"
#include "rapid/BatchJobFile.h"
#include "rapid/MBatchQueue.h"
#include "rapid/MLyrFormatParams.h"
#include "rapid/MLyrJob.h"
#include "rapid/MLyrMeshJob.h"
#include "rapid/MPyloJob.h"
#include "rapid/MPyloParams.h"
#include "scene/MGreyWindow12.h"
#include "slices/MSliceBox.h"
#include "slices/formats/MSliceFile.h"
#include "slices/formats/MSortedList.h"
#include "surface/files/M3ddFile.h"
#include "surface/files/MaskExport.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kColumns = 160;
constexpr uint16_t kRows = 160;
constexpr uint16_t kSlices = 64;
constexpr float kPixelSize = 1.2f;
constexpr float kSliceDistance = 2.0f;
constexpr uint16_t kBoneThreshold = 1500;

// The phantom's grey value at column c, row r (top-down) of slice k, before noise.
double Grey(int c, int r, int k) {
  // Head-centred millimetres.
  const double x = (c - 79.5) * kPixelSize, y = (r - 79.5) * kPixelSize;
  const double z = (k - 31.5) * kSliceDistance;
  const double head =
      std::sqrt(x * x / (85.0 * 85.0) + y * y / (95.0 * 95.0) + z * z / 60.0 / 60.0);
  if (head > 1.0) return 0.0;
  const double skullOuter =
      std::sqrt(x * x / (80.0 * 80.0) + y * y / (90.0 * 90.0) + z * z / (55.0 * 55.0));
  const double skullInner =
      std::sqrt(x * x / (72.0 * 72.0) + y * y / (82.0 * 82.0) + z * z / (47.0 * 47.0));
  if (skullOuter <= 1.0 && skullInner > 1.0) return 2200.0;
  // The thin plate: 2.4 mm across, in the front half of the brain.
  if (skullInner <= 1.0 && std::fabs(x) < kPixelSize && y < -20.0 && std::fabs(z) < 30.0) {
    return 2100.0;
  }
  return skullInner <= 1.0 ? 1060.0 : 1030.0;
}

// Writes the image files, fills the volume and the segmentation, thresholds the bone mask and
// exports it → false with a message on standard error.
bool WriteVolume(const fs::path& directory, const fs::path& volumeFile) {
  const fs::path images = directory / "images";
  fs::create_directories(images);
  std::mt19937 random(20261217);
  std::uniform_real_distribution<double> noise(-40.0, 40.0);

  MGreyWindow12 window;
  window.SetRange(0, 4095);
  MImageVolume volume;
  if (!volume.Create(kColumns, kRows, kSlices)) return false;
  MMaskExportSeries series;
  series.patientName = "Phantom^Head";
  series.institute = "Vexora example";
  series.directory = images.string().c_str();
  MGeometryRecord& geometry = *series.geometry.Get();
  geometry.pixelSize = kPixelSize;
  std::memcpy(geometry.orientation, "LTA", 4);

  std::vector<uint16_t> row(kColumns);
  uint16_t lowest = 4095, highest = 0;
  for (uint16_t k = 0; k < kSlices; ++k) {
    const float position = k * kSliceDistance;
    MImage16 image(kRows, kColumns);
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        const double value = Grey(c, r, k) + noise(random);
        image.GetPixels()[r * kColumns + c] =
            static_cast<uint16_t>(std::lround(std::fmin(4095.0, std::fmax(0.0, value))));
      }
    }
    image.SetPixelsValid(true);
    char name[32];
    std::snprintf(name, sizeof name, "slice%03u.img", unsigned(k));
    MImageFile file;
    file.SetFloat(MImageFile::kSlicePos, position);
    file.SetFloat(MImageFile::kPixelSize, kPixelSize);
    file.SetFloat(MImageFile::kSliceDistance, kSliceDistance);
    file.SetString(MImageFile::kPatientOrientation, "LTA");
    file.SetString(MImageFile::kPatientName, series.patientName.c_str());
    file.SetString(MImageFile::kInstitute, series.institute.c_str());
    file.SetFromImage(image);
    if (!file.Open(MFileName((images / name).string().c_str()), MBinaryFile::ModeWrite) ||
        file.WriteHeader() <= 0 || !file.WriteImage(image) || !file.Close()) {
      std::fprintf(stderr, "make_example: cannot write %s\n", (images / name).c_str());
      return false;
    }
    series.imageNames.emplace_back(name);
    // The volume's rows run bottom-up, the image file's top-down.
    if (!volume.SetSlicePosition(k, position)) return false;
    for (uint16_t y = 0; y < kRows; ++y) {
      const uint16_t* pixels = image.GetPixels() + (kRows - 1 - y) * kColumns;
      row.assign(pixels, pixels + kColumns);
      if (volume.SetRun(y, k, row.data(), 0, kColumns - 1, window, lowest, highest) < 0) {
        return false;
      }
    }
  }
  if (!volume.BuildSliceGrid()) return false;

  MSegmentation segmentation;
  if (!segmentation.Create(kColumns, kRows, kSlices, 0, 0, 0) ||
      !segmentation.SetSliceOrder(volume.GetSliceOrder())) {
    return false;
  }
  segmentation.UseMask(0)->SetThreshold(kBoneThreshold, 4095, 0, 1);
  if (!ThresholdMask(segmentation, 0, volume, window, kThresholdAllTitle)) {
    std::fprintf(stderr, "make_example: thresholding failed\n");
    return false;
  }
  if (!ExportTo3dd(segmentation, 0, MFileName(volumeFile.string().c_str()), series, 1, nullptr,
                   0)) {
    std::fprintf(stderr, "make_example: the 3DD export failed\n");
    return false;
  }
  return true;
}

// The positions of the first and last slice of the volume's data box, in mm.
bool SliceRange(const fs::path& volumeFile, float& first, float& last) {
  M3ddFile volume;
  if (!volume.OpenRead(MFileName(volumeFile.string().c_str()))) return false;
  first = volume.GetSlicePosition(volume.GetBox()[M3ddFile::kZFrom]);
  last = volume.GetSlicePosition(volume.GetBox()[M3ddFile::kZTo]);
  volume.CloseFile();
  return first != M3ddFile::kNoSlice && last != M3ddFile::kNoSlice;
}

bool WriteJob(const fs::path& path, uint8_t kind, const MBatchJob* job) {
  MString error;
  if (job == nullptr) return false;
  if (!SaveJobFile(path.string().c_str(), kind, *job, error)) {
    std::fprintf(stderr, "make_example: %s\n", error.c_str());
    return false;
  }
  std::printf("  %s\n", path.c_str());
  return true;
}

int MakeExample(const fs::path& directory) {
  const fs::path volumeFile = directory / "head.3dd";
  const fs::path& out = directory;
  const fs::path jobs = directory / "jobs";
  fs::create_directories(jobs);
  if (!WriteVolume(directory, volumeFile)) return 1;
  float first = 0.0f, last = 0.0f;
  if (!SliceRange(volumeFile, first, last)) return 1;
  std::printf(
      "Made the head phantom %ux%ux%u (%.1f mm pixels, slices %.1f mm apart), its bone "
      "mask as %s (slices %.1f to %.1f mm), and the jobs:\n",
      unsigned(kColumns), unsigned(kRows), unsigned(kSlices), kPixelSize, kSliceDistance,
      volumeFile.c_str(), first, last);

  MBatchRequest request;
  request.inputs.emplace_back(volumeFile.string().c_str());
  MLyrFormatParams layers;
  layers.firstSlice = first;
  layers.lastSlice = last;
  layers.layerThickness = 0.25f;
  struct Layered {
    uint8_t kind;
    const char* output;
    const char* job;
  } const layered[] = {{MBatchJob::kCli, "head.cli", "head-cli.job"},
                       {MBatchJob::kSlc, "head.slc", "head-slc.job"}};
  for (const Layered& l : layered) {
    request.outputs.assign(1, MFileName((out / l.output).string().c_str()));
    request.outputKind = l.kind;
    if (!WriteJob(jobs / l.job, l.kind,
                  MBatchQueue::CreateLayerJob(request, layers, l.kind).get())) {
      return 1;
    }
  }
  MLyrMeshParams mesh;
  mesh.firstSlice = first;
  mesh.lastSlice = last;
  mesh.xyResolution = kPixelSize;
  mesh.zResolution = kSliceDistance;
  request.outputs.assign(1, MFileName((out / "head.stl").string().c_str()));
  request.outputKind = MBatchJob::kStl;
  if (!WriteJob(jobs / "head-stl.job", MBatchJob::kStl,
                MBatchQueue::CreateMeshJob(request, mesh, MBatchJob::kStl).get())) {
    return 1;
  }
  // Supports under the CLI part, once it is made, as CLI layers.
  MPyloParams supports;
  supports.inputNames.emplace_back((out / "head.cli").string().c_str());
  supports.outputNames.emplace_back((out / "head-supports.cli").string().c_str());
  supports.outputType = 0;
  if (!WriteJob(jobs / "head-supports.job", MBatchJob::kSupport,
                MBatchQueue::CreateSupportJob(supports).get())) {
    return 1;
  }
  return 0;
}

// Thresholds mask `index` of the open project to low..high through the document's hint, as the
// thresholding bar applies it.
void ThresholdMask(MDocument& document, uint16_t index, const char* name, int32_t low) {
  MSegmentation& masks = *document.GetProject().FindSegmentation();
  masks.SetCurrent(index);
  masks.UseMask(index)->SetName(name);
  MUpdateInfo hint(&document);
  hint.SetCode(MUpdateInfo::kThreshold);
  hint.SetSubCode(1);
  hint.SetInt(0, low);
  hint.SetInt(1, 4095);
  hint.Send();
}

int MakeProject(const fs::path& directory) {
  fs::create_directories(directory);
  if (!WriteVolume(directory, directory / "head.3dd")) return 1;
  const fs::path path = directory / "head.vpj";
  {
    MProjectData project;
    project.GetPath() = path.string().c_str();
    std::vector<fs::path> images;
    for (const auto& entry : fs::directory_iterator(directory / "images")) images.push_back(entry);
    std::sort(images.begin(), images.end());
    for (const fs::path& image : images)
      if (!project.AddImageFile(MFileName(image.string().c_str()))) return 1;
    if (!project.ReadImages() || !project.SelectSegmentFile(MProjectData::kStoredCurrent) ||
        !project.SelectPolylineFile(MProjectData::kStoredCurrent) || !project.Write()) {
      std::fprintf(stderr, "make_example: the project %s cannot be written\n", path.c_str());
      return 1;
    }
  }
  MDocument document;
  if (!document.Open(MFileName(path.string().c_str()), false)) return 1;
  ThresholdMask(document, 0, "Head", 800);
  ThresholdMask(document, 1, "Bone", kBoneThreshold);
  if (!document.Export3DD(1, true, 1, nullptr) || !document.Save()) return 1;
  std::printf("Made the example project %s: the head phantom with the masks Head and Bone and "
              "the bone's surface.\n",
              path.c_str());
  return 0;
}

// The layer-file type code of an extension; -1 for none.
int LayerType(const std::string& extension) {
  if (extension == ".cli") return 0;
  if (extension == ".sli") return 3;
  if (extension == ".slc") return 4;
  if (extension == ".ssl") return 5;
  if (extension == ".f&s" || extension == ".fs") return 6;
  return -1;
}

bool DescribeLayers(const fs::path& path, int type) {
  std::unique_ptr<MSliceFile> file = MSliceFile::Create(static_cast<uint16_t>(type));
  ZeroQuad box;
  MSortedList list;
  if (file == nullptr || !file->OpenRead(MFileName(path.string().c_str())) ||
      !file->Scan(box, list, 0) || list.Count() == 0) {
    std::printf("%s: cannot be read\n", path.c_str());
    return false;
  }
  file->Close();
  std::printf("%s: %d layers from %.3f to %.3f mm, box %.2f x %.2f mm\n", path.c_str(),
              list.Count(), list.First()->z / 10000.0, list.Last()->z / 10000.0,
              (box.value[2] - double(box.value[0])) / 10000.0,
              (box.value[3] - double(box.value[1])) / 10000.0);
  return true;
}

bool DescribeStl(const fs::path& path) {
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  FILE* file = std::fopen(path.c_str(), "rb");
  unsigned char header[84];
  const bool read = file != nullptr && std::fread(header, 1, sizeof header, file) == sizeof header;
  if (file != nullptr) std::fclose(file);
  const uint32_t count = read ? uint32_t(header[80]) | uint32_t(header[81]) << 8 |
                                    uint32_t(header[82]) << 16 | uint32_t(header[83]) << 24
                              : 0;
  if (error || !read || size != 84 + 50 * uintmax_t(count)) {
    std::printf("%s: not a binary STL file\n", path.c_str());
    return false;
  }
  std::printf("%s: %u triangles\n", path.c_str(), count);
  return true;
}

int Describe(int argc, char** argv) {
  bool all = true;
  for (int i = 2; i < argc; ++i) {
    const fs::path path = argv[i];
    const std::string extension = path.extension().string();
    if (extension == ".stl") {
      all = DescribeStl(path) && all;
    } else if (LayerType(extension) >= 0) {
      all = DescribeLayers(path, LayerType(extension)) && all;
    } else {
      std::printf("%s: not a layer or STL file\n", path.c_str());
      all = false;
    }
  }
  return all ? 0 : 1;
}

int Outputs(int argc, char** argv) {
  // The worker reports a job file that cannot be read; this listing stays quiet about it.
  vx::platform::ScriptMessageBoxSink quiet;
  vx::platform::ScopedMessageBoxSink scope(quiet);
  for (int i = 2; i < argc; ++i) {
    std::unique_ptr<MBatchJob> job;
    if (ReadJobFile(argv[i], job) != JobLoadResult::kDone) continue;
    for (const std::string& output : job->OutputFiles()) {
      std::error_code error;
      const fs::path path = fs::weakly_canonical(fs::absolute(output), error);
      std::printf("%s\t%s\n", argv[i], error ? output.c_str() : path.c_str());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--describe") == 0) return Describe(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "--outputs") == 0) return Outputs(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--project") == 0) return MakeProject(fs::absolute(argv[2]));
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: make_example DIR | make_example --project DIR | make_example --describe "
                 "FILE... | make_example --outputs JOBFILE...\n");
    return 2;
  }
  // Job files name their files as they are meant: whole paths.
  return MakeExample(fs::absolute(argv[1]));
}
