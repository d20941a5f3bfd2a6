#include "foundation/MBufferedReader.h"

#include <climits>
#include <cstring>
#include <new>

#include "foundation/MessageBoxes.h"

int32_t MBufferedReader::Fill(FILE* stream, int32_t n) {
  m_stream = stream;
  m_count = 0;
  m_position = 0;
  if (n < 0) n = 0;
  m_fillSize = n;
  if (n > m_capacity) {
    std::unique_ptr<char[]> grown(new (std::nothrow) char[static_cast<size_t>(n)]);
    if (!grown) return -1;
    m_buffer = std::move(grown);
    m_capacity = n;
  }
  const long position = std::ftell(stream);
  if (position < 0 || position > INT32_MAX) return -1;
  m_filePosition = static_cast<int32_t>(position);
  int32_t wanted = n;
  if (m_end >= 0) {
    const int32_t before = m_end - m_filePosition;
    wanted = before < 0 ? 0 : (before < n ? before : n);
  }
  if (wanted > 0) {
    const size_t read = std::fread(m_buffer.get(), 1, static_cast<size_t>(wanted), stream);
    m_count = static_cast<int32_t>(read);
  }
  return m_count;
}

const char* MBufferedReader::Seek(int32_t offset, int32_t origin, int32_t margin) {
  if (origin == 2) FatalErrorBox("BUFFERED SEEKING FROM END NOT SUPPORTED.");
  if (m_stream == nullptr || (origin != 0 && origin != 1)) return nullptr;
  const int64_t target =
      origin == 0 ? static_cast<int64_t>(offset) : static_cast<int64_t>(Tell()) + offset;
  if (target < 0 || target > INT32_MAX) return nullptr;
  const int64_t index = target - m_filePosition;
  if (index >= 0 && index <= m_count && m_count - index >= margin) {
    m_position = static_cast<int32_t>(index);
    return m_buffer.get() + m_position;
  }
  if (std::fseek(m_stream, static_cast<long>(target), SEEK_SET) != 0) return nullptr;
  if (Fill(m_stream, m_fillSize) < 0) return nullptr;
  return m_buffer.get() + m_position;
}

int32_t MBufferedReader::Scan(char* out, const char* set, bool inSet, int32_t maximum) {
  bool member[UCHAR_MAX + 1] = {};
  for (const char* c = set; *c != '\0'; ++c) member[static_cast<unsigned char>(*c)] = true;
  const int32_t limit = maximum < Remaining() ? maximum : Remaining();
  const char* start = m_buffer.get() + m_position;
  int32_t n = 0;
  while (n < limit && start[n] != '\0' && member[static_cast<unsigned char>(start[n])] == inSet) {
    ++n;
  }
  if (n == limit) {
    if (out != nullptr && maximum > 0) out[0] = '\0';
    return -1;
  }
  if (out != nullptr) {
    std::memcpy(out, start, static_cast<size_t>(n));
    out[n] = '\0';
  }
  m_position += n;
  return n;
}

int32_t MBufferedReader::NextToken(char* out, const char* delimiters, int32_t maximum) {
  return Scan(out, delimiters, false, maximum);
}

int32_t MBufferedReader::SkipChars(char* out, const char* set, int32_t maximum) {
  return Scan(out, set, true, maximum);
}
