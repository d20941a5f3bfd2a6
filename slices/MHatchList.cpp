#include "slices/MHatchList.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

#include "slices/NodeChain.h"

namespace {

void ExtendOver(MSliceBox& box, const MHatch& hatch) {
  box.ExtendPairs(hatch.values, hatch.count / 2);
}

// A new node of `kind` holding a copy of n values; null when memory ran out.
MHatch* CreateHatch(const int32_t* values, int32_t n, int16_t kind) {
  MHatch* hatch = new (std::nothrow) MHatch;
  if (hatch == nullptr) return nullptr;
  if (!hatch->SetValues(values, n)) {
    delete hatch;
    return nullptr;
  }
  hatch->kind = kind;
  return hatch;
}

}  // namespace

MHatch::~MHatch() { std::free(values); }

bool MHatch::SetValues(const int32_t* source, int32_t n) {
  if (n < 0) return false;
  int32_t* block = nullptr;
  if (n > 0) {
    block = static_cast<int32_t*>(std::calloc(size_t(n), sizeof(int32_t)));
    if (block == nullptr) return false;
    std::memcpy(block, source, size_t(n) * sizeof(int32_t));
  }
  std::free(values);
  values = block;
  count = n;
  return true;
}

void MHatch::RemoveZeroLength() {
  int32_t kept = 0;
  const int32_t whole = count - count % 4;
  for (int32_t i = 0; i < whole; i += 4) {
    const int32_t* v = values + i;
    if (v[0] == v[2] && v[1] == v[3]) continue;
    for (int k = 0; k < 4; ++k) values[kept + k] = v[k];
    kept += 4;
  }
  if (kept != count) Shrink(kept);
}

void MHatch::Shrink(int32_t n) {
  assert(n >= 0 && n <= count);
  count = n;
  if (n == 0) {
    std::free(values);
    values = nullptr;
  } else if (void* smaller = std::realloc(values, sizeof(int32_t) * size_t(n))) {
    values = static_cast<int32_t*>(smaller);
  }
}

int MHatch::Direction(const MHatch* hatch) {
  if (hatch == nullptr || hatch->count < 4) return 0;
  const int32_t segments = hatch->count / 4;
  bool alongY = true;
  bool alongX = true;
  for (int32_t s = 0; s < segments; ++s) {
    const int32_t* v = hatch->values + 4 * s;
    if (v[0] != v[2]) alongY = false;
    if (v[1] != v[3]) alongX = false;
  }
  if (alongY) return 1;
  if (alongX) return 2;
  return 0;
}

MHatchList::~MHatchList() { DeleteChain(head); }

MHatchList::MHatchList(MHatchList&& other) noexcept { TakeChainOf(*this, other); }

MHatchList& MHatchList::operator=(MHatchList&& other) noexcept {
  if (this != &other) {
    DeleteChain(head);
    TakeChainOf(*this, other);
  }
  return *this;
}

void MHatchList::Init() {
  DeleteChain(head);
  head = nullptr;
  count = 0;
  box.Reset();
}

void MHatchList::Clear() { Init(); }

MHatch* MHatchList::Tail() const { return ChainTail(head); }

bool MHatchList::Add(const int32_t* values, int32_t n, int8_t kind) {
  if (n < 4) return true;
  MHatch* hatch = CreateHatch(values, n, int16_t(kind));
  if (hatch == nullptr) return false;
  Append(hatch);
  return true;
}

bool MHatchList::AddPoints(const int32_t* points, int32_t pointCount, int8_t kind) {
  if (pointCount < 2) return true;
  return Add(points, 2 * pointCount, kind);
}

void MHatchList::Append(MHatch* hatch) {
  hatch->next = nullptr;
  AppendChain(head, hatch);
  ++count;
  ExtendOver(box, *hatch);
}

bool MHatchList::AppendCopies(const MHatchList& other) {
  if (other.head == nullptr) {
    box.Unite(other.box);
    return true;
  }
  MHatch* chain = nullptr;
  int32_t copied = 0;
  for (const MHatch* node = other.head; node != nullptr; node = node->next) {
    MHatch* copy = CreateHatch(node->values, node->count, node->kind);
    if (copy == nullptr) {
      DeleteChain(chain);
      return false;
    }
    copy->next = chain;
    chain = copy;
    ++copied;
  }
  AppendChain(head, chain);
  count += copied;
  box.Unite(other.box);
  return true;
}

bool MHatchList::TakeAll(MHatchList& other) {
  if (&other == this) return true;
  if (other.head != nullptr) AppendChain(head, other.head);
  count += other.count;
  other.head = nullptr;
  other.count = 0;
  other.box.Reset();
  UpdateBox();
  return true;
}

MHatch* MHatchList::Remove(MHatch* previous, MHatch* node) {
  return RemoveNode(*this, previous, node);
}

void MHatchList::UpdateBox() {
  box.Reset();
  for (const MHatch* node = head; node != nullptr; node = node->next) ExtendOver(box, *node);
}
