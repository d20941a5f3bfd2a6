/*
 * Moves the conversion parameters between the settings file and the parameter set that fits the
 * output kind: `format` for kinds 0 to 5, `mesh` for 6 and 7. LoadParameters reads the section
 * last used, sets the title and outputs, then has CheckObjects open the input volumes, compare
 * them and derive the slice range. outputKind, inputs and outputs must therefore be set before it
 * is called. SaveParameters writes the kind and the same section back, where ReadOutputType and
 * LoadParameters find them next time.
 */
#include "rapid/MConversionRequest.h"

#include <cstring>
#include <string>

#include "foundation/MFieldValue.h"
#include "foundation/MessageBoxes.h"
#include "platform/PrivateProfile.h"
#include "slices/formats/LayerFileText.h"
#include "surface/calculation/C3DQualitySettings.h"
#include "surface/files/M3ddFile.h"

namespace {

// The first two are section names in the settings file. A null extension makes LoadParameters
// leave the one in `format` as it is.
struct KindEntry {
  const char* lastUsed;
  const char* defaults;
  const char* title;
  const char* extension;
};

// Indexed by outputKind, so the order must match the job kinds; IsFormatKind relies on the surface
// kinds being the last two.
constexpr KindEntry kKinds[8] = {
    {"LYR-CLI", "LYR-CLI Defaults", "Conversion to CLI-format", ".cli"},
    {"LYR-SLI", "LYR-SLI Defaults", "Conversion to SLI-format", ".sli"},
    {"LYR-SLC", "LYR-SLC Defaults", "Conversion to SLC-format", ".slc"},
    {"LYR-SSL", "LYR-SSL Defaults", "Conversion to SSL-format", ".ssl"},
    {"LYR-FS", "LYR-FS Defaults", "Conversion to FS-format", ".f&s"},
    {"LYR-IGES", "LYR-IGES Defaults", "Conversion to IGES-format", nullptr},
    {"LYR-STL", "LYR-STL Defaults", "Conversion to STL-format", nullptr},
    {"LYR-VRML", "LYR-VRML Defaults", "Conversion to VRML-format", nullptr},
};

// The range check for the kind: callers test for null instead of indexing the table with an
// unchecked number.
const KindEntry* Entry(int32_t kind) { return kind >= 0 && kind < 8 ? &kKinds[kind] : nullptr; }

bool IsFormatKind(int32_t kind) { return kind >= 0 && kind <= 5; }

// What CheckObjects reads of one volume.
struct VolumeFacts {
  float tilt = 0.0f;
  uint8_t rightHanded = 0;
  char orientation[4] = {};
  float pixelSize = 0.0f;
  float z0 = 0.0f;
  float z1 = 0.0f;
  float meanDistance = 0.0f;
  bool labels = false;
};

// Reads the facts of the volume `name` → false, reported, when it cannot be opened or gives
// no slice within its data box.
bool ReadFacts(const MFileName& name, VolumeFacts& facts) {
  M3ddFile volume;
  if (!volume.OpenRead(name)) return false;
  uint16_t n = 0;
  volume.GetUShort(M3ddFile::kZSize, n);
  volume.GetFloat(M3ddFile::kGantryTilt, facts.tilt);
  volume.GetUByte(M3ddFile::kRightHanded, facts.rightHanded);
  volume.GetFloat(M3ddFile::kPixelSize, facts.pixelSize);
  char orientation[MFieldValue::kTextSize] = {};
  volume.GetString(M3ddFile::kOrientation, orientation);
  // Three characters go into a zeroed array of four, so the text stays terminated.
  std::memcpy(facts.orientation, orientation, 3);
  facts.labels = volume.GetLabels().slotMask != 0;
  const uint16_t* box = volume.GetBox();
  const uint32_t lowest = box[M3ddFile::kZFrom];
  // The upper slice is cut to the last one present: with 40 slices and a box reaching 60 it is 39.
  // With no slices, n - 1u wraps to a huge number, which the n == 0 test catches before it is
  // used.
  const uint32_t highest = box[M3ddFile::kZTo] < n ? box[M3ddFile::kZTo] : n - 1u;
  if (n == 0 || lowest > highest) {
    // Closed first, so the volume is not held open while the box waits for the user.
    volume.CloseFile();
    WarningBox("The object %s holds no slices.", name.GetPath());
    return false;
  }
  facts.z0 = volume.GetSlicePosition(lowest);
  facts.z1 = volume.GetSlicePosition(highest);
  volume.CloseFile();
  // kNoSlice is a marker, not a position; let through, it would distort the range CheckObjects
  // builds.
  if (facts.z0 == M3ddFile::kNoSlice || facts.z1 == M3ddFile::kNoSlice) return false;
  facts.meanDistance = (facts.z1 - facts.z0) / n;
  return true;
}

}  // namespace

std::string MConversionRequest::DefaultSettingsFile() {
  return C3DQualitySettings::SettingsFilePath().c_str();
}

const char* MConversionRequest::LastUsedSection(int32_t kind) {
  const KindEntry* entry = Entry(kind);
  return entry ? entry->lastUsed : nullptr;
}

const char* MConversionRequest::DefaultsSection(int32_t kind) {
  const KindEntry* entry = Entry(kind);
  return entry ? entry->defaults : nullptr;
}

const char* MConversionRequest::Title(int32_t kind) {
  const KindEntry* entry = Entry(kind);
  return entry ? entry->title : nullptr;
}

const char* MConversionRequest::Extension(int32_t kind) {
  const KindEntry* entry = Entry(kind);
  return entry ? entry->extension : nullptr;
}

// Leaves outputKind as it was when the entry is missing, does not start with a number or lies
// outside 0 to 7: "3" selects SSL, "9" changes nothing.
void MConversionRequest::ReadOutputType() {
  char buffer[vx::platform::kProfileValueBufferSize] = {};
  vx::platform::ReadPrivateProfileString(settingsFile_.c_str(), "LYR", "OutputType", "", buffer,
                                         sizeof buffer);
  int64_t kind = 0;
  if (buffer[0] == '\0' || !ParseLeadingInteger(buffer, buffer + std::strlen(buffer), kind)) {
    return;
  }
  if (kind >= 0 && kind <= 7) outputKind = static_cast<int32_t>(kind);
}

bool MConversionRequest::WriteOutputType() const {
  return vx::platform::WritePrivateProfileString(settingsFile_.c_str(), "LYR", "OutputType",
                                                 std::to_string(outputKind).c_str());
}

bool MConversionRequest::LoadParameters() {
  const KindEntry* entry = Entry(outputKind);
  if (entry == nullptr) return false;
  if (IsFormatKind(outputKind)) {
    format.ReadSettings(settingsFile_.c_str(), entry->lastUsed, false);
    // Set after ReadSettings, so that title, extension and outputs hold this request's values
    // whatever that call left in the fields.
    format.title = entry->title;
    if (entry->extension != nullptr) format.extension = entry->extension;
    format.outputs = outputs;
  } else {
    mesh.ReadSettings(settingsFile_.c_str(), entry->lastUsed);
    mesh.title = entry->title;
    // STL (kind 6) becomes 0 and VRML (kind 7) becomes 1.
    mesh.outputType = outputKind == 6 ? 0 : 1;
    mesh.outputs = outputs;
  }
  // Has to come last: it replaces the slice range, and for some inputs the label mode, in the
  // parameters just read.
  return CheckObjects();
}

bool MConversionRequest::SaveParameters() const {
  const KindEntry* entry = Entry(outputKind);
  // The kind is written first; if that fails, the parameter section is left unwritten.
  if (entry == nullptr || !WriteOutputType()) return false;
  if (IsFormatKind(outputKind)) {
    return format.WriteSettings(settingsFile_.c_str(), entry->lastUsed, false);
  }
  return mesh.WriteSettings(settingsFile_.c_str(), entry->lastUsed);
}

void MConversionRequest::RestoreDefaults() {
  // Surface kinds keep their parameters unchanged. The test also keeps the direct table index
  // below within 0 to 5.
  if (!IsFormatKind(outputKind)) return;
  format.ReadSettings(settingsFile_.c_str(), kKinds[outputKind].defaults, true);
}

// The first volume is the reference for the others, and the first mismatch ends the check. The
// parameters are changed after the loop, so a refused set of inputs leaves them as loaded.
bool MConversionRequest::CheckObjects() {
  VolumeFacts first;
  float lowest = 0.0f;
  float highest = 0.0f;
  float largestDistance = 0.0f;
  bool anyLabels = false;
  for (size_t i = 0; i < inputs.size(); ++i) {
    VolumeFacts facts;
    if (!ReadFacts(inputs[i], facts)) return false;
    if (i == 0) {
      first = facts;
      lowest = facts.z0;
      highest = facts.z1;
      largestDistance = facts.meanDistance;
    } else {
      // Tilt and pixel size are compared exactly, without a tolerance.
      if (facts.tilt != first.tilt) {
        WarningBox("Not all objects have te same Gantry tilt.");
        return false;
      }
      if (facts.rightHanded != first.rightHanded ||
          std::strncmp(facts.orientation, first.orientation, 3) != 0) {
        WarningBox("Not all objects are defined in the same orientation.");
        return false;
      }
      // Layer formats accept mixed pixel sizes; a surface job takes one xy resolution for all its
      // inputs.
      if (!IsFormatKind(outputKind) && facts.pixelSize != first.pixelSize) {
        WarningBox("Not al objects have the same pixel size");
        return false;
      }
      // The range grows to cover all volumes: 0 to 40 and 10 to 55 give 0 to 55.
      if (facts.z0 < lowest) lowest = facts.z0;
      if (facts.z1 > highest) highest = facts.z1;
      if (facts.meanDistance > largestDistance) largestDistance = facts.meanDistance;
    }
    anyLabels = anyLabels || facts.labels;
  }
  if (inputs.empty()) return true;
  if (IsFormatKind(outputKind)) {
    // Both the limits and the chosen range are set, so the selection starts at the full extent.
    format.firstSlice = format.minSlice = lowest;
    format.lastSlice = format.maxSlice = highest;
    // One volume with labels is enough to keep the mode that was loaded.
    if (!anyLabels) format.labelMode = -1;
  } else {
    mesh.firstSlice = mesh.minSlice = lowest;
    mesh.lastSlice = mesh.maxSlice = highest;
    mesh.xyResolution = first.pixelSize;
    // The coarsest of the volumes' mean distances is used: 0.5 and 1.25 give 1.25.
    mesh.zResolution = largestDistance;
  }
  return true;
}
