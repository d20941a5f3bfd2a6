#pragma once
// The contour fixer parameters: the settings of a layer-file repair step (closing gaps,
// reducing points, peaks, loops and crossing contours, hatching), the names of its parameter,
// input and output files, and the reduction settings and filter pairs that contour offsetting
// reads. One set exists for the whole program (FixParams), built with the defaults below; it
// can be written to and read from the text parameter file.
//
// The parameter file ("fix.par" by default) holds 24 lines "<key> <value>", in the order of the
// fields below except that "snijdende_contouren_reductie" comes last. Keys are only read, not
// compared: values are assigned by position. Numbers are written and read in the C locale
// whatever the process's locale: int32 values in decimal, the one- and two-byte values as
// unsigned decimals, floats with six decimals.
#include <cstdint>

#include "foundation/MFileName.h"
#include "foundation/MString.h"

// The reduction settings that contour offsetting uses; they travel together.
struct MFixReduction {
  uint8_t equalPointReduction = 1;       // "gelijke_punten_reductie"
  float equalPointParameter = 0.1f;      // "gelijke_punten_reductie_parameter"
  uint8_t nearPointReduction = 1;        // "nabije_punten_reductie"
  float nearPointParameter = 1.0f;       // "nabije_punten_reductie_parameter"
  uint8_t peakReduction = 1;             // "pieken_reductie"
  uint8_t dataReduction = 1;             // "data_reductie"
  float dataReductionParameter = 0.15f;  // "data_reductie_parameter"
  uint8_t loopReduction = 1;             // "lussen_reductie"
  uint16_t loopReductionParameter = 4;   // "lussen_reductie_parameter"
  uint8_t crossingContourReduction = 0;  // "snijdende_contouren_reductie"
};

// Values of filterStatus that choose the parameter pair of the conversion's clean-up.
inline constexpr uint16_t kFilterFine = 2;
inline constexpr uint16_t kFilterCoarse = 4;
inline constexpr uint16_t kFilterFurther = 8;

struct MFixParams {
  MFileName parameterFile{"fix.par"};
  MFileName inputFile{"input.sli"};
  MFileName outputFile{"output.sli"};
  int32_t maxGapTolerance = 50000;        // "maximum_tolerantie_voor_gaten"
  uint16_t stepCount = 5;                 // "aantal_stappen"
  int32_t minOuterContourLength = 10000;  // "minimum_contourlengte_OC"
  int32_t minGlobalContourLength = 0;     // "minimum_contourlengte_GC"
  float criticalAngle = 0.01f;            // "kritische_hoek_tss_2_vectoren"
  uint8_t closeGapsByPreference = 0;      // "gaten_dicht_met_volgorde_voorkeur"
  uint8_t closeAllAfterwards = 1;         // "alles_sluiten_achteraf"
  uint8_t postProcessing = 0;             // "nabewerking"
  uint8_t hatchLayer = 0;                 // "laag_arceren"
  MFixReduction reduction;
  uint16_t filterStatus = 1;                   // "filter_status"
  float equalPointParameterFine = 0.01f;       // "gelijke_punten_reductie_parameter_fijn"
  float dataReductionParameterFine = 0.02f;    // "data_reductie_parameter_fijn"
  float equalPointParameterCoarse = 0.02f;     // "gelijke_punten_reductie_parameter_ruw"
  float dataReductionParameterCoarse = 0.04f;  // "data_reductie_parameter_ruw"
  // Set by the conversion runs from a job's contraction length and out-of-line distance; not
  // stored in the file.
  float further[2] = {0.02f, 0.04f};

  // Writes the 24 lines to the parameter file through a replacing file: the previous file
  // stays whole until the new one is complete. False, with `message` saying why, when the file
  // cannot be written; the file is then as it was.
  bool Write(MString& message) const;
  // Reads the 24 values from the parameter file into a copy and assigns them only when all of
  // them were read: a missing or unreadable file, a key longer than 255 characters, a value
  // that is no number of its field's kind (a float must be finite; an integer must fit its
  // field, a one-byte flag keeps the low byte of its two-byte value) or a file that ends
  // before the last value leaves every field as it was and returns false with `message`.
  bool Read(MString& message);
};

// The program's contour fixer parameters.
MFixParams& FixParams();
