/*
 * Keeps hatch lines in a doubly linked chain sorted by key between two sentinels. The sentinels
 * give every real line two neighbours, so linking and unlinking need no special case at the ends.
 * They are made with the first line and stay until Free, even when all real lines have been
 * unlinked. Whoever removes a line through Unlink must drop pointers to it, as its memory is
 * released there.
 */
#include "slices/hatching/MSortedIntList.h"

#include <cstdlib>
#include <new>

namespace {

// Memory from calloc with the object constructed in place lets a shortage come back as null
// instead of an exception.
MSortedIntLine* NewLine(int32_t key) {
  void* memory = std::calloc(1, sizeof(MSortedIntLine));
  if (memory == nullptr) return nullptr;
  MSortedIntLine* line = new (memory) MSortedIntLine;
  line->key = key;
  return line;
}

// Crossing nodes go first, while the line still points to them; free matches the calloc in
// NewLine.
void DeleteLine(MSortedIntLine* line) {
  MIntList::Clear(&line->crossings);
  line->~MSortedIntLine();
  std::free(line);
}

// `before` must have a predecessor, so it may be the high sentinel but not the low one. Its old
// `prev` is used twice before the last assignment replaces it.
void LinkBefore(MSortedIntLine* line, MSortedIntLine* before) {
  line->prev = before->prev;
  line->next = before;
  before->prev->next = line;
  before->prev = line;
}

}  // namespace

MSortedIntList::~MSortedIntList() { Free(this); }

MSortedIntList::MSortedIntList(MSortedIntList&& other) noexcept
    : count(other.count), first(other.first), low(other.low), high(other.high) {
  // The source has to let go of the chain, or both destructors would free it.
  other.count = 0;
  other.first = other.low = other.high = nullptr;
}

MSortedIntList& MSortedIntList::operator=(MSortedIntList&& other) noexcept {
  // Moving a table onto itself would otherwise free the chain and then take over dead pointers.
  if (this != &other) {
    Free(this);
    count = other.count;
    first = other.first;
    low = other.low;
    high = other.high;
    other.count = 0;
    other.first = other.low = other.high = nullptr;
  }
  return *this;
}

MSortedIntLine* MSortedIntList::Insert(MSortedIntList* table, int32_t key) {
  // Everything that can fail is allocated before the table is touched, which leaves it unchanged
  // on failure.
  MSortedIntLine* line = NewLine(key);
  if (line == nullptr) return nullptr;
  if (table->low == nullptr) {
    MSortedIntLine* low = NewLine(INT32_MIN);
    MSortedIntLine* high = NewLine(INT32_MAX);
    if (low == nullptr || high == nullptr) {
      if (low != nullptr) DeleteLine(low);
      if (high != nullptr) DeleteLine(high);
      DeleteLine(line);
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
  MSortedIntLine* first = table->first;
  if (table->count == 0 || key <= first->key) {
    // With every real line unlinked `first` is the high sentinel, so this also refills it.
    LinkBefore(line, first);
    table->first = line;
  } else if (key > table->high->prev->key) {
    // Lines inserted in ascending order go straight to the end.
    LinkBefore(line, table->high);
  } else {
    // Into keys 10, 20, 30 a new 20 stops at the existing 20 and goes before it, so the latest of
    // equal keys comes first.
    MSortedIntLine* at = first;
    while (at->key < key) at = at->next;  // the high sentinel stops the walk
    LinkBefore(line, at);
  }
  ++table->count;
  return line;
}

void MSortedIntList::Free(MSortedIntList* table) {
  // Starting at the low sentinel releases both sentinels along with the real lines, and also works
  // when no real line is left.
  MSortedIntLine* line = table->low;
  while (line != nullptr) {
    MSortedIntLine* next = line->next;
    DeleteLine(line);
    line = next;
  }
  table->count = 0;
  table->first = nullptr;
  table->low = nullptr;
  table->high = nullptr;
}

void MSortedIntList::Unlink(MSortedIntList* table, MSortedIntLine* line) {
  // A sentinel lacks one neighbour, so the relinking below would go through a null pointer.
  if (line->IsSentinel()) return;
  line->prev->next = line->next;
  line->next->prev = line->prev;
  if (table->first == line) table->first = line->next;
  --table->count;
  DeleteLine(line);
}

MSortedIntLine* MSortedIntList::LastLine() const {
  // The null test has to come first, since an empty header has no sentinel to look behind.
  if (high == nullptr || high->prev == low) return nullptr;
  return high->prev;
}

int64_t MSortedIntList::CrossingCount() const {
  int64_t total = 0;
  if (low == nullptr) return 0;
  for (const MSortedIntLine* line = low->next; line != high; line = line->next) {
    total += line->crossings.count;
  }
  return total;
}
