/*
 * Keeps vertices unique and sorted by a comparator in a singly linked list, with a directory of
 * entry points that lets a search start near its key; no hash is computed. A directory entry names
 * the first node of a segment and its node count, and the last entry stands for the tail alone
 * with count 1. Place and Remove change the list, adjust the count of one entry and then let
 * Resize split or drop that segment. HashBuckets stores the entries in blocks, so an insertion
 * need not shift the whole directory. Init must succeed before anything can be inserted.
 */
#include "surface/mesh/HashSet.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/MRecordBlocks.h"

namespace {

using NodeBlocks = MRecordBlocks<sizeof(HashSetNode)>;

// Directory sizes from which growth goes by a fixed step instead of doubling.
constexpr int32_t kDoublingLimit = 1000;
constexpr int32_t kGrowthStep = 1000;
constexpr int32_t kMaxSegmentLimit = 32767;
// Place does not raise a count that has reached this value: it would wrap to 0, which Resize takes
// for an empty segment.
constexpr uint16_t kMaxSegmentCount = 0xFFFF;
// Spare blocks kept after an emptied block, so that a set that shrinks and grows about a block
// boundary does not allocate each time.
constexpr int32_t kKeptSpares = 1;

const HashBucketEntry kNoEntry;

}  // namespace

// --- HashSetNode ------------------------------------------------------------------------------

void* HashSetNode::operator new(size_t bytes) {
  // Inside the class this finds the overload below and not the global one, so both forms draw on
  // the same record blocks that operator delete returns to.
  void* record = operator new(bytes, std::nothrow);
  if (record == nullptr) {
    throw std::bad_alloc();
  }
  return record;
}

// The byte count is ignored because the blocks hold records of sizeof(HashSetNode); a larger
// derived class would not fit.
void* HashSetNode::operator new(size_t, const std::nothrow_t&) noexcept {
  return NodeBlocks::Allocate();
}

void HashSetNode::operator delete(void* record) noexcept { NodeBlocks::Release(record); }

void HashSetNode::ReleaseEmptyRecordBlocks() { NodeBlocks::ReleaseEmptyBlocks(); }

uint32_t HashSetNode::RecordBlockCount() { return NodeBlocks::BlockCount(); }

uint64_t HashSetNode::RecordCount() { return NodeBlocks::LiveCount(); }

// --- HashBuckets -------------------------------------------------------------------------------

HashBuckets::~HashBuckets() {
  for (int32_t b = 0; b < blockCount_; ++b) {
    delete blocks_[b];
  }
  ReleaseSpares();
  std::free(blocks_);
  std::free(starts_);
}

bool HashBuckets::Allocate(int32_t capacity, int32_t segmentLimit) {
  for (int32_t b = 0; b < blockCount_; ++b) {
    delete blocks_[b];
  }
  blockCount_ = 0;
  startsValid_ = false;
  capacity_ = 0;
  segmentLimit_ = segmentLimit;
  first_ = 0;
  last_ = 1;
  if (capacity <= 0 || segmentLimit <= 0) {
    return true;
  }
  Block* block = EnsureBlockRoom(1) ? NewBlock() : nullptr;
  if (block == nullptr) {
    return false;
  }
  block->used = 2;
  blocks_[0] = block;
  blockCount_ = 1;
  capacity_ = capacity;
  return true;
}

bool HashBuckets::Grow() {
  // Only the number of entries allowed changes here; memory comes block by block. From 800 the
  // steps are 1600, then 2600. A capacity of 0 doubles to 0 and is refused.
  const int64_t grown =
      capacity_ < kDoublingLimit ? int64_t(capacity_) * 2 : int64_t(capacity_) + kGrowthStep;
  if (grown <= capacity_ || grown > INT32_MAX) {
    return false;
  }
  capacity_ = int32_t(grown);
  return true;
}

void HashBuckets::Reset() {
  if (blockCount_ > 0) {
    while (blockCount_ > 1) {
      delete blocks_[--blockCount_];
    }
    Block* block = blocks_[0];
    block->entries[0] = HashBucketEntry();
    block->entries[1] = HashBucketEntry();
    block->used = 2;
  }
  ReleaseSpares();
  startsValid_ = false;
  first_ = 0;
  last_ = 1;
}

const HashBucketEntry& HashBuckets::Entry(int32_t i) const {
  if (i < 0 || i > last_ || blockCount_ == 0) {
    return kNoEntry;
  }
  // starts_ holds the index of each block's first entry and is rebuilt on the first lookup after a
  // change, although the method is const. Blocks with 3 and 2 entries give starts 0 and 3, so
  // index 4 is offset 1 of block 1.
  if (!startsValid_) {
    int32_t start = 0;
    for (int32_t b = 0; b < blockCount_; ++b) {
      starts_[b] = start;
      start += blocks_[b]->used;
    }
    startsValid_ = true;
  }
  // The last block whose first index is not above i.
  int32_t lo = 0;
  int32_t hi = blockCount_;
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (starts_[mid] <= i) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  assert(i - starts_[lo] < blocks_[lo]->used);
  return blocks_[lo]->entries[i - starts_[lo]];
}

HashBuckets::Block* HashBuckets::NewBlock() {
  // Spares come first, which is what lets InsertAfter use the blocks set aside by
  // ReserveBeforeBack without a further allocation.
  if (spare_ != nullptr) {
    Block* block = spare_;
    spare_ = block->nextSpare;
    --spareCount_;
    block->nextSpare = nullptr;
    block->used = 0;
    return block;
  }
  return new (std::nothrow) Block();
}

bool HashBuckets::EnsureBlockRoom(int32_t blocks) {
  if (blocks <= blockRoom_) {
    return true;
  }
  int64_t room = blockRoom_ < 8 ? 8 : int64_t(blockRoom_) * 2;
  while (room < blocks) {
    room *= 2;
  }
  if (room > INT32_MAX) {
    return false;
  }
  void* grownBlocks = std::realloc(blocks_, sizeof(Block*) * size_t(room));
  if (grownBlocks == nullptr) {
    return false;
  }
  // Stored at once, since realloc has already given up the old array even if the second call
  // fails.
  blocks_ = static_cast<Block**>(grownBlocks);
  void* grownStarts = std::realloc(starts_, sizeof(int32_t) * size_t(room));
  if (grownStarts == nullptr) {
    // The block pointers fit the larger array as well; the room stays the old one for both.
    return false;
  }
  starts_ = static_cast<int32_t*>(grownStarts);
  blockRoom_ = int32_t(room);
  return true;
}

// Adds at most one block and reports where the entry ended up, as p may no longer fit. Whatever
// can fail comes before the first change, so false leaves the entries as they were. last_ is left
// to the caller.
bool HashBuckets::InsertAfter(Position p, const HashBucketEntry& entry, Position& inserted) {
  assert(p.block < blockCount_ && p.offset < blocks_[p.block]->used);
  int32_t b = p.block;
  int32_t o = p.offset + 1;
  Block* block = blocks_[b];
  if (o == block->used && block->used == kBlockEntries && b + 1 < blockCount_ &&
      blocks_[b + 1]->used < kBlockEntries) {
    // After the last entry of a full block: the front of the next block is the same place.
    ++b;
    o = 0;
    block = blocks_[b];
  }
  if (block->used == kBlockEntries) {
    if (!EnsureBlockRoom(blockCount_ + 1)) {
      return false;
    }
    Block* added = NewBlock();
    if (added == nullptr) {
      return false;
    }
    // An entry going in just before the end of the last block (a set growing at its tail)
    // leaves the block full and starts the next one with what follows; otherwise the block is
    // halved.
    const int32_t split = (b == blockCount_ - 1 && o >= block->used - 1) ? o : block->used / 2;
    added->used = block->used - split;
    std::memcpy(static_cast<void*>(added->entries), block->entries + split,
                sizeof(HashBucketEntry) * size_t(added->used));
    block->used = split;
    std::memmove(blocks_ + b + 2, blocks_ + b + 1, sizeof(Block*) * size_t(blockCount_ - b - 1));
    blocks_[b + 1] = added;
    ++blockCount_;
    // With 8 entries to a block, an insertion at 7 in the last block gives split 7: the tail entry
    // moves over and the new one refills the old block. At 6 the split is 4 and the entry goes to
    // offset 2 of the added block.
    if (o > split || block->used == kBlockEntries) {
      ++b;
      o -= split;
      block = added;
    }
  }
  assert(o <= block->used && block->used < kBlockEntries);
  std::memmove(static_cast<void*>(block->entries + o + 1), block->entries + o,
               sizeof(HashBucketEntry) * size_t(block->used - o));
  block->entries[o] = entry;
  ++block->used;
  startsValid_ = false;
  inserted = {b, o};
  return true;
}

// Positions taken before this call are void afterwards, since entries move up and blocks may
// merge. The caller lowers last_; the tail entry must not be erased.
void HashBuckets::Erase(Position p) {
  assert(p.block < blockCount_ && p.offset < blocks_[p.block]->used && !IsBack(p));
  Block* block = blocks_[p.block];
  std::memmove(static_cast<void*>(block->entries + p.offset), block->entries + p.offset + 1,
               sizeof(HashBucketEntry) * size_t(block->used - p.offset - 1));
  --block->used;
  startsValid_ = false;
  if (block->used == 0 && blockCount_ > 1) {
    RemoveBlock(p.block);
    return;
  }
  MergeSparse(p.block);
}

void HashBuckets::RemoveBlock(int32_t b) {
  Block* block = blocks_[b];
  std::memmove(blocks_ + b, blocks_ + b + 1, sizeof(Block*) * size_t(blockCount_ - b - 1));
  --blockCount_;
  if (spareCount_ < kKeptSpares) {
    block->nextSpare = spare_;
    spare_ = block;
    ++spareCount_;
  } else {
    delete block;
  }
}

void HashBuckets::MergeSparse(int32_t b) {
  // Merging only up to half a block leaves the result room to grow, so that insertions and
  // removals at the boundary do not split and merge in turn.
  const int32_t half = kBlockEntries / 2;
  int32_t into = -1;
  if (b + 1 < blockCount_ && blocks_[b]->used + blocks_[b + 1]->used <= half) {
    into = b;
  } else if (b > 0 && blocks_[b - 1]->used + blocks_[b]->used <= half) {
    into = b - 1;
  }
  if (into < 0) {
    return;
  }
  Block* first = blocks_[into];
  Block* second = blocks_[into + 1];
  std::memcpy(static_cast<void*>(first->entries + first->used), second->entries,
              sizeof(HashBucketEntry) * size_t(second->used));
  first->used += second->used;
  RemoveBlock(into + 1);
}

bool HashBuckets::ReserveBeforeBack(int32_t entries) {
  if (blockCount_ == 0) {
    return false;
  }
  // Entries inserted before the tail entry fill the last block, then each new block takes the
  // tail entry along and kBlockEntries − 1 more.
  const int32_t room = kBlockEntries - blocks_[blockCount_ - 1]->used;
  // Rounds up to whole blocks. With 8 entries to a block, 6 used and 10 to come, room is 2 and (10
  // − 2 + 6) / 7 = 2 blocks are set aside.
  const int64_t needed =
      entries <= room ? 0 : (int64_t(entries) - room + kBlockEntries - 2) / (kBlockEntries - 1);
  if (needed > INT32_MAX - blockCount_ || !EnsureBlockRoom(blockCount_ + int32_t(needed))) {
    return false;
  }
  while (spareCount_ < needed) {
    Block* block = new (std::nothrow) Block();
    if (block == nullptr) {
      return false;
    }
    block->nextSpare = spare_;
    spare_ = block;
    ++spareCount_;
  }
  return true;
}

void HashBuckets::ReleaseSpares() {
  while (spare_ != nullptr) {
    Block* next = spare_->nextSpare;
    delete spare_;
    spare_ = next;
  }
  spareCount_ = 0;
}

// --- HashSet -----------------------------------------------------------------------------------

HashSet::~HashSet() {
  Clear();
  delete directory_;
}

int HashSet::Init(HashSetComparator comparator, int32_t capacity, int32_t segmentLimit) {
  if (comparator_ != nullptr) {
    return 1;
  }
  // The front and tail entries need a capacity of 2. A limit of 1 would give limit / 2 = 0 kept
  // nodes in Resize, so a split would make no progress.
  if (comparator == nullptr || capacity < 2 || segmentLimit < 2 ||
      segmentLimit > kMaxSegmentLimit) {
    return -1;
  }
  HashBuckets* directory = new (std::nothrow) HashBuckets();
  if (directory == nullptr) {
    return -1;
  }
  if (!directory->Allocate(capacity, segmentLimit)) {
    delete directory;
    return -1;
  }
  delete directory_;
  directory_ = directory;
  // Set last, because a non-null comparator is the sign other methods take for a usable directory.
  comparator_ = comparator;
  return 0;
}

HashSetNode* HashSet::NewNode(const MVertex& key, HashSetNode* node) {
  if (node != nullptr) {
    return node;
  }
  node = new (std::nothrow) HashSetNode(key.x, key.y, key.z);
  if (node != nullptr) {
    node->vertex.mark = key.mark;
    node->vertex.flags = key.flags;
  }
  return node;
}

// Gives the vertex already present when one compares equal, so a result other than null does not
// mean that the candidate was added.
MVertex* HashSet::Insert(const MVertex& candidate) {
  HashSetNode* node = Place(candidate, nullptr);
  return node != nullptr ? &node->vertex : nullptr;
}

// If an equal key is present, the result is that other node, and the given one stays unlinked and
// with the caller.
HashSetNode* HashSet::InsertNode(HashSetNode* node) { return Place(node->vertex, node); }

void HashSet::LinkFirst(HashSetNode* node) {
  HashBuckets& d = *directory_;
  node->next = nullptr;
  head_ = tail_ = current_ = node;
  // With one node the tail entry does the counting, so the front entry has count 0 and the counts
  // still add up to 1.
  d.At(HashBuckets::Front()) = {node, 0};
  d.At(d.Back()) = {node, 1};
  count_ = 1;
}

// The old tail passes into the segment before the tail entry, which is why that count rises: nodes
// A, B, C as {A,2} {C,1} become {A,3} {D,1} on appending D. The key must be greater than the
// tail's; this is not tested here.
void HashSet::LinkAfterTail(HashSetNode* node) {
  HashBuckets& d = *directory_;
  assert(count_ > 0 && d.At(d.Back()).node == tail_ && d.At(d.Back()).count == 1);
  node->next = nullptr;
  tail_->next = node;
  tail_ = node;
  const Position back = d.Back();
  d.At(back).node = node;
  const Position segment = d.Before(back);
  ++d.At(segment).count;
  current_ = node;
  ++count_;
  Resize(segment);
}

// Tries the head, then the tail, then the segments between, so SearchSegments can rely on a key
// strictly between both ends. A node is made only after the count test, so a refusal leaves
// nothing to undo.
HashSetNode* HashSet::Place(const MVertex& key, HashSetNode* given) {
  if (comparator_ == nullptr) {
    return nullptr;
  }
  HashBuckets& d = *directory_;

  if (count_ == 0) {
    HashSetNode* node = NewNode(key, given);
    if (node == nullptr) {
      return nullptr;
    }
    LinkFirst(node);
    return node;
  }

  int order = comparator_(key, *head_);
  if (order == 0) {
    return head_;
  }
  if (order < 0) {
    HashBucketEntry& front = d.At(HashBuckets::Front());
    if (front.count == kMaxSegmentCount) {
      return nullptr;
    }
    HashSetNode* node = NewNode(key, given);
    if (node == nullptr) {
      return nullptr;
    }
    node->next = head_;
    head_ = node;
    front.node = node;
    ++front.count;
    current_ = node;
    ++count_;
    Resize(HashBuckets::Front());
    return node;
  }

  order = comparator_(key, *tail_);
  if (order == 0) {
    return tail_;
  }
  if (order > 0) {
    if (d.At(d.Before(d.Back())).count == kMaxSegmentCount) {
      return nullptr;
    }
    HashSetNode* node = NewNode(key, given);
    if (node == nullptr) {
      return nullptr;
    }
    LinkAfterTail(node);
    return node;
  }

  Position segment;
  if (HashSetNode* equal = SearchSegments(key, segment)) {
    return equal;
  }

  // The key lies after the segment's first node and before the next segment's: inside it.
  HashSetNode* before = d.At(segment).node;
  assert(comparator_(key, *before) > 0);
  while (before->next != nullptr && (order = comparator_(key, *before->next)) > 0) {
    before = before->next;
  }
  if (before->next != nullptr && order == 0) {
    current_ = before->next;
    return before->next;
  }
  if (d.At(segment).count == kMaxSegmentCount) {
    return nullptr;
  }
  HashSetNode* node = NewNode(key, given);
  if (node == nullptr) {
    return nullptr;
  }
  node->next = before->next;
  before->next = node;
  ++d.At(segment).count;
  current_ = node;
  ++count_;
  Resize(segment);
  return node;
}

// Returns an equal node as soon as a probe hits one, and then leaves `segment` unset. For first
// nodes 10, 20, 30 and tail 40, key 25 goes left at 30 and right at 20 and ends at entry 1.
HashSetNode* HashSet::SearchSegments(const MVertex& key, Position& segment) const {
  const HashBuckets& d = *directory_;
  // The last block whose first node is smaller than the key (block 0 starts with the head).
  int32_t lo = 0;
  int32_t hi = d.blockCount_;
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    HashSetNode* first = d.blocks_[mid]->entries[0].node;
    const int order = comparator_(key, *first);
    if (order == 0) {
      return first;
    }
    if (order < 0) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  // Within it, the last entry whose node is smaller; the tail entry is greater than the key.
  const HashBuckets::Block& block = *d.blocks_[lo];
  int32_t from = 0;
  int32_t to = block.used;
  while (to - from > 1) {
    const int32_t mid = from + (to - from) / 2;
    HashSetNode* first = block.entries[mid].node;
    const int order = comparator_(key, *first);
    if (order == 0) {
      return first;
    }
    if (order < 0) {
      to = mid;
    } else {
      from = mid;
    }
  }
  segment = {lo, from};
  return nullptr;
}

// Here an equal probe moves right, so a key that starts a segment yields that segment rather than
// the one before. The key must not be below the head.
HashBuckets::Position HashSet::SegmentOf(const MVertex& key) const {
  const HashBuckets& d = *directory_;
  if (comparator_(key, *tail_) >= 0) {
    return d.Back();
  }
  int32_t lo = 0;
  int32_t hi = d.blockCount_;
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (comparator_(key, *d.blocks_[mid]->entries[0].node) < 0) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  const HashBuckets::Block& block = *d.blocks_[lo];
  int32_t from = 0;
  int32_t to = block.used;
  while (to - from > 1) {
    const int32_t mid = from + (to - from) / 2;
    if (comparator_(key, *block.entries[mid].node) < 0) {
      to = mid;
    } else {
      from = mid;
    }
  }
  return {lo, from};
}

bool HashSet::AppendSortedNodes(HashSetNode* const* nodes, int32_t n) {
  if (comparator_ == nullptr || n < 0) {
    return false;
  }
  if (n == 0) {
    return true;
  }
  // The order tests and the reservation come before the first link, so false leaves the list
  // unchanged and the nodes with the caller. Equal neighbours are refused too.
  if (count_ > 0 && comparator_(nodes[0]->vertex, *tail_) <= 0) {
    return false;
  }
  for (int32_t i = 1; i < n; ++i) {
    if (comparator_(nodes[i]->vertex, *nodes[i - 1]) <= 0) {
      return false;
    }
  }

  // The entries the appends will add: each one counts in the segment before the tail entry,
  // which splits at limit + 1 into limit/2 and the rest.
  HashBuckets& d = *directory_;
  const int32_t limit = d.segmentLimit_;
  const int32_t kept = limit / 2;
  int64_t count = count_ == 0 ? 0 : d.At(d.Before(d.Back())).count;
  int64_t added = 0;
  // Runs the splits on the count alone. With limit 4 and a segment of 4, five appends give 5→3, 4,
  // 5→3, 4, 5→3, so three entries are added. In an empty set the first node raises no count.
  for (int32_t i = count_ == 0 ? 1 : 0; i < n; ++i) {
    ++count;
    while (count > limit) {
      count -= kept;
      ++added;
    }
  }
  if (added > INT32_MAX || !d.ReserveBeforeBack(int32_t(added))) {
    d.ReleaseSpares();
    return false;
  }

  int32_t i = 0;
  if (count_ == 0) {
    LinkFirst(nodes[0]);
    i = 1;
  }
  for (; i < n; ++i) {
    LinkAfterTail(nodes[i]);
  }
  d.ReleaseSpares();
  assert(DirectoryMatchesList());
  return true;
}

MVertex* HashSet::Find(const MVertex& key) const {
  if (comparator_ == nullptr || count_ == 0) {
    return nullptr;
  }
  if (comparator_(key, *head_) < 0) {
    return nullptr;
  }
  for (HashSetNode* node = directory_->At(SegmentOf(key)).node; node != nullptr;
       node = node->next) {
    const int order = comparator_(key, *node);
    if (order == 0) {
      return &node->vertex;
    }
    if (order < 0) {
      break;
    }
  }
  return nullptr;
}

// The vertex has to be one embedded in a node, and its compared fields must be unchanged since
// insertion, because the search for its segment goes by them.
bool HashSet::Remove(MVertex* v) {
  if (comparator_ == nullptr || count_ == 0 || v == nullptr) {
    return false;
  }
  HashSetNode* node = HashSetNode::Of(v);
  HashBuckets& d = *directory_;

  // Find the node's segment and its predecessor.
  HashSetNode* before = nullptr;
  Position segment = HashBuckets::Front();
  if (node != head_) {
    segment = node == tail_ ? d.Back() : SegmentOf(*v);
    // A segment's first node has its predecessor in the segment before.
    Position from = segment;
    if (d.At(segment).node == node) {
      if (segment.block == 0 && segment.offset == 0) {
        return false;
      }
      from = d.Before(segment);
    }
    before = d.At(from).node;
    while (before != nullptr && before->next != node) {
      before = before->next;
    }
    if (before == nullptr) {
      return false;
    }
  }

  if (count_ == 1) {
    head_ = tail_ = current_ = nullptr;
    d.Reset();
    count_ = 0;
    delete node;
    return true;
  }

  if (before != nullptr) {
    before->next = node->next;
  } else {
    head_ = node->next;
  }
  if (current_ == node) {
    current_ = before != nullptr ? before : head_;
  }
  if (node == tail_) {
    // The predecessor becomes the tail and leaves its segment: {A,2} {C,1} turns into {A,1} {B,1},
    // and removing B then gives {A,0} {A,1} through RemoveEntry.
    tail_ = before;
    const Position back = d.Back();
    d.At(back).node = before;
    const Position last = d.Before(back);
    --d.At(last).count;
    Resize(last);
  } else {
    if (d.At(segment).node == node) {
      // If this was the segment's only node, the entry points into the next segment for a moment,
      // with count 0, until Resize removes it.
      d.At(segment).node = node->next;
    }
    --d.At(segment).count;
    Resize(segment);
  }
  --count_;
  delete node;
  return true;
}

void HashSet::Resize(Position p) {
  HashBuckets& d = *directory_;
  const uint16_t count = d.At(p).count;
  const int32_t limit = d.segmentLimit_;
  if (count == 0) {
    if (!d.IsBack(p)) {
      RemoveEntry(p);
    }
    return;
  }
  if (count <= limit) {
    return;
  }
  if (d.last_ == d.capacity_ - 1 && !d.Grow()) {
    // Without room for another entry the segment stays longer than the limit.
    return;
  }
  // A limit of 4 splits 5 nodes into 2 and 3.
  const uint16_t kept = static_cast<uint16_t>(limit / 2);
  HashSetNode* split = d.At(p).node;
  for (uint16_t k = 0; k < kept; ++k) {
    // The segment holds `count` nodes, more than are kept.
    assert(split->next != nullptr);
    split = split->next;
  }
  Position added;
  if (!d.InsertAfter(p, {split, static_cast<uint16_t>(count - kept)}, added)) {
    return;
  }
  // p may be out of date once InsertAfter has split a block, so the shortened segment is reached
  // from the new entry.
  d.At(d.Before(added)).count = kept;
  ++d.last_;
  // A segment that was more than one node over the limit may still be too long.
  Resize(added);
}

bool HashSet::DirectoryMatchesList() const {
  const HashBuckets& d = *directory_;
  if (count_ == 0) return head_ == nullptr && tail_ == nullptr && d.Last() == 1;
  if (d.Entry(0).node != head_ || d.Entry(d.Last()).node != tail_ || d.Entry(d.Last()).count != 1)
    return false;
  // Starts at 1 for the tail entry, which the loop leaves out. Following a segment for its count
  // has to arrive at the next entry's node.
  int64_t total = 1;
  for (int32_t i = 0; i < d.Last(); ++i) {
    const HashSetNode* node = d.Entry(i).node;
    for (uint16_t k = 0; k < d.Entry(i).count; ++k) {
      if (node == nullptr) return false;
      node = node->next;
    }
    if (node != d.Entry(i + 1).node) return false;
    total += d.Entry(i).count;
  }
  return total == count_;
}

void HashSet::RemoveEntry(Position p) {
  HashBuckets& d = *directory_;
  if (d.last_ == 1) {
    // Only the tail is left: entry 0 points to it with count 0, as in a one-node set.
    d.At(HashBuckets::Front()) = {tail_, 0};
    return;
  }
  d.Erase(p);
  --d.last_;
}

// Hands the nodes over as a chain through `next`; the caller then has to delete them. Comparator
// and directory stay, so the set can be filled again at once.
HashSetNode* HashSet::DetachAll() {
  HashSetNode* chain = head_;
  head_ = tail_ = current_ = nullptr;
  count_ = 0;
  if (directory_ != nullptr) {
    directory_->Reset();
  }
  return chain;
}

void HashSet::Clear() {
  HashSetNode* node = DetachAll();
  while (node != nullptr) {
    HashSetNode* next = node->next;
    delete node;
    node = next;
  }
}
