#include "foundation/MMemFile.h"

#include <climits>
#include <cstdlib>
#include <cstring>

MMemFile::~MMemFile() { Release(); }

void MMemFile::Release() {
  if (m_owns) std::free(m_buffer);
  m_buffer = nullptr;
  m_capacity = 0;
  m_length = 0;
  m_owns = 1;
}

int32_t MMemFile::Read(void* buffer, int32_t count, int32_t size) {
  if (m_buffer == nullptr || buffer == nullptr || count <= 0 || size <= 0) return 0;
  const int64_t wanted = static_cast<int64_t>(count) * size;
  const int64_t available = m_length - m_position;
  const int32_t n = static_cast<int32_t>(wanted < available ? wanted : available);
  if (n <= 0) return 0;
  std::memcpy(buffer, m_buffer + m_position, static_cast<size_t>(n));
  m_position += n;
  return n / size;
}

bool MMemFile::Grow(int64_t needed) {
  int64_t capacity = m_capacity < 2 ? kFirstGrowth : m_capacity;
  while (capacity <= needed) capacity += capacity / 2;
  if (capacity > INT32_MAX) capacity = INT32_MAX;
  if (capacity <= needed) return false;
  auto* grown = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
  if (grown == nullptr) return false;
  if (m_buffer != nullptr) std::memcpy(grown, m_buffer, static_cast<size_t>(m_capacity));
  std::free(m_buffer);
  m_buffer = grown;
  m_capacity = static_cast<int32_t>(capacity);
  return true;
}

int32_t MMemFile::Write(const void* buffer, int32_t count, int32_t size) {
  if (buffer == nullptr || count <= 0 || size <= 0) return 0;
  int64_t n = static_cast<int64_t>(count) * size;
  const int64_t end = m_position + n;
  if (end >= m_capacity) {
    if (m_owns) {
      if (!Grow(end)) return 0;
    } else {
      n = m_capacity - m_position;
    }
  }
  if (n <= 0) return 0;
  std::memcpy(m_buffer + m_position, buffer, static_cast<size_t>(n));
  m_position += static_cast<int32_t>(n);
  if (m_position > m_length) m_length = m_position;
  return static_cast<int32_t>(n / size);
}

bool MMemFile::Open(const MFileName&, uint16_t mode) {
  SetMode(mode);
  return false;
}

bool MMemFile::Seek(int32_t offset, int32_t origin) {
  int64_t target;
  switch (origin) {
    case 0: target = offset; break;
    case 1: target = static_cast<int64_t>(m_position) + offset; break;
    case 2: target = static_cast<int64_t>(m_length) + offset; break;
    default: return true;
  }
  if (target < 0 || target > m_length) return false;
  m_position = static_cast<int32_t>(target);
  return true;
}

int32_t MMemFile::Tell() { return m_position; }

bool MMemFile::Close() { return true; }

bool MMemFile::Reopen(uint16_t mode) {
  SetMode(mode);
  return false;
}

bool MMemFile::IsOpen() const { return m_buffer != nullptr; }

bool MMemFile::UseBuffer(int32_t size, void* buffer, uint16_t mode, bool allocatedHoldsData) {
  const int32_t position = m_position;
  Release();
  m_position = 0;
  if (size < 0) return false;
  if (buffer != nullptr) {
    m_buffer = static_cast<uint8_t*>(buffer);
    m_owns = 0;
    m_length = size;
  } else {
    // At least one byte, so that even an empty file has a buffer and counts as open.
    m_buffer = static_cast<uint8_t*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (m_buffer == nullptr) return false;
    m_owns = 1;
    m_length = allocatedHoldsData ? size : 0;
  }
  m_capacity = size;
  m_position = position < m_length ? position : m_length;
  SetMode(mode);
  return true;
}

bool MMemFile::OpenRead(int32_t size, void* buffer) {
  return UseBuffer(size, buffer, ModeRead, true);
}

bool MMemFile::OpenWrite(int32_t capacity, void* buffer) {
  return UseBuffer(capacity, buffer, ModeWrite, false);
}
