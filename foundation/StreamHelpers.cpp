#include "foundation/StreamHelpers.h"

#include <climits>
#include <cstdio>

#include "foundation/ConsoleDiagnostics.h"
#include "foundation/MBinaryFile.h"
#include "platform/FileSystem.h"

namespace {

int32_t ToCount(size_t count) {
  return count > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(count);
}

// With byte order 7/7 nothing is converted, so a plain element read or write is exactly the
// typed operation, and a write needs no writable buffer.
int32_t ReadItems(void* buffer, int32_t itemSize, size_t count, FILE* stream) {
  if (stream == nullptr) return 0;
  MBinaryFile file;
  file.Attach(stream);
  return file.Read(buffer, ToCount(count), itemSize);
}

int32_t WriteItems(const void* buffer, int32_t itemSize, size_t count, FILE* stream) {
  if (stream == nullptr) return 0;
  MBinaryFile file;
  file.Attach(stream);
  return file.Write(buffer, ToCount(count), itemSize);
}

}  // namespace

int32_t StreamRead16(int16_t* buffer, size_t, size_t count, FILE* stream) {
  return ReadItems(buffer, 2, count, stream);
}
int32_t StreamRead16(uint16_t* buffer, size_t, size_t count, FILE* stream) {
  return ReadItems(buffer, 2, count, stream);
}
int32_t StreamRead32(int32_t* buffer, size_t, size_t count, FILE* stream) {
  return ReadItems(buffer, 4, count, stream);
}
int32_t StreamRead32(uint32_t* buffer, size_t, size_t count, FILE* stream) {
  return ReadItems(buffer, 4, count, stream);
}
int32_t StreamRead32(float* buffer, size_t, size_t count, FILE* stream) {
  return ReadItems(buffer, 4, count, stream);
}

int32_t StreamWrite16(const int16_t* buffer, size_t, size_t count, FILE* stream) {
  return WriteItems(buffer, 2, count, stream);
}
int32_t StreamWrite16(const uint16_t* buffer, size_t, size_t count, FILE* stream) {
  return WriteItems(buffer, 2, count, stream);
}
int32_t StreamWrite32(const int32_t* buffer, size_t, size_t count, FILE* stream) {
  return WriteItems(buffer, 4, count, stream);
}
int32_t StreamWrite32(const uint32_t* buffer, size_t, size_t count, FILE* stream) {
  return WriteItems(buffer, 4, count, stream);
}
int32_t StreamWrite32(const float* buffer, size_t, size_t count, FILE* stream) {
  return WriteItems(buffer, 4, count, stream);
}

int32_t GetFileSizeByName(const char* path) {
  FILE* stream = vx::platform::OpenFile(path, "rb");
  if (stream == nullptr) return 0;
  const int32_t length = GetStreamSize(stream);
  std::fclose(stream);
  return length < 0 ? 0 : length;
}

int32_t GetStreamSize(FILE* stream) {
  if (stream == nullptr) return -1;
  MBinaryFile file;
  file.Attach(stream);
  return file.GetLength();
}

FILE* OpenOrDie(const char* path, const char* mode) {
  FILE* stream = path != nullptr && mode != nullptr ? std::fopen(path, mode) : nullptr;
  if (stream != nullptr) return stream;
  char message[256];
  std::snprintf(message, sizeof message, "Unable to open %s", path ? path : "");
  FatalError(message, "");
}
