#pragma once
// MLyrJob: the conversion job that turns 3DD volumes into layer files (CLI, SLI, SLC, SSL,
// F&S) or IGES contour files, one output per input, all on one z scale; and its six kinds,
// which differ only in their Run's format.
//
// Job file block, after the job record (MBatchJob.h): the layer-format conversion record
// (MLyrLayerConvParams), float contractionLength, outOfLineDistance, minInnerContourLength,
// minContourLength, byte useFilter, u32 n and n colour flags. Reading refuses a colour flag
// count that differs from the output count.
#include <cstdint>
#include <string>
#include <vector>

#include "rapid/MBatchJob.h"
#include "rapid/MLyrConvParams.h"

class MLyrJob : public MBatchJob {
 public:
  // The layer formats the engine writes, numbered as the job kinds.
  enum Format : int32_t {
    kCliFormat = 0,
    kSliFormat = 1,
    kSlcFormat = 2,
    kSslFormat = 3,
    kFsFormat = 4,
    kIgesFormat = 5,
  };

  MLyrJob() = default;

  // Converts the volume `params.inputFile` into the layer file `params.slice.sliceFileName` of
  // `format` (LayerConversion.cpp gives the steps). Every failure is reported in a warning box.
  // → true when the output (and its label file and, for SLI, the box STL beside it) is
  // complete and in place. False when a value of the record is unusable, the volume cannot be
  // opened or gives no slice, a layer does not fit the format, or a file cannot be written;
  // the files at the output's names are then as they were before the call. The call leaves
  // pixelSize, the flip Y of both slice records, slice's alternating hatch offsets and for F&S
  // slice's resolution and flags 2 and 6 in the record.
  static bool ConvertLayers(int32_t format, MLyrLayerConvParams& params);

  MLyrLayerConvParams params;
  float contractionLength = 0.0f;      // mm: the filter's minimal segment length
  float outOfLineDistance = 0.0f;      // mm: the filter's out-of-line distance
  float minInnerContourLength = 0.0f;  // mm
  float minContourLength = 0.0f;       // mm
  uint8_t useFilter = 0;
  std::vector<uint8_t> colourFlags;  // per output: 1 uses the colour hatch spacings

 protected:
  bool WriteBlock(JobFileWriter& out) const override;
  bool ReadBlock(JobFileReader& in) override;
  // The run of every layer format: each input converted into its output with the format's
  // extension → false when any input failed (the others are converted all the same).
  bool RunFormat(Format format, const char* progressText, const char* extension);
  // The outputs with `extension`, for OutputFiles.
  std::vector<std::string> OutputsWith(const char* extension) const;
};

class MLyrCliJob final : public MLyrJob {
 public:
  bool Run() override;
  std::vector<std::string> OutputFiles() const override { return OutputsWith(".cli"); }
};
class MLyrSliJob final : public MLyrJob {
 public:
  bool Run() override;
  // Each SLI file and its box STL beside it.
  std::vector<std::string> OutputFiles() const override;
};
class MLyrSlcJob final : public MLyrJob {
 public:
  bool Run() override;
  std::vector<std::string> OutputFiles() const override { return OutputsWith(".slc"); }
};
class MLyrSslJob final : public MLyrJob {
 public:
  bool Run() override;
  std::vector<std::string> OutputFiles() const override { return OutputsWith(".ssl"); }
};
class MLyrFsJob final : public MLyrJob {
 public:
  bool Run() override;
  std::vector<std::string> OutputFiles() const override { return OutputsWith(".f&s"); }
};
class MLyrIgesJob final : public MLyrJob {
 public:
  bool Run() override;
  std::vector<std::string> OutputFiles() const override { return OutputsWith(".igs"); }
};
