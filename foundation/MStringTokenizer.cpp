#include "foundation/MStringTokenizer.h"

#include <cstring>

namespace {

// A NUL inside the text never belongs to a set (strchr would find the set's terminator).
bool InSet(const char* set, char c) { return set && c != '\0' && std::strchr(set, c); }

}  // namespace

MStringTokenizer::MStringTokenizer(MString& text)
    : start_(text.GetLength() ? text.At(0) : nullptr),
      end_(start_ ? start_ + text.GetLength() : nullptr),
      current_(start_) {}

MStringTokenizer::~MStringTokenizer() { Reset(); }

const char* MStringTokenizer::Next(const char* delimiters, const char* skipSet) {
  if (current_ == end_) return nullptr;
  if (overwritten_) {
    *overwritten_ = saved_;
    // Passing the delimiter here keeps a caller whose skip set lacks the delimiters from
    // getting the same empty token for ever.
    if (overwritten_ == current_) ++current_;
    overwritten_ = nullptr;
  }
  while (current_ < end_ && InSet(skipSet, *current_)) ++current_;
  char* token = current_;
  char* stop = current_;
  while (stop < end_ && !InSet(delimiters, *stop)) ++stop;
  overwritten_ = stop;
  saved_ = *stop;
  *stop = '\0';
  current_ = stop;
  return token;
}

void MStringTokenizer::Reset() {
  if (overwritten_) *overwritten_ = saved_;
  overwritten_ = nullptr;
  current_ = start_;
}
