#include "surface/EdgeMarks.h"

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
  m_marks = static_cast<uint8_t*>(std::calloc(size, 1));
  if (m_marks == nullptr) return false;
  m_width = width;
  m_size = size;
  return true;
}

void MEdgeMarks::Free() {
  std::free(m_marks);
  m_marks = nullptr;
  m_width = 0;
  m_size = 0;
}

bool MEdgeMarks::Locate(uint32_t cell, int edge, uint32_t& byte, uint8_t& bit) const {
  uint64_t at = cell;
  switch (edge) {
    case 0: bit = kVertical; break;
    case 1: bit = kHorizontal; break;
    case 2: bit = kVertical; at += 1; break;
    case 3: bit = kHorizontal; at += m_width; break;
    default: return false;
  }
  if (at >= m_size) return false;
  byte = static_cast<uint32_t>(at);
  return true;
}

int MEdgeMarks::Test(uint32_t cell, int edge) const {
  uint32_t byte;
  uint8_t bit;
  if (!Locate(cell, edge, byte, bit)) return 1;
  return (m_marks[byte] & bit) != 0 ? 1 : 0;
}

int MEdgeMarks::TestAndSet(uint32_t cell, int edge) {
  uint32_t byte;
  uint8_t bit;
  if (!Locate(cell, edge, byte, bit)) return 1;
  const int was = (m_marks[byte] & bit) != 0 ? 1 : 0;
  m_marks[byte] = static_cast<uint8_t>(m_marks[byte] | bit);
  return was;
}
