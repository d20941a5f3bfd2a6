#include "rapid/SupportPath.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "slices/hatching/PointTable.h"

namespace {

bool IsRealLine(const MSortedIntLine* line) { return line != nullptr && !line->IsSentinel(); }

// Whether the position `along` lies inside one of the line's intervals (ends included).
bool InsideInterval(const MSortedIntLine& line, double along) {
  for (const MIntNode* n = line.crossings.head; n != nullptr && n->next != nullptr;
       n = n->next->next) {
    if (along >= n->value && along <= n->next->value) return true;
    if (along < n->value) return false;
  }
  return false;
}

// Whether the connection from (k1, a1) to (k2, a2), in line keys and positions along the
// lines, crosses a line of `clearance` inside one of its intervals.
bool CrossesClearance(const MSortedIntList& clearance, int32_t k1, double a1, int32_t k2,
                      double a2) {
  if (k1 == k2) return false;
  const int32_t low = k1 < k2 ? k1 : k2;
  const int32_t high = k1 < k2 ? k2 : k1;
  for (const MSortedIntLine* line = clearance.first; IsRealLine(line); line = line->next) {
    if (line->key <= low) continue;
    if (line->key >= high) break;
    const double t = (double(line->key) - k1) / (double(k2) - k1);
    if (InsideInterval(*line, a1 + t * (a2 - a1))) return true;
  }
  return false;
}

}  // namespace

bool SupportTablesToPath(MHatchList& list, MSortedIntList& table, const MSortedIntList& clearance,
                         const MSupportHatchParams& params, bool reverse, bool vertical,
                         int8_t kind) {
  for (const MSortedIntLine* l = table.first; IsRealLine(l); l = l->next) {
    if (l->crossings.count % 2 != 0) return false;
  }
  MSortedIntLine* line = reverse ? table.LastLine() : table.first;
  while (IsRealLine(line) && line->crossings.count == 0) line = reverse ? line->prev : line->next;
  if (!IsRealLine(line)) return true;

  const double reach = std::fabs(double(params.connectionDistance));
  std::vector<int32_t> values;
  try {
    values.reserve(size_t(4) * size_t(table.CrossingCount()));
  } catch (const std::bad_alloc&) {
    return false;
  }
  bool havePrevious = false;
  int32_t previousKey = 0;
  int32_t previousEnd = 0;
  MIntNode* cur = line->crossings.head;
  while (cur != nullptr && cur->next != nullptr) {
    const int32_t start = cur->value;
    const int32_t end = cur->next->value;
    if (havePrevious) {
      const double across = double(line->key) - previousKey;
      const double along = double(start) - previousEnd;
      if (std::sqrt(across * across + along * along) < reach &&
          !CrossesClearance(clearance, previousKey, previousEnd, line->key, start)) {
        if (vertical) {
          values.insert(values.end(), {previousKey, previousEnd, line->key, start});
        } else {
          values.insert(values.end(), {previousEnd, previousKey, start, line->key});
        }
      }
    }
    if (vertical) {
      values.insert(values.end(), {line->key, start, line->key, end});
    } else {
      values.insert(values.end(), {start, line->key, end, line->key});
    }
    havePrevious = true;
    previousKey = line->key;
    previousEnd = end;
    MSortedIntLine* next = line;
    MIntNode* found = reverse ? FindAdjacentSegmentBackward(&table, line, &next, cur)
                              : FindAdjacentSegmentForward(&table, line, &next, cur);
    RemoveCrossingPair(line, cur);
    line = next;
    cur = found;
  }
  if (values.empty()) return true;
  if (values.size() > size_t(INT32_MAX)) return false;
  std::unique_ptr<MHatch> node(new (std::nothrow) MHatch);
  if (node == nullptr || !node->SetValues(values.data(), int32_t(values.size()))) return false;
  node->kind = kind;
  list.Append(node.release());
  return true;
}
