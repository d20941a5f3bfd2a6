#pragma once
// Makes the nothrow forms of operator new and new[] (which the mask volume and its readers
// allocate with) fail on purpose, so that a test can run an operation with memory running out
// at each of its allocations in turn.

namespace imaging_test {

// While alive, the first `successes` nothrow allocations (single objects and arrays alike)
// succeed and every later one answers null; a negative count refuses none. The throwing forms
// are not affected.
class ScopedNothrowAllocationFailure {
 public:
  explicit ScopedNothrowAllocationFailure(int successes);
  ~ScopedNothrowAllocationFailure();
  ScopedNothrowAllocationFailure(const ScopedNothrowAllocationFailure&) = delete;
  ScopedNothrowAllocationFailure& operator=(const ScopedNothrowAllocationFailure&) = delete;

  // Whether an allocation was refused since the scope began.
  static bool Refused();
  // The nothrow allocations granted since the scope began.
  static int Granted();
};

}  // namespace imaging_test
