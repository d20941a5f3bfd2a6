#pragma once
// The common start of the benchmark programs.
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace vx::bench {

// Holds VTK's parallel filters to one thread (its sequential backend), so that the peers are
// measured on the same single thread as ours. Must be called before the first VTK filter runs.
// The choice is made through the environment VTK reads, since vtkSMPTools.h of VTK 9.1 does
// not compile as C++20.
inline void UseOneVtkThread() {
  setenv("VTK_SMP_BACKEND_IN_USE", "Sequential", 1);
  setenv("VTK_SMP_MAX_THREADS", "1", 1);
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
