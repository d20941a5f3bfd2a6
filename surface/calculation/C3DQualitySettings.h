#pragma once
// C3DQualitySettings: the parameters of one quality level of Calculate 3D (Low, Medium, High):
// resolution and triangle reduction, kept in the main settings file "quorvand.ini" in the
// program's directory, one section per level:
//
//   level   section           UseReduction  ReductionBufferSize  ReductionAngle
//   0       "LowQuality"      FALSE         16                   45
//   1       "MediumQuality"   FALSE         16                   45
//   2       "HighQuality"     FALSE         16                   45
//
//   level   ReductionIterations  ReductionTolerance  xyResolution  zResolution
//   0       15                   1.5                 3             1
//   1       15                   0.6666667           2             1
//   2       15                   0.5                 1             1
//
// (the defaults). The tolerance and the xy resolution are relative to the pixel size, the z
// resolution to the slice distance. Values are stored as text: integers in decimal, the
// tolerance with "%f", the flag as "TRUE" or "FALSE".
#include <cstdint>

#include "foundation/MString.h"

class C3DQualitySettings {
 public:
  static constexpr uint32_t kLow = 0;
  static constexpr uint32_t kMedium = 1;
  static constexpr uint32_t kHigh = 2;
  static constexpr uint32_t kLevelCount = 3;

  // Stores the level and SetDefaults(level). A level other than 0, 1 or 2 keeps every value 0.
  explicit C3DQualitySettings(uint32_t level);

  // The default values of `level` (the table above); any other level changes nothing.
  void SetDefaults(uint32_t level);

  // Reads the section of its level from the INI file at `path`: every key that is present and
  // not empty replaces its value (the flag is true only for the text "TRUE"; the integers read
  // as strtol reads them, kept within the int32 range; the tolerance as strtod reads it, a
  // value that is not finite keeping the current one); a missing key keeps its value. Always
  // true, also for a missing file or a level without a section.
  bool Load(const char* path);
  // Load(SettingsFilePath()).
  bool Load();
  // Writes all seven keys of its level's section into the INI file at `path` → true when every
  // key was written. False for a level without a section, or when the file cannot be written
  // (keys written before the failure stay).
  bool SaveLevel(const char* path) const;
  // SaveLevel(SettingsFilePath()); false when the program's directory cannot be found.
  bool SaveLevel() const;

  // "LowQuality", "MediumQuality" or "HighQuality"; null for any other level.
  static const char* SectionName(uint32_t level);
  // The path of "quorvand.ini" in the directory of the running program, the program's one
  // settings file (GetSettingsFile); empty when the program's path cannot be found.
  static MString SettingsFilePath();

  uint32_t GetLevel() const { return level_; }
  bool GetReduction() const { return reduction_; }
  int32_t GetBufferSize() const { return bufferSize_; }
  int32_t GetAngle() const { return angle_; }
  int32_t GetIterations() const { return iterations_; }
  float GetTolerance() const { return tolerance_; }
  int32_t GetXyResolution() const { return xyResolution_; }
  int32_t GetZResolution() const { return zResolution_; }

  void SetReduction(bool on) { reduction_ = on; }
  void SetBufferSize(int32_t megabytes) { bufferSize_ = megabytes; }
  void SetAngle(int32_t degrees) { angle_ = degrees; }
  void SetIterations(int32_t iterations) { iterations_ = iterations; }
  void SetTolerance(float tolerance) { tolerance_ = tolerance; }
  void SetXyResolution(int32_t resolution) { xyResolution_ = resolution; }
  void SetZResolution(int32_t resolution) { zResolution_ = resolution; }

 private:
  uint32_t level_;
  bool reduction_ = false;
  int32_t bufferSize_ = 0;  // MB
  int32_t angle_ = 0;       // degrees
  int32_t iterations_ = 0;
  float tolerance_ = 0.0f;
  int32_t xyResolution_ = 0;
  int32_t zResolution_ = 0;
};
