#pragma once
// Decimal numbers in the text of layer files (the CLI and SLC headers, the SSL format), written
// as the C library's "%f" family writes them in the "C" locale and read back as its strtod
// reads a word: no locale setting changes a character, in either direction.
#include <cstdint>
#include <string>

// Appends v as "%.<decimals>f" writes it (decimals 0 to 17): "-12.35" for -12.3456 and 2.
void AppendFixed(std::string& out, double v, int decimals);
// Appends v as "%0<width>.<decimals>f" writes it: a minus sign for a value below zero, then
// zeros before the digits up to `width` characters in all.
void AppendZeroPadded(std::string& out, double v, int width, int decimals);

// A whole word as a number: an optional sign, digits with an optional fraction and exponent
// (or "inf", "nan") and nothing after them → false for any other word or a value beyond the
// range of a double.
bool ParseDecimalWord(const char* begin, const char* end, double& value);
// The leading integer of a text as "%d" reads it: blanks skipped, an optional sign, the digits
// → false when there are none or the value does not fit 64 bits; `after` is set past them.
bool ParseLeadingInteger(const char* begin, const char* end, int64_t& value,
                         const char** after = nullptr);

// Where a keyword of a header text ends: the position after its first occurrence in
// text[0 .. length), compared without case (kAnyCase) or in exactly its capital or its small
// form (kCapitalsOrSmall); -1 when it does not occur.
enum class KeywordCase { kAnyCase, kCapitalsOrSmall };
int64_t FindHeaderKeyword(const char* text, int64_t length, const char* keyword, KeywordCase match);
// The blank-separated word that starts at or after text[at] (blanks skipped), at most
// `maximum` characters of it; empty when there is none within the text.
std::string HeaderWordAt(const char* text, int64_t length, int64_t at, int32_t maximum);
