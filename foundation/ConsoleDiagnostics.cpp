#include "foundation/ConsoleDiagnostics.h"

#include <cstdio>

#include "platform/FatalExit.h"

namespace {

void Print(const char* heading, const char* message, const char* detail) {
  std::fprintf(stderr, "\nQUORVANDEEL %s : \n\n%s\n%s.", heading, message ? message : "",
               detail ? detail : "");
  std::fflush(stderr);
}

}  // namespace

void PrintErrorMessage(const char* message, const char* detail) {
  Print("ERROR MESSAGE", message, detail);
}

void FatalError(const char* message, const char* detail) {
  PrintErrorMessage(message, detail);
  vx::platform::FatalExit(kConsoleFatalExitCode);
}

void ReportWarningText(const char* message, const char* detail) {
  Print("WARNING", message, detail);
}
