#pragma once
// The threads of VTK's filters in the benchmarks that run VTK beside ours. Compiled apart, as
// C++17: VTK 9.1's vtkSMPTools.h does not compile as C++20.
namespace vx::bench {

// VTK's filters run on one thread (its sequential back end) when threads is 1, else on
// `threads` threads of its oneTBB back end.
void UseVtkThreads(int threads);

}  // namespace vx::bench
