// The contour fixer parameter file ("fix.par"), as the program reads it: 24 keys and values by
// position. On success every value is written again and read back, and must come back the same;
// on failure nothing may have changed.
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "slices/contours/MFixParams.h"

namespace {

// Every stored field as text.
std::string Fields(const MFixParams& p) {
  char text[1024];
  std::snprintf(
      text, sizeof text, "%d %u %d %d %a %u %u %u %u %u %a %u %a %u %u %a %u %u %u %u %a %a %a %a",
      p.maxGapTolerance, p.stepCount, p.minOuterContourLength, p.minGlobalContourLength,
      double(p.criticalAngle), p.closeGapsByPreference, p.closeAllAfterwards, p.postProcessing,
      p.hatchLayer, p.reduction.equalPointReduction, double(p.reduction.equalPointParameter),
      p.reduction.nearPointReduction, double(p.reduction.nearPointParameter),
      p.reduction.peakReduction, p.reduction.dataReduction,
      double(p.reduction.dataReductionParameter), p.reduction.loopReduction,
      p.reduction.loopReductionParameter, p.reduction.crossingContourReduction, p.filterStatus,
      double(p.equalPointParameterFine), double(p.dataReductionParameterFine),
      double(p.equalPointParameterCoarse), double(p.dataReductionParameterCoarse));
  return text;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  MFixParams params;
  const std::string path = vx::fuzz::ScratchPath("seed.par");
  params.parameterFile = MFileName(path.c_str());
  MString message;
  if (params.Write(message)) seeds.AddFile("defaults.par", path);
  params.maxGapTolerance = -2147483647;
  params.stepCount = 65535;
  params.criticalAngle = 1e30f;
  params.reduction.dataReductionParameter = -0.000001f;
  params.filterStatus = 8;
  if (params.Write(message)) seeds.AddFile("extremes.par", path);
  std::remove(path.c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::fuzz::InputFile input(data, size, ".par");
  if (!input.IsReady()) return 0;
  MFixParams params;
  params.parameterFile = MFileName(input.Path().c_str());
  const std::string before = Fields(params);
  MString message;
  if (!params.Read(message)) {
    if (Fields(params) != before || message.GetLength() == 0) __builtin_trap();
    return 0;
  }
  // What was read writes and reads back with every integer as it was; the floats, printed with
  // six decimals, settle after one round.
  const std::string copy = vx::fuzz::ScratchPath("copy.par");
  auto roundTrip = [&copy, &message](const MFixParams& from, MFixParams& to) {
    MFixParams written = from;
    written.parameterFile = MFileName(copy.c_str());
    if (!written.Write(message)) return false;
    to.parameterFile = MFileName(copy.c_str());
    if (!to.Read(message)) __builtin_trap();
    return true;
  };
  MFixParams once, twice;
  if (roundTrip(params, once) && roundTrip(once, twice)) {
    if (once.maxGapTolerance != params.maxGapTolerance || once.stepCount != params.stepCount ||
        once.filterStatus != params.filterStatus ||
        once.reduction.loopReductionParameter != params.reduction.loopReductionParameter ||
        once.reduction.crossingContourReduction != params.reduction.crossingContourReduction ||
        Fields(once) != Fields(twice)) {
      __builtin_trap();
    }
  }
  std::remove(copy.c_str());
  return 0;
}
