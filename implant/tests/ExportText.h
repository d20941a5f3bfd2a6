#pragma once
// The text the export writers of the planning objects give, caught in memory, and the check
// that a German number locale (a comma as decimal separator) changes none of it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

// What write(stream) wrote; a failed write fails the test.
template <class Write>
std::string WrittenText(Write write) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = ::open_memstream(&buffer, &size);
  EXPECT_TRUE(write(stream));
  std::fclose(stream);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

// The text is `expected`, and stays so under a German number locale when the system has one.
template <class Write>
void ExpectTextInAnyLocale(Write write, const std::string& expected) {
  EXPECT_EQ(WrittenText(write), expected);
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) return;
  EXPECT_EQ(WrittenText(write), expected);
  std::setlocale(LC_NUMERIC, previous.c_str());
}
