#pragma once
// Timing ours beside a peer so that neither side is favoured.
//
// Both sides run in the same process, alternately, the same number of times, after a warm-up
// run of each; the order within a pair swaps from pair to pair, so a machine that slows down
// or speeds up during the run weighs on both alike. The ratio is taken per pair (the peer's
// time over ours: above 1 means ours is faster) and reported as the median with the lowest and
// highest pair. KeepFreedMemory gives both sides the same warm memory: without it the C library
// hands large freed blocks back to the system, and a side that allocates fresh output on every
// run (as VTK's filters do) pays for new pages each time while one that reuses its buffers
// does not.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace vx::bench {

// Tells the C library to keep freed memory for reuse: no block is mapped on its own and the
// heap is never trimmed. Call it first in main, before either side allocates.
inline void KeepFreedMemory() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
}

// The times of one comparison, in milliseconds, and the ratios of its pairs.
struct PairedTimes {
  std::vector<double> ours;
  std::vector<double> peer;
  std::vector<double> ratios;  // peer / ours, pair by pair

  static double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
  }
  double OursMs() const { return Median(ours); }
  double PeerMs() const { return Median(peer); }
  double Ratio() const { return Median(ratios); }
  double LowestRatio() const {
    return ratios.empty() ? 0.0 : *std::min_element(ratios.begin(), ratios.end());
  }
  double HighestRatio() const {
    return ratios.empty() ? 0.0 : *std::max_element(ratios.begin(), ratios.end());
  }
};

// Wall time of one call, in milliseconds.
inline double TimeMs(const std::function<void()>& run) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One warm-up call of each side, then `pairs` pairs (at least 5) of one call each, alternating
// which side goes first. Each call returns the milliseconds it measured itself, so that what
// a run needs before it starts (a fresh copy of its input) stays out of the time.
inline PairedTimes RunPairedTimed(int pairs, const std::function<double()>& ours,
                                  const std::function<double()>& peer) {
  pairs = std::max(pairs, 5);
  ours();
  peer();
  PairedTimes times;
  for (int i = 0; i < pairs; ++i) {
    double oursMs = 0.0, peerMs = 0.0;
    if (i % 2 == 0) {
      oursMs = ours();
      peerMs = peer();
    } else {
      peerMs = peer();
      oursMs = ours();
    }
    times.ours.push_back(oursMs);
    times.peer.push_back(peerMs);
    times.ratios.push_back(oursMs > 0.0 ? peerMs / oursMs : 0.0);
  }
  return times;
}

// RunPairedTimed with each call timed whole.
inline PairedTimes RunPaired(int pairs, const std::function<void()>& ours,
                             const std::function<void()>& peer) {
  return RunPairedTimed(
      pairs, [&] { return TimeMs(ours); }, [&] { return TimeMs(peer); });
}

// One line: "<what>: ours A ms, <peer> B ms, ratio R (lo..hi, N pairs)", the medians first.
// `scope` says what the times cover: "end to end" where they are the path a user waits for,
// "partial" where they are one step of it.
inline void PrintPaired(const char* what, const char* peerName, const char* scope,
                        const PairedTimes& times) {
  std::printf("%s [%s]: ours %.2f ms, %s %.2f ms, ratio %.2f (%.2f..%.2f, %zu pairs)\n", what,
              scope, times.OursMs(), peerName, times.PeerMs(), times.Ratio(), times.LowestRatio(),
              times.HighestRatio(), times.ratios.size());
}

}  // namespace vx::bench
