#pragma once
// The scan-line table of contour classification: the chain of MSortedIntList (a low and a high
// sentinel around real lines in ascending key order, equal keys kept apart), where every line's
// crossings are (coordinate, contour number) pairs, ascending by coordinate, a new pair placed
// before equal ones (MIntList::InsertSortedPair).
//
// Ownership: the table owns its lines and crossing nodes (C heap); Free and the destructor
// release them.
#include <cstdint>

#include "foundation/MIntList.h"

struct MCrossingLine {
  int32_t key = 0;
  MCrossingLine* prev = nullptr;
  MCrossingLine* next = nullptr;
  MIntPairList crossings;  // key: coordinate along the line; companion: contour number
};

struct MCrossingTable {
  int32_t count = 0;
  MCrossingLine* first = nullptr;
  MCrossingLine* low = nullptr;
  MCrossingLine* high = nullptr;

  MCrossingTable() = default;
  ~MCrossingTable();
  MCrossingTable(const MCrossingTable&) = delete;
  MCrossingTable& operator=(const MCrossingTable&) = delete;

  // As MSortedIntList::Insert.
  static MCrossingLine* Insert(MCrossingTable* table, int32_t key);
  // As MSortedIntList::Free.
  static void Free(MCrossingTable* table);
};
