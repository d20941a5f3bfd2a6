#pragma once
// HashSet: the ordered set in which a triangle mesh keeps its vertices, so that a vertex read or
// created twice becomes one record. Despite its name it does no hashing: the nodes form one
// singly linked list sorted by the comparator, and a directory (HashBuckets) splits the list
// into segments of a bounded number of nodes. An insertion finds its segment by binary search
// over the segments' first nodes and then scans at most that segment.
//
// Directory layout: entries 0 … last. Segment i (i < last) runs from entry i's node up to, not
// including, entry i+1's node, and entry i's count is its number of nodes. Entry `last` points
// to the tail node with count 1 (both entries point to the single node of a one-node set, entry
// 0 with count 0). A segment that reaches segment limit + 1 nodes is split in two
// (limit/2 nodes stay, the rest form the next segment); an emptied segment leaves the
// directory. The directory starts with `capacity` entries and grows to twice its size while it
// holds fewer than 1000 entries, by 1000 entries from then on; when it cannot grow, segments
// simply grow longer (up to 65535 nodes, beyond which insertions into that segment fail).
//
// Vertices live inside the set's nodes and never move, so pointers to them stay valid until
// their node is removed. The set owns its nodes.
#include <cstddef>
#include <cstdint>

#include "surface/MVertex.h"

struct HashSetNode {
  HashSetNode* next = nullptr;
  MVertex vertex;

  HashSetNode() = default;
  HashSetNode(int32_t x, int32_t y, int32_t z) : vertex(x, y, z) {}

  // The node that holds v; v must be the vertex of a HashSetNode.
  static HashSetNode* Of(MVertex* v)
  {
    return reinterpret_cast<HashSetNode*>(reinterpret_cast<char*>(v) - offsetof(HashSetNode, vertex));
  }
};

// Compares a candidate record with a stored node: negative, zero or positive as the candidate
// comes before, equals or comes after the node.
using HashSetComparator = int (*)(const MVertex& candidate, const HashSetNode& stored);

struct HashBucketEntry {
  HashSetNode* node = nullptr;  // first node of the segment
  uint16_t count = 0;           // nodes in the segment
};

// The directory of a HashSet.
class HashBuckets {
 public:
  HashBuckets() = default;
  ~HashBuckets();
  HashBuckets(const HashBuckets&) = delete;
  HashBuckets& operator=(const HashBuckets&) = delete;

  // Stores both values, allocates `capacity` zero-filled entries (none when either value is 0)
  // and sets first = 0, last = 1. False when the entries cannot be allocated (no entries then).
  bool Allocate(int32_t capacity, int32_t segmentLimit);
  // Grows the entries (twice the capacity below 1000, else 1000 more), new ones zero-filled.
  // False when that fails; the entries stay as they were.
  bool Grow();
  // Clears entries 0 … last and sets last = 1, as for an empty set.
  void Reset();

  int32_t First() const { return first_; }
  int32_t Last() const { return last_; }
  int32_t Capacity() const { return capacity_; }
  int32_t SegmentLimit() const { return segmentLimit_; }
  const HashBucketEntry& Entry(int32_t i) const { return entries_[i]; }

 private:
  friend class HashSet;

  int32_t first_ = 0;
  int32_t last_ = 0;
  int32_t capacity_ = 0;
  int32_t segmentLimit_ = 0;
  HashBucketEntry* entries_ = nullptr;
};

class HashSet {
 public:
  // Capacity and segment limit every set of the program is set up with.
  static constexpr int32_t kDefaultCapacity = 200;
  static constexpr int32_t kDefaultSegmentLimit = 20;

  // No comparator, no directory: unusable until Init.
  HashSet() = default;
  // Deletes every node and the directory.
  ~HashSet();
  HashSet(const HashSet&) = delete;
  HashSet& operator=(const HashSet&) = delete;

  // When a comparator is set already: 1, nothing changed. Otherwise stores the comparator,
  // creates the directory with `capacity` entries and `segmentLimit` → 0. −1 when the values
  // are unusable (capacity below 2, limit below 2 or above 32767, null comparator) or the
  // directory cannot be allocated; the set then stays without comparator.
  int Init(HashSetComparator comparator, int32_t capacity, int32_t segmentLimit);

  // The vertex in the set that compares equal to the candidate, or a new node's vertex with the
  // candidate's coordinates, mark and flags (and no incident triangles). A new node becomes
  // `current`. Null when the set has no comparator or the node cannot be allocated.
  MVertex* Insert(const MVertex& candidate);
  // Links an existing node that is in no set: returns it when it was linked, or the node in the
  // set that compares equal to it (the given node is then not linked). Null when the set has no
  // comparator.
  HashSetNode* InsertNode(HashSetNode* node);
  // The vertex equal to the key; null when there is none (or no comparator).
  MVertex* Find(const MVertex& key) const;
  // Unlinks and deletes the node of v, keeping the directory balanced → true; false when v is
  // not in this set.
  bool Remove(MVertex* v);

  // Unlinks every node and returns the first (the chain stays linked through `next`); the set
  // is empty afterwards and keeps its comparator. The caller owns the chain.
  HashSetNode* DetachAll();
  // Deletes every node; the comparator and the directory's capacity stay.
  void Clear();

  HashSetComparator Comparator() const { return comparator_; }
  int32_t Count() const { return count_; }
  HashSetNode* Head() const { return head_; }
  HashSetNode* Current() const { return current_; }
  HashSetNode* Tail() const { return tail_; }
  // Null before Init.
  const HashBuckets* Directory() const { return directory_; }

 private:
  // Insert for both forms: links `node`, or a new node copied from the key when node is null.
  HashSetNode* Place(const MVertex& key, HashSetNode* node);
  HashSetNode* NewNode(const MVertex& key, HashSetNode* node);
  // Finds the segment whose range holds the key: binary search over entries 0 … last.
  int32_t SegmentOf(const MVertex& key) const;
  // Rebalances entry i after its count changed: splits it beyond the segment limit, removes
  // it at count 0.
  void Resize(int32_t i);
  // Removes the emptied entry i (below last) from the directory.
  void RemoveEntry(int32_t i);

  HashSetComparator comparator_ = nullptr;
  int32_t count_ = 0;
  HashSetNode* head_ = nullptr;
  HashSetNode* current_ = nullptr;
  HashSetNode* tail_ = nullptr;
  HashBuckets* directory_ = nullptr;
};
