#include "imaging/tests/NothrowAllocationFailure.h"

#include <cstddef>
#include <new>

namespace {

// -1: failures off; otherwise the number of nothrow allocations still allowed to succeed.
int remainingSuccesses = -1;
bool refused = false;
int granted = 0;

bool Allowed() {
  if (remainingSuccesses == 0) {
    refused = true;
    return false;
  }
  if (remainingSuccesses > 0) --remainingSuccesses;
  ++granted;
  return true;
}

}  // namespace

// The replacements hand out the blocks of the throwing forms, so the ordinary operator delete
// and delete[] release them.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (!Allowed()) return nullptr;
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (!Allowed()) return nullptr;
  try {
    return ::operator new[](size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

namespace imaging_test {

ScopedNothrowAllocationFailure::ScopedNothrowAllocationFailure(int successes) {
  remainingSuccesses = successes;
  refused = false;
  granted = 0;
}

ScopedNothrowAllocationFailure::~ScopedNothrowAllocationFailure() { remainingSuccesses = -1; }

bool ScopedNothrowAllocationFailure::Refused() { return refused; }

int ScopedNothrowAllocationFailure::Granted() { return granted; }

}  // namespace imaging_test
