#include "rapid/SliceTable.h"

#include "surface/files/M3ddFile.h"

void FindNearestSlice(uint16_t& index, float z, const float* table, uint16_t n) {
  if (n == 0) return;
  const uint16_t last = static_cast<uint16_t>(n - 1);
  if (z == kLowestSliceMarker) {
    index = table[0] < table[last] ? 0 : last;
    return;
  }
  if (z == kHighestSliceMarker) {
    index = table[0] > table[last] ? 0 : last;
    return;
  }
  if (table[0] < table[last]) {
    for (uint16_t k = 0; k < last; ++k) {
      if (table[k + 1] > z) {
        index = table[k + 1] - z <= z - table[k] ? static_cast<uint16_t>(k + 1) : k;
        return;
      }
    }
  } else {
    for (uint16_t k = 0; k < last; ++k) {
      if (table[k + 1] < z) {
        index = table[k] - z <= z - table[k + 1] ? k : static_cast<uint16_t>(k + 1);
        return;
      }
    }
  }
  index = last;
}

bool ReadSliceTable(M3ddFile& volume, std::vector<float>& table) {
  table.clear();
  uint16_t n = 0;
  if (!volume.GetUShort(M3ddFile::kZSize, n) || n == 0) return false;
  table.resize(n);
  for (uint16_t i = 0; i < n; ++i) {
    table[i] = volume.GetSlicePosition(i);
    if (table[i] == M3ddFile::kNoSlice) {
      table.clear();
      return false;
    }
  }
  return true;
}
