#include "foundation/MShortList.h"

#include "foundation/NumberListOps.h"

namespace nl = vx::number_list;

namespace {

MShortNode* InsertValue(MShortList* list, uint16_t key, uint16_t extra, bool unique) {
  bool present = false;
  return nl::InsertSorted<&MShortNode::value>(list, key, unique, &present, [&](MShortNode* n) {
    n->value = key;
    n->extra = extra;
  });
}

}  // namespace

MShortNode* MShortList::InsertSorted(MShortList* list, uint16_t value) {
  return InsertValue(list, value, 0, false);
}

MShortNode* MShortList::InsertSortedUnique(MShortList* list, uint16_t value) {
  return InsertValue(list, value, 0, true);
}

bool MShortList::InsertSortedPair(MShortList* list, uint16_t key, uint16_t extra) {
  return InsertValue(list, key, extra, false) != nullptr;
}

MShortNode* MShortList::Append(MShortList* list, uint16_t value) {
  return nl::Append(list, [&](MShortNode* n) { n->value = value; });
}

bool MShortList::AppendPair(MShortList* list, uint16_t key, uint16_t extra) {
  return nl::Append(list, [&](MShortNode* n) {
           n->value = key;
           n->extra = extra;
         }) != nullptr;
}

void MShortList::Clear(MShortList* list) { nl::Clear(list); }

bool MShortList::CopyFrom(MShortList* destination, MShortList source) {
  return nl::CopyFrom(destination, source);
}

bool MShortList::Clone(MShortList** out, const MShortList* source) {
  return nl::Clone(out, source);
}

bool MShortList::UnionIntervals(MShortList* result, const MShortList* a, const MShortList* b) {
  return nl::UnionIntervals(result, a, b);
}
