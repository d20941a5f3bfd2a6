/*
 * Builds a current project from the file set of an older one. ImportOldProject goes through the
 * set in a fixed order: patient name, 13 header values, old segmentation, first image header,
 * image list, and last the masks. The parameter stream stays open throughout, because
 * ConvertOldMasks goes on reading where the header values ended. Each mask record there is reduced
 * to one threshold range, which is applied to the whole volume except the slices flagged to be
 * kept. A false return does not bring back what the project held before.
 */
#include "project/OldProjectImport.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/MFieldList.h"
#include "foundation/MFileName.h"
#include "foundation/MessageBoxes.h"
#include "foundation/OrientationCode.h"
#include "imaging/MImageFile.h"
#include "imaging/MImageVolume.h"
#include "imaging/MMask.h"
#include "imaging/MMaskTable.h"
#include "imaging/MSegmentation.h"
#include "imaging/MaskStorage.h"
#include "platform/FileSystem.h"
#include "project/MProjectData.h"
#include "project/ProjectFileNames.h"

namespace {

constexpr uint32_t kFileCannotBeOpened = 61454;
constexpr uint32_t kSegmentationMissing = 61453;
constexpr uint32_t kStop = MB_ICONHAND | MB_OK;
// Header strings of old projects keep up to this many characters.
constexpr int32_t kMaxOldText = 127;

// The order is the order of the values in the file, and ParameterField indexes into it:
// kOrientation = 6 is the "Orientatie" line. Inserting or moving an entry means renumbering that
// enum.
const MFieldList::Definition kParameterFields[] = {
    "ushort : Aantal kolommen.",
    "ushort : Aantal rijen.",
    "ushort : First slice number.",
    "ushort : Last slice number.",
    "float  : Pixel size.",
    "float  : Slice distance.",
    "string : Orientatie.",
    "float  : Gantry tilt.",
    "ushort : Window minimum.",
    "ushort : Window maximum.",
    "ushort : Minimal contour length.",
    "ulong  : Active Mask.",
    "ulong  : Display Mask.",
};
constexpr int32_t kParameterCount = sizeof(kParameterFields) / sizeof(kParameterFields[0]);
enum ParameterField {
  kFirstImage = 2,
  kLastImage = 3,
  kPixelSize = 4,
  kSliceDistance = 5,
  kOrientation = 6,
  kGantryTilt = 7
};

// The next white-space separated word of the stream as an unsigned number of at most `maximum`
// → false at the end of the stream, for a word that is not a decimal number or one above it.
bool ReadNumber(std::FILE* stream, uint32_t maximum, uint32_t& value) {
  char word[32];
  int c;
  do c = std::fgetc(stream);
  while (c != EOF && std::isspace(c));
  size_t length = 0;
  while (c != EOF && !std::isspace(c)) {
    // The buffer takes words of up to 31 characters; a longer one is refused instead of being cut
    // to a different number.
    if (length + 1 >= sizeof(word)) return false;
    word[length++] = static_cast<char>(c);
    c = std::fgetc(stream);
  }
  if (length == 0) return false;
  uint64_t parsed = 0;
  // Parsing into 64 bits lets 4294967296 be seen as too large rather than wrap to 0. The end
  // pointer must reach the end of the word, which refuses "12a", and a sign is refused as well. On
  // failure value keeps what the caller put there.
  const auto result = std::from_chars(word, word + length, parsed, 10);
  if (result.ec != std::errc() || result.ptr != word + length || parsed > maximum) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

// One distinct threshold range of a mask and how often it came up again. The count starts at 0 on
// first sight, so it holds the repeats, not the occurrences.
struct TallyRecord {
  uint16_t low = 0;
  uint16_t high = 4095;
  uint16_t count = 0;
};

// The file of the parameter file's directory and base name with another extension.
MFileName Sibling(const MFileName& parameters, const char* extension) {
  MFileName sibling(parameters);
  // The old extension is removed first and the new one appended as plain text, so "base.vxr" with
  // ".007" becomes "base.007".
  sibling.SetExtension(nullptr, 0);
  std::string path = sibling.GetPath();
  path += extension;
  return MFileName(path.c_str());
}

std::string NumberedExtension(uint32_t number) {
  char text[16];
  // Three digits are a minimum, not a limit: 7 gives ".007" and 1000 gives ".1000". The longest
  // 32-bit number still fits the buffer.
  std::snprintf(text, sizeof(text), ".%03u", number);
  return text;
}

}  // namespace

uint16_t LowestMaskBit(uint32_t bits) {
  // For example 0x000C gives 2, while 0x10000 has no bit in the tested range and gives 0xFFFE.
  for (uint16_t b = 0; b < 16; ++b)
    if ((bits & (1u << b)) != 0) return b;
  return 0xFFFE;
}

bool ConvertOldMasks(MProjectData& project, std::FILE* stream, uint16_t sliceCount) {
  uint32_t maskCount = 0;
  const bool counted = ReadNumber(stream, 0xFFFF, maskCount);
  // Each record thresholds the whole volume; only kMaskCount masks exist.
  if (counted && maskCount > MMaskTable::kMaskCount) {
    MessageBoxF(kStop, "The parameter file of %s lists %u masks. At most %u masks exist.",
                project.GetPath().GetPath(), unsigned(maskCount), unsigned(MMaskTable::kMaskCount));
    return false;
  }
  // The images must be loaded before the size check below, which compares the segmentation with
  // the volume made from them. This also happens when the mask count could not be read, so the
  // images are there even if no mask is converted.
  if (!project.ReadImages()) return false;
  MImageVolume* volume = project.FindVolume();
  MSegmentation* segmentation = project.FindSegmentation();
  if (volume == nullptr || segmentation == nullptr) return false;
  if (segmentation->GetXSize() != volume->GetSize(0) ||
      segmentation->GetYSize() != volume->GetSize(1) ||
      segmentation->GetZSize() != volume->GetSize(2)) {
    MessageBoxF(kStop, "The segmentation file of %s does not fit its images.",
                project.GetPath().GetPath());
    return false;
  }
  segmentation->SetSliceOrder(volume->GetSliceOrder());
  // Numbered image files may be absent, so the volume can have fewer slices than the header's
  // range. The smaller number sizes skip and bounds the slice index.
  sliceCount = std::min(sliceCount, volume->GetSize(2));
  if (!counted) return true;
  std::vector<uint8_t> skip(sliceCount, 0);
  for (uint32_t m = 0; m < maskCount; ++m) {
    uint32_t maskBits = 0, displayBits = 0, mode = 0, entries = 0;
    if (!ReadNumber(stream, 0xFFFFFFFFu, maskBits) ||
        !ReadNumber(stream, 0xFFFFFFFFu, displayBits) || !ReadNumber(stream, 0xFFFF, mode) ||
        !ReadNumber(stream, 0xFFFF, entries))
      return true;
    const uint16_t index = LowestMaskBit(maskBits);
    std::fill(skip.begin(), skip.end(), 0);
    std::vector<TallyRecord> tally;
    bool complete = true;
    for (uint32_t j = 0; j < entries; ++j) {
      uint32_t flag = 0, low = 0, high = 4095;
      if (!ReadNumber(stream, 0xFFFF, flag) || !ReadNumber(stream, 0xFFFF, low) ||
          (mode != 1 && !ReadNumber(stream, 0xFFFF, high))) {
        complete = false;
        break;
      }
      // Entries beyond the last slice are still read, to keep the stream in step, but neither flag
      // a slice nor count in the tally.
      if (j >= sliceCount) continue;
      skip[j] = flag == 1 ? 1 : 0;
      const uint16_t l = static_cast<uint16_t>(std::min<uint32_t>(low, 4095));
      const uint16_t h = static_cast<uint16_t>(std::min<uint32_t>(high, 4095));
      bool found = false;
      // The slices may carry different ranges, but a mask gets a single one, so the ranges are
      // counted. A slice flagged to be kept counts here too.
      for (TallyRecord& record : tally)
        if (record.low == l && record.high == h) {
          ++record.count;
          found = true;
          break;
        }
      if (!found) tally.push_back({l, h, 0});
    }
    // A mask without any of the 16 bits has no slot; with no entry there is nothing to set.
    if (index != 0xFFFE && !tally.empty()) {
      const TallyRecord* chosen = &tally[0];
      // The most frequent range wins, and the strict comparison keeps the earliest on a tie.
      // Slices with 200-4095, 300-4095 and 300-4095 give counts 0 and 1, so 300-4095 is chosen.
      for (const TallyRecord& record : tally)
        if (record.count > chosen->count) chosen = &record;
      if (MMask* mask = segmentation->UseMask(index))
        mask->SetThreshold(chosen->low, chosen->high, 0, 1);
      // Bits of the record that are not in displayBits get the same range. With maskBits 6 and
      // displayBits 2, index is 1 and mask 2 is given the thresholds as well; the recalculation
      // below is asked for index alone.
      for (uint16_t b = 0; b < 16; ++b)
        if ((maskBits & (1u << b)) != 0 && (displayBits & (1u << b)) == 0)
          if (MMask* shown = segmentation->UseMask(b))
            shown->SetThreshold(chosen->low, chosen->high, 0, 1);
      project.CalculateThresholds(index, skip.data(), sliceCount);
    }
    // The entries read before the break have been applied by now. The stream no longer stands at
    // the start of a record, so no further mask can be read.
    if (!complete) return true;
  }
  return true;
}

bool ImportOldProject(MProjectData& project, const MFileName& parameters) {
  project.ClearLists();
  MFileName target(parameters);
  target.SetExtension(".vpj", 8);
  const std::string targetPath = target.GetPath();
  if (IsRegularFile(targetPath.c_str()) &&
      MessageBoxF(MB_ICONQUESTION | MB_YESNO, "A project %s exists already. Replace it?",
                  targetPath.c_str()) != IDYES)
    return false;
  // Set only after the user agreed to replace an existing project. The lists filled below receive
  // file names without a directory.
  project.GetPath() = target;

  // The patient's name: the first line of "lyrdat.inf".
  MFileName information(parameters);
  information.SetName("lyrdat", 256);
  information.SetExtension(".inf", 8);
  std::FILE* info = IsRegularFile(information.GetPath())
                        ? vx::platform::OpenFile(information.GetPath(), "r")
                        : nullptr;
  if (info == nullptr) {
    WarningBoxRes(kFileCannotBeOpened, information.GetPath());
    return false;
  }
  // Room for 127 characters, the line end that fgets keeps and the terminator.
  char line[kMaxOldText + 2] = {};
  if (std::fgets(line, sizeof(line), info) == nullptr) line[0] = '\0';
  std::fclose(info);
  line[std::strcspn(line, "\r\n")] = '\0';
  project.PatientName() = line;
  project.PatientName().Trim(false, true);

  const std::string parameterPath = parameters.GetPath();
  std::FILE* stream = IsRegularFile(parameterPath.c_str())
                          ? vx::platform::OpenFile(parameterPath.c_str(), "r")
                          : nullptr;
  if (stream == nullptr) {
    WarningBoxRes(kFileCannotBeOpened, parameterPath.c_str());
    return false;
  }
  // Closes the stream on each return from here on, including those after the mask section was
  // read.
  struct Closer {
    std::FILE* file;
    ~Closer() { std::fclose(file); }
  } closer{stream};

  MFieldList fields(kParameterCount, kParameterFields);
  uint16_t first = 0, last = 0;
  float pixel = 0, distance = 0, tilt = 0;
  char orientation[MFieldList::kTokenSize] = {};
  // The order matters: ReadValues fills the fields before they are fetched, and last < first is
  // tested before the subtraction, which would otherwise wrap. The count is formed in 32 bits, so
  // 0 to 65535 gives 65536 and not 0.
  if (!fields.ReadValues(stream) || !fields.GetField(kFirstImage)->GetUShort(first) ||
      !fields.GetField(kLastImage)->GetUShort(last) ||
      !fields.GetField(kPixelSize)->GetFloat(pixel) ||
      !fields.GetField(kSliceDistance)->GetFloat(distance) ||
      !fields.GetField(kOrientation)->GetString(orientation) ||
      !fields.GetField(kGantryTilt)->GetFloat(tilt) || last < first ||
      static_cast<uint32_t>(last) - first + 1 > MProjectData::kMaxImages) {
    MessageBoxF(kStop, "The parameter file %s is damaged.", parameterPath.c_str());
    return false;
  }
  // Unusable measures are replaced with a warning instead of failing the import. The negated
  // comparison also catches zero and negative values.
  if (!std::isfinite(pixel) || !(pixel > 0.0f)) {
    WarningBox("The pixel size of %s is not usable; 1.0 is taken.", parameterPath.c_str());
    pixel = 1.0f;
  }
  if (!std::isfinite(distance) || !(distance > 0.0f)) {
    WarningBox("The slice distance of %s is not usable; 1.0 is taken.", parameterPath.c_str());
    distance = 1.0f;
  }
  // From 90 degrees on the cosine below would be zero or negative, and the tilted slice distance
  // with it.
  if (!std::isfinite(tilt) || std::fabs(tilt) >= 90.0f) {
    WarningBox("The gantry tilt of %s is not usable; 0 is taken.", parameterPath.c_str());
    tilt = 0.0f;
  }
  MGeometryRecord& geometry = project.Geometry();
  geometry.pixelSize = pixel;
  geometry.sliceSpacing = distance;
  geometry.gantryTilt = tilt;
  // The spacing times the cosine of the tilt in degrees: 2.0 at 60 degrees gives 1.0.
  geometry.tiltedSliceDistance =
      static_cast<float>(distance * std::cos(tilt * 3.14159265359 / 180.0));
  // "XXX" stands for an orientation that is not known. It stays when the parameter text is not
  // three letters long or not usable, and is what later lets the first image supply the
  // orientation.
  char code[4] = {'X', 'X', 'X', '\0'};
  if (std::strlen(orientation) == 3) {
    for (int i = 0; i < 3; ++i)
      code[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(orientation[i])));
    if (!OrientationIsUsable(code)) std::memcpy(code, "XXX", 4);
  }
  std::memcpy(geometry.orientation, code, 4);

  // The masks of the old segmentation file.
  const MFileName oldMasks = Sibling(parameters, ".seg");
  const MFileName newMasks = Sibling(parameters, ".sgd");
  bool withMasks = false;
  if (IsRegularFile(oldMasks.GetPath())) {
    MSegmentation* segmentation = project.Segmentation().Get();
    MString error;
    if (segmentation == nullptr || !ReadSegmentationFile(*segmentation, oldMasks, error)) {
      MessageBoxF(kStop, "%s", error.c_str());
      return false;
    }
    // The project lists the new ".sgd" name although that file is only written at the end, once
    // the masks are converted. Until then the masks exist in memory alone.
    project.SegmentFiles().emplace_back();
    project.SegmentFiles().back() = newMasks.GetNameWithExtension();
    project.CurrentSegment() = static_cast<int32_t>(project.SegmentFiles().size()) - 1;
    withMasks = true;
  } else if (MessageBoxRes(MB_ICONQUESTION | MB_YESNO, kSegmentationMissing, oldMasks.GetPath()) !=
             IDYES) {
    return false;
  }

  // Institute and, when the parameters gave none, the orientation from the first image.
  MImageFile firstImage;
  const MFileName firstName = Sibling(parameters, NumberedExtension(first).c_str());
  char text[512] = {};
  if (IsRegularFile(firstName.GetPath()) && firstImage.Open(firstName, MBinaryFile::ModeRead) &&
      firstImage.ReadImageHeader() != MHeaderFile::kReadFailed) {
    if (firstImage.GetString(MImageFile::kInstitute, text)) {
      project.Institute() = text;
      project.Institute().Truncate(kMaxOldText);
    }
    char imageCode[512] = {};
    if (std::strcmp(geometry.orientation, "XXX") == 0 &&
        firstImage.GetString(MImageFile::kPatientOrientation, imageCode) &&
        std::strlen(imageCode) == 3) {
      for (int i = 0; i < 3; ++i)
        code[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(imageCode[i])));
      // An unusable code in the image leaves "XXX" in the geometry; an orientation from the
      // parameter file is not overridden.
      if (OrientationIsUsable(code)) std::memcpy(geometry.orientation, code, 4);
    }
    firstImage.Close();
  } else {
    project.Institute() = "Unknown";
  }

  // The images numbered 0 to count - 1 that exist.
  const uint32_t count = static_cast<uint32_t>(last) - first + 1;
  for (uint32_t i = 0; i < count; ++i) {
    const MFileName image = Sibling(parameters, NumberedExtension(i).c_str());
    if (!IsRegularFile(image.GetPath())) continue;
    project.ImageFiles().emplace_back();
    project.ImageFiles().back() = image.GetNameWithExtension();
  }

  if (project.ImageFiles().empty()) {
    MessageBoxF(kStop, "The project %s holds no readable image.", targetPath.c_str());
    return false;
  }
  // ConvertOldMasks loads the images itself, so ReadImages is called directly only when there are
  // no masks. The converted masks must be written here, because the segment file named above has
  // to exist.
  if (withMasks) {
    if (!ConvertOldMasks(project, stream, static_cast<uint16_t>(count))) return false;
    MString error;
    if (!WriteMasks(*project.FindSegmentation(), newMasks, error)) {
      MessageBoxF(kStop, "%s", error.c_str());
      return false;
    }
  } else if (!project.ReadImages()) {
    return false;
  }
  return true;
}
