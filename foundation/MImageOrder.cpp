#include "foundation/MImageOrder.h"

#include <new>

namespace {

uint16_t Entry(const uint16_t* table, uint16_t count, uint16_t index) {
  if (table == nullptr || count == 0) {
    return 0;
  }
  return table[index < count ? index : count - 1];
}

uint16_t* NewTable(uint16_t count) {
  return count != 0 ? new (std::nothrow) uint16_t[count]() : nullptr;
}

}  // namespace

MImageOrder::~MImageOrder() { FreeTables(); }

void MImageOrder::FreeTables() {
  delete[] gridToSlice;
  delete[] sliceToGrid;
  gridToSlice = nullptr;
  sliceToGrid = nullptr;
  sliceCount = 0;
  gridCount = 0;
}

bool MImageOrder::Allocate(uint16_t slices, uint16_t gridSlices) {
  FreeTables();
  uint16_t* toSlice = NewTable(gridSlices);
  uint16_t* toGrid = NewTable(slices);
  if ((gridSlices != 0 && toSlice == nullptr) || (slices != 0 && toGrid == nullptr)) {
    delete[] toSlice;
    delete[] toGrid;
    return false;
  }
  gridToSlice = toSlice;
  sliceToGrid = toGrid;
  sliceCount = slices;
  gridCount = gridSlices;
  return true;
}

uint16_t MImageOrder::GetIndex(uint16_t gridSlice) const {
  return Entry(gridToSlice, gridCount, gridSlice);
}

uint16_t MImageOrder::GetPosition(uint16_t slice) const {
  return Entry(sliceToGrid, sliceCount, slice);
}
