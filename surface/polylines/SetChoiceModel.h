#pragma once
// SetChoiceModel: the state and rules of the set choice (the dialog surface/ui/CDlgChooseSet
// shows): the rows the user may choose, which are the polyline database's sets that received
// polylines, in their order, each with its name and colour; the row selected when the choice
// opens (the current set's, else the first); and the set a row stands for. The dialog only
// moves these values into its combo and the chosen one back.
#include <cstdint>
#include <vector>

#include "foundation/MString.h"

class MDynBase;

class SetChoiceModel {
 public:
  static constexpr int32_t kNoSet = -1;

  struct Row {
    uint32_t set;     // the index of the set in the database
    MString name;     // its name (MLayerdBaseGlobal::GetSetName)
    uint32_t colour;  // its colour (MLayerdBaseGlobal::GetSetColour)
  };

  // No rows.
  SetChoiceModel() = default;

  // The rows of `database` (an MLayerdBaseGlobal); null or another object gives no rows.
  // Resolves the database's current set (MLayerdBaseGlobal::ResolveCurrent).
  void Load(MDynBase* database);

  const std::vector<Row>& Rows() const { return rows_; }
  // The row of the current set; the first row when the current set is not listed; -1 without
  // rows.
  int32_t SelectedRow() const;
  // The set of row `row`; kNoSet for a row outside the list.
  int32_t SetOfRow(int32_t row) const;

 private:
  std::vector<Row> rows_;
  int32_t currentRow_ = -1;  // the row of the current set, -1 when it is not listed
};
