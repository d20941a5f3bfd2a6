#pragma once
// MStringTokenizer: splits an MString in place.
//
// Each token is returned as a pointer into the string's own buffer, terminated by a NUL that
// temporarily replaces the delimiter after it; the next call, Reset and the destructor put the
// character back, so the string is whole again afterwards. The string must outlive the
// tokenizer and must not be changed while it is in use.
#include "foundation/MString.h"

class MStringTokenizer {
 public:
  // Start and current position at the string's buffer, end at start + length, nothing
  // overwritten. A string without buffer yields no token.
  explicit MStringTokenizer(MString& text);
  // Reset: the string is whole again.
  ~MStringTokenizer();
  MStringTokenizer(const MStringTokenizer&) = delete;
  MStringTokenizer& operator=(const MStringTokenizer&) = delete;

  // The next token, or nullptr at the end of the text:
  // 1. at the end of the text: nullptr;
  // 2. the character overwritten by the previous call is put back, and when the current
  //    position stands on it (the delimiter that ended the previous token) it is passed;
  // 3. every character of `skipSet` (nullptr: none) is passed;
  // 4. the token runs to the first character of `delimiters` or to the end of the text; that
  //    character is saved and overwritten by a NUL, and the position stays on it.
  // So "x|y|" with delimiters "|" gives "x", "y", a final empty token, then nullptr, with or
  // without "|" as skip set; "a,,b" with delimiters "," and no skip set gives "a", "", "b".
  const char* Next(const char* delimiters, const char* skipSet = nullptr);
  // Puts back the overwritten character and returns to the start of the text.
  void Reset();

 private:
  char* start_;
  char* end_;
  char* current_;
  char* overwritten_ = nullptr;
  char saved_ = '\0';
};
