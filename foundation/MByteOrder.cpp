#include "foundation/MByteOrder.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "the machine byte-order code 7 is little-endian");

namespace {

// Each rule swaps the halves of every unit of one level inside a loaded item. Whether the
// item is loaded little- or big-endian does not matter: exchanging halves is symmetric.
constexpr uint64_t SwapBytesOfHalfwords(uint64_t v) {
  return ((v & 0x00FF00FF00FF00FFull) << 8) | ((v >> 8) & 0x00FF00FF00FF00FFull);
}
constexpr uint64_t SwapHalfwordsOfWords(uint64_t v) {
  return ((v & 0x0000FFFF0000FFFFull) << 16) | ((v >> 16) & 0x0000FFFF0000FFFFull);
}
constexpr uint64_t SwapWords(uint64_t v) { return (v << 32) | (v >> 32); }

// Converts `count` items of `itemBytes` (2, 4 or 8) bytes. The widest level goes first, then
// the levels below on the halves it produced; levels wider than the item do not apply.
void SwapItems(uint8_t* bytes, int32_t count, int32_t itemBytes, uint8_t differences) {
  differences = static_cast<uint8_t>(differences & (itemBytes - 1));
  if (count <= 0 || differences == 0) return;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* item = bytes + static_cast<int64_t>(i) * itemBytes;
    uint64_t v = 0;
    std::memcpy(&v, item, itemBytes);
    if (differences & 4) v = SwapWords(v);
    if (differences & 2) v = SwapHalfwordsOfWords(v);
    if (differences & 1) v = SwapBytesOfHalfwords(v);
    std::memcpy(item, &v, itemBytes);
  }
}

}  // namespace

void MByteOrder::Swap16(void* items, int32_t count) const {
  SwapItems(static_cast<uint8_t*>(items), count, 2, Differences());
}

void MByteOrder::Swap32(void* items, int32_t count) const {
  SwapItems(static_cast<uint8_t*>(items), count, 4, Differences());
}

void MByteOrder::Swap64(void* items, int32_t count) const {
  SwapItems(static_cast<uint8_t*>(items), count, 8, Differences());
}
