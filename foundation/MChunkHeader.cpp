#include "foundation/MChunkHeader.h"

#include <climits>
#include <cstring>

#include "foundation/MBinaryFile.h"

MChunkHeader::MChunkHeader() { Init(nullptr, 1, 0); }

MChunkHeader::MChunkHeader(const char* id) { Init(id, kDefaultMajor, kDefaultMinor); }

MChunkHeader::MChunkHeader(const char* id, uint8_t major, uint8_t minor) {
  Init(id, major, minor);
}

void MChunkHeader::Init(const char* id, uint8_t major, uint8_t minor) {
  std::memset(m_id, 0, sizeof m_id);
  if (id != nullptr) std::strncpy(m_id, id, kIdLength);
  m_rewritten = 0;
  m_ended = 0;
  m_major = major;
  m_minor = minor;
  m_headerPosition = kNoPosition;
  m_dataPosition = kNoPosition;
  m_length = 0;
  m_next = nullptr;
}

void MChunkHeader::SetId(const char* id) { Init(id, kDefaultMajor, kDefaultMinor); }

void MChunkHeader::SetVersion(uint8_t major, uint8_t minor) {
  m_major = major;
  m_minor = minor;
}

void MChunkHeader::Assign(const MChunkHeader& other) {
  const uint8_t ended = m_ended;
  *this = other;
  m_ended = ended;
}

bool MChunkHeader::Matches(const MChunkHeader& other) const {
  return std::strncmp(m_id, other.m_id, kIdLength) == 0 && m_major == other.m_major;
}

bool MChunkHeader::HasId(const char* id) const {
  return id != nullptr && std::strncmp(m_id, id, kIdLength) == 0;
}

bool MChunkHeader::IsFoundBy(const MChunkHeader& wanted, int32_t mode) const {
  if (mode != kFindAny && mode != kFindNotRewritten) return false;
  return Matches(wanted) && (mode == kFindAny || !m_rewritten);
}

bool MChunkHeader::WriteHeader(MBinaryFile& stream) {
  const int32_t position = stream.Tell();
  if (position < 0) return false;
  uint32_t length = m_length;
  if (stream.Write8(m_id, kIdLength) != kIdLength || stream.Write8(&m_major, 1) != 1 ||
      stream.Write8(&m_minor, 1) != 1 || stream.Write32(&length, 1) != 1)
    return false;
  m_headerPosition = static_cast<uint32_t>(position);
  m_dataPosition = m_headerPosition + kSize;
  m_rewritten = 1;
  m_ended = 0;
  return true;
}

bool MChunkHeader::ReadHeader(MBinaryFile& stream) {
  const int32_t position = stream.Tell();
  if (position < 0) return false;
  char id[kIdLength + 1] = {};
  uint8_t major = 0;
  uint8_t minor = 0;
  uint32_t length = 0;
  if (stream.Read8(id, kIdLength) != kIdLength || stream.Read8(&major, 1) != 1 ||
      stream.Read8(&minor, 1) != 1 || stream.Read32(&length, 1) != 1)
    return false;
  std::memcpy(m_id, id, sizeof m_id);
  m_major = major;
  m_minor = minor;
  m_length = length;
  m_headerPosition = static_cast<uint32_t>(position);
  m_dataPosition = m_headerPosition + kSize;
  m_rewritten = 0;
  m_ended = 0;
  return true;
}

MChunkHeader::ReadResult MChunkHeader::ReadHeaderWithin(MBinaryFile& stream, int64_t end) {
  const int32_t position = stream.Tell();
  if (position < 0 || position > end) return kDamaged;
  if (position == end) return kAtEnd;
  // The length is tested before the caller reads or allocates anything for the data.
  if (end - position < kSize) return kDamaged;
  MChunkHeader read(*this);
  if (!read.ReadHeader(stream)) return kDamaged;
  if (read.GetEndPosition() > end) return kDamaged;
  *this = read;
  return kRead;
}

bool MChunkHeader::EndChunk(MBinaryFile& stream) {
  if (m_ended) return true;
  if (m_headerPosition == kNoPosition) return false;
  const int32_t position = stream.Tell();
  if (position < 0 || static_cast<uint32_t>(position) < m_dataPosition) return false;
  const int64_t lengthField = static_cast<int64_t>(m_headerPosition) + 8;
  if (lengthField > INT32_MAX) return false;
  uint32_t length = static_cast<uint32_t>(position) - m_dataPosition;
  if (!stream.Seek(static_cast<int32_t>(lengthField), 0)) return false;
  if (stream.Write32(&length, 1) != 1) return false;
  if (!stream.Seek(position, 0)) return false;
  m_length = length;
  m_ended = 1;
  return true;
}

int64_t MChunkHeader::GetEndPosition() const {
  if (m_dataPosition == kNoPosition) return -1;
  return static_cast<int64_t>(m_dataPosition) + m_length;
}

bool MChunkHeader::LiesWithin(int64_t start, int64_t end) const {
  if (m_headerPosition == kNoPosition) return false;
  return m_headerPosition >= start && GetEndPosition() <= end;
}
