#pragma once
// Diagnostic sinks of the triangulation and mesh-repair code. They accept a message and a detail
// and discard both: the caller carries on, and nothing is shown or printed.

void ReportWarning(const char* message, const char* detail);
void ReportError(const char* message, const char* detail);
