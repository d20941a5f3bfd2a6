#include "surface/files/MaskExport.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/MProgress.h"
#include "foundation/MFileName.h"
#include "imaging/MCompressedImage.h"
#include "imaging/MImage.h"
#include "imaging/MImageFile.h"
#include "imaging/MSegmentation.h"
#include "foundation/OrientationCode.h"
#include "imaging/SliceThreshold.h"
#include "surface/files/M3ddFile.h"
#include "surface/files/MLabelFile.h"
#include "surface/labels/MLabelSet.h"
#include "surface/contours/SliceImageHelpers.h"

namespace {

constexpr uint16_t kHighestGrey = 4095;
constexpr uint16_t kNoUpperLevel = 0xFFFF;

// Opens and closes the progress run of the export on every path out of it.
class ExportProgress {
 public:
  ExportProgress(uint16_t first, uint16_t last) {
    ProgressBegin("Exporting 3DD", false);
    ProgressBeginStep(first, last, nullptr);
  }
  ~ExportProgress() {
    ProgressEndStep();
    ProgressEnd();
  }
  ExportProgress(const ExportProgress&) = delete;
  ExportProgress& operator=(const ExportProgress&) = delete;
};

// The image file of stored slice s; an empty name when the series has none.
MFileName ImagePath(const MMaskExportSeries& series, uint32_t s) {
  if (s >= series.imageNames.size()) return MFileName();
  std::string path = series.directory.c_str();
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += series.imageNames[s].c_str();
  return MFileName(path.c_str());
}

// Opens the image file of slice s and reads its header and SLICE_POS → false when one fails.
bool OpenSlice(const MMaskExportSeries& series, uint32_t s, MImageFile& file, float& position) {
  const MFileName path = ImagePath(series, s);
  return !path.IsEmpty() && file.Open(path, MBinaryFile::ModeRead) &&
         file.ReadImageHeader() != MHeaderFile::kReadFailed &&
         file.GetFloat(MImageFile::kSlicePos, position);
}

// Reads the image of an opened image file into `slice`, rows × columns of the mask volume: the
// image's rows reversed when `flip`, the columns beyond its width 0 → false when the image
// cannot be read or has other rows or more columns.
bool ReadSliceImage(MImageFile& file, bool flip, uint16_t rows, uint16_t columns, MImage16& slice) {
  MCompressedImage image;
  if (!file.ReadImage(image)) return false;
  // Packed rows are reversed before they are expanded; a file of plain pixels has its plain
  // image already.
  if (image.GetCompression() == 1) {
    if (flip) image.FlipRows();
    if (!image.Expand()) return false;
  }
  MImage16* plain = image.GetPlain();
  if (plain == nullptr || plain->GetPixels() == nullptr) return false;
  if (image.GetCompression() != 1 && flip) plain->FlipRows();
  if (plain->GetRows() != rows || plain->GetColumns() > columns) return false;
  if (!slice.Allocate(rows, columns)) return false;
  const uint16_t* from = plain->GetPixels();
  uint16_t* to = slice.GetPixels();
  const uint32_t width = plain->GetColumns();
  for (uint32_t r = 0; r < rows; ++r) {
    std::copy(from + r * width, from + (r + 1) * width, to + r * columns);
    std::fill(to + r * columns + width, to + (r + 1) * columns, uint16_t(0));
  }
  slice.SetPixelsValid(true);
  return true;
}

// The tilt tables of the image volume, when they cover `slices` slices with their positions.
const MTiltTable* TiltTablesOf(MImageVolume* volume, uint16_t slices) {
  if (volume == nullptr) return nullptr;
  const MShared<MTiltTable>* body = volume->GetTiltTables().GetPtr();
  const MTiltTable* tables = body != nullptr ? &body->GetPayload() : nullptr;
  if (tables == nullptr || tables->sliceCount != slices || slices == 0 ||
      tables->untiltedPositions == nullptr || tables->correctedPositions == nullptr)
    return nullptr;
  return tables;
}

// The positions of the stored slices as the image volume holds them (the corrected ones while
// its tilt correction is applied). Without a volume holding a position for every slice, the
// images' SLICE_POS, which a volume is loaded with → false when an image file cannot be read.
bool SlicePositions(const MMaskExportSeries& series, const MImageVolume* volume, uint16_t slices,
                    std::vector<float>& positions) {
  positions.assign(slices, 0.0f);
  bool held = volume != nullptr;
  for (uint16_t s = 0; s < slices && held; ++s)
    held = volume->GetStoredSlicePosition(s, positions[s]);
  if (held) return true;
  for (uint16_t s = 0; s < slices; ++s) {
    MImageFile file;
    if (!OpenSlice(series, s, file, positions[s])) return false;
  }
  return true;
}

// The first slice whose position is not below `position`; the last one when all are below.
uint16_t SliceAtPosition(const std::vector<float>& positions, float position) {
  for (size_t s = 0; s < positions.size(); ++s)
    if (!(positions[s] < position)) return static_cast<uint16_t>(s);
  return static_cast<uint16_t>(positions.size() - 1);
}

}  // namespace

bool ExportTo3dd(MSegmentation& segmentation, uint16_t maskIndex, const MFileName& name,
                 MMaskExportSeries& series, uint8_t flip, const MLabelSet* labels,
                 uint8_t positionsOnly) {
  const uint32_t bit = segmentation.GetMaskBit(maskIndex);
  const MMask* mask = segmentation.GetMask(maskIndex);
  const MShared<MGeometryRecord>* geometryBody = series.geometry.GetPtr();
  if (bit == 0 || mask == nullptr || geometryBody == nullptr || segmentation.GetTiltState() != 0)
    return false;
  const MGeometryRecord& geometry = geometryBody->GetPayload();
  if (!OrientationIsUsable(geometry.orientation)) return false;
  char orientation[4];
  const bool rightHanded = MakeOrientation(orientation, geometry.orientation, flip);
  MShared<MImageVolume>* volumeBody = series.volume.GetPtr();
  MImageVolume* volume = volumeBody != nullptr ? &volumeBody->GetPayload() : nullptr;

  M3ddFile file;
  if (labels != nullptr && !MLabelFile::WriteLabels(file.GetLabels(), *labels, bit)) return false;
  uint16_t* box = file.GetBox();
  if (!segmentation.GetMaskBounds(box, bit)) return false;
  uint16_t zFrom = box[M3ddFile::kZFrom];
  uint16_t zTo = box[M3ddFile::kZTo];
  // The slices of the mask's labels are exported too, so that the conversion can engrave them.
  if (labels != nullptr && file.GetLabels().slotMask != 0) {
    std::vector<float> positions;
    if (!SlicePositions(series, volume, segmentation.GetZSize(), positions)) return false;
    float lowest = 0.0f;
    float highest = 0.0f;
    MLabelFile::ComputeLayerRange(file.GetLabels(), lowest, highest);
    zFrom = std::min(zFrom, SliceAtPosition(positions, lowest));
    zTo = std::max(zTo, SliceAtPosition(positions, highest));
  }
  if (zTo >= series.imageNames.size()) return false;
  box[M3ddFile::kZFrom] = 0;
  box[M3ddFile::kZTo] = static_cast<uint16_t>(zTo - zFrom);

  file.SetUShort(M3ddFile::kXSize, segmentation.GetXSize());
  file.SetUShort(M3ddFile::kYSize, segmentation.GetYSize());
  file.SetUShort(M3ddFile::kZSize, static_cast<uint16_t>(zTo - zFrom + 1));
  file.SetFloat(M3ddFile::kPixelSize, geometry.pixelSize);
  file.SetFloat(M3ddFile::kGantryTilt, geometry.gantryTilt);
  file.SetString(M3ddFile::kOrientation, orientation);
  file.SetUByte(M3ddFile::kRightHanded, rightHanded ? 1 : 0);
  file.SetString(M3ddFile::kPatientName, series.patientName.c_str());
  file.SetString(M3ddFile::kInstitute, series.institute.c_str());
  if (geometry.gantryTilt != 0.0f) {
    const MTiltTable* tables = TiltTablesOf(volume, segmentation.GetZSize());
    if (tables == nullptr) return false;
    const uint16_t kept = volume->GetTiltState() < 0 ? 0 : tables->sliceCount - 1;
    file.SetFloat(M3ddFile::kGtZBase, tables->untiltedPositions[kept]);
    file.SetFloat(M3ddFile::kGtYSize, static_cast<float>(tables->tiltedRows));
  }

  uint16_t low = mask->GetLow(0);
  uint16_t high = mask->GetHigh(0);
  if (high >= kHighestGrey) high = kNoUpperLevel;
  // A level of 0 cannot separate anything from the background, so every value moves up one.
  const bool raise = low == 0;
  if (raise) {
    low = 1;
    if (high != kNoUpperLevel) ++high;
  }

  if (!file.OpenWrite(name)) return false;
  ExportProgress progress(zFrom, zTo);
  const auto drop = [&file] {
    file.DiscardWrite();
    file.CloseFile();
    return false;
  };
  MImage16 slice;
  for (uint32_t s = zFrom; s <= zTo; ++s) {
    ProgressSetPosition(s);
    MImageFile image;
    float position = 0.0f;
    if (!OpenSlice(series, s, image, position)) return drop();
    const bool withImage = positionsOnly == 0;
    if (withImage || s == zFrom) {
      if (!ReadSliceImage(image, flip != 0, segmentation.GetYSize(), segmentation.GetXSize(),
                          slice))
        return drop();
    }
    if (withImage) {
      if (raise) AddToPixels(slice, 1);
      if (!MaskToGrey16(slice, segmentation, static_cast<uint16_t>(s), low, high, bit))
        return drop();
      SetImageBorder16(&slice, 0);
    }
    // A failed slice drops the file itself.
    if (!file.WriteSlice(slice, low, high, position, !withImage)) {
      file.CloseFile();
      return false;
    }
  }
  return file.CloseFile();
}
