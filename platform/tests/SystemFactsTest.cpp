// The running system's facts and the bounded parse of the processor description.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/SystemFacts.h"

namespace {

using vx::platform::CpuInfo;
using vx::platform::ParseCpuInfo;

// The second processor's family 15 and name must not replace the first one's values. The plain
// "model" line also checks that a key is matched whole, since it must not be taken for "model
// name".
TEST(SystemFactsTest, ParsesTheFirstProcessorOfAnX86Description) {
  const CpuInfo info = ParseCpuInfo(
      "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n"
      "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n\nprocessor\t: 1\ncpu family\t: 15\n"
      "model name\t: second\n");
  ASSERT_TRUE(info.family.has_value());
  EXPECT_EQ(*info.family, 6);
  EXPECT_EQ(info.modelName, "Intel(R) Xeon(R) CPU @ 2.20GHz");
}

TEST(SystemFactsTest, MalformedDescriptionsLeaveTheFactsEmpty) {
  struct Case {
    // A view keeps its length, so the case with an embedded NUL reaches the parser whole; a C
    // string would end at the NUL.
    std::string_view text;
    bool hasFamily;
    unsigned family;
    std::string_view model;
  };
  using namespace std::string_view_literals;
  // Family is accepted up to 65535; 65536 and the twenty-digit number leave it empty instead of
  // wrapping. The value starts after the first colon and loses its carriage return, so "model name
  // : a:b\r\n" gives "a:b".
  const Case cases[] = {
      {""sv, false, 0, ""},
      {"cpu family"sv, false, 0, ""},             // no colon
      {"cpu family\t:"sv, false, 0, ""},          // no value
      {"cpu family\t: six\n"sv, false, 0, ""},    // not a number
      {"cpu family\t: -6\n"sv, false, 0, ""},     // negative
      {"cpu family\t: 65536\n"sv, false, 0, ""},  // out of range
      {"cpu family\t: 99999999999999999999\n"sv, false, 0, ""},
      {"cpu family\t: 6 7\n"sv, false, 0, ""},  // trailing text
      {"cpu family\t: 65535\n"sv, true, 65535, ""},
      {"cpu family\t: 5\r\nmodel name : a:b\r\n"sv, true, 5, "a:b"},
      {"\n\ncpu family: 4\n"sv, true, 4, ""},  // leading empty lines
      {"model name\t: x\ncpu family\t: 3\n"sv, true, 3, "x"},
      {"cpu family\t: 3\ncpu family\t: 4\n"sv, true, 3, ""},  // the first one counts
      {"model name: m\0n\n"sv, false, 0, "m\0n"sv},
      {"Processor\t: ARMv7\nCPU part\t: 0xc09\n"sv, false, 0, ""},
  };
  for (const Case& c : cases) {
    const CpuInfo info = ParseCpuInfo(c.text);
    EXPECT_EQ(info.family.has_value(), c.hasFamily) << c.text;
    // EXPECT does not stop the test, so the optional is checked again before it is dereferenced.
    if (c.hasFamily && info.family) {
      EXPECT_EQ(*info.family, c.family) << c.text;
    }
    EXPECT_EQ(info.modelName, c.model) << c.text;
  }
}

// The name is cut to its first 256 characters, not rejected: 10000 go in and 256 come out.
TEST(SystemFactsTest, ALongModelNameIsCut) {
  const std::string text = "model name\t: " + std::string(10000, 'x') + "\n";
  EXPECT_EQ(ParseCpuInfo(text).modelName, std::string(256, 'x'));
}

TEST(SystemFactsTest, TheRunningSystemIsLinuxWithMemory) {
  const vx::platform::SystemFacts facts = vx::platform::ReadSystemFacts();
  // ASSERT, because the values that follow mean something only when the facts were read.
  ASSERT_TRUE(facts.kernelKnown);
  EXPECT_EQ(facts.kernelName, "Linux");
  EXPECT_FALSE(facts.kernelRelease.empty());
  EXPECT_FALSE(facts.machine.empty());
  ASSERT_TRUE(facts.memoryKnown);
  EXPECT_GT(facts.memory.totalPhysical, 0u);
  // Sizes differ between machines, so only their relations are checked.
  EXPECT_LE(facts.memory.availablePhysical, facts.memory.totalPhysical);
  EXPECT_GE(facts.memory.totalVirtual, facts.memory.totalPhysical);
  EXPECT_LE(facts.memory.availableVirtual, facts.memory.totalVirtual);
}

}  // namespace
