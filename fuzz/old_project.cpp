// Old projects as the document imports them: the parameter file (13 typed values and the mask
// section) of a set whose information file, two numbered images and old segmentation file lie
// in a directory of the process. Seeds: parameter texts as the older generation wrote them.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "foundation/MFileName.h"
#include "fuzz/FuzzSupport.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "imaging/MImageVolume.h"
#include "imaging/MSegmentation.h"
#include "imaging/MSegmentationFile.h"
#include "project/MProjectData.h"
#include "project/OldProjectImport.h"

namespace {

void WriteImage(const std::string& path, float position) {
  MImage16 plain(4, 6);
  for (uint32_t i = 0; i < plain.GetPixelCount(); ++i) plain.GetPixels()[i] = uint16_t(i * 173);
  plain.SetPixelsValid(true);
  MImageFile file;
  file.SetFloat(MImageFile::kSlicePos, position);
  file.SetFloat(MImageFile::kPixelSize, 0.5f);
  file.SetString(MImageFile::kPatientOrientation, "RBP");
  file.SetString(MImageFile::kInstitute, "Clinic");
  file.SetFromImage(plain);
  if (file.Open(MFileName(path.c_str()), MBinaryFile::ModeWrite) && file.WriteHeader() > 0)
    file.WriteImage(plain);
  file.Close();
}

// An old segmentation file of empty rows that fits the two images.
void WriteSegmentation(const std::string& path) {
  MSegmentationFile file;
  file.SetUShort(MSegmentationFile::kXSize, 8);
  file.SetUShort(MSegmentationFile::kYSize, 4);
  file.SetUShort(MSegmentationFile::kZSize, 2);
  for (uint16_t field :
       {MSegmentationFile::kXOrigin, MSegmentationFile::kYOrigin, MSegmentationFile::kZOrigin})
    file.GetOwnFields().GetField(field)->AssignShort(0);
  file.SetUShort(MSegmentationFile::kRecalculated, 0);
  file.SetUByte(MSegmentationFile::kSwapType, 7);
  if (!file.Open(MFileName(path.c_str()), MBinaryFile::ModeWrite) || file.WriteHeader() == 0)
    return;
  file.GetByteOrder().SetFileOrder(7);
  for (int i = 0; i < 8; ++i) {
    uint16_t record[2] = {0, 0};
    uint32_t marker = 0;
    file.Write16(record, 2);
    file.Write32(&marker, 1);
  }
  file.Close();
}

const std::string& SetDirectory() {
  static const std::string directory = [] {
    const std::string path = vx::fuzz::ScratchPath("oldproject") + "/";
    mkdir(path.c_str(), 0700);
    WriteImage(path + "old.000", 0.0f);
    WriteImage(path + "old.001", 1.5f);
    WriteSegmentation(path + "old.seg");
    if (std::FILE* info = std::fopen((path + "lyrdat.inf").c_str(), "w")) {
      std::fputs("Doe^John\n", info);
      std::fclose(info);
    }
    return path;
  }();
  return directory;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  const std::string values = "512 512 0 1 0.5 2.0 RBP 0.0 0 4095 10 1 1\n";
  seeds.Add("nomasks.vxr", values + "0\n");
  seeds.Add("masks.vxr", values +
                             "3\n5 1 1 2\n0 1250\n1 1300\n65536 0 2 1\n0 10 20\n"
                             "16 0 2 2\n0 5000 9000\n0 100 200\n");
  seeds.Add("tilted.vxr",
            "512 512 0 1 0.7 1.25 XXX -12.5 0 4095 10 3 1\n1\n2 0 2 2\n1 0 0\n0 "
            "400 4000\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::fuzz::SilenceMessageBoxes();
  vx::fuzz::SilenceStandardOutput();
  const std::string path = SetDirectory() + "old.vxr";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  if (!written) return 0;
  MProjectData project;
  if (ImportOldProject(project, MFileName(path.c_str()))) {
    const MImageVolume* volume = project.FindVolume();
    const MSegmentation* segmentation = project.FindSegmentation();
    if (volume == nullptr || project.ImageFiles().empty()) std::abort();
    if (segmentation != nullptr && segmentation->GetZSize() != volume->GetSize(2)) std::abort();
  }
  return 0;
}
