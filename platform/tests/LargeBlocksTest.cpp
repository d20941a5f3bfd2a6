#include "platform/LargeBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

namespace {

using vx::platform::AllocateLargeBlock;
using vx::platform::AllocateMappedLargeBlock;
using vx::platform::FreeLargeBlock;
using vx::platform::kLargePageBytes;

TEST(LargeBlocks, BlocksAreAlignedToALargePageAndHoldWhatWasAskedFor) {
  const size_t sizes[] = {1, kLargePageBytes - 1, kLargePageBytes, kLargePageBytes + 1,
                          3 * kLargePageBytes};
  for (const size_t bytes : sizes) {
    SCOPED_TRACE(bytes);
    auto* block = static_cast<unsigned char*>(AllocateLargeBlock(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargePageBytes, 0u);
    // The size is rounded up to whole large pages: all of them are usable.
    const size_t rounded = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    std::memset(block, 0xA5, rounded);
    EXPECT_EQ(block[rounded - 1], 0xA5);
    FreeLargeBlock(block);
  }
}

TEST(LargeBlocks, MappedBlocksAreAlignedAndHoldWhatWasAskedFor) {
  for (const size_t bytes : {size_t(1), 3 * kLargePageBytes + 1}) {
    SCOPED_TRACE(bytes);
    auto* block = static_cast<unsigned char*>(AllocateMappedLargeBlock(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargePageBytes, 0u);
    std::memset(block, 0x5A, bytes);
    EXPECT_EQ(block[bytes - 1], 0x5A);
    FreeLargeBlock(block);
  }
  EXPECT_EQ(AllocateMappedLargeBlock(0), nullptr);
  EXPECT_EQ(AllocateMappedLargeBlock(SIZE_MAX), nullptr);
}

TEST(LargeBlocks, AFreedBlockServesTheNextRequestOfAnyThread) {
  // A size no other test asks for: the block one thread freed is the one another gets, so
  // memory freed on a worker thread is not kept for that thread alone.
  const size_t bytes = 13 * kLargePageBytes;
  void* freed = nullptr;
  std::thread worker([&] {
    freed = AllocateMappedLargeBlock(bytes);
    FreeLargeBlock(freed);
  });
  worker.join();
  ASSERT_NE(freed, nullptr);
  void* again = AllocateLargeBlock(bytes - 1);
  EXPECT_EQ(again, freed);
  std::memset(again, 0x3C, bytes);
  FreeLargeBlock(again);
}

TEST(LargeBlocks, NothingAskedOrTooMuchGivesNull) {
  EXPECT_EQ(AllocateLargeBlock(0), nullptr);
  EXPECT_EQ(AllocateLargeBlock(SIZE_MAX), nullptr);
  EXPECT_EQ(AllocateLargeBlock(SIZE_MAX - kLargePageBytes + 2), nullptr);
  FreeLargeBlock(nullptr);
}

}  // namespace
