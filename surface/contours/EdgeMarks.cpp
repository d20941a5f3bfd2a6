/*
 * Keeps the edge marks of a contour scan in one zeroed byte block, with two bits in use per grid
 * point. Both queries go through one lookup that turns a cell and an edge number into a byte and a
 * bit, so two cells sharing an edge reach the same mark. Until Allocate has succeeded the size is
 * 0 and every edge reads as marked.
 */
#include "surface/contours/EdgeMarks.h"

#include <cstdlib>

namespace {

constexpr uint8_t kHorizontal = 1;
constexpr uint8_t kVertical = 2;

}  // namespace

MEdgeMarks::~MEdgeMarks() { Free(); }

bool MEdgeMarks::Allocate(uint16_t width, uint16_t height) {
  Free();
  if (width == 0 || height == 0) return false;
  const uint32_t size = uint32_t(width) * height;
  marks_ = static_cast<uint8_t*>(std::calloc(size, 1));
  if (marks_ == nullptr) return false;
  width_ = width;
  size_ = size;
  return true;
}

void MEdgeMarks::Free() {
  std::free(marks_);
  marks_ = nullptr;
  width_ = 0;
  size_ = 0;
}

bool MEdgeMarks::Locate(uint32_t cell, int edge, uint32_t& byte, uint8_t& bit) const {
  // The sum is formed in 64 bits so that it cannot wrap: cell 4294967295 with edge 2 gives
  // 4294967296, which fails the size check instead of landing on byte 0.
  uint64_t at = cell;
  switch (edge) {
    case 0:
      bit = kVertical;
      break;
    case 1:
      bit = kHorizontal;
      break;
    case 2:
      bit = kVertical;
      at += 1;
      break;
    case 3:
      bit = kHorizontal;
      at += width_;
      break;
    default:
      return false;
  }
  if (at >= size_) return false;
  byte = static_cast<uint32_t>(at);
  return true;
}

int MEdgeMarks::Test(uint32_t cell, int edge) const {
  uint32_t byte;
  uint8_t bit;
  if (!Locate(cell, edge, byte, bit)) return 1;
  return (marks_[byte] & bit) != 0 ? 1 : 0;
}

int MEdgeMarks::TestAndSet(uint32_t cell, int edge) {
  uint32_t byte;
  uint8_t bit;
  if (!Locate(cell, edge, byte, bit)) return 1;
  const int was = (marks_[byte] & bit) != 0 ? 1 : 0;
  marks_[byte] = static_cast<uint8_t>(marks_[byte] | bit);
  return was;
}
