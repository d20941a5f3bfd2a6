#pragma once
// Makes the nothrow form of operator new (which the layer model allocates its nodes with) fail
// on purpose, so the tests can check that an allocation failure leaves a list as it was.

namespace slices_test {

// While alive, the first `successes` nothrow allocations succeed and every later one answers
// null. Allocations through the throwing operator new are not affected.
class ScopedNothrowNewFailure {
 public:
  explicit ScopedNothrowNewFailure(int successes);
  ~ScopedNothrowNewFailure();
  ScopedNothrowNewFailure(const ScopedNothrowNewFailure&) = delete;
  ScopedNothrowNewFailure& operator=(const ScopedNothrowNewFailure&) = delete;
};

}  // namespace slices_test
