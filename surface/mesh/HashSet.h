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
// directory.
//
// The directory has room for `capacity` entries; a split that needs an entry beyond that room
// first raises it to twice its size while it is below 1000 entries, by 1000 entries from then
// on. The entries themselves are stored in blocks of up to 256, so that a split or an emptied
// segment moves the entries of one block only, wherever in the set it happens (inserting in
// any order stays O(log n) per node). When no block can be had, segments simply grow longer
// (up to 65535 nodes, beyond which insertions into that segment fail).
//
// Vertices live inside the set's nodes and never move, so pointers to them stay valid until
// their node is removed. The set owns its nodes.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>

#include "surface/mesh/MVertex.h"

// Final: its records come from blocks sized for exactly this struct.
struct HashSetNode final {
  HashSetNode* next = nullptr;
  MVertex vertex;

  HashSetNode() = default;
  HashSetNode(int32_t x, int32_t y, int32_t z) : vertex(x, y, z) {}

  // Every `new` and `delete` of a node goes through the record blocks.
  static void* operator new(size_t bytes);
  static void* operator new(size_t bytes, const std::nothrow_t&) noexcept;
  static void operator delete(void* record) noexcept;
  // Frees the record blocks whose nodes have all been deleted.
  static void ReleaseEmptyRecordBlocks();
  // Blocks holding nodes, and nodes allocated (for tests).
  static uint32_t RecordBlockCount();
  static uint64_t RecordCount();

  // The node that holds v; v must be the vertex of a HashSetNode.
  static HashSetNode* Of(MVertex* v) {
    return reinterpret_cast<HashSetNode*>(reinterpret_cast<char*>(v) -
                                          offsetof(HashSetNode, vertex));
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
  // Entries held by one block of the directory's storage.
  static constexpr int32_t kBlockEntries = 256;

  HashBuckets() = default;
  ~HashBuckets();
  HashBuckets(const HashBuckets&) = delete;
  HashBuckets& operator=(const HashBuckets&) = delete;

  // Stores both values, makes room for `capacity` entries (none when either value is 0) with
  // entries 0 and 1 empty, and sets first = 0, last = 1. False when the first block cannot be
  // allocated (no entries then).
  bool Allocate(int32_t capacity, int32_t segmentLimit);
  // Raises the room (twice the capacity below 1000, else 1000 more). False when the capacity
  // is 0 or would pass the int32 range; it stays as it was then.
  bool Grow();
  // Empties entries 0 and 1, drops the others and sets last = 1, as for an empty set. The
  // capacity stays.
  void Reset();

  int32_t First() const { return first_; }
  int32_t Last() const { return last_; }
  int32_t Capacity() const { return capacity_; }
  int32_t SegmentLimit() const { return segmentLimit_; }
  // Entry i for 0 ≤ i ≤ last; an empty entry for any other i.
  const HashBucketEntry& Entry(int32_t i) const;

 private:
  friend class HashSet;

  struct Block {
    int32_t used = 0;
    Block* nextSpare = nullptr;
    HashBucketEntry entries[kBlockEntries];
  };
  // Where an entry is stored: block index and offset in the block.
  struct Position {
    int32_t block;
    int32_t offset;
  };

  HashBucketEntry& At(Position p) { return blocks_[p.block]->entries[p.offset]; }
  const HashBucketEntry& At(Position p) const { return blocks_[p.block]->entries[p.offset]; }
  static Position Front() { return {0, 0}; }
  // The tail entry (entry last).
  Position Back() const { return {blockCount_ - 1, blocks_[blockCount_ - 1]->used - 1}; }
  bool IsBack(Position p) const {
    return p.block == blockCount_ - 1 && p.offset == blocks_[p.block]->used - 1;
  }
  // The entry before p, which must not be the front.
  Position Before(Position p) const {
    assert(p.block > 0 || p.offset > 0);
    return p.offset > 0 ? Position{p.block, p.offset - 1}
                        : Position{p.block - 1, blocks_[p.block - 1]->used - 1};
  }
  // Stores `entry` right after p → true with its position; entries after it move on by one.
  // False, nothing changed, when a block is needed and none can be had.
  bool InsertAfter(Position p, const HashBucketEntry& entry, Position& inserted);
  // Removes the entry at p; entries after it move back by one.
  void Erase(Position p);
  // Makes sure that `entries` more entries can be inserted just before the tail entry without
  // allocating → false when the blocks cannot be had (ReleaseSpares then gives them back).
  bool ReserveBeforeBack(int32_t entries);
  // Frees the blocks kept aside by ReserveBeforeBack or by emptied blocks.
  void ReleaseSpares();
  Block* NewBlock();
  // Room for at least `blocks` block pointers → false when it cannot be had.
  bool EnsureBlockRoom(int32_t blocks);
  void RemoveBlock(int32_t b);
  // Merges block b with a neighbour when both together fill at most half a block.
  void MergeSparse(int32_t b);

  int32_t first_ = 0;
  int32_t last_ = 0;
  int32_t capacity_ = 0;
  int32_t segmentLimit_ = 0;
  Block** blocks_ = nullptr;
  int32_t blockCount_ = 0;
  int32_t blockRoom_ = 0;
  Block* spare_ = nullptr;
  int32_t spareCount_ = 0;
  // Index of each block's first entry, for Entry(i); recomputed after the blocks changed.
  mutable int32_t* starts_ = nullptr;
  mutable bool startsValid_ = false;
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
  // Links nodes[0 … n−1], which are in no set, strictly ascending by the comparator and all
  // after the tail, at the end of the set in one pass: list, directory, count and current come
  // out as inserting them one by one in this order would leave them. → true (also for n = 0);
  // the set owns the nodes then. False, nothing changed and the nodes still the caller's, when
  // the set has no comparator, n is negative, the order does not hold, or the directory cannot
  // get the room.
  bool AppendSortedNodes(HashSetNode* const* nodes, int32_t n);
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
  using Position = HashBuckets::Position;

  // Insert for both forms: links `node`, or a new node copied from the key when node is null.
  HashSetNode* Place(const MVertex& key, HashSetNode* node);
  HashSetNode* NewNode(const MVertex& key, HashSetNode* node);
  // Makes `node` the only node of the empty set.
  void LinkFirst(HashSetNode* node);
  // Links `node` after the tail and counts it in the segment before the tail entry.
  void LinkAfterTail(HashSetNode* node);
  // For a key strictly between head and tail: the node among the segments' first nodes that
  // equals it, or null with `segment` set to the last entry whose node is smaller.
  HashSetNode* SearchSegments(const MVertex& key, Position& segment) const;
  // The last entry whose node is not greater than the key (the front for a key before the
  // head).
  Position SegmentOf(const MVertex& key) const;
  // Rebalances the entry at p after its count changed: splits it beyond the segment limit,
  // removes it at count 0.
  void Resize(Position p);
  // Removes the emptied entry at p (not the tail entry) from the directory.
  void RemoveEntry(Position p);
  // Whether the directory indexes the list as its layout says (for asserts): entry 0 at the
  // head, entry last at the tail with count 1, each segment's count its number of nodes, and
  // the counts adding up to the set's count.
  bool DirectoryMatchesList() const;

  HashSetComparator comparator_ = nullptr;
  int32_t count_ = 0;
  HashSetNode* head_ = nullptr;
  HashSetNode* current_ = nullptr;
  HashSetNode* tail_ = nullptr;
  HashBuckets* directory_ = nullptr;
};
