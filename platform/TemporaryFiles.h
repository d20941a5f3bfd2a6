#pragma once
// The temporary files the program has made and not yet removed or put in place (the new files
// of ReplacingFile, intermediate files), kept where a signal handler can reach them: a program
// that ends on a signal removes them first (RemoveRegisteredTemporaries), so that no temporary
// outlives it. Registration is thread-safe; at most kMaxTemporaries are held at once (one more
// is not registered and is only removed by its owner).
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

// Removes every registered file (unlink only: async-signal-safe, for a signal handler that ends
// the program). The registrations stay.
void RemoveRegisteredTemporaries();

}  // namespace vx::platform
