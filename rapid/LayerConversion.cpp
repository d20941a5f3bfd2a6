// The layer conversion engine: one 3DD volume into one layer file (CLI, SLI, SLC, SSL, F&S) or
// IGES contour file, with its label file.
//
// The engine walks through the volume in steps of the layer thickness, interpolates an image
// at each layer height from a window of two (linear) or four (cubic) slices, traces its
// contours, filters, classifies and places them, and writes the layer with the stream
// functions of the format. Every file it makes (the output, the label file "l_<name>" beside
// it, the box STL "<output>.stl" of an SLI conversion) is written through a replacing file and
// put in place only once the whole conversion succeeded, so a conversion that stops leaves
// the files at those names as they were. Header lengths are measured in memory; IGES
// parameter text waits in anonymous temporary files.
#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/MProgress.h"
#include "cad/ContourIgesWriter.h"
#include "foundation/MFileName.h"
#include "foundation/MString.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "foundation/Point2i.h"
#include "imaging/MImage.h"
#include "platform/FileSystem.h"
#include "platform/ReplacingFile.h"
#include "rapid/LayerConversion.h"
#include "rapid/MLyrJob.h"
#include "slices/formats/CliFormat.h"
#include "slices/formats/CliStream.h"
#include "slices/contours/ContourOffsetting.h"
#include "slices/formats/FsStream.h"
#include "slices/hatching/HatchCrossings.h"
#include "slices/contours/LayerFilters.h"
#include "slices/LayerTransforms.h"
#include "slices/contours/MFixParams.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"
#include "slices/formats/SlcStream.h"
#include "slices/formats/SliStream.h"
#include "slices/SliceUnits.h"
#include "slices/formats/SslStream.h"
#include "surface/contours/LayerContours.h"
#include "surface/files/M3ddFile.h"
#include "surface/contours/SliceImageHelpers.h"
#include "surface/calculation/SliceInterpolation.h"

using vx::platform::ReplacingFile;

// --- Helpers --------------------------------------------------------------------------------

void SwapImageData(MImage& a, MImage& b) {
  const uint16_t rowsA = a.GetRows();
  const uint16_t columnsA = a.GetColumns();
  const uint16_t rowsB = b.GetRows();
  const uint16_t columnsB = b.GetColumns();
  void* pixelsA = a.Detach();
  void* pixelsB = b.Detach();
  if (pixelsB != nullptr) a.Attach(pixelsB, rowsB, columnsB);
  if (pixelsA != nullptr) b.Attach(pixelsA, rowsA, columnsA);
}

namespace {

constexpr int32_t kBoxFacets = 12;
constexpr long kBoxStlBytes = 84 + 50L * kBoxFacets;

bool WriteFloats(FILE* stream, std::initializer_list<float> values) {
  for (const float v : values) {
    if (std::fwrite(&v, 4, 1, stream) != 1) return false;
  }
  return true;
}

}  // namespace

bool WriteBoxStl(FILE* stream, float x0, float x1, float y0, float y1, float z0, float z1) {
  char header[80];
  std::memset(header, ' ', sizeof header);
  const uint32_t count = kBoxFacets;
  if (std::fwrite(header, 1, 80, stream) != 80 || std::fwrite(&count, 4, 1, stream) != 1) {
    return false;
  }
  struct Facet {
    float n[3];
    float v[9];
  };
  const Facet facets[kBoxFacets] = {
      {{0, 0, -1}, {x0, y0, z0, x0, y1, z0, x1, y0, z0}},
      {{0, 0, -1}, {x1, y0, z0, x0, y1, z0, x1, y1, z0}},
      {{0, 0, 1}, {x1, y0, z1, x0, y1, z1, x0, y0, z1}},
      {{0, 0, 1}, {x1, y0, z1, x1, y1, z1, x0, y1, z1}},
      {{-1, 0, 0}, {x0, y0, z0, x0, y1, z1, x0, y1, z0}},
      {{-1, 0, 0}, {x0, y0, z0, x0, y0, z1, x0, y1, z1}},
      {{1, 0, 0}, {x1, y0, z0, x1, y1, z0, x1, y1, z1}},
      {{1, 0, 0}, {x1, y0, z0, x1, y1, z1, x1, y0, z1}},
      {{0, -1, 0}, {x0, y0, z0, x1, y0, z0, x0, y0, z1}},
      {{0, -1, 0}, {x1, y0, z0, x1, y0, z1, x0, y0, z1}},
      {{0, 1, 0}, {x1, y1, z0, x0, y1, z0, x0, y1, z1}},
      {{0, 1, 0}, {x0, y1, z1, x1, y1, z1, x1, y1, z0}},
  };
  for (const Facet& f : facets) {
    const uint16_t attribute = 0;
    if (!WriteFloats(stream, {f.n[0], f.n[1], f.n[2]}) ||
        !WriteFloats(stream,
                     {f.v[0], f.v[1], f.v[2], f.v[3], f.v[4], f.v[5], f.v[6], f.v[7], f.v[8]}) ||
        std::fwrite(&attribute, 2, 1, stream) != 1) {
      return false;
    }
  }
  return std::fflush(stream) == 0;
}

bool IsBoxStl(const char* path) {
  FILE* file = vx::platform::OpenFile(path, "rb");
  if (file == nullptr) return false;
  unsigned char bytes[84];
  bool box = std::fread(bytes, 1, 84, file) == 84 && std::fseek(file, 0, SEEK_END) == 0 &&
             std::ftell(file) == kBoxStlBytes;
  if (box) {
    uint32_t count = 0;
    std::memcpy(&count, bytes + 80, 4);
    box = count == kBoxFacets;
  }
  std::fclose(file);
  return box;
}

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kPerDegree = 0.005555555555555556;  // 1 / 180
constexpr int32_t kLevel = 32767;
// Label contours are stored in 1/120 pixel; this gives internal units per pixel millimetre.
constexpr float kLabelScale = 83.333336f;
// A CLI header states at most this many layers.
constexpr int64_t kMaxCliLayers = 999999;

// The text a stream function writes into memory → false when it failed.
template <typename Write>
bool MeasureText(std::string& text, Write write) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  if (stream == nullptr) return false;
  const bool written = write(stream);
  const bool closed = std::fclose(stream) == 0;
  if (written && closed) text.assign(buffer, size);
  std::free(buffer);
  return written && closed;
}

// One output of the conversion: its replacing file and, for IGES, the writer and its
// parameter text.
struct OutputFile {
  MFileName name;
  ReplacingFile file;
  FsBlockCounters fs;
  ContourIgesWriter iges;
  FILE* parameters = nullptr;  // IGES parameter records, an anonymous temporary file

  ~OutputFile() {
    if (parameters != nullptr) std::fclose(parameters);
  }
  FILE* Stream() const { return file.Stream(); }
};

// One call of the engine.
class LayerConversion {
 public:
  LayerConversion(int32_t format, MLyrLayerConvParams& params) : format_(format), p_(params) {}
  ~LayerConversion();
  LayerConversion(const LayerConversion&) = delete;
  LayerConversion& operator=(const LayerConversion&) = delete;

  bool Run();

 private:
  bool CheckRecord();
  bool OpenVolume();
  bool Geometry();
  bool CreateFiles();
  // The steps of one format: its headers, one layer (labels into the label file when `labelsHere`)
  // and what it writes before the files are committed (null: nothing).
  struct FormatSteps {
    bool (LayerConversion::*writeHeaders)();
    bool (LayerConversion::*writeLayer)(bool labelsHere);
    bool (LayerConversion::*finish)();
  };
  static const FormatSteps kFormatSteps[6];

  bool WriteHeaders();
  bool SliHeaders();
  bool MeasuredHeaders();
  bool IgesHeaders();
  bool SslHeaders();
  bool FsHeaders();
  bool LayerLoop();
  bool AdvanceWindow(bool& exhausted);
  bool ReadWindowSlice(uint32_t index, MImage32& image);
  bool Interpolate();
  void PlaceLabelLayer();
  bool FilterAndPlace();
  bool WriteLayer();
  bool CliLayer(bool labelsHere);
  bool SliLayer(bool labelsHere);
  bool SlcLayer(bool labelsHere);
  bool SslLayer(bool labelsHere);
  bool FsLayer(bool labelsHere);
  bool IgesLayer(bool labelsHere);
  bool Finish();
  bool SliFinish();
  bool MeasuredFinish();
  bool IgesFinish();
  bool SslFinish();
  bool Fail(const char* message);
  // "Unable to write <path>", followed by ": <reason>" when the writer gave one → false.
  bool FailWrite(const OutputFile& file, const MString& reason = MString());
  // The part's output and the label file's (null without one).
  std::array<OutputFile*, 2> Files() { return {&out_, labelFile_ ? &label_ : nullptr}; }

  // The part's slice parameters for hatching: the colour spacings for a colour output.
  MSliceParams PartHatching() const;
  bool CollectTables(const MPolylineList& list, const MSliceParams& hatching);
  bool Prepare(MSliceLayer& layer);
  bool Labels() const { return labelFile_ || labelsInPart_; }

  const int32_t format_;
  const FormatSteps* steps_ = nullptr;  // kFormatSteps[format_], once CheckRecord accepted it
  MLyrLayerConvParams& p_;

  M3ddFile volume_;
  bool volumeOpen_ = false;
  OutputFile out_;
  OutputFile label_;
  ReplacingFile box_;
  bool labelFile_ = false;
  bool labelsInPart_ = false;
  bool progressOpen_ = false;

  // Geometry.
  double s_ = 1.0;
  float pixelMm_ = 0.0f;
  float p_mm_ = 0.0f;  // effective pixel size
  double imageHeight_ = 0.0;
  int32_t rightHanded_ = 0;
  int32_t first_ = 0;
  int32_t last_ = 0;
  int32_t d_ = 1;
  double theta_ = 0.0;
  double c_ = 1.0;
  double t_ = 0.0;
  float zFirst_ = 0.0f;
  float zLast_ = 0.0f;
  int32_t S_ = 10000;
  int32_t zEnd_ = 0;
  int32_t n_ = 1;
  int64_t xMin_ = 0, xMax_ = 0, yMin_ = 0, yMax_ = 0;
  int64_t M_ = 0;
  uint8_t F_ = 0;
  int32_t cx_ = 0, cy_ = 0, tx_ = 0, ty_ = 0;
  double sh_ = 0.0;
  double shStep_ = 0.0;

  // The window A, B, C, D and the interpolated image.
  MImage32 window_[4];
  MImage32& A() { return window_[0]; }
  MImage32& B() { return window_[1]; }
  MImage32& C() { return window_[2]; }
  MImage32& D() { return window_[3]; }
  int32_t i_ = 0;
  int32_t lastRead_ = 0;
  MImage16 image_;
  int32_t z_ = 0;

  // Layers and labels.
  MSliceLayer part_;
  MSliceLayer labelLayer_;
  MPolylineList savedLabels_;
  bool present_ = false;
  MSortedIntList xTable_;
  MSortedIntList yTable_;

  // The box of the written part layers and their count.
  int64_t boxMinX_ = INT32_MAX, boxMinY_ = INT32_MAX, boxMinZ_ = INT32_MAX;
  int64_t boxMaxX_ = INT32_MIN, boxMaxY_ = INT32_MIN, boxMaxZ_ = INT32_MIN;
  int64_t layersWritten_ = 0;
  int64_t headerLength_ = 0;
};

LayerConversion::~LayerConversion() {
  if (progressOpen_) ProgressEndStep();
  MSortedIntList::Free(&xTable_);
  MSortedIntList::Free(&yTable_);
  if (volumeOpen_) volume_.CloseFile();
}

bool LayerConversion::Fail(const char* message) {
  if (message != nullptr) WarningBox("%s", message);
  return false;
}

bool LayerConversion::FailWrite(const OutputFile& file, const MString& reason) {
  if (reason.GetLength() == 0)
    WarningBox("Unable to write %s", file.name.GetPath());
  else
    WarningBox("Unable to write %s: %s", file.name.GetPath(), reason.c_str());
  return false;
}

bool LayerConversion::Run() {
  return CheckRecord() && OpenVolume() && Geometry() && CreateFiles() && WriteHeaders() &&
         LayerLoop() && Finish();
}

// Values of the record that no conversion can be made with, refused before any file.
bool LayerConversion::CheckRecord() {
  if (format_ < MLyrJob::kCliFormat || format_ > MLyrJob::kIgesFormat) {
    return Fail("Unknown file format");
  }
  steps_ = &kFormatSteps[format_];
  if (p_.slice.sliceFileName.IsEmpty()) return Fail("The conversion has no output file.");
  if (p_.slice.layerThickness <= 0) {
    WarningBox("The layer thickness %f mm cannot be converted.",
               ToMillimetres(float(p_.slice.layerThickness)));
    return false;
  }
  if (p_.slice.resolution == 0) return Fail("The slice resolution 0 cannot be converted.");
  if (p_.scale <= 0) {
    WarningBox("The scale %f cannot be converted.", p_.scale * 0.0001);
    return false;
  }
  if (p_.xyStep == 0 || p_.xyStep > 255) {
    WarningBox("The pixel step %u cannot be converted.", unsigned(p_.xyStep));
    return false;
  }
  return true;
}

bool LayerConversion::OpenVolume() {
  volume_.SetReadLabels(true);
  if (!volume_.OpenRead(p_.inputFile)) return false;
  volumeOpen_ = true;
  uint16_t slices = 0;
  uint16_t rows = 0;
  uint8_t rightHanded = 0;
  volume_.GetUShort(M3ddFile::kZSize, slices);
  volume_.GetUShort(M3ddFile::kYSize, rows);
  volume_.GetUByte(M3ddFile::kRightHanded, rightHanded);
  if (!volume_.GetFloat(M3ddFile::kPixelSize, pixelMm_) ||
      !(pixelMm_ > 0.0f && std::isfinite(pixelMm_))) {
    WarningBox("The 3D File %s has no usable pixel size.", p_.inputFile.GetPath());
    return false;
  }
  const uint16_t* box = volume_.GetBox();
  if (slices == 0 || box[M3ddFile::kZFrom] >= slices) {
    WarningBox("The 3D File %s holds no slices.", p_.inputFile.GetPath());
    return false;
  }
  if (p_.firstSliceIndex >= slices) {
    WarningBox("The 3D File %s has no slice %u.", p_.inputFile.GetPath(),
               unsigned(p_.firstSliceIndex));
    return false;
  }
  rightHanded_ = rightHanded == 1 ? 1 : 0;
  imageHeight_ = double(rows) * pixelMm_;
  const bool hasLabels = volume_.GetLabels().slotMask != 0;
  labelFile_ = hasLabels && (p_.labelMode == 1 || p_.labelMode == 3);
  labelsInPart_ = hasLabels && (p_.labelMode == 2 || p_.labelMode == 3);
  return true;
}

bool LayerConversion::Geometry() {
  const uint16_t* box = volume_.GetBox();
  uint16_t slices = 0;
  volume_.GetUShort(M3ddFile::kZSize, slices);
  p_.pixelSize = FromMillimetres(pixelMm_);
  s_ = p_.scale * 0.0001;
  p_mm_ = float(s_ * pixelMm_ * p_.xyStep);
  first_ = p_.firstSliceIndex;
  last_ = IntMin(p_.lastSliceIndex, slices - 1);
  const int32_t lastData = IntMin(box[M3ddFile::kZTo], slices - 1);
  const int32_t firstData = box[M3ddFile::kZFrom];
  if (first_ <= last_) {
    last_ = IntMin(last_, lastData);
    if (last_ < first_) last_ = first_;
    d_ = 1;
    theta_ = -p_.tilt * 0.0001;
  } else {
    last_ = IntMax(last_, firstData);
    if (last_ > first_) last_ = first_;
    d_ = -1;
    theta_ = p_.tilt * 0.0001;
  }
  F_ = static_cast<uint8_t>(last_ <= first_ ? rightHanded_ : 1 - rightHanded_);
  p_.slice.flipY = F_;
  p_.slice2.flipY = F_;

  zLast_ = volume_.GetSlicePosition(uint32_t(last_));
  if (zLast_ == M3ddFile::kNoSlice) return false;
  if (!ReadWindowSlice(uint32_t(first_), C())) return false;
  zFirst_ = volume_.GetSlicePosition(uint32_t(first_));
  lastRead_ = first_;

  S_ = zLast_ > zFirst_ ? 10000 : -10000;
  const double span = (double(zLast_) - zFirst_) * s_ * S_ + p_.zBase;
  if (!(std::fabs(span) < 2.0e9)) return Fail("The volume's height range cannot be converted.");
  zEnd_ = TruncateToInt(span);
  n_ = std::abs(last_ - first_) + 1;
  z_ = p_.zBase;
  C().SetPositionTag(static_cast<uint32_t>(p_.zBase));
  i_ = 0;

  const int64_t unit = FromMillimetres(p_mm_);
  xMin_ = unit * (box[M3ddFile::kXFrom] / p_.xyStep);
  xMax_ = unit * (box[M3ddFile::kXTo] / p_.xyStep);
  yMin_ = unit * (box[M3ddFile::kYFrom] / p_.xyStep);
  yMax_ = unit * (box[M3ddFile::kYTo] / p_.xyStep);
  M_ = 65535LL * 10000 / p_.slice.resolution;

  if (theta_ != 0.0) {
    c_ = std::cos(theta_ * kPi * kPerDegree);
    t_ = std::tan(theta_ * kPi * kPerDegree);
    const double h = ToMillimetres(float(zEnd_ - p_.zBase));
    const int64_t e = FromMillimetres(float(t_ * h));
    if (F_ != 0) {
      if (theta_ > 0) yMin_ -= e;
      if (theta_ < 0) yMax_ -= e;
    } else {
      if (theta_ > 0) yMax_ += e;
      if (theta_ < 0) yMin_ += e;
    }
    sh_ = t_ * ToMillimetres(float(p_.zBase));
    shStep_ = t_ * ToMillimetres(float(p_.slice.layerThickness));
    zEnd_ = TruncateToInt(p_.zBase + (double(zEnd_) - p_.zBase) * c_);
  }

  if ((format_ == MLyrJob::kCliFormat || format_ == MLyrJob::kSliFormat) &&
      yMax_ + 10LL * p_.slice.resolution - yMin_ > M_) {
    return Fail("Data extents could be too large");
  }
  if (format_ == MLyrJob::kCliFormat) {
    const int64_t layers =
        (int64_t(zEnd_) - p_.zBase + p_.slice.layerThickness - 1) / p_.slice.layerThickness;
    if (layers > kMaxCliLayers) {
      WarningBox("The conversion would give %lld layers; a CLI file holds at most %lld.",
                 static_cast<long long>(layers), static_cast<long long>(kMaxCliLayers));
      return false;
    }
  }
  if (format_ == MLyrJob::kIgesFormat) {
    cx_ = 0;
    cy_ = TruncateToInt(imageHeight_ * 5000);
    tx_ = ty_ = 0;
  } else {
    cx_ = p_.centreX;
    cy_ = p_.centreY;
    tx_ = p_.offsetX;
    ty_ = p_.offsetY;
  }
  return true;
}

bool LayerConversion::ReadWindowSlice(uint32_t index, MImage32& image) {
  const float position = volume_.ReadSlice(index, image);
  if (position == M3ddFile::kNoSlice) return false;
  if (p_.xyStep != 1 && !SubsampleImage(&image, &image, static_cast<uint8_t>(p_.xyStep))) {
    return Fail("Out of memory");
  }
  double k = (double(position) - zFirst_) * s_ * S_ + p_.zBase;
  if (theta_ != 0.0) k = p_.zBase + (std::trunc(k) - p_.zBase) * c_;
  image.SetPositionTag(static_cast<uint32_t>(TruncateSaturated(k)));
  return true;
}

bool LayerConversion::CreateFiles() {
  out_.name = p_.slice.sliceFileName;
  if (!out_.file.Open(out_.name.GetPath(), true)) {
    WarningBox("Unable to open %s", out_.name.GetPath());
    return false;
  }
  if (labelFile_) {
    label_.name = out_.name;
    const std::string name = std::string("l_") + out_.name.GetName();
    label_.name.SetName(name.c_str(), 256);
    if (!label_.file.Open(label_.name.GetPath(), true)) {
      WarningBox("Unable to create label-file %s", label_.name.GetPath());
      return false;
    }
  }
  return true;
}

MSliceParams LayerConversion::PartHatching() const {
  MSliceParams hatching(p_.slice);
  if (p_.useColourHatch == 1 && p_.colourHatchX != 0 && p_.colourHatchY != 0) {
    hatching.hatchSpacingX = p_.colourHatchX;
    hatching.hatchSpacingY = p_.colourHatchY;
  }
  return hatching;
}

// The steps of each layer format, indexed by its code (MLyrJob::kCliFormat .. kIgesFormat): the
// one place where the conversion chooses by format.
const LayerConversion::FormatSteps LayerConversion::kFormatSteps[6] = {
    {&LayerConversion::MeasuredHeaders, &LayerConversion::CliLayer,
     &LayerConversion::MeasuredFinish},
    {&LayerConversion::SliHeaders, &LayerConversion::SliLayer,
     &LayerConversion::SliFinish},
    {&LayerConversion::MeasuredHeaders, &LayerConversion::SlcLayer,
     &LayerConversion::MeasuredFinish},
    {&LayerConversion::SslHeaders, &LayerConversion::SslLayer,
     &LayerConversion::SslFinish},
    {&LayerConversion::FsHeaders, &LayerConversion::FsLayer, nullptr},
    {&LayerConversion::IgesHeaders, &LayerConversion::IgesLayer,
     &LayerConversion::IgesFinish},
};

bool LayerConversion::WriteHeaders() { return (this->*steps_->writeHeaders)(); }

bool LayerConversion::SliHeaders() {
  const MSliceParams hatching = PartHatching();
  for (OutputFile* file : Files()) {
    if (file == nullptr) continue;
    MString error;
    if (!WriteSliHeader(hatching, file->Stream(), &error)) return FailWrite(*file, error);
  }
  return true;
}

// CLI and SLC: spaces as long as the header of an empty part, overwritten by the real header
// when the box and layer count are known (MeasuredFinish).
bool LayerConversion::MeasuredHeaders() {
  std::string header;
  const bool measured =
      format_ == MLyrJob::kCliFormat
          ? MeasureText(
                header,
                [&](FILE* s) { return WriteCliHeader(s, p_.slice, 0, 0, 0, 0, 0, 0, 0); })
          : MeasureText(header, [&](FILE* s) {
              return WriteSlcHeader(s, 0, 0, 0, 0, 0, 0, 0, 0, 10000.0f);
            });
  if (!measured) return Fail("Unable to create temporary file");
  headerLength_ = int64_t(header.size());
  const std::string spaces(header.size(), ' ');
  for (OutputFile* file : Files()) {
    if (file == nullptr) continue;
    if (std::fwrite(spaces.data(), 1, spaces.size(), file->Stream()) != spaces.size()) {
      return FailWrite(*file);
    }
  }
  return true;
}

bool LayerConversion::IgesHeaders() {
  for (OutputFile* file : Files()) {
    if (file == nullptr) continue;
    file->parameters = std::tmpfile();
    if (file->parameters == nullptr) return Fail("Unable to create temporary file");
    if (!file->iges.Open()) return Fail(file->iges.ErrorText());
  }
  return true;
}

bool LayerConversion::SslHeaders() {
  for (OutputFile* file : Files()) {
    if (file == nullptr) continue;
    if (!WriteSslHeader(file->Stream(), file->name.GetPath())) return FailWrite(*file);
  }
  return true;
}

bool LayerConversion::FsHeaders() {
  p_.slice.resolution = 40;
  p_.slice.alternateSupportHatching = 1;
  p_.slice.flag6 = 1;
  return true;
}

bool LayerConversion::LayerLoop() {
  ProgressBeginStep(p_.zBase, zEnd_, "Converting %s", out_.name.GetPath());
  progressOpen_ = true;
  while (z_ < zEnd_) {
    ProgressSetPosition(z_);
    bool exhausted = false;
    if (!AdvanceWindow(exhausted)) return false;
    if (exhausted) break;
    if (!Interpolate()) return false;
    if (Labels()) PlaceLabelLayer();

    bool memoryFailed = false;
    const int32_t found = TraceLayerContours(part_, image_, kLevel, p_mm_, &memoryFailed);
    if (memoryFailed) return Fail("Out of memory");
    if (found > 0) {
      if (!FilterAndPlace() || !WriteLayer()) return false;
    }
    part_.Clear();
    image_.Free();
    sh_ += shStep_;
    z_ += p_.slice.layerThickness;
  }
  ProgressEndStep();
  progressOpen_ = false;
  for (MImage32& image : window_) image.Free();
  volume_.CloseFile();
  volumeOpen_ = false;
  return true;
}

// Moves the window until C lies above z. `exhausted` when the volume has no slice left for it
// (slice positions that do not grow in build order): the conversion ends there.
bool LayerConversion::AdvanceWindow(bool& exhausted) {
  const bool cubic = p_.interpolation == 1;
  while (z_ >= int32_t(C().GetPositionTag())) {
    if (i_ + 1 >= n_) {
      exhausted = true;
      return true;
    }
    ++i_;
    const uint32_t next = uint32_t(lastRead_ + d_);
    auto swapImages = [](MImage32& a, MImage32& b) {
      SwapImageData(a, b);
      const uint32_t tag = a.GetPositionTag();
      a.SetPositionTag(b.GetPositionTag());
      b.SetPositionTag(tag);
    };
    if (!cubic || i_ == 1) {
      swapImages(B(), C());
      C().Free();
      if (!ReadWindowSlice(next, C())) return false;
      lastRead_ = int32_t(next);
    } else if (i_ == n_ - 1) {
      A().Free();
      swapImages(B(), C());
      if (i_ == 2) {
        C().Free();
        if (!ReadWindowSlice(next, C())) return false;
        lastRead_ = int32_t(next);
      } else {
        swapImages(C(), D());
        D().Free();
      }
      if (z_ >= int32_t(C().GetPositionTag())) {
        InfoBox("Moving last slice to avoid Extrapolation !");
        C().SetPositionTag(static_cast<uint32_t>(z_));
        return true;
      }
    } else if (i_ == 2) {
      swapImages(A(), B());
      swapImages(B(), C());
      C().Free();
      if (!ReadWindowSlice(next, C())) return false;
      if (!ReadWindowSlice(uint32_t(int32_t(next) + d_), D())) return false;
      lastRead_ = int32_t(next) + d_;
    } else {
      swapImages(A(), B());
      swapImages(B(), C());
      swapImages(C(), D());
      D().Free();
      if (!ReadWindowSlice(next, D())) return false;
      lastRead_ = int32_t(next);
    }
  }
  return true;
}

bool LayerConversion::Interpolate() {
  image_.SetPositionTag(static_cast<uint32_t>(z_));
  bool made = false;
  if (p_.interpolation == 1 && i_ != 1 && i_ != n_ - 1) {
    made = InterpolateSliceImage(&image_, A(), B(), C(), D());
  } else {
    made = InterpolateSliceImages(B(), C(), &image_);
  }
  // Two slices at one height give no image: the layer has no contour.
  if (!made) image_.Free();
  image_.SetPositionTag(static_cast<uint32_t>(z_));
  return true;
}

// The label contours of the layer at z: the labels that cover the layer's position in the
// volume, engraved into the interpolated image and, as contours, placed like the part.
void LayerConversion::PlaceLabelLayer() {
  const double q = zFirst_ + (double(z_) - p_.zBase) / (s_ * c_ * S_);
  MLabelPlacement& placement = volume_.GetLabelPlacement();
  bool changed = false;
  const bool placed = placement.PlaceLabels(volume_.GetLabels(), float(q), changed);
  present_ = false;
  labelLayer_.Clear();
  savedLabels_.Init();
  labelLayer_.z = z_;
  if (!placed) return;
  if (placement.GetLabelImage() != nullptr) CombineImages(&image_, placement.GetLabelImage());

  const MLabelSet& set = volume_.GetLabels();
  for (int32_t slot = 0; slot < kLabelSlots; ++slot) {
    if ((set.slotMask & (1u << slot)) == 0 || placement.GetFailureCount(slot) != 0) continue;
    const MLabelFont& label = set.labels[slot];
    const bool covers = d_ > 0 ? label.zBottom + p_.labelMargin <= q && q <= label.zTop
                               : label.zBottom <= q && q <= label.zTop - p_.labelMargin;
    if (!covers) continue;
    MPolylineList text;
    if (!text.Copy(label.textLayer.polylines)) continue;
    text.UpdateBox();
    if ((label.mirrored ^ F_ ^ (d_ < 0 ? 1 : 0)) == 1) {
      if (label.angle == 90 || label.angle == 270) {
        MirrorY(text, (text.box.maxY + text.box.minY) / 2);
      } else {
        MirrorX(text, (text.box.maxX + text.box.minX) / 2);
      }
      text.UpdateBox();
    }
    labelLayer_.polylines.TakeAll(text);
  }
  if (labelLayer_.polylines.count == 0) return;
  MPolylineList& list = labelLayer_.polylines;
  Scale(list, p_mm_ * kLabelScale, p_mm_ * kLabelScale, 0, 0);
  if (F_ != 0) MirrorY(list, cy_);
  Translate(list, tx_, ty_);
  list.ComputeOrientations();
  list.UpdateBox();
  const int32_t shift = FromMillimetres(float(sh_));
  Translate(list, 0, F_ != 0 ? -shift : shift);
  labelLayer_.UpdateBox();
  present_ = savedLabels_.Copy(list);
}

bool LayerConversion::FilterAndPlace() {
  MPolylineList& list = part_.polylines;
  auto classify = [&]() {
    if (!list.ClassifyContours()) return false;
    list.ComputeOrientations();
    return true;
  };
  if (p_.filterOn == 1) {
    RemoveDuplicatePoints(list, 3);
    if (!classify()) return Fail("Out of memory");
    RemoveShorterThan(list, FromMillimetres(p_.filterMinInner), true);
    for (int pass = 0; pass < 2; ++pass) {
      RemoveDuplicatePoints(list, 3);
      if (!classify()) return Fail("Out of memory");
      RemoveShorterThan(list, FromMillimetres(p_.filterMinAll), false);
    }
    RemoveDuplicatePoints(list, 3);
    if (!classify()) return Fail("Out of memory");
    FixParams().filterStatus = kFilterFurther;
    if (!OffsetLayerForConversion(list, 0)) return Fail("Out of memory");
    RemoveDuplicatePoints(list, 3);
  }
  if (!classify()) return Fail("Out of memory");

  if (p_.slice.flag1 != 0) {
    p_.slice.hatchOffsetX = p_.slice.hatchOffsetX != 0 ? 0 : p_.slice.hatchSpacingX / 2;
    p_.slice.hatchOffsetY = p_.slice.hatchOffsetY != 0 ? 0 : p_.slice.hatchSpacingY / 2;
  }
  if (F_ != 0) MirrorY(part_, Point2i(cx_, cy_));
  const int32_t shift = FromMillimetres(float(sh_));
  Translate(part_, tx_, F_ != 0 ? ty_ - shift : ty_ + shift);

  if (labelsInPart_ && present_) {
    MPolylineList copy;
    if (!copy.Copy(labelLayer_.polylines)) return Fail("Out of memory");
    list.TakeAll(copy);
    list.ComputeOrientations();
  }
  part_.UpdateBox();

  if (format_ == MLyrJob::kCliFormat || format_ == MLyrJob::kSliFormat) {
    const MSliceBox& b = part_.box;
    if (b.maxX > M_ || b.minX < 0 || b.maxY > M_ || b.minY < 0) {
      const uint32_t r = p_.slice.resolution;
      const long x0 = long(InternalToFileUnits(b.minX, r));
      const long y0 = long(InternalToFileUnits(b.minY, r));
      const long x1 = long(InternalToFileUnits(b.maxX, r));
      const long y1 = long(InternalToFileUnits(b.maxY, r));
      if (format_ == MLyrJob::kCliFormat) {
        WarningBox(
            "Slice coordinates out of range\nCOORD : [%6ld,%6ld] -> [%6ld,%6ld]\nUse a "
            "different slice resolution",
            x0, y0, x1, y1);
      } else {
        WarningBox(
            "Slice coordinates out of range\nAt : %ld - %ld, COORD : [%6ld,%6ld] -> "
            "[%6ld,%6ld]\nUse a different slice resolution",
            long(i_), long(i_ + 1), x0, y0, x1, y1);
      }
      return false;
    }
  }
  return true;
}

bool LayerConversion::Prepare(MSliceLayer& layer) {
  RemoveDuplicatePoints(layer.polylines, 2);
  RemoveSmall(layer.polylines, 3, false);
  return layer.polylines.ClassifyAlongX() || Fail("Out of memory");
}

bool LayerConversion::CollectTables(const MPolylineList& list, const MSliceParams& hatching) {
  const MHatchGrid x{hatching.hatchSpacingX, hatching.hatchOffsetX, false};
  const MHatchGrid y{hatching.hatchSpacingY, hatching.hatchOffsetY, false};
  if (!CollectHatchCrossingsX(list, &xTable_, x, nullptr) ||
      !CollectHatchCrossingsY(list, &yTable_, y, nullptr)) {
    return Fail("Out of memory");
  }
  return true;
}

bool LayerConversion::WriteLayer() {
  const bool labelsHere = labelFile_ && present_;
  labelLayer_.z = z_;
  if (!(this->*steps_->writeLayer)(labelsHere)) return false;
  MSortedIntList::Free(&xTable_);
  MSortedIntList::Free(&yTable_);
  ++layersWritten_;
  part_.UpdateBox();
  boxMinX_ = std::min<int64_t>(boxMinX_, part_.box.minX);
  boxMinY_ = std::min<int64_t>(boxMinY_, part_.box.minY);
  boxMaxX_ = std::max<int64_t>(boxMaxX_, part_.box.maxX);
  boxMaxY_ = std::max<int64_t>(boxMaxY_, part_.box.maxY);
  boxMinZ_ = std::min<int64_t>(boxMinZ_, z_);
  boxMaxZ_ = std::max<int64_t>(boxMaxZ_, z_);
  return true;
}

bool LayerConversion::CliLayer(bool labelsHere) {
  if (!Prepare(part_)) return false;
  if (!WriteCliLayer(part_, out_.Stream(), p_.slice)) return FailWrite(out_);
  if (labelsHere && !WriteCliLayer(labelLayer_, label_.Stream(), p_.slice)) {
    return FailWrite(label_);
  }
  return true;
}

bool LayerConversion::SliLayer(bool labelsHere) {
  MString error;
  if (!CollectTables(part_.polylines, PartHatching())) return false;
  if (!WriteSliLayerStart(part_, out_.Stream(), p_.slice, &error) ||
      !WriteSliLayer(&xTable_, &yTable_, out_.Stream(), p_.slice, &error)) {
    return FailWrite(out_, error);
  }
  if (labelsHere) {
    MSliceParams colour(p_.slice);
    colour.hatchSpacingX = p_.colourHatchX;
    colour.hatchSpacingY = p_.colourHatchY;
    if (!CollectTables(labelLayer_.polylines, colour)) return false;
    if (!WriteSliLayerStart(labelLayer_, label_.Stream(), p_.slice, &error) ||
        !WriteSliLayer(&xTable_, &yTable_, label_.Stream(), p_.slice, &error)) {
      return FailWrite(label_, error);
    }
  }
  return true;
}

bool LayerConversion::SlcLayer(bool) {
  if (!Prepare(part_)) return false;
  if (!WriteSlcLayer(out_.Stream(), part_, p_.slice)) return FailWrite(out_);
  if (labelFile_) {
    if (!present_) labelLayer_.Clear();
    labelLayer_.z = z_;
    if (!WriteSlcLayer(label_.Stream(), labelLayer_, p_.slice)) return FailWrite(label_);
  }
  return true;
}

bool LayerConversion::SslLayer(bool labelsHere) {
  if (!Prepare(part_)) return false;
  if (!WriteSslLayer(out_.Stream(), part_, p_.slice)) return FailWrite(out_);
  if (labelsHere && !WriteSslLayer(label_.Stream(), labelLayer_, p_.slice)) {
    return FailWrite(label_);
  }
  return true;
}

bool LayerConversion::FsLayer(bool labelsHere) {
  MString error;
  if (!Prepare(part_)) return false;
  const MSliceParams hatching = PartHatching();
  if (!WriteFsHeader(out_.fs, out_.Stream(), part_, p_.slice, &error)) {
    return FailWrite(out_, error);
  }
  if (hatching.hatchSpacingX != 0 || hatching.hatchSpacingY != 0) {
    if (!CollectTables(part_.polylines, hatching)) return false;
    if (!WriteFsLayer(out_.fs, &xTable_, &yTable_, out_.Stream(), p_.slice, &error)) {
      return FailWrite(out_, error);
    }
  }
  if (!WriteFsEnd(out_.fs, out_.Stream(), &error)) return FailWrite(out_, error);
  if (labelsHere && labelLayer_.polylines.count > 0) {
    labelLayer_.UpdateBox();
    labelLayer_.polylines.ComputeOrientations();
    if (!Prepare(labelLayer_)) return false;
    if (!WriteFsHeader(label_.fs, label_.Stream(), labelLayer_, p_.slice, &error)) {
      return FailWrite(label_, error);
    }
    if (p_.colourHatchX != 0 || p_.colourHatchY != 0) {
      MSliceParams colour(p_.slice);
      colour.hatchSpacingX = p_.colourHatchX;
      colour.hatchSpacingY = p_.colourHatchY;
      if (!CollectTables(labelLayer_.polylines, colour)) return false;
      if (!WriteFsLayer(label_.fs, &xTable_, &yTable_, label_.Stream(), colour, &error)) {
        return FailWrite(label_, error);
      }
    }
    if (!WriteFsEnd(label_.fs, label_.Stream(), &error)) return FailWrite(label_, error);
  }
  return true;
}

bool LayerConversion::IgesLayer(bool labelsHere) {
  RemoveFlatPoints(part_.polylines, 0, 180);
  RemoveClosePoints(part_.polylines, 0);
  if (!Prepare(part_)) return false;
  if (!out_.iges.WriteCopiousData(out_.parameters, part_)) return Fail(out_.iges.ErrorText());
  if (labelsHere) {
    if (!labelLayer_.polylines.ClassifyContours()) return Fail("Out of memory");
    labelLayer_.polylines.ComputeOrientations();
    if (!label_.iges.WriteCopiousData(label_.parameters, labelLayer_)) {
      return Fail(label_.iges.ErrorText());
    }
  }
  return true;
}

bool LayerConversion::Finish() {
  if (steps_->finish != nullptr && !(this->*steps_->finish)()) return false;
  for (OutputFile* file : Files()) {
    if (file == nullptr) continue;
    if (!file->file.Commit()) {
      WarningBox("Unable to write %s: %s", file->name.GetPath(), file->file.SystemError());
      return false;
    }
  }
  if (box_.IsOpen() && !box_.Commit()) {
    WarningBox("Unable to write the box STL beside %s: %s", out_.name.GetPath(),
               box_.SystemError());
    return false;
  }
  return true;
}

bool LayerConversion::SliFinish() {
  MFileName boxName(out_.name);
  boxName.SetExtension(".stl", 256);
  if (boxName.Exists() && !IsBoxStl(boxName.GetPath())) {
    WarningBox("%s is not the box of a layer file and is kept as it is.", boxName.GetPath());
    return true;
  }
  if (!box_.Open(boxName.GetPath(), true) ||
      !WriteBoxStl(box_.Stream(), int32_t(boxMinX_) * 0.0001f, int32_t(boxMaxX_) * 0.0001f,
                   int32_t(boxMinY_) * 0.0001f, int32_t(boxMaxY_) * 0.0001f,
                   int32_t(boxMinZ_) * 0.0001f, int32_t(boxMaxZ_) * 0.0001f)) {
    WarningBox("Unable to write %s", boxName.GetPath());
    return false;
  }
  return true;
}

// CLI and SLC: the header with the box and layer count over the spaces of MeasuredHeaders
// (it must be as long), after SLC's end record.
bool LayerConversion::MeasuredFinish() {
  const int32_t minX = int32_t(boxMinX_), minY = int32_t(boxMinY_), minZ = int32_t(boxMinZ_);
  const int32_t maxX = int32_t(boxMaxX_), maxY = int32_t(boxMaxY_), maxZ = int32_t(boxMaxZ_);
  std::string header;
  const bool made =
      format_ == MLyrJob::kCliFormat
          ? MeasureText(header,
                        [&](FILE* s) {
                          return WriteCliHeader(s, p_.slice, int32_t(layersWritten_), minX, minY,
                                                minZ, maxX, maxY, maxZ);
                        })
          : MeasureText(header, [&](FILE* s) {
              return WriteSlcHeader(s, float(maxX), float(minX), float(maxY), float(minY),
                                    float(maxZ), float(minZ), float(minZ),
                                    float(p_.slice.layerThickness), 10000.0f);
            });
  if (!made || int64_t(header.size()) != headerLength_) {
    return Fail("The layer file's header cannot be completed.");
  }
  for (OutputFile* file : Files()) {
    if (file == nullptr) continue;
    if (format_ == MLyrJob::kSlcFormat) {
      MSliceLayer& layer = file == &out_ ? part_ : labelLayer_;
      layer.z = z_;
      if (!WriteSlcEnd(layer, file->Stream(), 10000.0f)) return FailWrite(*file);
    }
    if (std::fseek(file->Stream(), 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), file->Stream()) != header.size()) {
      return FailWrite(*file);
    }
  }
  return true;
}

bool LayerConversion::IgesFinish() {
  for (OutputFile* file : Files()) {
    if (file == nullptr) continue;
    FILE* stream = file->Stream();
    if (!file->iges.WriteGlobalSection(stream, file->name.GetPath()) ||
        !file->iges.AppendDirectoryEntries(stream)) {
      return Fail(file->iges.ErrorText());
    }
    if (std::fflush(file->parameters) != 0 || std::fseek(file->parameters, 0, SEEK_SET) != 0) {
      return Fail("Unable to open temporary file");
    }
    std::string block(512000, '\0');
    size_t got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), file->parameters)) > 0) {
      if (std::fwrite(block.data(), 1, got, stream) != got) return FailWrite(*file);
    }
    if (std::ferror(file->parameters)) return Fail("Unable to open temporary file");
    if (!file->iges.WriteTerminate(stream)) return Fail(file->iges.ErrorText());
  }
  return true;
}

bool LayerConversion::SslFinish() {
  for (OutputFile* file : Files()) {
    if (file == nullptr) continue;
    if (std::fputs("END\n", file->Stream()) == EOF) return FailWrite(*file);
  }
  return true;
}

}  // namespace

bool ConvertLayerFile(int32_t format, MLyrLayerConvParams& params) {
  LayerConversion conversion(format, params);
  return conversion.Run();
}
