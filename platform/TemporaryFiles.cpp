#include "platform/TemporaryFiles.h"

#include <limits.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>
#include <atomic>
#include <cstring>

namespace vx::platform {
namespace {

// A slot is free (0), being filled or emptied by its owner (1), or holds a path (2); a signal
// handler reads only the paths of slots in state 2.
struct Slot {
  std::atomic<int> state{0};
  char path[PATH_MAX];
};

Slot g_slots[kMaxTemporaries];

// Creations under way, and whether the program is ending. A scope counts itself before it looks
// at the flag, and the handler sets the flag before it looks at the count (both sequentially
// consistent), so either the handler waits for the scope or the scope sees the end coming.
std::atomic<int> g_creating{0};
std::atomic<bool> g_ending{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read from a signal handler");

sigset_t EndingSignals() {
  sigset_t set;
  ::sigemptyset(&set);
  ::sigaddset(&set, SIGTERM);
  ::sigaddset(&set, SIGINT);
  ::sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void TemporaryRegistration::Set(const char* path) {
  Clear();
  if (path == nullptr || *path == '\0' || std::strlen(path) >= PATH_MAX) return;
  for (int i = 0; i < kMaxTemporaries; ++i) {
    int expected = 0;
    if (!g_slots[i].state.compare_exchange_strong(expected, 1)) continue;
    std::strcpy(g_slots[i].path, path);
    g_slots[i].state.store(2);
    slot_ = i;
    return;
  }
}

void TemporaryRegistration::Clear() {
  if (slot_ < 0) return;
  g_slots[slot_].state.store(1);
  g_slots[slot_].path[0] = '\0';
  g_slots[slot_].state.store(0);
  slot_ = -1;
}

TemporaryCreation::TemporaryCreation() {
  const sigset_t ending = EndingSignals();
  ::pthread_sigmask(SIG_BLOCK, &ending, &previousMask_);
  g_creating.fetch_add(1);
  if (g_ending.load()) {
    g_creating.fetch_sub(1);
    for (;;) ::pause();
  }
}

TemporaryCreation::~TemporaryCreation() {
  g_creating.fetch_sub(1);
  ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void RemoveRegisteredTemporaries() {
  for (Slot& slot : g_slots) {
    if (slot.state.load() == 2) ::unlink(slot.path);
  }
}

void RemoveTemporariesBeforeEnd() {
  g_ending.store(true);
  const timespec millisecond{0, 1000000};
  for (int waited = 0; waited < 1000 && g_creating.load() > 0; ++waited) {
    ::nanosleep(&millisecond, nullptr);
  }
  RemoveRegisteredTemporaries();
}

}  // namespace vx::platform
