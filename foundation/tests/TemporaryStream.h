#pragma once
// Temporary C streams with given contents, for the tests of readers that take a FILE pointer.
#include <cstdio>
#include <memory>
#include <string>

struct CloseFile {
  void operator()(FILE* stream) const { std::fclose(stream); }
};
// An anonymous temporary file, removed when closed.
using Stream = std::unique_ptr<FILE, CloseFile>;

// A temporary stream holding `bytes`, positioned at the start; null when none can be made.
inline Stream StreamWith(const std::string& bytes) {
  Stream stream(std::tmpfile());
  if (stream) {
    std::fwrite(bytes.data(), 1, bytes.size(), stream.get());
    std::rewind(stream.get());
  }
  return stream;
}
