#pragma once
// MaskChoiceModel: the masks a mask dialog (Calculate 3D, Create Polylines) lists for the user to
// check: in index order, every mask of the table that is in use and thresholded, with its name
// and whether its check mark is set (read, never written). The dialogs put the rows into a
// check list box (item data: the mask index) and hand the masks the user checked back to
// CheckedMasks, which refuses an empty choice.
#include <cstdint>
#include <vector>

#include "foundation/MString.h"

class MMaskTable;

class MaskChoiceModel {
 public:
  static constexpr const char* kNoMaskChecked = "Please select some masks first.";

  struct Row {
    uint16_t mask;  // 0..15
    MString name;
    bool checked;  // the mask's check mark
  };

  // No rows.
  MaskChoiceModel() = default;
  // The rows of `table`.
  void Load(const MMaskTable& table);
  const std::vector<Row>& Rows() const { return rows_; }

  // The masks in `checked` (item data of the checked lines, in list order) sorted ascending,
  // each once → false, `error` (when given) set to kNoMaskChecked, for an empty choice.
  static bool CheckedMasks(std::vector<uint16_t> checked, std::vector<uint16_t>* masks,
                           MString* error);

 private:
  std::vector<Row> rows_;
};
