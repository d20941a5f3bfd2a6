#include "rapid/MLyrFormatParams.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "rapid/SettingsKeys.h"
#include "slices/formats/LayerFileText.h"

namespace {

using settings_keys::ReadBool;
using settings_keys::ReadFloat;
using settings_keys::ReadInteger;
using settings_keys::WriteBool;
using settings_keys::WriteFloat;
using settings_keys::WriteInteger;

// Ranges of what the conversion can be given.
constexpr double kAnyPosition = 1.0e9;  // mm
constexpr double kLongest = 1.0e5;      // mm: contour lengths and distances
constexpr int64_t kLargestSpacing = INT32_MAX;

}  // namespace

bool MLyrFormatParams::WriteSettings(const char* file, const char* section, bool commonOnly) const {
  if (!commonOnly) {
    if (!WriteBool(file, section, "Cubic", cubic) ||
        !WriteFloat(file, section, "FirstSlice", firstSlice) ||
        !WriteBool(file, section, "ReverseBuild", reverseBuild != 0) ||
        !WriteBool(file, section, "OnlyInnerContours", onlyInnerContours != 0)) {
      return false;
    }
  }
  return WriteInteger(file, section, "HatchX", hatchX) &&
         WriteInteger(file, section, "HatchY", hatchY) &&
         WriteInteger(file, section, "HatchXColor", hatchXColour) &&
         WriteInteger(file, section, "HatchYColor", hatchYColour) &&
         WriteFloat(file, section, "LayerHeight", layerHeight) &&
         WriteFloat(file, section, "LayerThickness", layerThickness) &&
         WriteFloat(file, section, "Scale", scale) &&
         WriteInteger(file, section, "SliceResolution", sliceResolution) &&
         WriteFloat(file, section, "ContractionLength", contractionLength) &&
         WriteFloat(file, section, "OutOfLineDistance", outOfLineDistance) &&
         WriteFloat(file, section, "MinimalInnerContourLen", minInnerContourLength) &&
         WriteFloat(file, section, "MinimalGlobalContourLen", minContourLength) &&
         WriteBool(file, section, "UseFilter", useFilter != 0);
}

void MLyrFormatParams::ReadSettings(const char* file, const char* section, bool commonOnly) {
  if (!commonOnly) {
    ReadBool(file, section, "Cubic", cubic);
    ReadFloat(file, section, "FirstSlice", firstSlice, -kAnyPosition, kAnyPosition);
    ReadBool(file, section, "ReverseBuild", reverseBuild);
    ReadBool(file, section, "OnlyInnerContours", onlyInnerContours);
  }
  ReadInteger(file, section, "HatchX", hatchX, 0, kLargestSpacing);
  ReadInteger(file, section, "HatchY", hatchY, 0, kLargestSpacing);
  ReadInteger(file, section, "HatchXColor", hatchXColour, 0, kLargestSpacing);
  ReadInteger(file, section, "HatchYColor", hatchYColour, 0, kLargestSpacing);
  ReadFloat(file, section, "LayerHeight", layerHeight, -kAnyPosition, kAnyPosition);
  ReadFloat(file, section, "LayerThickness", layerThickness, FLT_MIN, kLongest);
  ReadFloat(file, section, "Scale", scale, FLT_MIN, 1.0e4);
  ReadInteger(file, section, "SliceResolution", sliceResolution, 1, 65535);
  ReadFloat(file, section, "ContractionLength", contractionLength, 0.0, kLongest);
  ReadFloat(file, section, "OutOfLineDistance", outOfLineDistance, 0.0, kLongest);
  ReadFloat(file, section, "MinimalInnerContourLen", minInnerContourLength, 0.0, kLongest);
  ReadFloat(file, section, "MinimalGlobalContourLen", minContourLength, 0.0, kLongest);
  ReadBool(file, section, "UseFilter", useFilter);
  minSlice = firstSlice;
  maxSlice = lastSlice;
}

bool MLyrMeshParams::WriteSettings(const char* file, const char* section) const {
  return WriteBool(file, section, "AutoTrans", autoTranslate != 0) &&
         WriteBool(file, section, "Reduction", reduce != 0) &&
         WriteFloat(file, section, "ReductionAngle", reductionAngle) &&
         WriteInteger(file, section, "ReductionBuffer", reductionBuffer) &&
         WriteInteger(file, section, "ReductionIterations", reductionIterations) &&
         WriteFloat(file, section, "ReductionTolerance", reductionTolerance);
}

void MLyrMeshParams::ReadSettings(const char* file, const char* section) {
  ReadBool(file, section, "AutoTrans", autoTranslate);
  ReadBool(file, section, "Reduction", reduce);
  ReadFloat(file, section, "ReductionAngle", reductionAngle, 0.0, 180.0);
  ReadInteger(file, section, "ReductionBuffer", reductionBuffer, 1, 1 << 20);
  ReadInteger(file, section, "ReductionIterations", reductionIterations, 0, 1 << 20);
  ReadFloat(file, section, "ReductionTolerance", reductionTolerance, 0.0, kLongest);
  minSlice = firstSlice;
  maxSlice = lastSlice;
}
