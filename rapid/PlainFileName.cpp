#include "rapid/PlainFileName.h"

namespace {

constexpr size_t kMaxComponent = 255;

bool IsRefused(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return c == '/' || c == '\\' || c == ':' || byte < 0x20 || byte == 0x7F;
}

}  // namespace

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name.size() > kMaxComponent || name == "." || name == "..") return false;
  for (char c : name) {
    if (IsRefused(c)) return false;
  }
  return true;
}

std::string PlainFileName(const char* name, const char* fallback) {
  std::string text = name == nullptr ? "" : name;
  for (char& c : text) {
    if (IsRefused(c)) c = '_';
  }
  const size_t start = text.find_first_not_of('.');
  text = start == std::string::npos ? std::string() : text.substr(start);
  if (text.size() > kMaxComponent) text.resize(kMaxComponent);
  return text.empty() ? std::string(fallback) : text;
}
