#include "foundation/MRecordBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Each test uses its own record size, so that it starts from blocks no other test touched.

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

template <class Blocks>
uintptr_t BlockStart(const void* record) {
  return Address(record) & ~(uintptr_t(Blocks::kBlockBytes) - 1);
}

TEST(MRecordBlocks, CarvesRecordsInAddressOrderAndReusesReleasedOnesFirst) {
  using Blocks = MRecordBlocks<24>;
  const uint32_t n = Blocks::kRecordsPerBlock + 5;
  std::vector<void*> records;
  for (uint32_t i = 0; i < n; ++i) {
    void* r = Blocks::Allocate();
    ASSERT_NE(r, nullptr);
    records.push_back(r);
  }
  EXPECT_EQ(Blocks::BlockCount(), 2u);
  EXPECT_EQ(Blocks::LiveCount(), uint64_t(n));
  // The first block's records follow its header one after the other; the rest open a second.
  const uintptr_t first = BlockStart<Blocks>(records[0]);
  EXPECT_EQ(Address(records[0]), first + Blocks::kHeaderBytes);
  for (uint32_t i = 1; i < Blocks::kRecordsPerBlock; ++i) {
    ASSERT_EQ(Address(records[i]), Address(records[i - 1]) + 24) << i;
  }
  const uintptr_t second = BlockStart<Blocks>(records[Blocks::kRecordsPerBlock]);
  EXPECT_NE(second, first);
  EXPECT_EQ(Address(records[Blocks::kRecordsPerBlock]), second + Blocks::kHeaderBytes);
  EXPECT_EQ(first % Blocks::kBlockBytes, 0u);

  // A released record is handed out again before anything new is carved.
  void* again = records[7];
  Blocks::Release(again);
  EXPECT_EQ(Blocks::LiveCount(), uint64_t(n - 1));
  EXPECT_EQ(Blocks::Allocate(), again);
  Blocks::Release(nullptr);
  EXPECT_EQ(Blocks::LiveCount(), uint64_t(n));

  for (void* r : records) {
    Blocks::Release(r);
  }
  EXPECT_EQ(Blocks::LiveCount(), 0u);
  EXPECT_EQ(Blocks::BlockCount(), 2u) << "emptied blocks are kept";
  EXPECT_EQ(Blocks::EmptyBlockCount(), 2u);
  Blocks::ReleaseEmptyBlocks();
  EXPECT_EQ(Blocks::BlockCount(), 0u);
  EXPECT_EQ(Blocks::EmptyBlockCount(), 0u);
}

TEST(MRecordBlocks, AnEmptiedBlockIsCarvedAfreshWhenNeededAgain) {
  using Blocks = MRecordBlocks<32>;
  void* a = Blocks::Allocate();
  void* b = Blocks::Allocate();
  void* c = Blocks::Allocate();
  ASSERT_TRUE(a && b && c);
  Blocks::Release(b);
  Blocks::Release(a);
  Blocks::Release(c);
  ASSERT_EQ(Blocks::EmptyBlockCount(), 1u);
  // Not in the order released: from the start of the block again.
  EXPECT_EQ(Blocks::Allocate(), a);
  EXPECT_EQ(Blocks::Allocate(), b);
  EXPECT_EQ(Blocks::EmptyBlockCount(), 0u);
  EXPECT_EQ(Blocks::BlockCount(), 1u);
  Blocks::Release(a);
  Blocks::Release(b);
  Blocks::ReleaseEmptyBlocks();
  EXPECT_EQ(Blocks::BlockCount(), 0u);
}

TEST(MRecordBlocks, PartlyUsedBlocksAreFilledBeforeEmptiedOnes) {
  using Blocks = MRecordBlocks<40>;
  const uint32_t per = Blocks::kRecordsPerBlock;
  std::vector<void*> first, second;
  for (uint32_t i = 0; i < per; ++i) first.push_back(Blocks::Allocate());
  for (uint32_t i = 0; i < per; ++i) second.push_back(Blocks::Allocate());
  ASSERT_EQ(Blocks::BlockCount(), 2u);
  for (void* r : first) Blocks::Release(r);  // the first block empties
  Blocks::Release(second[3]);                // the second has one hole
  EXPECT_EQ(Blocks::Allocate(), second[3]);
  EXPECT_EQ(BlockStart<Blocks>(Blocks::Allocate()), BlockStart<Blocks>(first[0]))
      << "with the second full, the emptied block is used before a new one";
  EXPECT_EQ(Blocks::BlockCount(), 2u);
  Blocks::Release(first[0]);
  for (void* r : second) Blocks::Release(r);
  Blocks::ReleaseEmptyBlocks();
  EXPECT_EQ(Blocks::BlockCount(), 0u);
}

TEST(MRecordBlocks, RandomAllocationsAndReleasesKeepEveryRecordApart) {
  using Blocks = MRecordBlocks<56>;
  std::mt19937 random(3);
  std::vector<std::pair<uint64_t*, uint64_t>> live;  // record, the stamp written into it
  uint64_t stamp = 0;
  for (int round = 0; round < 200000; ++round) {
    // Grow for a while, then shrink, so that blocks fill, empty and fill again.
    const bool growing = (round / 40000) % 2 == 0;
    if (live.empty() || random() % 10 < (growing ? 7u : 3u)) {
      auto* r = static_cast<uint64_t*>(Blocks::Allocate());
      ASSERT_NE(r, nullptr);
      ++stamp;
      for (int w = 0; w < 7; ++w) r[w] = stamp;
      live.emplace_back(r, stamp);
    } else {
      const size_t i = random() % live.size();
      for (int w = 0; w < 7; ++w)
        ASSERT_EQ(live[i].first[w], live[i].second) << "record overwritten";
      Blocks::Release(live[i].first);
      live[i] = live.back();
      live.pop_back();
    }
    ASSERT_EQ(Blocks::LiveCount(), live.size());
  }
  std::set<uintptr_t> addresses;
  for (const auto& [r, s] : live) {
    EXPECT_TRUE(addresses.insert(Address(r)).second);
    EXPECT_EQ((Address(r) - BlockStart<Blocks>(r) - Blocks::kHeaderBytes) % 56, 0u);
    for (int w = 0; w < 7; ++w) ASSERT_EQ(r[w], s);
    Blocks::Release(r);
  }
  EXPECT_EQ(Blocks::LiveCount(), 0u);
  EXPECT_EQ(Blocks::EmptyBlockCount(), Blocks::BlockCount());
  Blocks::ReleaseEmptyBlocks();
  EXPECT_EQ(Blocks::BlockCount(), 0u);
}

TEST(MRecordBlocks, RecordsNotHandedOutArePoisonedUnderAddressSanitizer) {
#if defined(__SANITIZE_ADDRESS__)
  using Blocks = MRecordBlocks<48>;
  auto* a = static_cast<char*>(Blocks::Allocate());
  auto* b = static_cast<char*>(Blocks::Allocate());
  EXPECT_EQ(__asan_region_is_poisoned(a, 48), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(b + 48)) << "not carved yet";
  Blocks::Release(a);
  EXPECT_TRUE(__asan_address_is_poisoned(a));
  EXPECT_TRUE(__asan_address_is_poisoned(a + 47));
  EXPECT_EQ(Blocks::Allocate(), a);
  EXPECT_EQ(__asan_region_is_poisoned(a, 48), nullptr);
  Blocks::Release(a);
  Blocks::Release(b);
  Blocks::ReleaseEmptyBlocks();
#else
  GTEST_SKIP() << "built without AddressSanitizer";
#endif
}

TEST(MRecordBlocks, EachThreadCarvesFromBlocksOfItsOwn) {
  using Blocks = MRecordBlocks<64>;
  void* mine = Blocks::Allocate();
  ASSERT_NE(mine, nullptr);
  // Threads allocating side by side: none sees the main thread's block or count, and each
  // frees its own blocks when done. All hold their blocks until every one has looked at its
  // own, since a block freed early may be mapped again for a thread that starts later.
  std::vector<uintptr_t> starts(4, 0);
  std::vector<uint32_t> leftBlocks(4, 1);
  std::latch allCarved(static_cast<std::ptrdiff_t>(starts.size()));
  std::vector<std::thread> threads;
  for (size_t t = 0; t < starts.size(); ++t)
    threads.emplace_back([&, t] {
      std::vector<void*> records;
      for (uint32_t i = 0; i < Blocks::kRecordsPerBlock + 1; ++i)
        records.push_back(Blocks::Allocate());
      if (Blocks::LiveCount() == records.size() && Blocks::BlockCount() == 2)
        starts[t] = BlockStart<Blocks>(records[0]);
      allCarved.arrive_and_wait();
      for (void* r : records) Blocks::Release(r);
      Blocks::ReleaseEmptyBlocks();
      leftBlocks[t] = Blocks::BlockCount();
    });
  for (std::thread& thread : threads) thread.join();
  std::set<uintptr_t> distinct(starts.begin(), starts.end());
  distinct.insert(BlockStart<Blocks>(mine));
  EXPECT_EQ(distinct.size(), starts.size() + 1);
  EXPECT_EQ(distinct.count(0), 0u);
  EXPECT_EQ(leftBlocks, std::vector<uint32_t>(4, 0));
  EXPECT_EQ(Blocks::LiveCount(), 1u);
  Blocks::Release(mine);
  Blocks::ReleaseEmptyBlocks();
  EXPECT_EQ(Blocks::BlockCount(), 0u);
}

// Record sizes used only by the exit test below.
using KeptAtExit = MRecordBlocks<72>;
using EmptiedBeforeExit = MRecordBlocks<80>;
void* heldAtExit = nullptr;

// Registered before the blocks' own exit handler, so it runs after it: it stands for a mesh
// destroyed late in the exit sequence.
void ReleaseAfterTheExitHandler() {
  if (EmptiedBeforeExit::BlockCount() != 0) {
    std::_Exit(3);  // the block emptied before exit was not freed
  }
  KeptAtExit::Release(heldAtExit);
  if (KeptAtExit::BlockCount() != 0) {
    std::_Exit(4);  // the block emptied late was kept
  }
}

TEST(MRecordBlocksDeathTest, NoBlockOutlivesTheExit) {
  EXPECT_EXIT(
      {
        std::atexit(&ReleaseAfterTheExitHandler);
        heldAtExit = KeptAtExit::Allocate();
        EmptiedBeforeExit::Release(EmptiedBeforeExit::Allocate());
        std::exit(heldAtExit != nullptr && EmptiedBeforeExit::EmptyBlockCount() == 1 ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
