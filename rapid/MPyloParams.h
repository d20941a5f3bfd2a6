#pragma once
// MPyloParams: the parameter set of a support job, with its block in the job file and its keys
// in the settings file.
//
// The slice parameters it derives from are of the support kind: their hatch spacings are the
// support grid's spacings (XHatch, YHatch) and their hatch offsets its origins; the job sets
// their layer thickness and resolution per input. Lengths are int32 internal units (1/10000 mm),
// angles degrees.
//
// Stored form (job files, JobFileStream.h): the slice parameter record; supportAngle; spare1,
// spare2, supportHeight, endHeight, minSegmentLength, minGap; extraLines, connectWalls (u16);
// perforationLength; perforationAngle; numberStraightLayers (u16); xyOffset, supConnectLen;
// perforateBorders (u16); outputType (u8); u32 n and n pairs of counted paths (input, output).
#include <cstdint>
#include <vector>

#include "foundation/MFileName.h"
#include "foundation/MString.h"
#include "slices/MSliceParams.h"

class JobFileReader;
class JobFileWriter;

class MPyloParams : public MSliceParams {
 public:
  // The most input files (and so name pairs) a job takes.
  static constexpr uint32_t kMaxInputs = 256;

  // The support defaults: slice parameters of kind 's' ("support.sli", "hatch.sup", grid
  // spacings 40000, origins 20000) and the defaults of the fields below.
  MPyloParams();

  // The block → false when a write fell short, or for name arrays of unequal length or longer
  // than kMaxInputs (then nothing is written).
  bool Write(JobFileWriter& out) const;
  // The block → false, the reader refused, for a block cut short, a float that is no finite
  // number, more than kMaxInputs name pairs or a path the reader refuses; fields read before the
  // refusal may have changed.
  bool Read(JobFileReader& in);

  // Whether support generation can run with these values → false, with `why` naming the key,
  // for a grid spacing ("XHatch", "YHatch") ≤ 0 or an angle ("SupportAngle",
  // "PerforationAngle") outside (0°, 90°] or not a number.
  bool Usable(MString* why) const;

  // The settings keys in `section` of the settings file at `path`, in their order:
  // "NumberStraightLayers", "PerforateBorders" ("TRUE" or "FALSE"), "PerforationAngle",
  // "PerforationLength", "SupportAngle", "SupportHeight", "XHatch", "YHatch", "XYOffSet",
  // "SupConnectLen" → false when a key could not be written (the later ones are still tried).
  bool WriteSettings(const char* path, const char* section) const;
  // Reads the keys back; a missing key, and a number that is none or does not fit its field,
  // leaves its field as it was. "PerforateBorders" is 1 only for exactly "TRUE".
  void ReadSettings(const char* path, const char* section);

  uint8_t outputType = 0;  // layer-file type code of the output (MSliceFile::TypeCode)
  uint32_t inputType = 0;  // the wizard's input format index; not stored
  std::vector<MFileName> inputNames;
  std::vector<MFileName> outputNames;  // index for index with inputNames
  float supportAngle = 30.0f;          // walls at least this steep need no support
  int32_t spare1 = 0;                  // stored and copied, no meaning
  int32_t spare2 = 0;
  int32_t supportHeight = 60000;      // how far supports reach below the part (SSL: lowest z)
  int32_t endHeight = INT32_MAX;      // only part layers at or below it are supported
  int32_t minSegmentLength = 2500;    // shorter support intervals are widened to it
  int32_t minGap = 2500;              // shorter gaps between support intervals are closed
  uint16_t extraLines = 0;            // 1: a line through every contour between grid lines
  uint16_t connectWalls = 1;          // 1: walls of the two directions meet where they cross
  int32_t perforationLength = 12000;  // wall pieces left standing by the perforation
  uint16_t numberStraightLayers = 5;  // layers the perforation stays at each end of its sweep
  float perforationAngle = 60.0f;     // slope of the perforation pattern
  int32_t xyOffset = 5000;            // clearance between supports and the part
  int32_t supConnectLen = 50000;      // minimum gap of the SSL support path
  uint16_t perforateBorders = 0;      // 1: the perforation cuts a wall's partial end cells too
};
