#include "platform/TemporaryFiles.h"

#include <limits.h>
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

void RemoveRegisteredTemporaries() {
  for (Slot& slot : g_slots) {
    if (slot.state.load() == 2) ::unlink(slot.path);
  }
}

}  // namespace vx::platform
