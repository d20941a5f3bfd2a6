#include "foundation/MIntList.h"

#include "foundation/NumberListOps.h"

namespace nl = vx::number_list;

namespace {

bool InsertValue(MIntList* list, int32_t value, bool unique) {
  bool present = false;
  MIntNode* node = nl::InsertSorted<&MIntNode::value>(list, value, unique, &present,
                                                      [&](MIntNode* n) { n->value = value; });
  return node != nullptr || present;
}

}  // namespace

bool MIntList::InsertSorted(MIntList* list, int32_t value) {
  return InsertValue(list, value, false);
}

bool MIntList::InsertSortedUnique(MIntList* list, int32_t value) {
  return InsertValue(list, value, true);
}

MIntNode* MIntList::Append(MIntList* list, int32_t value) {
  return nl::Append(list, [&](MIntNode* n) { n->value = value; });
}

MIntNode* MIntList::PushFront(MIntList* list, int32_t value) {
  return nl::PushFront(list, [&](MIntNode* n) { n->value = value; });
}

void MIntList::Clear(MIntList* list) { nl::Clear(list); }

bool MIntList::CopyFrom(MIntList* destination, MIntList source) {
  return nl::CopyFrom(destination, source);
}

bool MIntList::Clone(MIntList** out, const MIntList* source) { return nl::Clone(out, source); }

bool MIntList::UnionIntervals(MIntList* result, const MIntList* a, const MIntList* b) {
  return nl::UnionIntervals(result, a, b);
}

bool MIntList::InsertSortedPair(MIntPairList* list, int32_t key, intptr_t companion) {
  bool present = false;
  return nl::InsertSorted<&MIntPairNode::key>(list, key, false, &present, [&](MIntPairNode* n) {
           n->key = key;
           n->companion = companion;
         }) != nullptr;
}

bool MIntList::AppendPair(MIntPairList* list, int32_t key, intptr_t companion) {
  return nl::Append(list, [&](MIntPairNode* n) {
           n->key = key;
           n->companion = companion;
         }) != nullptr;
}

bool MIntList::PushFrontPair(MIntPairList* list, int32_t key, intptr_t companion) {
  return nl::PushFront(list, [&](MIntPairNode* n) {
           n->key = key;
           n->companion = companion;
         }) != nullptr;
}

void MIntList::ClearPairs(MIntPairList* list) { nl::Clear(list); }
