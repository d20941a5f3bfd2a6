/*
 * Puts the dialog's steps in order over one set of quality records, which is loaded, changed and
 * saved as a whole.
 */
#include "surface/calculation/Calculate3DModel.h"

#include "surface/calculation/MaskChoiceModel.h"

Calculate3DModel::Calculate3DModel(const char* path) : levels_(path) {}

bool Calculate3DModel::Open(MString* error) {
  levels_.LoadAll();
  for (uint32_t level = 0; level < C3DQualitySettings::kLevelCount; ++level)
    levels_.Record(level).SetReduction(false);
  return levels_.SaveAll(error);
}

void Calculate3DModel::SelectLevel(uint32_t level) {
  if (level < C3DQualitySettings::kLevelCount) level_ = level;
}

void Calculate3DModel::AfterOptions(uint32_t level) {
  levels_.LoadAll();
  SelectLevel(level);
}

bool Calculate3DModel::Accept(const std::vector<uint16_t>& checked, std::vector<uint16_t>* masks,
                              MString* error) const {
  // The save comes first, so an empty choice is refused only after the records have been written.
  if (!levels_.SaveAll(error)) return false;
  return MaskChoiceModel::CheckedMasks(checked, masks, error);
}
