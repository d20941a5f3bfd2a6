#pragma once
// Sets VEXORA_THREADS for the life of a test scope (unsets it for nullopt) and restores what
// was there before.
#include <stdlib.h>

#include <optional>
#include <string>

class ScopedThreads {
 public:
  explicit ScopedThreads(std::optional<std::string> value) {
    if (const char* old = std::getenv("VEXORA_THREADS")) previous_ = old;
    if (value)
      setenv("VEXORA_THREADS", value->c_str(), 1);
    else
      unsetenv("VEXORA_THREADS");
  }
  ~ScopedThreads() {
    if (previous_)
      setenv("VEXORA_THREADS", previous_->c_str(), 1);
    else
      unsetenv("VEXORA_THREADS");
  }
  ScopedThreads(const ScopedThreads&) = delete;
  ScopedThreads& operator=(const ScopedThreads&) = delete;

 private:
  std::optional<std::string> previous_;
};
