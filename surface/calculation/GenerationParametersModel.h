#pragma once
// GenerationParametersModel: the state of the "3D Generation Parameters" dialog: the three
// quality records and the level shown. The dialog validates the typed values (the ranges of
// QualityLevels) before it hands them here; a change of level stores them into the level left,
// OK stores them into the level shown and writes all three records.
#include <cstdint>

#include "foundation/MString.h"
#include "surface/calculation/QualityLevels.h"

class GenerationParametersModel {
 public:
  // The default records over the settings file `path`; Low shown.
  explicit GenerationParametersModel(const char* path);

  // Loads the three records and shows `level` (0..2; any other level shows Low).
  void Open(uint32_t level);
  uint32_t Level() const { return level_; }
  QualityFields Shown() const { return QualityLevels::FieldsOf(levels_.Record(level_)); }

  // Stores `shown` (already validated) into the level shown, then shows `level` (0..2; any
  // other level keeps the one shown).
  void ChangeLevel(uint32_t level, const QualityFields& shown);
  // Stores `shown` into the level shown and writes the three records → false, `error` naming
  // the file, when the write failed.
  bool Accept(const QualityFields& shown, MString* error);

  const QualityLevels& Levels() const { return levels_; }

 private:
  QualityLevels levels_;
  uint32_t level_ = C3DQualitySettings::kLow;
};
