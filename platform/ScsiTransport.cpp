/*
 * Keeps one process-wide, unowned transport pointer that callers swap and read, and separately
 * builds a default transport that the caller owns; building one does not install it.
 */
#include "platform/ScsiTransport.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ScsiSimulator.h"
#include "platform/SgIoTransport.h"

namespace vx::platform {
namespace {
ScsiTransport* installed = nullptr;
}  // namespace

ScsiTransport* SetScsiTransport(ScsiTransport* transport) {
  ScsiTransport* previous = installed;
  installed = transport;
  return previous;
}

ScsiTransport* InstalledScsiTransport() { return installed; }

std::unique_ptr<ScsiTransport> MakeDefaultScsiTransport() {
  const char* directory = std::getenv("VEXORA_SCSI_SIM");
  if (directory == nullptr || directory[0] == '\0') {
    return std::make_unique<SgIoTransport>("/sys", "/dev");
  }
  auto simulator = std::make_unique<ScsiSimulator>();
  std::string error;
  if (!simulator->LoadDirectory(directory, error)) {
    std::fprintf(stderr, "VEXORA_SCSI_SIM: %s\n", error.c_str());
    // A failed load keeps the devices of earlier sections, so a fresh simulator replaces the
    // partly filled one.
    simulator = std::make_unique<ScsiSimulator>();
  }
  return simulator;
}

}  // namespace vx::platform
