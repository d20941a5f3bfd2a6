#include "foundation/MBinaryFile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/MFileName.h"
#include "platform/FileSystem.h"

namespace {

const char* ModeText(uint16_t mode) {
  switch (mode) {
    case MBinaryFile::ModeRead:
      return "rb";
    case MBinaryFile::ModeWrite:
      return "wb";
    case MBinaryFile::ModeAppend:
      return "ab";
    default:
      return nullptr;
  }
}

// What a mode opens a file for, in a failure message.
const char* ModePurpose(uint16_t mode) {
  switch (mode) {
    case MBinaryFile::ModeRead:
      return "reading";
    case MBinaryFile::ModeWrite:
      return "writing";
    case MBinaryFile::ModeReadWrite:
      return "reading and writing";
    case MBinaryFile::ModeAppend:
      return "appending";
    default:
      return nullptr;
  }
}

int32_t ToPosition(long position) {
  return position < 0 || position > INT32_MAX ? -1 : static_cast<int32_t>(position);
}

char* CopyOf(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy != nullptr) std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

float MVaxFloatRecords::DecodeVaxFloat(const uint8_t* bytes) {
  const uint8_t b0 = bytes[0], b1 = bytes[1], b2 = bytes[2], b3 = bytes[3];
  const int exponent = (b1 & 0x7F) * 2 + (b0 >> 7);
  if (exponent == 0) return 0.0f;
  const int32_t mantissa = (b0 & 0x7F) * 65536 + b3 * 256 + b2 + 0x800000;
  const double value = std::ldexp(static_cast<double>(mantissa), exponent - 152);
  return static_cast<float>((b1 & 0x80) ? -value : value);
}

MBinaryFile::~MBinaryFile() { MBinaryFile::Close(); }

int32_t MBinaryFile::Read(void* buffer, int32_t count, int32_t size) {
  if (stream_ == nullptr || buffer == nullptr || count <= 0 || size <= 0) return 0;
  return static_cast<int32_t>(
      std::fread(buffer, static_cast<size_t>(size), static_cast<size_t>(count), stream_));
}

int32_t MBinaryFile::Write(const void* buffer, int32_t count, int32_t size) {
  if (stream_ == nullptr || buffer == nullptr || count <= 0 || size <= 0) return 0;
  return static_cast<int32_t>(
      std::fwrite(buffer, static_cast<size_t>(size), static_cast<size_t>(count), stream_));
}

bool MBinaryFile::Open(const MFileName& name, uint16_t mode) {
  Close();
  const char* path = name.GetPath();
  if (*path == '\0') {
    const bool unnamed = name.IsEmpty();
    SetOpenError(unnamed ? "" : name.GetNameWithExtension(), mode,
                 unnamed ? "no file name" : "its path would be longer than 260 characters");
    return false;
  }
  // GetPath's buffer belongs to `name`; OpenPath copies it before anything else can reuse it.
  return OpenPath(path, mode);
}

bool MBinaryFile::OpenPath(const char* path, uint16_t mode) {
  ClearOpenError();
  name_ = CopyOf(path);
  if (name_ == nullptr) {
    SetOpenError(path, mode, "memory ran out");
    return false;
  }
  if (mode == ModeReadWrite) {
    stream_ = vx::platform::OpenReadWriteCreate(name_);
  } else {
    const char* text = ModeText(mode);
    if (text == nullptr) {
      SetOpenError(name_, mode, "no such open mode");
      return false;
    }
    stream_ = vx::platform::OpenFile(name_, text);
  }
  if (stream_ == nullptr) {
    SetOpenError(name_, mode, nullptr);
    return false;
  }
  mode_ = mode;
  ownsStream_ = true;
  return true;
}

void MBinaryFile::SetOpenError(const char* path, uint16_t mode, const char* reason) {
  const int error = errno;
  const char* purpose = ModePurpose(mode);
  openError_ = std::string("\"") + (path ? path : "") + "\" cannot be opened";
  if (purpose != nullptr) openError_ += std::string(" for ") + purpose;
  openReason_ = reason != nullptr ? reason : std::strerror(error != 0 ? error : EIO);
  openError_ += ": " + openReason_;
}

bool MBinaryFile::AttachNamed(FILE* stream, const char* path, uint16_t mode) {
  MBinaryFile::Close();
  name_ = CopyOf(path);
  if (name_ == nullptr) return false;
  stream_ = stream;
  mode_ = mode;
  return true;
}

bool MBinaryFile::Seek(int32_t offset, int32_t origin) {
  if (stream_ == nullptr) return false;
  int whence;
  switch (origin) {
    case 0:
      whence = SEEK_SET;
      break;
    case 1:
      whence = SEEK_CUR;
      break;
    case 2:
      whence = SEEK_END;
      break;
    default:
      return false;
  }
  return std::fseek(stream_, offset, whence) == 0;
}

int32_t MBinaryFile::Tell() {
  if (stream_ == nullptr) return -1;
  return ToPosition(std::ftell(stream_));
}

bool MBinaryFile::Flush() {
  if (stream_ == nullptr) return true;
  return std::fflush(stream_) == 0;
}

bool MBinaryFile::Close() {
  bool ok = true;
  if (stream_ != nullptr && ownsStream_) {
    // A write error seen earlier means the file does not hold what was written.
    ok = std::ferror(stream_) == 0;
    if (std::fclose(stream_) != 0) ok = false;
  }
  stream_ = nullptr;
  ownsStream_ = false;
  std::free(name_);
  name_ = nullptr;
  mode_ = ModeClosed;
  return ok;
}

bool MBinaryFile::Reopen(uint16_t mode) {
  if (mode == mode_) return IsOpen();
  if (name_ == nullptr) return false;
  const std::string path = name_;
  const bool closed = Close();
  const bool opened = OpenPath(path.c_str(), mode);
  return closed && opened;
}

int32_t MBinaryFile::GetLength() {
  // Through the virtual Tell and Seek, so every derived file measures itself the same way.
  const int32_t position = Tell();
  if (position < 0 || !Seek(0, 2)) return -1;
  const int32_t length = Tell();
  if (!Seek(position, 0)) return -1;
  return length;
}

bool MBinaryFile::IsOpen() const { return stream_ != nullptr; }

void MBinaryFile::Attach(FILE* stream) {
  Close();
  stream_ = stream;
  mode_ = ModeClosed;
  byteOrder_ = MByteOrder();
}

bool MBinaryFile::IsReadable() const {
  return IsOpen() && (mode_ == ModeRead || mode_ == ModeReadWrite);
}

bool MBinaryFile::IsWritable() const {
  return IsOpen() && (mode_ == ModeWrite || mode_ == ModeReadWrite);
}

bool MBinaryFile::IsReadWrite() const { return IsOpen() && mode_ == ModeReadWrite; }

void MBinaryFile::Swap(void* items, int32_t count, int32_t size) const {
  switch (size) {
    case 2:
      byteOrder_.Swap16(items, count);
      break;
    case 4:
      byteOrder_.Swap32(items, count);
      break;
    case 8:
      byteOrder_.Swap64(items, count);
      break;
    default:
      break;
  }
}

int32_t MBinaryFile::ReadSwapped(void* items, int32_t count, int32_t size) {
  if (count == 1) {
    // A single field is read aside so that a file ending inside it leaves the caller's value.
    uint8_t item[8];
    if (Read(item, 1, size) != 1) return 0;
    Swap(item, 1, size);
    std::memcpy(items, item, static_cast<size_t>(size));
    return 1;
  }
  const int32_t read = Read(items, count, size);
  Swap(items, read, size);
  return read;
}

int32_t MBinaryFile::WriteSwapped(void* items, int32_t count, int32_t size) {
  if (items == nullptr || count <= 0) return 0;
  Swap(items, count, size);
  const int32_t written = Write(items, count, size);
  Swap(items, count, size);
  return written;
}

bool MBinaryFile::WriteString(const char* text) {
  if (text == nullptr) return true;
  const size_t length = std::strlen(text);
  if (length == 0) return true;
  if (length > INT32_MAX) return false;
  const int32_t count = static_cast<int32_t>(length);
  return Write(text, count, 1) == count;
}

int32_t MBinaryFile::ReadRecords(MBinaryRecord* records, int32_t count) {
  if (records == nullptr || count <= 0) return 0;
  const int32_t size = records->RecordSize();
  if (size <= 0) return 0;
  const int64_t total = static_cast<int64_t>(count) * size;
  if (total > INT32_MAX) return 0;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(total)]);
  if (!block) return 0;
  const int32_t read = Read(block.get(), count, size);
  for (int32_t i = 0; i < read; ++i)
    records->GetAt(i)->Decode(block.get() + static_cast<int64_t>(i) * size);
  return read;
}

int32_t MBinaryFile::WriteRecords(MBinaryRecord* records, int32_t count) {
  if (records == nullptr || count <= 0) return 0;
  const int32_t size = records->RecordSize();
  if (size <= 0) return 0;
  const int64_t total = static_cast<int64_t>(count) * size;
  if (total > INT32_MAX) return 0;
  // Zeroed, so a record that encodes nothing writes zero bytes rather than heap contents.
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(total)]());
  if (!block) return 0;
  for (int32_t i = 0; i < count; ++i)
    records->GetAt(i)->Encode(block.get() + static_cast<int64_t>(i) * size);
  return Write(block.get(), count, size);
}

bool MBinaryFile::CopyFrom(MBinaryFile& source) {
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kCopyBlockSize]);
  if (!block) return false;
  for (;;) {
    const int32_t read = source.Read(block.get(), kCopyBlockSize, 1);
    if (read <= 0) return true;
    if (Write(block.get(), read, 1) != read) return false;
  }
}

int32_t MBinaryFile::CopyBytes(MBinaryFile& source, int32_t n) {
  if (n <= 0) return 0;
  const int32_t blockSize = n < kCopyBlockSize ? n : kCopyBlockSize;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[blockSize]);
  if (!block) return -1;
  int32_t copied = 0;
  while (copied < n) {
    const int32_t wanted = n - copied < blockSize ? n - copied : blockSize;
    const int32_t read = source.Read(block.get(), wanted, 1);
    if (read <= 0) break;
    if (Write(block.get(), read, 1) != read) return -1;
    copied += read;
    if (read < wanted) break;
  }
  return copied;
}

bool MBinaryFile::Printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const bool ok = VPrintf(format, arguments);
  va_end(arguments);
  return ok;
}

bool MBinaryFile::VPrintf(const char* format, va_list arguments) {
  if (stream_ == nullptr || format == nullptr) return false;
  return std::vfprintf(stream_, format, arguments) > 0;
}

bool MBinaryFile::ReadByte(uint8_t& byte) { return Read(&byte, 1, 1) == 1; }

bool MBinaryFile::FindText(const char* text, int32_t maximum, bool caseSensitive) {
  if (text == nullptr || *text == '\0') return false;
  const size_t textLength = std::strlen(text);
  if (textLength >= INT32_MAX) return false;
  const int32_t length = static_cast<int32_t>(textLength);
  const int32_t limit = (maximum == -1 ? INT32_MAX : maximum) - length;
  if (limit < 1) return false;

  auto fold = [caseSensitive](uint8_t c) {
    return caseSensitive ? c : static_cast<uint8_t>(std::tolower(c));
  };
  std::vector<uint8_t> pattern(textLength);
  for (int32_t i = 0; i < length; ++i) pattern[i] = fold(static_cast<uint8_t>(text[i]));
  // Knuth-Morris-Pratt: after a mismatch the longest matched prefix that is also a suffix of
  // what was matched stays matched, so an occurrence starting inside a partial match is seen.
  std::vector<int32_t> fallback(textLength, 0);
  for (int32_t i = 1, k = 0; i < length; ++i) {
    while (k > 0 && pattern[i] != pattern[k]) k = fallback[k - 1];
    if (pattern[i] == pattern[k]) ++k;
    fallback[i] = k;
  }

  int32_t matched = 0;
  for (int32_t counted = 0;;) {
    uint8_t byte;
    if (!ReadByte(byte)) return false;
    const uint8_t c = fold(byte);
    while (matched > 0 && c != pattern[matched]) matched = fallback[matched - 1];
    if (c == pattern[matched]) ++matched;
    if (matched == length) return true;
    if (++counted >= limit) return false;
  }
}

int32_t MBinaryFile::ReadUntil(char* buffer, const char* delimiters, int32_t maximum) {
  if (buffer == nullptr) return -1;
  if (maximum < 0) maximum = 0;
  const int32_t start = Tell();
  int32_t stored = 0;
  for (;;) {
    if (stored == maximum) {
      uint8_t dropped;
      ReadByte(dropped);
      buffer[stored] = '\0';
      return stored;
    }
    uint8_t byte;
    if (!ReadByte(byte)) {
      buffer[0] = '\0';
      Seek(start, 0);
      return -1;
    }
    if (byte == 0 || (delimiters != nullptr && std::strchr(delimiters, byte) != nullptr)) {
      buffer[stored] = '\0';
      return stored;
    }
    buffer[stored++] = static_cast<char>(byte);
  }
}
