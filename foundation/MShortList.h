#pragma once
// Linked lists of unsigned 16-bit numbers in plain records: a header {count, head} that the
// caller embeds or allocates, over singly linked nodes {value, extra, next} allocated one by one
// from the C heap (malloc, released with free). Operations are free functions that take the
// header's address. Values compare as unsigned numbers (65535 sorts behind 1). `extra` is written
// only by the pair operations (0 otherwise) and copied with its node.
//
// Invariants as for MIntList. The 16-bit count caps a list at 65535 nodes: an operation that
// would pass it fails like one whose node cannot be allocated (null or false, list unchanged).
#include <cstdint>

struct MShortNode {
  uint16_t value;
  uint16_t extra;
  MShortNode* next;
};

struct MShortList {
  uint16_t count = 0;
  MShortNode* head = nullptr;

  // Inserts `value` in front of the first node whose value is greater than or equal to it
  // (behind the last node when there is none); into a list whose head is null it becomes the
  // only node and the count is set to 1. Returns the new node.
  static MShortNode* InsertSorted(MShortList* list, uint16_t value);
  // As InsertSorted, except that nothing is inserted when the walk stops on an equal value:
  // returns the new node, null when the value was there already or no node could be allocated
  // (the count tells which).
  static MShortNode* InsertSortedUnique(MShortList* list, uint16_t value);
  // As InsertSorted on the key, with `extra` stored in the new node.
  static bool InsertSortedPair(MShortList* list, uint16_t key, uint16_t extra);
  // A new node at the tail. A list whose count is 0 starts a new chain, whatever its head held.
  static MShortNode* Append(MShortList* list, uint16_t value);
  // As Append, with `extra`.
  static bool AppendPair(MShortList* list, uint16_t key, uint16_t extra);
  // Frees every node from the head on; head null, count 0.
  static void Clear(MShortList* list);
  // Makes `destination` a copy of `source` (passed by value); the destination's old nodes are
  // freed. A source whose head is null or whose count is 0 gives an empty destination. False,
  // with the destination unchanged, on allocation failure.
  static bool CopyFrom(MShortList* destination, MShortList source);
  // *out = a new zero-filled header from the C heap holding a copy of `source`; null for a null
  // source. False, with *out null, on allocation failure.
  static bool Clone(MShortList** out, const MShortList* source);
  // Appends to `result` the boundaries of the union of the interval sets `a` and `b`, as
  // MIntList::UnionIntervals with unsigned comparisons. False, with `result` unchanged, on
  // allocation failure or when the result would pass 65535 nodes.
  static bool UnionIntervals(MShortList* result, const MShortList* a, const MShortList* b);
};
