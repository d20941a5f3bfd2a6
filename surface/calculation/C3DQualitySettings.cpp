/*
 * Keeps one quality level's parameters in step with its INI section. The constructor stores the
 * level and sets the defaults, and Load then overwrites only what the section supplies, so a
 * partly filled section still gives a full set of values. A level of 3 or more has no section:
 * Load reads nothing and returns true, while SaveLevel returns false. The overloads without a path
 * resolve the settings file and pass it on.
 */
#include "surface/calculation/C3DQualitySettings.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "app/AppSettings.h"

namespace {

// Indexed by level like kDefaults, so both tables must keep the same order.
const char* const kSectionNames[C3DQualitySettings::kLevelCount] = {"LowQuality", "MediumQuality",
                                                                    "HighQuality"};

const char* const kUseReduction = "UseReduction";
const char* const kBufferSize = "ReductionBufferSize";
const char* const kAngle = "ReductionAngle";
const char* const kIterations = "ReductionIterations";
const char* const kTolerance = "ReductionTolerance";
const char* const kXyResolution = "xyResolution";
const char* const kZResolution = "zResolution";

struct QualityDefaults {
  int32_t xyResolution;
  float tolerance;
};
const QualityDefaults kDefaults[C3DQualitySettings::kLevelCount] = {
    {3, 1.5f}, {2, 0.6666667f}, {1, 0.5f}};

// The leading decimal integer of the text as atol takes it, but kept within int32: the settings
// file is edited by hand, and atol's overflow is undefined.
int32_t ParseInteger(const char* text) {
  // strtoll itself stops at the long long limits, so the two tests below see a defined value:
  // 3000000000 becomes 2147483647, 12px gives 12, and text without a leading number gives 0.
  const long long value = std::strtoll(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

void ReadInteger(const char* path, const char* section, const char* key, int32_t& value) {
  MString text;
  if (text.ReadProfileString(path, section, key)) value = ParseInteger(text.c_str());
}

bool WriteText(const char* path, const char* section, const char* key, const MString& text) {
  return text.WriteProfileString(path, section, key);
}

bool WriteInteger(const char* path, const char* section, const char* key, int32_t value) {
  return WriteText(path, section, key, MString("%ld", static_cast<long>(value)));
}

}  // namespace

C3DQualitySettings::C3DQualitySettings(uint32_t level) : level_(level) { SetDefaults(level); }

void C3DQualitySettings::SetDefaults(uint32_t level) {
  // Leaves before any assignment, so an object constructed with such a level keeps the zeros of
  // its member initialisers.
  if (level >= kLevelCount) return;
  reduction_ = false;
  bufferSize_ = 16;
  angle_ = 45;
  iterations_ = 15;
  tolerance_ = kDefaults[level].tolerance;
  xyResolution_ = kDefaults[level].xyResolution;
  zResolution_ = 1;
}

const char* C3DQualitySettings::SectionName(uint32_t level) {
  return level < kLevelCount ? kSectionNames[level] : nullptr;
}

MString C3DQualitySettings::SettingsFilePath() { return GetSettingsFile(kSettingsFileName); }

bool C3DQualitySettings::Load(const char* path) {
  const char* section = SectionName(level_);
  if (section == nullptr) return true;

  MString text;
  if (text.ReadProfileString(path, section, kUseReduction)) reduction_ = text == "TRUE";
  ReadInteger(path, section, kBufferSize, bufferSize_);
  ReadInteger(path, section, kAngle, angle_);
  ReadInteger(path, section, kIterations, iterations_);
  if (text.ReadProfileString(path, section, kTolerance)) {
    const double value = std::strtod(text.c_str(), nullptr);
    const float tolerance = static_cast<float>(value);
    // Tested after narrowing, because 1e39 is finite as a double but beyond the float range. Text
    // that is no number reads as 0 and is stored.
    if (std::isfinite(tolerance)) tolerance_ = tolerance;
  }
  ReadInteger(path, section, kXyResolution, xyResolution_);
  ReadInteger(path, section, kZResolution, zResolution_);
  return true;
}

bool C3DQualitySettings::Load() {
  const MString path = SettingsFilePath();
  return Load(path.c_str());
}

bool C3DQualitySettings::SaveLevel(const char* path) const {
  const char* section = SectionName(level_);
  if (section == nullptr) return false;
  // The && chain stops at the first key that fails. The tolerance goes out with six decimals, so
  // 0.6666667 is stored as 0.666667 and comes back slightly changed.
  return WriteText(path, section, kUseReduction, MString(reduction_ ? "TRUE" : "FALSE")) &&
         WriteInteger(path, section, kBufferSize, bufferSize_) &&
         WriteInteger(path, section, kAngle, angle_) &&
         WriteInteger(path, section, kIterations, iterations_) &&
         WriteText(path, section, kTolerance, MString("%f", static_cast<double>(tolerance_))) &&
         WriteInteger(path, section, kXyResolution, xyResolution_) &&
         WriteInteger(path, section, kZResolution, zResolution_);
}

bool C3DQualitySettings::SaveLevel() const {
  const MString path = SettingsFilePath();
  if (path.GetLength() == 0) return false;
  return SaveLevel(path.c_str());
}
