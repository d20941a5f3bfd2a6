/*
 * Moves the support parameters between memory, the job file and the settings file, and checks
 * whether they can be used. Write and Read handle the full block as a fixed sequence without field
 * names, so the two must change together. The settings functions work by key and cover a part of
 * the fields. Neither way of reading applies the rules for spacings and angles; that is left to
 * Usable, which callers have to ask before generating supports.
 */
#include "rapid/MPyloParams.h"

#include <cmath>
#include <string>

#include "rapid/JobFileStream.h"
#include "rapid/SettingsKeys.h"
#include "slices/formats/LayerFileText.h"

namespace {

using settings_keys::ReadFloat;
using settings_keys::ReadInteger;
using settings_keys::WriteBool;
using settings_keys::WriteFloat;
using settings_keys::WriteInteger;

}  // namespace

MPyloParams::MPyloParams() : MSliceParams(kSupportKind) {}

bool MPyloParams::Write(JobFileWriter& out) const {
  // Tested before the first write, so a refused set leaves no partial block in the file.
  if (inputNames.size() != outputNames.size() || inputNames.size() > kMaxInputs) return false;
  bool ok = out.SliceParams(*this);
  // The chain stops at the first write that fails. Its order and widths must match Read field by
  // field, as a shift would make later values come from the wrong bytes.
  ok = ok && out.F32(supportAngle) && out.I32(spare1) && out.I32(spare2) &&
       out.I32(supportHeight) && out.I32(endHeight) && out.I32(minSegmentLength) &&
       out.I32(minGap) && out.U16(extraLines) && out.U16(connectWalls) &&
       out.I32(perforationLength) && out.F32(perforationAngle) && out.U16(numberStraightLayers) &&
       out.I32(xyOffset) && out.I32(supConnectLen) && out.U16(perforateBorders) &&
       out.U8(outputType) && out.U32(static_cast<uint32_t>(inputNames.size()));
  for (size_t i = 0; ok && i < inputNames.size(); ++i)
    ok = out.Path(inputNames[i]) && out.Path(outputNames[i]);
  return ok;
}

bool MPyloParams::Read(JobFileReader& in) {
  // The results of the single reads are not looked at here; Count and the final Ok decide whether
  // the block was good.
  in.SliceParams(*this, "the support slice parameter record");
  in.F32(supportAngle, "the support angle");
  in.I32(spare1);
  in.I32(spare2);
  in.I32(supportHeight);
  in.I32(endHeight);
  in.I32(minSegmentLength);
  in.I32(minGap);
  in.U16(extraLines);
  in.U16(connectWalls);
  in.I32(perforationLength);
  in.F32(perforationAngle, "the perforation angle");
  in.U16(numberStraightLayers);
  in.I32(xyOffset);
  in.I32(supConnectLen);
  in.U16(perforateBorders);
  in.U8(outputType);
  uint32_t n = 0;
  // A pair holds two counted paths of at least their 4-byte lengths.
  if (!in.Count(n, 8, "the number of support file names")) return false;
  // The limit is checked before the vectors are sized: 256 pairs pass, 257 are refused.
  if (n > kMaxInputs) {
    return in.Refuse("a support job names " + std::to_string(n) + " files; it takes at most " +
                     std::to_string(kMaxInputs));
  }
  // The paths are read into local lists, so a refusal halfway leaves the former names in place and
  // the two lists equally long.
  std::vector<MFileName> inputs(n), outputs(n);
  for (uint32_t i = 0; i < n; ++i) {
    if (!in.Path(inputs[i], "a support input path") ||
        !in.Path(outputs[i], "a support output path")) {
      return false;
    }
  }
  if (!in.Ok()) return false;
  inputNames = std::move(inputs);
  outputNames = std::move(outputs);
  return true;
}

bool MPyloParams::Usable(MString* why) const {
  // X is named first when both are wrong: with X 0 and Y -5 the message speaks of "XHatch 0".
  if (hatchSpacingX <= 0 || hatchSpacingY <= 0) {
    why->Format("%s %d: the support grid spacing must be above 0",
                hatchSpacingX <= 0 ? "XHatch" : "YHatch",
                hatchSpacingX <= 0 ? hatchSpacingX : hatchSpacingY);
    return false;
  }
  const float angles[2] = {supportAngle, perforationAngle};
  const char* keys[2] = {"SupportAngle", "PerforationAngle"};
  // The support angle is tested first, and the first bad one ends the check. 90 passes, 0 does
  // not.
  for (int i = 0; i < 2; ++i) {
    // Written so that a value that is not a number fails too.
    if (!(angles[i] > 0.0f && angles[i] <= 90.0f)) {
      why->Format("%s %g: the angle must lie above 0 and at most 90 degrees", keys[i],
                  double(angles[i]));
      return false;
    }
  }
  return true;
}

// Fields without a key here, such as endHeight, minGap and connectWalls, are not kept in the
// settings, and ReadSettings leaves them alone.
bool MPyloParams::WriteSettings(const char* path, const char* section) const {
  bool ok = WriteInteger(path, section, "NumberStraightLayers", numberStraightLayers);
  // The call stands to the left of "&& ok", so it runs even after an earlier failure; swapped
  // round, one failed key would skip the rest.
  ok = WriteBool(path, section, "PerforateBorders", perforateBorders != 0) && ok;
  ok = WriteFloat(path, section, "PerforationAngle", perforationAngle) && ok;
  ok = WriteInteger(path, section, "PerforationLength", perforationLength) && ok;
  ok = WriteFloat(path, section, "SupportAngle", supportAngle) && ok;
  ok = WriteInteger(path, section, "SupportHeight", supportHeight) && ok;
  ok = WriteInteger(path, section, "XHatch", hatchSpacingX) && ok;
  ok = WriteInteger(path, section, "YHatch", hatchSpacingY) && ok;
  ok = WriteInteger(path, section, "XYOffSet", xyOffset) && ok;
  ok = WriteInteger(path, section, "SupConnectLen", supConnectLen) && ok;
  return ok;
}

void MPyloParams::ReadSettings(const char* path, const char* section) {
  // The bounds are those of the 16-bit field, so 70000 is not taken over.
  ReadInteger(path, section, "NumberStraightLayers", numberStraightLayers, 0, UINT16_MAX);
  const std::string borders = settings_keys::ReadValue(path, section, "PerforateBorders");
  // An empty value counts as a missing key and keeps the field. The comparison is case-sensitive,
  // so "true" gives 0.
  if (!borders.empty()) perforateBorders = borders == "TRUE" ? 1 : 0;
  ReadFloat(path, section, "PerforationAngle", perforationAngle);
  ReadInteger(path, section, "PerforationLength", perforationLength, INT32_MIN, INT32_MAX);
  ReadFloat(path, section, "SupportAngle", supportAngle);
  ReadInteger(path, section, "SupportHeight", supportHeight, INT32_MIN, INT32_MAX);
  ReadInteger(path, section, "XHatch", hatchSpacingX, INT32_MIN, INT32_MAX);
  ReadInteger(path, section, "YHatch", hatchSpacingY, INT32_MIN, INT32_MAX);
  ReadInteger(path, section, "XYOffSet", xyOffset, INT32_MIN, INT32_MAX);
  ReadInteger(path, section, "SupConnectLen", supConnectLen, INT32_MIN, INT32_MAX);
}
