#include "foundation/MStringList.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const char* SkipSpace(const char* text) {
  while (*text != '\0' && IsSpace(*text)) ++text;
  return text;
}

// Length of the word starting at `text` (up to white space or the end).
size_t WordLength(const char* text) {
  size_t n = 0;
  while (text[n] != '\0' && !IsSpace(text[n])) ++n;
  return n;
}

}  // namespace

void MStringList::SetSize(int16_t n) {
  m_items.reset();
  m_count = 0;
  if (n <= 0) return;
  m_items.reset(new (std::nothrow) char[n][kItemSize]());
  if (m_items) m_count = n;
}

bool MStringList::ParseDefinition(const char* text) {
  if (text == nullptr) return false;
  char* end = nullptr;
  errno = 0;
  const long count = std::strtol(text, &end, 10);
  if (end == text || errno != 0 || count < 0 || count > INT16_MAX) return false;
  SetSize(static_cast<int16_t>(count));
  if (m_count != count) return false;

  const char* word = end;
  for (int16_t i = 0; i < m_count; ++i) {
    word = SkipSpace(word);
    const size_t length = WordLength(word);
    if (length == 0 || (length == 1 && *word == ':')) break;
    if (length >= static_cast<size_t>(kItemSize)) return false;
    std::memcpy(m_items[i], word, length);
    m_items[i][length] = '\0';
    word += length;
  }
  return true;
}

void MStringList::SelectByIndex(int16_t value) {
  if (m_count <= 0) return;
  m_selected = static_cast<int16_t>(value % m_count);
}

bool MStringList::SelectByText(const char* text) {
  if (text == nullptr) return false;
  const char* word = SkipSpace(text);
  const size_t length = WordLength(word);
  if (length == 0) return false;
  for (int16_t i = 0; i < m_count; ++i) {
    if (std::strlen(m_items[i]) == length && std::memcmp(m_items[i], word, length) == 0) {
      m_selected = i;
      return true;
    }
  }
  return false;
}

const char* MStringList::GetItem(int32_t i) const {
  return i >= 0 && i < m_count ? m_items[i] : nullptr;
}

bool MStringList::GetText(char* out) const {
  const char* item = GetItem(m_selected);
  if (item == nullptr) return false;
  std::memcpy(out, item, kItemSize);
  return true;
}

void MStringList::Assign(const MStringList& other) {
  if (&other == this) return;
  SetSize(other.m_count);
  if (m_count > 0) {
    std::memcpy(m_items.get(), other.m_items.get(), static_cast<size_t>(kItemSize) * m_count);
  }
  m_selected = other.m_selected;
}

void MStringList::Clear() {
  m_items.reset();
  m_count = 0;
  m_selected = 0;
}
