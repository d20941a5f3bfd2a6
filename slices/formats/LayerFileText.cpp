/*
 * Writes and reads decimal numbers with std::to_chars and std::from_chars, which know no locale,
 * and finds keywords and words in header text. The functions share no state, and the texts they
 * parse are bounded by an end or a length, so these need no terminator.
 */
#include "slices/formats/LayerFileText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

void AppendFixed(std::string& out, double v, int decimals) {
  // A double's "%f" needs at most 309 digits before the point.
  char digits[340];
  // Sign, 309 digits, point and 17 decimals make 328 characters, so the result fits and r.ec needs
  // no test.
  const std::to_chars_result r =
      std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, decimals);
  out.append(digits, r.ptr);
}

void AppendZeroPadded(std::string& out, double v, int width, int decimals) {
  char digits[340];
  const double magnitude = std::fabs(v);
  const std::to_chars_result r =
      std::to_chars(digits, digits + sizeof digits, magnitude, std::chars_format::fixed, decimals);
  const int length = int(r.ptr - digits);
  // The minus takes one place of the width and stands before the zeros: -1.5 at width 6 with 1
  // decimal gives -001.5. Negative zero gets no sign.
  if (std::signbit(v) && magnitude != 0.0) {
    out += '-';
    --width;
  }
  if (length < width) out.append(size_t(width - length), '0');
  out.append(digits, r.ptr);
}

bool ParseDecimalWord(const char* begin, const char* end, double& value) {
  // from_chars takes a minus but no plus sign, so a plus is passed over here.
  if (begin < end && *begin == '+') ++begin;
  if (begin == end || *begin == '+') return false;
  const std::from_chars_result r = std::from_chars(begin, end, value, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == end;
}

bool ParseLeadingInteger(const char* begin, const char* end, int64_t& value, const char** after) {
  while (begin < end && IsBlank(*begin)) ++begin;
  if (begin < end && *begin == '+') ++begin;
  if (begin == end || *begin == '+') return false;
  const std::from_chars_result r = std::from_chars(begin, end, value);
  if (r.ec != std::errc()) return false;
  if (after != nullptr) *after = r.ptr;
  return true;
}

int64_t FindHeaderKeyword(const char* text, int64_t length, const char* keyword,
                          KeywordCase match) {
  const int64_t n = int64_t(std::strlen(keyword));
  for (int64_t at = 0; at + n <= length; ++at) {
    bool capitals = true, small = true, any = true;
    for (int64_t i = 0; i < n && (capitals || small || any); ++i) {
      const int c = static_cast<unsigned char>(text[at + i]);
      const int k = static_cast<unsigned char>(keyword[i]);
      capitals = capitals && c == std::toupper(k);
      small = small && c == std::tolower(k);
      any = any && std::tolower(c) == std::tolower(k);
    }
    // "Units" in the text matches the keyword UNITS under kAnyCase alone, being neither all
    // capitals nor all small.
    if (match == KeywordCase::kAnyCase ? any : capitals || small) return at + n;
  }
  return -1;
}

std::string HeaderWordAt(const char* text, int64_t length, int64_t at, int32_t maximum) {
  std::string word;
  if (at < 0) return word;
  while (at < length && IsBlank(text[at])) ++at;
  // A zero byte ends the word too, and one met before it gives an empty word.
  while (at < length && !IsBlank(text[at]) && text[at] != '\0' && int32_t(word.size()) < maximum)
    word += text[at++];
  return word;
}
