#include "imaging/MTiltTable.h"

#include <new>

MTiltTable::~MTiltTable() { FreeTables(); }

void MTiltTable::FreeTables() {
  delete[] shift;
  delete[] complement;
  delete[] untiltedPositions;
  delete[] correctedPositions;
  shift = nullptr;
  complement = nullptr;
  untiltedPositions = nullptr;
  correctedPositions = nullptr;
  sliceCount = 0;
  untiltedRows = 0;
  tiltedRows = 0;
}

bool MTiltTable::Allocate(uint16_t slices) {
  FreeTables();
  if (slices == 0) return true;
  shift = new (std::nothrow) int32_t[slices]();
  complement = new (std::nothrow) int32_t[slices]();
  untiltedPositions = new (std::nothrow) float[slices]();
  correctedPositions = new (std::nothrow) float[slices]();
  if (shift == nullptr || complement == nullptr || untiltedPositions == nullptr ||
      correctedPositions == nullptr) {
    FreeTables();
    return false;
  }
  sliceCount = slices;
  return true;
}
