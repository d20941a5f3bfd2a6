#pragma once
// Calculate3DModel: the state and rules of the Calculate 3D dialog: the three quality records,
// the level selected (initially Low) and its reduction flag ("&Filtered"). Opening turns the
// reduction of every level off in the settings file; the Options dialog edits the file, after
// which the records are read again and its level selected; OK writes the records and hands the
// checked masks on in ascending order, refusing an empty choice.
#include <cstdint>
#include <vector>

#include "foundation/MString.h"
#include "surface/calculation/QualityLevels.h"

class Calculate3DModel {
 public:
  // The default records over the settings file `path`; Low selected.
  explicit Calculate3DModel(const char* path);

  // Loads the three records, clears the reduction flag of all three and writes them → false,
  // `error` naming the file, when the write failed (the records in memory stay cleared).
  bool Open(MString* error);

  uint32_t Level() const { return level_; }
  // Selects a level (0..2; any other value changes nothing).
  void SelectLevel(uint32_t level);
  bool Filtered() const { return levels_.Record(level_).GetReduction(); }
  void SetFiltered(bool on) { levels_.Record(level_).SetReduction(on); }

  // Before the Options dialog opens: the records are written (→ false with `error` when that
  // failed). After it closed with OK at `level`: the records are read again and the level is
  // selected.
  bool BeforeOptions(MString* error) const { return levels_.SaveAll(error); }
  void AfterOptions(uint32_t level);

  // OK: writes the records, then the masks of `checked` (item data of the checked lines) in
  // ascending order into `masks` → false with `error` when the write failed or nothing was
  // checked (MaskChoiceModel::kNoMaskChecked).
  bool Accept(const std::vector<uint16_t>& checked, std::vector<uint16_t>* masks,
              MString* error) const;

  const QualityLevels& Levels() const { return levels_; }

 private:
  QualityLevels levels_;
  uint32_t level_ = C3DQualitySettings::kLow;
};
