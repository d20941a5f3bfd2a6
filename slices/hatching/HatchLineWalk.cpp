/*
 * Finds the line where a hatch walk starts, passing over lines that have no crossings.
 */
#include "slices/hatching/HatchLineWalk.h"

// In a table without real lines `first` is null or the high sentinel; both end the loop and give
// null.
MSortedIntLine* FirstLineWithCrossings(MSortedIntList* table, bool backward) {
  MSortedIntLine* line = backward ? table->LastLine() : table->first;
  while (line != nullptr && !line->IsSentinel() &&
         (line->crossings.count == 0 || line->crossings.head == nullptr))
    line = backward ? line->prev : line->next;
  return line != nullptr && !line->IsSentinel() ? line : nullptr;
}
