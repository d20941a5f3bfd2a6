#pragma once
// The temporary files the program has made and not yet removed or put in place (the new files
// of ReplacingFile, intermediate files), kept where a signal handler can reach them: a program
// that ends on a signal removes them first (RemoveTemporariesBeforeEnd), so that no temporary
// outlives it. Registration is thread-safe; at most kMaxTemporaries are held at once (one more
// is not registered and is only removed by its owner).
//
// A file is created some moments before it is registered. Whoever creates one does both inside
// a TemporaryCreation, so that a signal ending the program in between does not leave it behind.
#include <signal.h>

namespace vx::platform {

inline constexpr int kMaxTemporaries = 64;

// Holds one registration: the file at the path given is removed by RemoveRegisteredTemporaries
// until Clear, another Set or the end of the object. Moving is not allowed; the path is copied.
class TemporaryRegistration {
 public:
  TemporaryRegistration() = default;
  explicit TemporaryRegistration(const char* path) { Set(path); }
  ~TemporaryRegistration() { Clear(); }
  TemporaryRegistration(const TemporaryRegistration&) = delete;
  TemporaryRegistration& operator=(const TemporaryRegistration&) = delete;

  // Registers `path` (null or empty: nothing) in place of what was registered.
  void Set(const char* path);
  void Clear();

 private:
  int slot_ = -1;
};

// The creation and registration of a temporary, as one step for RemoveTemporariesBeforeEnd.
// While one lives, the calling thread takes none of the signals that end a program through
// RemoveTemporariesBeforeEnd (SIGTERM, SIGINT, SIGHUP: they wait until the scope ends), and a
// handler on another thread waits for the scope. Once the program is ending, a scope that begins
// never returns: the program ends while it waits. Scopes nest; not movable.
class TemporaryCreation {
 public:
  TemporaryCreation();
  ~TemporaryCreation();
  TemporaryCreation(const TemporaryCreation&) = delete;
  TemporaryCreation& operator=(const TemporaryCreation&) = delete;

 private:
  sigset_t previousMask_;
};

// Removes every registered file (unlink only: async-signal-safe). The registrations stay.
void RemoveRegisteredTemporaries();

// For a signal handler that ends the program right after: lets no new TemporaryCreation begin,
// waits for those under way (at most about a second, in case one is stuck on a slow file
// system), then removes every registered file. Async-signal-safe.
void RemoveTemporariesBeforeEnd();

}  // namespace vx::platform
