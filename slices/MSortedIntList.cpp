#include "slices/MSortedIntList.h"

#include "slices/ScanLineChain.h"

namespace {

void ClearCrossings(MSortedIntLine* line) { MIntList::Clear(&line->crossings); }

}  // namespace

MSortedIntList::~MSortedIntList() { Free(this); }

MSortedIntList::MSortedIntList(MSortedIntList&& other) noexcept
    : count(other.count), first(other.first), low(other.low), high(other.high)
{
  other.count = 0;
  other.first = other.low = other.high = nullptr;
}

MSortedIntList& MSortedIntList::operator=(MSortedIntList&& other) noexcept
{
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

MSortedIntLine* MSortedIntList::Insert(MSortedIntList* table, int32_t key)
{
  return scan_line_chain::Insert<MSortedIntList, MSortedIntLine>(table, key, ClearCrossings);
}

void MSortedIntList::Free(MSortedIntList* table) { scan_line_chain::Free(table, ClearCrossings); }

void MSortedIntList::Unlink(MSortedIntList* table, MSortedIntLine* line)
{
  if (line->IsSentinel()) return;
  line->prev->next = line->next;
  line->next->prev = line->prev;
  if (table->first == line) table->first = line->next;
  --table->count;
  scan_line_chain::DeleteLine(line, ClearCrossings);
}

MSortedIntLine* MSortedIntList::LastLine() const
{
  if (high == nullptr || high->prev == low) return nullptr;
  return high->prev;
}

int64_t MSortedIntList::CrossingCount() const
{
  int64_t total = 0;
  if (low == nullptr) return 0;
  for (const MSortedIntLine* line = low->next; line != high; line = line->next) {
    total += line->crossings.count;
  }
  return total;
}
