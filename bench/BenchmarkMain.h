#pragma once
// The common start of the benchmark programs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>

#include "foundation/WorkerThreads.h"
#include "platform/LargeBlocks.h"

namespace vx::bench {

// Holds VTK's parallel filters to one thread (its sequential backend), so that the peers are
// measured on the same single thread as ours. Must be called before the first VTK filter runs.
// The choice is made through the environment VTK reads, since vtkSMPTools.h of VTK 9.1 does
// not compile as C++20.
inline void UseOneVtkThread() {
  setenv("VTK_SMP_BACKEND_IN_USE", "Sequential", 1);
  setenv("VTK_SMP_MAX_THREADS", "1", 1);
}

// Sets VEXORA_THREADS for our side of a comparison: 1, or `asked` (VEXORA_THREADS as the
// benchmark was started; all processors when it was empty) → the threads ours then uses.
inline int UseOurThreads(bool threaded, const std::string& asked) {
  if (!threaded)
    setenv("VEXORA_THREADS", "1", 1);
  else if (!asked.empty())
    setenv("VEXORA_THREADS", asked.c_str(), 1);
  else
    unsetenv("VEXORA_THREADS");
  return WorkerThreadCount();
}

// Touches `bytes` of memory in large pages and gives it back. The memory of a newly started
// virtual machine is backed by its host only when first touched, at some 2 ms per MB (fifty
// times the cost of zeroing it): whichever run first takes memory pays for the machine, and
// the runs after it, reusing the pages it freed, do not. Warming the memory the runs will use
// before timing any of them takes that cost out of every run alike.
inline void WarmUpMemory(size_t bytes) {
  vx::platform::FreeLargeBlock(vx::platform::AllocateMappedLargeBlock(bytes));
}

// The best wall time of `runs` calls, in milliseconds, for the programs that time a path
// themselves beside a peer.
inline double BestMs(int runs, const std::function<void()>& run) {
  using Clock = std::chrono::steady_clock;
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    run();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

// Runs the benchmarks the command line selects → false, with nothing run, when the command
// line holds arguments Google Benchmark does not know.
inline bool RunBenchmarks(int& argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return true;
}

}  // namespace vx::bench
