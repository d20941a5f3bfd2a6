#pragma once
// The one way the program ends after an internal contradiction (fatal box, console fatal error).

namespace vx::platform {

// Called by FatalExit with the exit code. A handler may record the call and return (the process
// then ends as by default) or leave by unwinding, which is how tests keep the process alive.
using FatalExitHandler = void (*)(int exitCode);

// Calls the installed handler, then flushes the C streams and ends the process at once, without
// running static destructors, with `exitCode` (0 is taken as 1: a fatal end never reports
// success).
[[noreturn]] void FatalExit(int exitCode);

// Installs `handler` (null: none) and returns the previous one.
FatalExitHandler SetFatalExitHandler(FatalExitHandler handler);

}  // namespace vx::platform
