#include "foundation/MeshDiagnostics.h"

void ReportWarning(const char* message, const char* detail) {
  (void)message;
  (void)detail;
}

void ReportError(const char* message, const char* detail) {
  (void)message;
  (void)detail;
}
