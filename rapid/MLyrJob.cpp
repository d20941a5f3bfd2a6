#include "rapid/MLyrJob.h"

#include <vector>

#include "app/MProgress.h"
#include "foundation/MFileName.h"
#include "foundation/MessageBoxes.h"
#include "rapid/InputVolume.h"
#include "rapid/JobFileStream.h"
#include "rapid/LayerConversion.h"
#include "rapid/SliceTable.h"
#include "slices/SliceUnits.h"
#include "slices/contours/MFixParams.h"

namespace {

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

bool MLyrJob::WriteBlock(JobFileWriter& out) const {
  params.Write(out);
  out.F32(contractionLength);
  out.F32(outOfLineDistance);
  out.F32(minInnerContourLength);
  out.F32(minContourLength);
  out.U8(useFilter);
  out.U32(static_cast<uint32_t>(colourFlags.size()));
  for (const uint8_t flag : colourFlags) out.U8(flag);
  return out.Ok();
}

bool MLyrJob::ReadBlock(JobFileReader& in) {
  params.Read(in);
  in.F32(contractionLength, "the contraction length");
  in.F32(outOfLineDistance, "the out-of-line distance");
  in.F32(minInnerContourLength, "the minimal inner contour length");
  in.F32(minContourLength, "the minimal contour length");
  in.U8(useFilter);
  uint32_t count = 0;
  if (!in.Count(count, 1, "colour flags")) return false;
  if (count != outputs.size()) {
    return in.Refuse("the job has " + std::to_string(count) + " colour flags for " +
                     std::to_string(outputs.size()) + " outputs");
  }
  colourFlags.assign(count, 0);
  for (uint8_t& flag : colourFlags) in.U8(flag);
  return in.Ok();
}

bool MLyrCliJob::Run() { return RunFormat(kCliFormat, "Converting to Cli", ".cli"); }
bool MLyrSliJob::Run() { return RunFormat(kSliFormat, "Converting to Sli", ".sli"); }
bool MLyrSlcJob::Run() { return RunFormat(kSlcFormat, "Converting to Slc", ".slc"); }
bool MLyrSslJob::Run() { return RunFormat(kSslFormat, "Converting to Ssl", ".ssl"); }
bool MLyrFsJob::Run() { return RunFormat(kFsFormat, "Converting to F&S", ".f&s"); }
bool MLyrIgesJob::Run() { return RunFormat(kIgesFormat, "Converting to IGES", ".igs"); }

bool MLyrJob::ConvertLayers(int32_t format, MLyrLayerConvParams& params) {
  return ConvertLayerFile(format, params);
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
