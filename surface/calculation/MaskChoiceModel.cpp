/*
 * Picks the table's usable masks for a list and normalises the indices the user ticks there.
 */
#include "surface/calculation/MaskChoiceModel.h"

#include <algorithm>

#include "imaging/MMaskTable.h"

void MaskChoiceModel::Load(const MMaskTable& table) {
  rows_.clear();
  for (uint16_t i = 0; i < MMaskTable::kMaskCount; ++i) {
    const MMask* mask = table.GetMask(i);
    if (mask == nullptr || !mask->IsUsed() || mask->GetFlag() == 0) continue;
    rows_.push_back(Row{i, mask->GetName(), mask->GetCheckFlag() != 0});
  }
}

bool MaskChoiceModel::CheckedMasks(std::vector<uint16_t> checked, std::vector<uint16_t>* masks,
                                   MString* error) {
  std::sort(checked.begin(), checked.end());
  // unique drops only adjacent repeats, hence the sort before it: 5, 2, 5 becomes 2, 5, 5 and then
  // 2, 5.
  checked.erase(std::unique(checked.begin(), checked.end()), checked.end());
  if (checked.empty()) {
    if (error != nullptr) *error = kNoMaskChecked;
    return false;
  }
  if (masks != nullptr) *masks = std::move(checked);
  return true;
}
