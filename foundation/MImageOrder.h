#pragma once
// The slice grid of the image volume, shared through an MHandle<MImageOrder>: for each evenly
// spaced grid slice the stored slice nearest to it (GetIndex), and for each stored slice the grid
// slice that represents it best (GetPosition). The image volume fills the tables; the record owns
// them and frees them when it is destroyed. A new record has both counts 0 and no tables.
#include <cstdint>

class MImageOrder {
 public:
  uint16_t sliceCount = 0;
  uint16_t gridCount = 0;
  uint16_t* gridToSlice = nullptr;  // gridCount entries
  uint16_t* sliceToGrid = nullptr;  // sliceCount entries

  MImageOrder() = default;
  ~MImageOrder();
  MImageOrder(const MImageOrder&) = delete;
  MImageOrder& operator=(const MImageOrder&) = delete;

  // Frees both tables and allocates new zero-filled ones for the given counts (no table for a
  // count of 0). False when an allocation fails; the record is then empty (counts 0, no tables).
  bool Allocate(uint16_t slices, uint16_t gridSlices);

  // The stored slice of grid slice `gridSlice`. An index past the table reads its last entry,
  // so a caller never leaves the table; 0 when there is no table.
  uint16_t GetIndex(uint16_t gridSlice) const;

  // The grid slice that represents stored slice `slice` best; an index past the table reads its
  // last entry; 0 when there is no table.
  uint16_t GetPosition(uint16_t slice) const;

 private:
  void FreeTables();
};
