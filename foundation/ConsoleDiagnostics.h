#pragma once
// Error and warning texts printed to the standard error of the process, for code that has no
// window to show a box in.

// Exit code of the process after FatalError.
inline constexpr int kConsoleFatalExitCode = 1;

// Prints "\nQUORVANDEEL ERROR MESSAGE : \n\n<message>\n<detail>." and returns. Null texts print
// as empty.
void PrintErrorMessage(const char* message, const char* detail);

// Prints the error message as PrintErrorMessage does, then ends the process through the fatal
// exit with kConsoleFatalExitCode.
[[noreturn]] void FatalError(const char* message, const char* detail);

// Prints "\nQUORVANDEEL WARNING : \n\n<message>\n<detail>." and returns.
void ReportWarningText(const char* message, const char* detail);
