#include "foundation/MMediumFile.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

uint8_t* Allocate(int32_t capacity) {
  return capacity > 0 ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)))
                      : nullptr;
}

}  // namespace

MMediumFile::MMediumFile(int32_t capacity, MBinaryFile* source)
    : m_buffer(Allocate(capacity)),
      m_capacity(capacity > 0 ? capacity : 0),
      m_owns(1),
      m_source(source) {
  if (m_source == nullptr) return;
  GetByteOrder().SetFileOrder(m_source->GetByteOrder().GetFileOrder());
  if (m_source->IsOpen()) {
    const int32_t position = m_source->Tell();
    m_bufferOffset = position > 0 ? position : 0;
  }
}

MMediumFile::MMediumFile(int32_t capacity, uint8_t* buffer)
    : m_buffer(buffer),
      m_capacity(buffer != nullptr && capacity > 0 ? capacity : 0),
      m_remaining(m_capacity),
      m_owns(0) {}

MMediumFile::~MMediumFile() {
  if (m_owns) std::free(m_buffer);
}

bool MMediumFile::Refill() {
  if (!SourceIsOpen() || m_buffer == nullptr) return false;
  const int32_t start = m_source->Tell();
  if (start < 0) return false;
  const int32_t read = m_source->Read(m_buffer, m_capacity, 1);
  // Nothing read: the bytes held stay valid and can still be sought back to.
  if (read <= 0) return false;
  if (read > m_capacity) {
    // A source answering more than it was asked for has written who knows what: the buffer
    // holds nothing trustworthy any more.
    m_bufferOffset = Tell();
    m_positionInBuffer = 0;
    m_remaining = 0;
    return false;
  }
  m_bufferOffset = start;
  m_positionInBuffer = 0;
  m_remaining = read;
  return true;
}

int32_t MMediumFile::Read(void* buffer, int32_t count, int32_t size) {
  if (m_buffer == nullptr || buffer == nullptr || count <= 0 || size <= 0) return 0;
  const int64_t wanted = static_cast<int64_t>(count) * size;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t copied = 0;
  while (copied < wanted) {
    if (m_remaining == 0 && !Refill()) break;
    const int64_t left = wanted - copied;
    const int32_t take = static_cast<int32_t>(left < m_remaining ? left : m_remaining);
    std::memcpy(out + copied, m_buffer + m_positionInBuffer, static_cast<size_t>(take));
    m_positionInBuffer += take;
    m_remaining -= take;
    copied += take;
  }
  return static_cast<int32_t>(copied / size);
}

int32_t MMediumFile::Write(const void*, int32_t, int32_t) { return 0; }

bool MMediumFile::Open(const MFileName& name, uint16_t mode) {
  if (m_source == nullptr || !m_source->Open(name, mode)) return false;
  if (m_buffer == nullptr) {
    m_buffer = Allocate(m_capacity);
    m_owns = 1;
    if (m_buffer == nullptr) {
      m_source->Close();
      return false;
    }
  }
  const int32_t position = m_source->Tell();
  m_bufferOffset = position > 0 ? position : 0;
  m_positionInBuffer = 0;
  m_remaining = 0;
  return true;
}

bool MMediumFile::Seek(int32_t offset, int32_t origin) {
  const int32_t held = m_positionInBuffer + m_remaining;
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1:
      base = Tell();
      if (base < 0) return false;
      break;
    case 2:
      base = m_source != nullptr ? m_source->GetLength() : m_bufferOffset + held;
      if (base < 0) return false;
      break;
    default: return false;
  }
  const int64_t target = base + offset;
  if (target < 0 || target > INT32_MAX) return false;
  if (target >= m_bufferOffset && target <= static_cast<int64_t>(m_bufferOffset) + held) {
    m_positionInBuffer = static_cast<int32_t>(target - m_bufferOffset);
    m_remaining = held - m_positionInBuffer;
    return true;
  }
  if (!SourceIsOpen() || !m_source->Seek(static_cast<int32_t>(target), 0)) return false;
  if (!Refill()) {
    // Nothing to read there (the end of the source): an empty buffer at the target.
    m_bufferOffset = static_cast<int32_t>(target);
    m_positionInBuffer = 0;
    m_remaining = 0;
  }
  return true;
}

int32_t MMediumFile::Tell() {
  const int64_t position = static_cast<int64_t>(m_bufferOffset) + m_positionInBuffer;
  return position > INT32_MAX ? -1 : static_cast<int32_t>(position);
}

bool MMediumFile::Close() { return m_source == nullptr || m_source->Close(); }
