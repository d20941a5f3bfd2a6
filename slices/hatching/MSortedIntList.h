#pragma once
// A table of scan lines, each with a sorted list of crossing positions: the hatch-line tables
// of the layer writers and of support generation.
//
// The lines form a doubly linked chain in ascending key order (equal keys give separate lines),
// bounded by a low sentinel (key INT32_MIN) before the first real line and a high sentinel
// (key INT32_MAX) after the last; sentinels carry empty crossing lists. The header counts the
// real lines and points to the real line with the smallest key (`first`, the table's cursor
// line) and to both sentinels. A value-initialised header is an empty table without sentinels.
//
// A line's crossings are an MIntList (ascending while they come in through MIntList::
// InsertSorted): positions along the line, y on an x-keyed table, x on a y-keyed table.
//
// Ownership: the table owns its lines and their crossing nodes, all from the C heap; Free (and
// the destructor) release them. Tables are not copied; moving hands the chain over.
#include <cstdint>

#include "foundation/MIntList.h"

struct MSortedIntLine {
  int32_t key = 0;
  MSortedIntLine* prev = nullptr;
  MSortedIntLine* next = nullptr;
  MIntList crossings;

  bool IsSentinel() const { return prev == nullptr || next == nullptr; }
};

struct MSortedIntList {
  int32_t count = 0;                // real lines
  MSortedIntLine* first = nullptr;  // the real line with the smallest key (the cursor line)
  MSortedIntLine* low = nullptr;    // sentinel before the first real line
  MSortedIntLine* high = nullptr;   // sentinel after the last real line

  MSortedIntList() = default;
  ~MSortedIntList();
  MSortedIntList(const MSortedIntList&) = delete;
  MSortedIntList& operator=(const MSortedIntList&) = delete;
  MSortedIntList(MSortedIntList&& other) noexcept;
  MSortedIntList& operator=(MSortedIntList&& other) noexcept;

  // Adds a line with an empty crossing list: into a table without lines together with both
  // sentinels; with a key <= the first line's key directly before it (it becomes `first`);
  // otherwise before the first line whose key is >= key. Returns the new line, null when memory
  // ran out (the table is then unchanged).
  static MSortedIntLine* Insert(MSortedIntList* table, int32_t key);
  // Frees every line from the low sentinel on with its crossings; the header becomes empty.
  static void Free(MSortedIntList* table);
  // Unlinks a real line (its neighbours are linked to each other), frees its crossings and the
  // line, and keeps the header right: count - 1, `first` moved on to the following line when it
  // was the line removed. The sentinels stay; a table whose last real line went has `first`
  // pointing at the high sentinel and count 0 until Free.
  static void Unlink(MSortedIntList* table, MSortedIntLine* line);

  // The real line before the high sentinel; null for a table without real lines.
  MSortedIntLine* LastLine() const;
  // The number of crossings over all real lines.
  int64_t CrossingCount() const;
};
