#pragma once
// The sentinel-bounded line chain shared by MSortedIntList and MCrossingTable. Both tables have
// the header fields count, first, low, high and lines with key, prev, next and a crossing list;
// they differ only in the kind of crossing list, which `clearCrossings` frees.
#include <cstdint>
#include <cstdlib>
#include <new>

namespace scan_line_chain {

template <class Line>
Line* NewLine(int32_t key)
{
  void* memory = std::calloc(1, sizeof(Line));
  if (memory == nullptr) return nullptr;
  Line* line = new (memory) Line;
  line->key = key;
  return line;
}

template <class Line, class ClearCrossings>
void DeleteLine(Line* line, ClearCrossings clearCrossings)
{
  clearCrossings(line);
  line->~Line();
  std::free(line);
}

template <class Line>
void LinkBefore(Line* line, Line* before)
{
  line->prev = before->prev;
  line->next = before;
  before->prev->next = line;
  before->prev = line;
}

template <class Table, class Line, class ClearCrossings>
Line* Insert(Table* table, int32_t key, ClearCrossings clearCrossings)
{
  Line* line = NewLine<Line>(key);
  if (line == nullptr) return nullptr;
  if (table->low == nullptr) {
    Line* low = NewLine<Line>(INT32_MIN);
    Line* high = NewLine<Line>(INT32_MAX);
    if (low == nullptr || high == nullptr) {
      if (low != nullptr) DeleteLine(low, clearCrossings);
      if (high != nullptr) DeleteLine(high, clearCrossings);
      DeleteLine(line, clearCrossings);
      return nullptr;
    }
    low->next = line;
    line->prev = low;
    line->next = high;
    high->prev = line;
    table->low = low;
    table->high = high;
    table->first = line;
    table->count = 1;
    return line;
  }
  Line* first = table->first;
  if (table->count == 0 || key <= first->key) {
    // With every real line unlinked `first` is the high sentinel, so this also refills it.
    LinkBefore(line, first);
    table->first = line;
  } else if (key > table->high->prev->key) {
    // Lines inserted in ascending order go straight to the end.
    LinkBefore(line, table->high);
  } else {
    Line* at = first;
    while (at->key < key) at = at->next;  // the high sentinel stops the walk
    LinkBefore(line, at);
  }
  ++table->count;
  return line;
}

template <class Table, class ClearCrossings>
void Free(Table* table, ClearCrossings clearCrossings)
{
  auto* line = table->low;
  while (line != nullptr) {
    auto* next = line->next;
    DeleteLine(line, clearCrossings);
    line = next;
  }
  table->count = 0;
  table->first = nullptr;
  table->low = nullptr;
  table->high = nullptr;
}

}  // namespace scan_line_chain
