#pragma once
// Chunk stream bytes spelled out by hand, for the chunk file and chunk directory tests: a
// 12-byte header is six id bytes zero-padded, major, minor and the data length little-endian.
#include <cstdint>
#include <cstring>
#include <string>

namespace chunkbytes {

inline std::string Header(const char* id, uint8_t major, uint8_t minor, uint32_t length) {
  std::string bytes(12, '\0');
  std::memcpy(bytes.data(), id, std::strlen(id) < 6 ? std::strlen(id) : 6);
  bytes[6] = static_cast<char>(major);
  bytes[7] = static_cast<char>(minor);
  for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  return bytes;
}

inline std::string Chunk(const char* id, uint8_t major, uint8_t minor, const std::string& data) {
  return Header(id, major, minor, static_cast<uint32_t>(data.size())) + data;
}

// The marker that starts every chunk file the program writes.
inline std::string Marker() { return Header("VEREZU", 2, 1, 0); }

}  // namespace chunkbytes
