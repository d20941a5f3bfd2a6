// The runs of the conversion jobs: each input prepared in the job's record and handed to the
// layer engine (MLyrJob::ConvertLayers) or to the surface calculation (MLyrMeshJob::
// BuildSurface).
#include <cmath>
#include <string>
#include <vector>

#include "app/MProgress.h"
#include "foundation/MFileName.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "rapid/JobFileStream.h"
#include "rapid/MLyrJob.h"
#include "rapid/MLyrMeshJob.h"
#include "rapid/SliceTable.h"
#include "slices/contours/MFixParams.h"
#include "slices/SliceUnits.h"
#include "surface/files/M3ddFile.h"
#include "surface/files/VrmlExport.h"

namespace {

// What a run reads of an input volume's header.
struct InputVolume {
  float pixelSize = 0.0f;
  float tilt = 0.0f;
  std::vector<float> table;
};

// Opens the volume, reads its pixel size, tilt and slice table → false, reported, when it
// cannot be opened or has no pixel size or no slices.
bool ReadInputVolume(const MFileName& name, InputVolume& volume) {
  M3ddFile file;
  if (!file.OpenRead(name)) return false;
  file.GetFloat(M3ddFile::kGantryTilt, volume.tilt);
  if (!file.GetFloat(M3ddFile::kPixelSize, volume.pixelSize) ||
      !(volume.pixelSize > 0.0f && std::isfinite(volume.pixelSize))) {
    file.CloseFile();
    WarningBox("The 3D File %s has no usable pixel size.", name.GetPath());
    return false;
  }
  if (!ReadSliceTable(file, volume.table)) {
    file.CloseFile();
    WarningBox("The 3D File %s holds no slices.", name.GetPath());
    return false;
  }
  file.CloseFile();
  return true;
}

// `name` with its extension replaced.
MFileName WithExtension(const MFileName& name, const char* extension) {
  MFileName result(name);
  result.SetExtension(extension, 256);
  return result;
}

// The contour fixer values a filtered conversion changes, put back when it ends.
class FilterSettings {
 public:
  FilterSettings(float contraction, float outOfLine)
      : status_(FixParams().filterStatus),
        first_(FixParams().further[0]),
        second_(FixParams().further[1]) {
    FixParams().filterStatus = kFilterFurther;
    FixParams().further[0] = contraction;
    FixParams().further[1] = outOfLine;
  }
  ~FilterSettings() {
    FixParams().filterStatus = status_;
    FixParams().further[0] = first_;
    FixParams().further[1] = second_;
  }
  FilterSettings(const FilterSettings&) = delete;
  FilterSettings& operator=(const FilterSettings&) = delete;

 private:
  uint16_t status_;
  float first_;
  float second_;
};

}  // namespace

std::vector<std::string> MLyrJob::OutputsWith(const char* extension) const {
  std::vector<std::string> files;
  for (const MFileName& output : outputs)
    files.emplace_back(WithExtension(output, extension).GetPath());
  return files;
}

std::vector<std::string> MLyrSliJob::OutputFiles() const {
  std::vector<std::string> files;
  for (const MFileName& output : outputs) {
    files.emplace_back(WithExtension(output, ".sli").GetPath());
    files.emplace_back(WithExtension(output, ".stl").GetPath());
  }
  return files;
}

std::vector<std::string> MLyrMeshJob::OutputFiles() const {
  std::vector<std::string> files;
  for (const MFileName& output : outputs) {
    files.emplace_back(WithExtension(output, ".stl").GetPath());
    if (params.outputType == 1) files.emplace_back(WithExtension(output, ".wrl").GetPath());
  }
  return files;
}

bool MLyrJob::RunFormat(Format format, const char* progressText, const char* extension) {
  const double h = params.zBase * 0.0001;
  ProgressBegin(progressText, false);
  bool allConverted = true;
  for (size_t i = 0; i < inputs.size(); ++i) {
    params.inputFile = inputs[i];
    params.slice.sliceFileName =
        i < outputs.size() ? WithExtension(outputs[i], extension) : MFileName();
    params.slice.layerThickness = params.layerThickness;
    params.useColourHatch = i < colourFlags.size() && colourFlags[i] == 1 ? 1 : 0;

    InputVolume volume;
    if (params.slice.sliceFileName.IsEmpty()) {
      WarningBox("The input %s has no output file.", inputs[i].GetPath());
      allConverted = false;
      continue;
    }
    if (!ReadInputVolume(inputs[i], volume)) {
      allConverted = false;
      continue;
    }
    const uint16_t n = static_cast<uint16_t>(volume.table.size());
    FindNearestSlice(params.firstSliceIndex, params.firstPosition, volume.table.data(), n);
    FindNearestSlice(params.lastSliceIndex, params.lastPosition, volume.table.data(), n);
    params.pixelSize = FromMillimetres(volume.pixelSize);

    const double s = params.scale * 0.0001;
    const double zBase = params.firstPosition < params.lastPosition
                             ? (volume.table[0] - lowestZ) * s + h
                             : (highestZ - volume.table[n - 1]) * s + h;
    params.zBase = FromMillimetres(static_cast<float>(zBase));
    params.labelMargin = 1.0f;
    params.reserved3 = 3;
    params.filterOn = useFilter;

    bool converted = false;
    if (useFilter == 1) {
      FilterSettings filter(contractionLength, outOfLineDistance);
      params.filterMinInner = minInnerContourLength;
      params.filterMinAll = minContourLength;
      converted = ConvertLayers(format, params);
    } else {
      converted = ConvertLayers(format, params);
    }
    allConverted = allConverted && converted;
  }
  ProgressEnd();
  return allConverted;
}

bool MLyrMeshJob::Run() {
  ProgressBegin("Converting triangulated format", false);
  bool allConverted = true;
  for (size_t i = 0; i < inputs.size(); ++i) {
    params.inputFile = inputs[i];
    if (i >= outputs.size()) {
      WarningBox("The input %s has no output file.", inputs[i].GetPath());
      allConverted = false;
      continue;
    }
    params.surfaceFile = WithExtension(outputs[i], ".stl");
    InputVolume volume;
    if (!ReadInputVolume(inputs[i], volume)) {
      allConverted = false;
      continue;
    }
    const uint16_t n = static_cast<uint16_t>(volume.table.size());
    const float d = (volume.table[n - 1] - volume.table[0]) / n;
    if (!(std::fabs(d) > 0.0f) || !(params.zResolution > 0.0f) || !(params.xyResolution > 0.0f)) {
      WarningBox(
          "The 3D File %s cannot be converted with a slice span of %f mm, a Z resolution "
          "of %f mm and an XY resolution of %f mm.",
          inputs[i].GetPath(), double(d), double(params.zResolution), double(params.xyResolution));
      allConverted = false;
      continue;
    }
    FindNearestSlice(params.firstSliceIndex, params.firstPosition, volume.table.data(), n);
    FindNearestSlice(params.lastSliceIndex, params.lastPosition, volume.table.data(), n);
    // The Z resolution over the mean slice distance of the volume as it runs.
    const double skip = std::trunc(params.zResolution / std::fabs(d) + 0.1) - 1.0;
    const double step = std::trunc(params.xyResolution / volume.pixelSize + 0.1);
    if (step > 255.0 || skip > 65535.0) {
      WarningBox("The XY resolution %f mm or the Z resolution %f mm is too coarse for %s.",
                 double(params.xyResolution), double(params.zResolution), inputs[i].GetPath());
      allConverted = false;
      continue;
    }
    params.zSkip = static_cast<uint16_t>(skip < 0.0 ? 0.0 : skip);
    params.xyStep = static_cast<uint16_t>(step < 1.0 ? 1.0 : step);
    params.pixelSize = FromMillimetres(volume.pixelSize);
    params.tilt = FromMillimetres(volume.tilt);
    if (params.reduce == 0) params.reductionTolerance = 0;

    if (!BuildSurface(params, params.reductionBuffer, params.autoTranslate)) {
      allConverted = false;
      continue;
    }
    if (params.outputType == 1 && !WriteVrmlBesideStl(params.surfaceFile.GetPath())) {
      ProgressEnd();
      return false;
    }
  }
  ProgressEnd();
  return allConverted;
}

bool MLyrMeshJob::WriteBlock(JobFileWriter& out) const { return params.Write(out); }

bool MLyrMeshJob::ReadBlock(JobFileReader& in) { return params.Read(in); }
