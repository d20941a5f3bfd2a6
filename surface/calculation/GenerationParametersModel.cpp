/*
 * Keeps three records in step with the form that edits them: both a level change and an acceptance
 * first store the form's fields under the old level_, so level_ may move only after that store.
 */
#include "surface/calculation/GenerationParametersModel.h"

GenerationParametersModel::GenerationParametersModel(const char* path) : levels_(path) {}

void GenerationParametersModel::Open(uint32_t level) {
  levels_.LoadAll();
  level_ = level < C3DQualitySettings::kLevelCount ? level : C3DQualitySettings::kLow;
}

void GenerationParametersModel::ChangeLevel(uint32_t level, const QualityFields& shown) {
  QualityLevels::StoreFields(shown, levels_.Record(level_));
  if (level < C3DQualitySettings::kLevelCount) level_ = level;
}

bool GenerationParametersModel::Accept(const QualityFields& shown, MString* error) {
  QualityLevels::StoreFields(shown, levels_.Record(level_));
  return levels_.SaveAll(error);
}
