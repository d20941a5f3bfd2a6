#include "surface/HashSet.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Directory sizes from which growth goes by a fixed step instead of doubling.
constexpr int32_t kDoublingLimit = 1000;
constexpr int32_t kGrowthStep = 1000;
constexpr int32_t kMaxSegmentLimit = 32767;
constexpr uint16_t kMaxSegmentCount = 0xFFFF;

}  // namespace

// --- HashBuckets -------------------------------------------------------------------------------

HashBuckets::~HashBuckets() { std::free(entries_); }

bool HashBuckets::Allocate(int32_t capacity, int32_t segmentLimit)
{
  std::free(entries_);
  entries_ = nullptr;
  capacity_ = 0;
  segmentLimit_ = segmentLimit;
  first_ = 0;
  last_ = 1;
  if (capacity <= 0 || segmentLimit <= 0) {
    return true;
  }
  entries_ = static_cast<HashBucketEntry*>(std::calloc(size_t(capacity), sizeof(HashBucketEntry)));
  if (entries_ == nullptr) {
    return false;
  }
  capacity_ = capacity;
  return true;
}

bool HashBuckets::Grow()
{
  const int32_t grown = capacity_ < kDoublingLimit ? capacity_ * 2 : capacity_ + kGrowthStep;
  if (grown <= capacity_) {
    return false;
  }
  void* block = std::realloc(entries_, sizeof(HashBucketEntry) * size_t(grown));
  if (block == nullptr) {
    return false;
  }
  entries_ = static_cast<HashBucketEntry*>(block);
  std::memset(static_cast<void*>(entries_ + capacity_), 0,
              sizeof(HashBucketEntry) * size_t(grown - capacity_));
  capacity_ = grown;
  return true;
}

void HashBuckets::Reset()
{
  if (entries_ != nullptr) {
    for (int32_t i = 0; i <= last_ && i < capacity_; ++i) {
      entries_[i] = HashBucketEntry();
    }
  }
  first_ = 0;
  last_ = 1;
}

// --- HashSet -----------------------------------------------------------------------------------

HashSet::~HashSet()
{
  Clear();
  delete directory_;
}

int HashSet::Init(HashSetComparator comparator, int32_t capacity, int32_t segmentLimit)
{
  if (comparator_ != nullptr) {
    return 1;
  }
  if (comparator == nullptr || capacity < 2 || segmentLimit < 2 || segmentLimit > kMaxSegmentLimit) {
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
  comparator_ = comparator;
  return 0;
}

HashSetNode* HashSet::NewNode(const MVertex& key, HashSetNode* node)
{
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

MVertex* HashSet::Insert(const MVertex& candidate)
{
  HashSetNode* node = Place(candidate, nullptr);
  return node != nullptr ? &node->vertex : nullptr;
}

HashSetNode* HashSet::InsertNode(HashSetNode* node)
{
  return Place(node->vertex, node);
}

HashSetNode* HashSet::Place(const MVertex& key, HashSetNode* given)
{
  if (comparator_ == nullptr) {
    return nullptr;
  }
  HashBucketEntry* entries = directory_->entries_;
  const int32_t last = directory_->last_;

  if (count_ == 0) {
    HashSetNode* node = NewNode(key, given);
    if (node == nullptr) {
      return nullptr;
    }
    node->next = nullptr;
    head_ = tail_ = current_ = node;
    entries[0] = {node, 0};
    entries[last] = {node, 1};
    count_ = 1;
    return node;
  }

  int order = comparator_(key, *entries[0].node);
  if (order == 0) {
    return entries[0].node;
  }
  if (order < 0) {
    if (entries[0].count == kMaxSegmentCount) {
      return nullptr;
    }
    HashSetNode* node = NewNode(key, given);
    if (node == nullptr) {
      return nullptr;
    }
    node->next = head_;
    head_ = node;
    entries[0].node = node;
    ++entries[0].count;
    current_ = node;
    ++count_;
    Resize(0);
    return node;
  }

  order = comparator_(key, *entries[last].node);
  if (order == 0) {
    return entries[last].node;
  }
  if (order > 0) {
    if (entries[last - 1].count == kMaxSegmentCount) {
      return nullptr;
    }
    HashSetNode* node = NewNode(key, given);
    if (node == nullptr) {
      return nullptr;
    }
    node->next = nullptr;
    tail_->next = node;
    tail_ = node;
    entries[last].node = node;
    ++entries[last - 1].count;
    current_ = node;
    ++count_;
    Resize(last - 1);
    return node;
  }

  int32_t lo = 0;
  int32_t hi = last;
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    order = comparator_(key, *entries[mid].node);
    if (order == 0) {
      return entries[mid].node;
    }
    if (order < 0) {
      hi = mid;
    } else {
      lo = mid;
    }
  }

  // The key lies after entry lo's node and before entry hi's node: inside segment lo.
  HashSetNode* before = entries[lo].node;
  while (before->next != nullptr && (order = comparator_(key, *before->next)) > 0) {
    before = before->next;
  }
  if (before->next != nullptr && order == 0) {
    current_ = before->next;
    return before->next;
  }
  if (entries[lo].count == kMaxSegmentCount) {
    return nullptr;
  }
  HashSetNode* node = NewNode(key, given);
  if (node == nullptr) {
    return nullptr;
  }
  node->next = before->next;
  before->next = node;
  ++entries[lo].count;
  current_ = node;
  ++count_;
  Resize(lo);
  return node;
}

int32_t HashSet::SegmentOf(const MVertex& key) const
{
  const HashBucketEntry* entries = directory_->entries_;
  int32_t lo = 0;
  int32_t hi = directory_->last_;
  if (comparator_(key, *entries[hi].node) >= 0) {
    return hi;
  }
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (comparator_(key, *entries[mid].node) < 0) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return lo;
}

MVertex* HashSet::Find(const MVertex& key) const
{
  if (comparator_ == nullptr || count_ == 0) {
    return nullptr;
  }
  if (comparator_(key, *head_) < 0) {
    return nullptr;
  }
  const int32_t segment = SegmentOf(key);
  for (HashSetNode* node = directory_->entries_[segment].node; node != nullptr; node = node->next) {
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

bool HashSet::Remove(MVertex* v)
{
  if (comparator_ == nullptr || count_ == 0 || v == nullptr) {
    return false;
  }
  HashSetNode* node = HashSetNode::Of(v);
  HashBucketEntry* entries = directory_->entries_;
  const int32_t last = directory_->last_;

  // Find the node's segment and its predecessor.
  HashSetNode* before = nullptr;
  int32_t segment = 0;
  if (node != head_) {
    segment = node == tail_ ? last : SegmentOf(*v);
    // A segment's first node has its predecessor in the segment before.
    int32_t from = entries[segment].node == node ? segment - 1 : segment;
    if (from < 0) {
      return false;
    }
    before = entries[from].node;
    while (before != nullptr && before->next != node) {
      before = before->next;
    }
    if (before == nullptr) {
      return false;
    }
  }

  if (count_ == 1) {
    head_ = tail_ = current_ = nullptr;
    directory_->Reset();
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
    tail_ = before;
    entries[last].node = before;
    --entries[last - 1].count;
    Resize(last - 1);
  } else {
    if (entries[segment].node == node) {
      entries[segment].node = node->next;
    }
    --entries[segment].count;
    Resize(segment);
  }
  --count_;
  delete node;
  return true;
}

void HashSet::Resize(int32_t i)
{
  HashBuckets& d = *directory_;
  const uint16_t count = d.entries_[i].count;
  const int32_t limit = d.segmentLimit_;
  if (count == 0) {
    if (i < d.last_) {
      RemoveEntry(i);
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
  HashBucketEntry* entries = d.entries_;
  std::memmove(static_cast<void*>(entries + i + 1), entries + i,
               sizeof(HashBucketEntry) * size_t(d.last_ - i + 1));
  const uint16_t kept = static_cast<uint16_t>(limit / 2);
  HashSetNode* split = entries[i].node;
  for (uint16_t k = 0; k < kept; ++k) {
    split = split->next;
  }
  entries[i + 1].node = split;
  entries[i].count = kept;
  entries[i + 1].count = static_cast<uint16_t>(count - kept);
  ++d.last_;
  // A segment that was more than one node over the limit may still be too long.
  Resize(i + 1);
}

void HashSet::RemoveEntry(int32_t i)
{
  HashBuckets& d = *directory_;
  HashBucketEntry* entries = d.entries_;
  if (d.last_ == 1) {
    // Only the tail is left: entry 0 points to it with count 0, as in a one-node set.
    entries[0] = {tail_, 0};
    return;
  }
  std::memmove(static_cast<void*>(entries + i), entries + i + 1,
               sizeof(HashBucketEntry) * size_t(d.last_ - i));
  entries[d.last_] = HashBucketEntry();
  --d.last_;
}

HashSetNode* HashSet::DetachAll()
{
  HashSetNode* chain = head_;
  head_ = tail_ = current_ = nullptr;
  count_ = 0;
  if (directory_ != nullptr) {
    directory_->Reset();
  }
  return chain;
}

void HashSet::Clear()
{
  HashSetNode* node = DetachAll();
  while (node != nullptr) {
    HashSetNode* next = node->next;
    delete node;
    node = next;
  }
}
