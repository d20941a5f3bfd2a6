#include "platform/FatalExit.h"

#include <cstdio>
#include <cstdlib>

namespace vx::platform {
namespace {
FatalExitHandler g_handler = nullptr;
}

void FatalExit(int exitCode) {
  if (exitCode == 0) exitCode = 1;
  if (g_handler) g_handler(exitCode);
  // The program is in a state it does not understand: static destructors could make things
  // worse, but what was printed or logged must reach its files.
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

FatalExitHandler SetFatalExitHandler(FatalExitHandler handler) {
  FatalExitHandler previous = g_handler;
  g_handler = handler;
  return previous;
}

}  // namespace vx::platform
