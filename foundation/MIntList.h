#pragma once
// Linked lists of signed 32-bit numbers in plain records: a header {count, head} that the caller
// embeds or allocates, over singly linked nodes allocated one by one from the C heap (malloc,
// released with free). Operations are free functions that take the header's address. Values
// compare as signed numbers. The header has the shape of a node (count where a node holds its
// value, head where it holds its link).
//
// Invariants: count equals the number of nodes reachable from head; the last link is null; head
// is null exactly when count is 0. A list is ascending only while every node came in through a
// sorted insert.
//
// The pair form (MIntPairList) keeps (key, companion) nodes; the companion is a number or a
// pointer that no operation interprets.
//
// Every operation that allocates reports a node that could not be allocated as false or null,
// with the list unchanged.
#include <cstdint>

struct MIntNode {
  int32_t value;
  MIntNode* next;
};

struct MIntPairNode {
  int32_t key;
  intptr_t companion;
  MIntPairNode* next;
};

struct MIntPairList {
  uint32_t count = 0;
  intptr_t companion = 0;  // read and written by no operation: the header mirrors a pair node
  MIntPairNode* head = nullptr;
};

struct MIntList {
  uint32_t count = 0;
  MIntNode* head = nullptr;

  // Inserts `value` in front of the first node whose value is greater than or equal to it
  // (behind the last node when there is none), so among equal values the newest stands first.
  // Into a list whose head is null it becomes the only node and the count is set to 1.
  static bool InsertSorted(MIntList* list, int32_t value);
  // As InsertSorted, except that nothing is inserted when the walk stops on an equal value;
  // that counts as success.
  static bool InsertSortedUnique(MIntList* list, int32_t value);
  // A new node at the tail. A list whose count is 0 starts a new chain, whatever its head held.
  static MIntNode* Append(MIntList* list, int32_t value);
  // A new node as the head. A list whose count is 0 starts a new chain.
  static MIntNode* PushFront(MIntList* list, int32_t value);
  // Frees every node from the head on; head null, count 0.
  static void Clear(MIntList* list);
  // Makes `destination` a copy of the list `source` (passed by value: its count and head). The
  // destination's old nodes are freed. A source whose head is null or whose count is 0 gives an
  // empty destination. False, with the destination unchanged, when a node could not be
  // allocated.
  static bool CopyFrom(MIntList* destination, MIntList source);
  // *out = a new zero-filled header from the C heap (free it with free after Clear) holding a
  // copy of `source`; null for a null source. False, with *out null, on allocation failure.
  static bool Clone(MIntList** out, const MIntList* source);
  // Appends to `result` (not cleared first) the boundaries of the union of the interval sets
  // `a` and `b`: sorted boundaries read as alternating starts and ends, the first a start; a
  // null or empty list has no intervals. Overlapping intervals merge (1..5 with 3..9 gives 1, 9);
  // touching ones do not (1..5 with 5..9 gives 1, 5, 5, 9); on a tie a's boundary comes first.
  // False, with `result` unchanged, on allocation failure.
  static bool UnionIntervals(MIntList* result, const MIntList* a, const MIntList* b);

  // Pair form: as InsertSorted on the key, the companion stored in the new node.
  static bool InsertSortedPair(MIntPairList* list, int32_t key, intptr_t companion);
  // Pair form: as Append.
  static bool AppendPair(MIntPairList* list, int32_t key, intptr_t companion);
  // Pair form: as PushFront.
  static bool PushFrontPair(MIntPairList* list, int32_t key, intptr_t companion);
  // Pair form: as Clear.
  static void ClearPairs(MIntPairList* list);
};
