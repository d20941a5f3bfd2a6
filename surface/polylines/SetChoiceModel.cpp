/*
 * Lists a polyline database's used sets as rows and converts a row back to its set index, which
 * differs from the row number once an unused set has been skipped.
 */
#include "surface/polylines/SetChoiceModel.h"

#include "surface/polylines/MLayerdBaseGlobal.h"

void SetChoiceModel::Load(MDynBase* database) {
  rows_.clear();
  currentRow_ = -1;
  MLayerdBaseGlobal* base = MLayerdBaseGlobal::From(database);
  if (base == nullptr) return;
  const uint32_t current = base->ResolveCurrent();
  for (uint32_t i = 0; i < base->GetSetCount(); ++i) {
    if (base->IsSetUsed(i) == 0) continue;
    Row row{i, MString(), base->GetSetColour(i)};
    base->GetSetName(i, row.name);
    // Taken before the push, so with sets 2 and 5 in use and 5 current, currentRow_ becomes 1.
    if (i == current) currentRow_ = int32_t(rows_.size());
    rows_.push_back(row);
  }
}

int32_t SetChoiceModel::SelectedRow() const {
  if (rows_.empty()) return -1;
  return currentRow_ >= 0 ? currentRow_ : 0;
}

int32_t SetChoiceModel::SetOfRow(int32_t row) const {
  if (row < 0 || row >= int32_t(rows_.size())) return kNoSet;
  return int32_t(rows_[size_t(row)].set);
}
