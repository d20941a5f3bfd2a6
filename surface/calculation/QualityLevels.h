#pragma once
// QualityLevels: the three records of the Calculate 3D quality levels (Low, Medium, High) as
// the quality dialogs hold them, read from and written to one settings file (the program's
// "quorvand.ini"; tests give a file of their own), with the ranges the dialogs enforce on the
// values a user types.
#include <cstdint>

#include "foundation/MString.h"
#include "surface/calculation/C3DQualitySettings.h"

// The values of one level as a form shows them.
struct QualityFields {
  int xyResolution = 0;
  int zResolution = 0;
  int reduction = 0;  // check box: 0 or 1
  float tolerance = 0.0f;
  int iterations = 0;
  int angle = 0;
  int bufferSize = 0;
};

class QualityLevels {
 public:
  // The ranges of the typed values: resolutions 1..100, iterations, buffer size and angle at
  // least 1, the angle at most 180 degrees, the tolerance above 0.
  static constexpr int kMinResolution = 1;
  static constexpr int kMaxResolution = 100;
  static constexpr int kMaxAngle = 180;
  static constexpr const char* kTolerancePrompt = "Please enter a tolerance greater than 0.";
  static bool IsToleranceValid(float tolerance) { return tolerance > 0.0f; }

  // The default records; `path` the settings file.
  explicit QualityLevels(const char* path);

  // Loads the three records from the file (C3DQualitySettings::Load: missing keys keep their
  // values).
  void LoadAll();
  // Writes the three records → false, `error` (when given) naming the file, when a write
  // failed (records written before stay).
  bool SaveAll(MString* error) const;

  // The record of `level` (0..2; any other level gives Low's).
  C3DQualitySettings& Record(uint32_t level);
  const C3DQualitySettings& Record(uint32_t level) const;
  const MString& Path() const { return path_; }

  static QualityFields FieldsOf(const C3DQualitySettings& record);
  static void StoreFields(const QualityFields& fields, C3DQualitySettings& record);

 private:
  MString path_;
  C3DQualitySettings records_[C3DQualitySettings::kLevelCount] = {
      C3DQualitySettings(C3DQualitySettings::kLow), C3DQualitySettings(C3DQualitySettings::kMedium),
      C3DQualitySettings(C3DQualitySettings::kHigh)};
};
