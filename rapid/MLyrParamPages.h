#pragma once
// MLyrParamPages: the rules of the conversion wizard's parameter pages and of the "General
// parameters" dialog, without their windows: the values a page shows from a parameter set
// (MLyrFormatParams, MLyrMeshParams), the fields it enables, and the checks of Next and Finish
// that write the values back. A refused check shows its warning and leaves the set as it was.
// Lengths are in mm as the pages show them; hatch spacings are kept in the set in 1/10000 mm.
#include <cstdint>
#include <vector>

#include "rapid/MLyrFormatParams.h"

class MLyrParamPages {
 public:
  // A position within this distance of its bound becomes the bound.
  static constexpr float kSnap = 0.001f;
  // The accepted layer thickness (mm) and scale.
  static constexpr float kMinThickness = 0.005f, kMaxThickness = 20.0f;
  static constexpr float kMinScale = 0.01f, kMaxScale = 100.0f;
  // The slice resolution F&S files always have.
  static constexpr int32_t kFsResolution = 40;

  // The checks of both slice-position pages: positions within kSnap of their bound become the
  // bound; then → false, with a warning, for a first position below `minSlice` ("The first
  // slice position must be equal or higher than %.4f."), a last one above `maxSlice` ("The
  // last slice position must be equal or lower than %.4f.") or equal positions ("The first and
  // last slice positions must be different.").
  static bool CheckSlicePositions(float& first, float& last, float minSlice, float maxSlice);

  // A hatch spacing typed in mm as the set keeps it: × 10000, truncated → false when that is
  // not 1 to INT32_MAX (0.00005 mm is 0 units; 3e5 mm does not fit).
  static bool HatchUnits(float mm, int32_t* units);

  // --- RP-format page ------------------------------------------------------------------------
  struct FormatValues {
    float firstSlice = 0, lastSlice = 0;
    bool cubic = false;
    std::vector<uint8_t> colourFlags;  // the "Color" boxes, one per output
    int32_t labelMode = 0;             // -1: "No Labels Present", the buttons hidden
    bool descending = false;
  };
  // On opening: the outputs get the set's extension (in the set too), the colour flags are
  // cleared; the values to show.
  static FormatValues OpenFormatPage(MLyrFormatParams& set);
  // Next → false, with the warning of CheckSlicePositions; otherwise the values (the label mode
  // 0 when the buttons are hidden) go into the set.
  static bool FormatNext(FormatValues values, MLyrFormatParams& set);

  // --- Calculation page ----------------------------------------------------------------------
  struct CalculationFields {
    bool resolution = false, hatch = false, colourHatch = false;
  };
  static CalculationFields CalculationFieldsOf(uint32_t kind);
  struct CalculationValues {
    float hatchX = 0, hatchY = 0, hatchXColour = 0, hatchYColour = 0;
    float layerThickness = 0, layerHeight = 0, scale = 0;
    int32_t sliceResolution = 0;
    bool useFilter = false;
    float contractionLength = 0, outOfLineDistance = 0, minInnerContourLength = 0,
          minContourLength = 0;
  };
  // The set's values (F&S: the slice resolution kFsResolution).
  static CalculationValues LoadCalculation(const MLyrFormatParams& set, uint32_t kind);
  // Finish → false, with a warning, for an enabled hatch spacing that is no unit value
  // (HatchUnits: "The x hatching space should be greater than zero." and so on, x, y, x colour,
  // y colour in this order), a layer thickness or scale outside its range ("Please enter a
  // number between 0.005 and 20."; "... 0.01 and 100."). Otherwise the values go into the set
  // (spacings of disabled fields as they were; F&S's resolution kFsResolution).
  static bool FinishCalculation(const CalculationValues& values, uint32_t kind,
                                MLyrFormatParams& set);

  // --- STL / VRML page -----------------------------------------------------------------------
  struct MeshValues {
    bool autoTranslate = false;
    float firstSlice = 0, lastSlice = 0;
    float xyResolution = 0, zResolution = 0;
    bool reduce = false;
    float reductionTolerance = 0, reductionAngle = 0;
    int32_t reductionIterations = 0, reductionBuffer = 0;
  };
  static MeshValues LoadMesh(const MLyrMeshParams& set);
  // Finish → false with the warning of CheckSlicePositions; otherwise the values go into the
  // set, the four reduction values only when `reduce` is on.
  static bool FinishMesh(MeshValues values, MLyrMeshParams& set);

  // --- "General parameters" dialog -----------------------------------------------------------
  struct GeneralValues {
    bool hatchingEnabled = true, resolutionEnabled = false;
    bool colourXEnabled = false, colourYEnabled = false;
    float firstLayerHeight = 0, layerThickness = 0, scale = 0;
    int32_t sliceResolution = 0;
    float hatchX = 0, hatchXColour = 0, hatchY = 0, hatchYColour = 0;
  };
  // OK → false, with a warning, for a layer thickness or scale outside its range, or, with
  // hatching enabled, an x or y hatching space not above 0 ("Enter a suitable hatching space for
  // the x direction", "... y direction") or an enabled colour space not above 0 ("Enter a
  // suitable color hatching space for the x direction", "... y direction").
  static bool CheckGeneral(const GeneralValues& values);

 private:
  // The range check of the thickness and the scale → false with the range message.
  static bool CheckThicknessAndScale(float thickness, float scale);
};
