/*
 * Moves settings between parameter records and the plain values shown on the pages, and checks
 * them on the way back. Opening or loading fills a values struct from the record, turning stored
 * hatch units into millimetres. The matching next or finish call validates the edited values and
 * writes them to the record only after the checks have passed, so a refused page leaves the record
 * as it was. A failed check shows one warning and returns false. Slice positions, hatch spacings,
 * and thickness and scale have shared checks, so the pages apply the same limits.
 */
#include "rapid/MLyrParamPages.h"

#include <cmath>
#include <cstdint>

#include "foundation/MessageBoxes.h"

namespace {

// The kind whose slice resolution is fixed at kFsResolution, both on loading and on storing,
// whatever the record or the page holds.
constexpr uint32_t kFs = 4;

// Pulls a value lying within kSnap of the bound, on either side, exactly onto it, so that a small
// rounding difference does not fail the strict comparisons that follow. NaN fails the test and
// stays NaN.
void Snap(float& value, float bound) {
  if (std::fabs(value - bound) <= MLyrParamPages::kSnap) value = bound;
}

bool InRange(float value, float minimum, float maximum) {
  return value >= minimum && value <= maximum;  // false for NaN
}

}  // namespace

// Changes the caller's positions: they stay snapped even when the check fails. The callers here
// pass their own copies, so the record sees snapped values only on success.
bool MLyrParamPages::CheckSlicePositions(float& first, float& last, float minSlice,
                                         float maxSlice) {
  Snap(first, minSlice);
  Snap(last, maxSlice);
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // too.
  if (!(first >= minSlice)) {
    WarningBox("The first slice position must be equal or higher than %.4f.", double(minSlice));
    return false;
  }
  if (!(last <= maxSlice)) {
    WarningBox("The last slice position must be equal or lower than %.4f.", double(maxSlice));
    return false;
  }
  // Exact equality is enough for two positions snapped to the same bound, as both then hold the
  // identical float.
  if (first == last) {
    WarningBox("%s", "The first and last slice positions must be different.");
    return false;
  }
  return true;
}

// Converts a spacing to whole units, dropping the fraction: 0.25 mm gives 2500, while 0.00005 mm
// gives 0 and is refused. On false *units keeps its previous value.
bool MLyrParamPages::HatchUnits(float mm, int32_t* units) {
  // The product in single precision, as FromMillimetres forms it (0.0001 mm is 1 unit).
  const double value = std::trunc(double(mm * 10000.0f));
  // The range is tested on the double before the cast, because converting NaN or a value beyond
  // int32_t is undefined. The negation makes NaN fail.
  if (!(value >= 1.0 && value <= double(INT32_MAX))) return false;
  *units = int32_t(value);
  return true;
}

// Also changes the record: the outputs get the set's extension, and the colour flags are reset to
// one 0 per output before being copied. Opening the page again therefore discards flags stored by
// FormatNext.
MLyrParamPages::FormatValues MLyrParamPages::OpenFormatPage(MLyrFormatParams& set) {
  for (MFileName& output : set.outputs) output.SetExtension(set.extension.c_str(), 256);
  set.colourFlags.assign(set.outputs.size(), 0);
  FormatValues values;
  values.firstSlice = set.firstSlice;
  values.lastSlice = set.lastSlice;
  values.cubic = set.cubic;
  values.colourFlags = set.colourFlags;
  values.labelMode = set.labelMode;
  values.descending = set.reverseBuild != 0;
  return values;
}

// Takes the values by copy, since the position check may snap them; the snapped positions are what
// gets stored.
bool MLyrParamPages::FormatNext(FormatValues values, MLyrFormatParams& set) {
  if (!CheckSlicePositions(values.firstSlice, values.lastSlice, set.minSlice, set.maxSlice)) {
    return false;
  }
  // Keeps one flag per output: a shorter list is padded with 0, a longer one is cut.
  values.colourFlags.resize(set.outputs.size(), 0);
  set.colourFlags = values.colourFlags;
  set.cubic = values.cubic;
  set.firstSlice = values.firstSlice;
  set.lastSlice = values.lastSlice;
  set.reverseBuild = values.descending ? 1 : 0;
  // A negative label mode is stored as 0.
  set.labelMode = values.labelMode < 0 ? 0 : values.labelMode;
  return true;
}

// Tells which inputs apply to a kind. FinishCalculation uses it to decide which hatch spacings
// must be valid; a kind without a case keeps the defaults of CalculationFields.
MLyrParamPages::CalculationFields MLyrParamPages::CalculationFieldsOf(uint32_t kind) {
  CalculationFields fields;
  switch (kind) {
    case 0:
      fields.resolution = true;
      break;
    case 1:
      fields.resolution = fields.hatch = fields.colourHatch = true;
      break;
    case kFs:
      fields.hatch = fields.colourHatch = true;
      break;
    default:
      break;
  }
  return fields;
}

MLyrParamPages::CalculationValues MLyrParamPages::LoadCalculation(const MLyrFormatParams& set,
                                                                  uint32_t kind) {
  CalculationValues values;
  // Stored units are 1/10000 mm, so 2500 loads as 0.25; HatchUnits is the way back.
  values.hatchX = float(set.hatchX / 10000.0);
  values.hatchY = float(set.hatchY / 10000.0);
  values.hatchXColour = float(set.hatchXColour / 10000.0);
  values.hatchYColour = float(set.hatchYColour / 10000.0);
  values.layerThickness = set.layerThickness;
  values.layerHeight = set.layerHeight;
  values.scale = set.scale;
  values.sliceResolution = kind == kFs ? kFsResolution : set.sliceResolution;
  values.useFilter = set.useFilter != 0;
  values.contractionLength = set.contractionLength;
  values.outOfLineDistance = set.outOfLineDistance;
  values.minInnerContourLength = set.minInnerContourLength;
  values.minContourLength = set.minContourLength;
  return values;
}

// Both limits are inclusive. Thickness is tested first, so two bad values still give a single
// warning.
bool MLyrParamPages::CheckThicknessAndScale(float thickness, float scale) {
  if (!InRange(thickness, kMinThickness, kMaxThickness)) {
    WarningBox("Please enter a number between %g and %g.", double(kMinThickness),
               double(kMaxThickness));
    return false;
  }
  if (!InRange(scale, kMinScale, kMaxScale)) {
    WarningBox("Please enter a number between %g and %g.", double(kMinScale), double(kMaxScale));
    return false;
  }
  return true;
}

// Works in two phases: the spacings are converted into a local array and everything is checked,
// then the record is written.
bool MLyrParamPages::FinishCalculation(const CalculationValues& values, uint32_t kind,
                                       MLyrFormatParams& set) {
  const CalculationFields fields = CalculationFieldsOf(kind);
  struct Spacing {
    bool enabled;
    float mm;
    int32_t* field;
    const char* message;
  };
  // Starts from the stored units, so a spacing that does not apply to the kind is written back
  // unchanged.
  int32_t units[4] = {set.hatchX, set.hatchY, set.hatchXColour, set.hatchYColour};
  const Spacing spacings[4] = {
      {fields.hatch, values.hatchX, &units[0], "The x hatching space should be greater than zero."},
      {fields.hatch, values.hatchY, &units[1], "The y hatching space should be greater than zero."},
      {fields.colourHatch, values.hatchXColour, &units[2],
       "The x color hatching space should be greater than zero."},
      {fields.colourHatch, values.hatchYColour, &units[3],
       "The y color hatching space should be greater than zero."},
  };
  for (const Spacing& spacing : spacings) {
    // A spacing that is not enabled is skipped, so an unusable value in it cannot block the page.
    if (spacing.enabled && !HatchUnits(spacing.mm, spacing.field)) {
      WarningBox("%s", spacing.message);
      return false;
    }
  }
  if (!CheckThicknessAndScale(values.layerThickness, values.scale)) return false;
  set.hatchX = units[0];
  set.hatchY = units[1];
  set.hatchXColour = units[2];
  set.hatchYColour = units[3];
  set.layerHeight = values.layerHeight;
  set.layerThickness = values.layerThickness;
  set.scale = values.scale;
  set.sliceResolution = kind == kFs ? kFsResolution : values.sliceResolution;
  set.contractionLength = values.contractionLength;
  set.outOfLineDistance = values.outOfLineDistance;
  set.minInnerContourLength = values.minInnerContourLength;
  set.minContourLength = values.minContourLength;
  set.useFilter = values.useFilter ? 1 : 0;
  return true;
}

// The reduction settings are loaded even when reduction is off, so the page still has them if it
// is switched on.
MLyrParamPages::MeshValues MLyrParamPages::LoadMesh(const MLyrMeshParams& set) {
  MeshValues values;
  values.autoTranslate = set.autoTranslate != 0;
  values.firstSlice = set.firstSlice;
  values.lastSlice = set.lastSlice;
  values.xyResolution = set.xyResolution;
  values.zResolution = set.zResolution;
  values.reduce = set.reduce != 0;
  values.reductionTolerance = set.reductionTolerance;
  values.reductionAngle = set.reductionAngle;
  values.reductionIterations = set.reductionIterations;
  values.reductionBuffer = set.reductionBuffer;
  return values;
}

bool MLyrParamPages::FinishMesh(MeshValues values, MLyrMeshParams& set) {
  if (!CheckSlicePositions(values.firstSlice, values.lastSlice, set.minSlice, set.maxSlice)) {
    return false;
  }
  set.autoTranslate = values.autoTranslate ? 1 : 0;
  set.firstSlice = values.firstSlice;
  set.lastSlice = values.lastSlice;
  set.xyResolution = values.xyResolution;
  set.zResolution = values.zResolution;
  set.reduce = values.reduce ? 1 : 0;
  // With reduction off the edited reduction settings are dropped and the record keeps its earlier
  // ones.
  if (values.reduce) {
    set.reductionTolerance = values.reductionTolerance;
    set.reductionAngle = values.reductionAngle;
    set.reductionIterations = values.reductionIterations;
    set.reductionBuffer = values.reductionBuffer;
  }
  return true;
}

// Only checks and stores nothing.
bool MLyrParamPages::CheckGeneral(const GeneralValues& values) {
  if (!CheckThicknessAndScale(values.layerThickness, values.scale)) return false;
  // Without hatching the spacings are not looked at, whatever the colour switches say.
  if (!values.hatchingEnabled) return true;
  struct Spacing {
    bool enabled;
    float mm;
    const char* message;
  };
  const Spacing spacings[4] = {
      {true, values.hatchX, "Enter a suitable hatching space for the x direction"},
      {true, values.hatchY, "Enter a suitable hatching space for the y direction"},
      {values.colourXEnabled, values.hatchXColour,
       "Enter a suitable color hatching space for the x direction"},
      {values.colourYEnabled, values.hatchYColour,
       "Enter a suitable color hatching space for the y direction"},
  };
  // Receives the converted spacing only because HatchUnits needs a target; the result is not used.
  int32_t units = 0;
  for (const Spacing& spacing : spacings) {
    if (spacing.enabled && !HatchUnits(spacing.mm, &units)) {
      WarningBox("%s", spacing.message);
      return false;
    }
  }
  return true;
}
