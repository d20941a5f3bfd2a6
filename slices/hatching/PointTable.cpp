#include "slices/hatching/PointTable.h"

#include <cmath>
#include <cstdlib>

#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"

namespace {

constexpr float kNoDistance = 2147483648.0f;

bool HasCrossings(const MSortedIntLine* line) {
  return line->crossings.count != 0 && line->crossings.head != nullptr;
}

float Distance1(int32_t a, double b) { return float(std::fabs(double(a) - b)); }

float Distance2(float along, float across) {
  return float(std::sqrt(double(along) * double(along) + double(across) * double(across)));
}

// How an odd crossing count is reported: a warning (the search gives up) or a fatal box.
enum class OddCount { Warn, Fatal };

// Null after reporting the odd count; the fatal form does not come back.
MIntNode* ReportOddCount(OddCount mode) {
  if (mode == OddCount::Fatal) FatalErrorBox("%s", kOddCrossingCountText);
  WarningBox("%s", kOddCrossingCountText);
  return nullptr;
}

// The next (forward) or previous line with crossings after `line`; null when there is none.
MSortedIntLine* AdjacentLine(MSortedIntLine* line, bool forward) {
  MSortedIntLine* at = forward ? line->next : line->prev;
  while (at != nullptr && !HasCrossings(at)) at = forward ? at->next : at->prev;
  return at;
}

// The line a walk starts again from when no neighbouring segment is found: going forward from
// the cursor line or back from the last real line, the first whose first crossing is not `cur`.
MSortedIntLine* RestartLine(const MSortedIntList* table, const MIntNode* cur, bool forward) {
  MSortedIntLine* at = forward ? table->first : table->LastLine();
  for (; at != nullptr; at = forward ? at->next : at->prev) {
    if (HasCrossings(at) && at->crossings.head != cur) return at;
  }
  return nullptr;
}

struct Search {
  float best = kNoDistance;
  MIntNode* result = nullptr;
};

// The pairs of the current line other than the current one; a nearer second end is exchanged
// into the pair's first node at once. False on an odd count.
bool SearchCurrentLine(MSortedIntLine* line, const MIntNode* cur, double ref, Search* search) {
  for (MIntNode* p = line->crossings.head; p != nullptr;) {
    MIntNode* q = p->next;
    if (q == nullptr) return false;
    if (p != cur) {
      float d = Distance1(p->value, ref);
      if (d < search->best) {
        search->best = d;
        search->result = p;
      }
      d = Distance1(q->value, ref);
      if (d < search->best) {
        const int32_t value = p->value;
        p->value = q->value;
        q->value = value;
        search->best = d;
        search->result = p;
      }
    }
    p = q->next;
  }
  return true;
}

// The pairs of the adjacent line, at distance sqrt(along^2 + across^2), with the exchange of a
// nearer second end. False on an odd count.
bool SearchAdjacentLine(MSortedIntLine* adjacent, float across, double ref, Search* search,
                        MSortedIntLine** outLine) {
  float dist = kNoDistance;
  for (MIntNode* p = adjacent->crossings.head; p != nullptr;) {
    MIntNode* q = p->next;
    if (q == nullptr) return false;
    float along = Distance1(p->value, ref);
    if (across < search->best || along < search->best) dist = Distance2(along, across);
    if (dist < search->best) {
      search->best = dist;
      search->result = p;
      *outLine = adjacent;
    }
    along = Distance1(q->value, ref);
    if (across < search->best || along < search->best) dist = Distance2(along, across);
    if (dist < search->best) {
      const int32_t value = p->value;
      p->value = q->value;
      q->value = value;
      search->best = dist;
      search->result = p;
      *outLine = adjacent;
    }
    p = q->next;
  }
  return true;
}

MIntNode* FindSegment(MSortedIntList* table, MSortedIntLine* line, MSortedIntLine** outLine,
                      MIntNode* cur, bool forward, bool searchCurrent, OddCount oddCount) {
  if (cur->next == nullptr) return ReportOddCount(oddCount);
  const double ref = cur->next->value;
  Search search;
  if (searchCurrent && !SearchCurrentLine(line, cur, ref, &search)) return ReportOddCount(oddCount);
  if (MSortedIntLine* adjacent = AdjacentLine(line, forward)) {
    const float across = Distance1(adjacent->key, line->key);
    if (!SearchAdjacentLine(adjacent, across, ref, &search, outLine))
      return ReportOddCount(oddCount);
  }
  if (search.result != nullptr) return search.result;
  MSortedIntLine* restart = RestartLine(table, cur, forward);
  if (restart == nullptr) return nullptr;
  *outLine = restart;
  return restart->crossings.head;
}

// The line pitch of the meander searches: the last real line's key minus the key of the line
// before it; 0 when there is no such pair of lines.
int64_t LinePitch(const MSortedIntList* table) {
  const MSortedIntLine* last = table->LastLine();
  if (last == nullptr || last->prev == table->low) return 0;
  return int64_t(last->key) - last->prev->key;
}

// How many pitches `distance` spans; 0 without a pitch.
int64_t Pitches(int64_t distance, int64_t pitch) { return pitch == 0 ? 0 : distance / pitch; }

int LineDirection(int64_t pitches, int parity) {
  const bool odd = pitches % 2 != 0;
  return odd ? (parity != 0 ? 1 : 0) : (parity != 0 ? 0 : 1);
}

MIntNode* FindMeanderSegment(MSortedIntList* table, MSortedIntLine* line, MSortedIntLine** outLine,
                             MIntNode* cur, int parity, int* outDirection, bool forward) {
  if (table->first == nullptr) return nullptr;
  const int64_t firstKey = table->first->key;
  const int64_t pitch = LinePitch(table);
  int direction = LineDirection(Pitches(int64_t(line->key) - firstKey, pitch), parity);
  if (direction == 1 && cur->next == nullptr) return ReportOddCount(OddCount::Fatal);
  const double ref = direction == 1 ? cur->next->value : cur->value;

  Search search;
  if (MSortedIntLine* adjacent = AdjacentLine(line, forward)) {
    const int64_t signedDistance = int64_t(adjacent->key) - line->key;
    const int64_t keyDistance = signedDistance < 0 ? -signedDistance : signedDistance;
    if (Pitches(keyDistance, pitch) % 2 != 0) direction = direction == 1 ? 0 : 1;
    const float across = float(keyDistance);
    float dist = kNoDistance;
    for (MIntNode* p = adjacent->crossings.head; p != nullptr;) {
      MIntNode* q = p->next;
      if (q == nullptr) return ReportOddCount(OddCount::Fatal);
      const float along = Distance1(direction == 1 ? p->value : q->value, ref);
      if (across < search.best || along < search.best) dist = Distance2(along, across);
      if (dist < search.best) {
        search.best = dist;
        search.result = p;
        *outLine = adjacent;
        *outDirection = direction;
      }
      p = q->next;
    }
  }
  if (search.result != nullptr) return search.result;
  MSortedIntLine* restart = RestartLine(table, cur, forward);
  if (restart == nullptr) return nullptr;
  *outLine = restart;
  *outDirection = LineDirection(Pitches(int64_t(restart->key) - firstKey, pitch), parity);
  return restart->crossings.head;
}

// Every real line with crossings: its key widens one range, its crossings the other.
void TableExtent(const MSortedIntList* table, ZeroQuad* box, bool keyIsX) {
  if (table->low == nullptr) return;
  int32_t* keyMin = &box->value[keyIsX ? 0 : 1];
  int32_t* keyMax = &box->value[keyIsX ? 2 : 3];
  int32_t* valueMin = &box->value[keyIsX ? 1 : 0];
  int32_t* valueMax = &box->value[keyIsX ? 3 : 2];
  for (const MSortedIntLine* line = table->low->next; line != nullptr && line != table->high;
       line = line->next) {
    if (!HasCrossings(line)) continue;
    *keyMin = IntMin(*keyMin, line->key);
    *keyMax = IntMax(*keyMax, line->key);
    for (const MIntNode* node = line->crossings.head; node != nullptr; node = node->next) {
      *valueMin = IntMin(*valueMin, node->value);
      *valueMax = IntMax(*valueMax, node->value);
    }
  }
}

// Removes the first node holding `value` (the one InsertSorted placed last).
void RemoveFirst(MIntList* list, int32_t value) {
  for (MIntNode** link = &list->head; *link != nullptr; link = &(*link)->next) {
    if ((*link)->value == value) {
      MIntNode* node = *link;
      *link = node->next;
      std::free(node);
      --list->count;
      return;
    }
  }
}

}  // namespace

MIntNode* FindNearestSegmentForward(MSortedIntList* table, MSortedIntLine* line,
                                    MSortedIntLine** outLine, MIntNode* cur) {
  return FindSegment(table, line, outLine, cur, true, true, OddCount::Warn);
}

MIntNode* FindNearestSegmentBackward(MSortedIntList* table, MSortedIntLine* line,
                                     MSortedIntLine** outLine, MIntNode* cur) {
  return FindSegment(table, line, outLine, cur, false, true, OddCount::Warn);
}

MIntNode* FindAdjacentSegmentForward(MSortedIntList* table, MSortedIntLine* line,
                                     MSortedIntLine** outLine, MIntNode* cur) {
  return FindSegment(table, line, outLine, cur, true, false, OddCount::Fatal);
}

MIntNode* FindAdjacentSegmentBackward(MSortedIntList* table, MSortedIntLine* line,
                                      MSortedIntLine** outLine, MIntNode* cur) {
  return FindSegment(table, line, outLine, cur, false, false, OddCount::Fatal);
}

MIntNode* FindMeanderSegmentForward(MSortedIntList* table, MSortedIntLine* line,
                                    MSortedIntLine** outLine, MIntNode* cur, int parity,
                                    int* outDirection) {
  return FindMeanderSegment(table, line, outLine, cur, parity, outDirection, true);
}

MIntNode* FindMeanderSegmentBackward(MSortedIntList* table, MSortedIntLine* line,
                                     MSortedIntLine** outLine, MIntNode* cur, int parity,
                                     int* outDirection) {
  return FindMeanderSegment(table, line, outLine, cur, parity, outDirection, false);
}

void TableExtentX(const MSortedIntList* table, ZeroQuad* box) { TableExtent(table, box, true); }

void TableExtentY(const MSortedIntList* table, ZeroQuad* box) { TableExtent(table, box, false); }

bool PerforateCrossingTable(MSortedIntList* table, int32_t solid, int32_t gap) {
  if (table->low == nullptr) return true;
  const int64_t period = int64_t(solid) + gap;
  if (period <= 0) return true;
  int64_t anchor = INT32_MAX;
  for (const MSortedIntLine* line = table->low->next; line != table->high; line = line->next) {
    if (HasCrossings(line))
      anchor = anchor < line->crossings.head->value ? anchor : line->crossings.head->value;
  }
  for (MSortedIntLine* line = table->low->next; line != table->high; line = line->next) {
    if (!HasCrossings(line)) continue;
    const int64_t first = line->crossings.head->value;
    int64_t last = first;
    for (const MIntNode* node = line->crossings.head; node != nullptr; node = node->next)
      last = node->value;
    // The smallest j >= 1 with anchor + j * period >= first.
    int64_t steps = first > anchor ? (first - anchor + period - 1) / period : 1;
    if (steps < 1) steps = 1;
    for (int64_t p = anchor + steps * period; p < last; p += period) {
      if (p + gap > INT32_MAX) break;
      // Both ends of a gap go in, or neither: a lone end would break the pairing of the line.
      if (!MIntList::InsertSorted(&line->crossings, int32_t(p))) return false;
      if (!MIntList::InsertSorted(&line->crossings, int32_t(p + gap))) {
        RemoveFirst(&line->crossings, int32_t(p));
        return false;
      }
    }
  }
  return true;
}

void RemoveCrossingPair(MSortedIntLine* line, MIntNode* first) {
  MIntNode** at = &line->crossings.head;
  while (*at != nullptr && *at != first) at = &(*at)->next;
  if (*at == nullptr) return;
  MIntNode* second = first->next;
  *at = second != nullptr ? second->next : nullptr;
  line->crossings.count -= second != nullptr ? 2 : 1;
  std::free(first);
  std::free(second);
}
