#pragma once
// MAspiLayer: the SCSI access layer every device command of the import goes through. Its
// entry point SendASPI32Command takes the request blocks of AspiRequests.h and carries each one
// out on the platform's SCSI transport (SG_IO, or the simulator that VEXORA_SCSI_SIM names),
// completing it before it returns.
//
// The state is process-wide: a use count (each MAspiLayer object, and so each adapter list, is
// one use), the transport taken at the first use and dropped at the last, the adapter count, and
// the device-name list, which lives for the whole run. A device name whose access is 0 is never
// opened: the transport is told at every first use, and such a device answers SS_NO_DEVICE.
//
// Single-threaded, like the import that uses it.
#include <cstdint>
#include <vector>

#include "foundation/MString.h"
#include "platform/ScsiTransport.h"

// One device name of the system.
struct MScsiDeviceEntry {
  MString name;
  // The device may be opened to reach a SCSI device.
  uint8_t access = 1;
  // The user may change `access`.
  uint8_t enable = 1;

  // Sets `enable`; clearing it clears `access` too.
  void SetEnable(uint8_t value) {
    enable = value;
    if (value == 0) access = 0;
  }
};

class MAspiLayer {
 public:
  // Timeouts of a command: positioning a tape can take an hour, and a timeout resets the drive.
  static constexpr uint32_t kCommandTimeout = 300;
  static constexpr uint32_t kPositioningTimeout = 3600;

  // Acquire: the first use takes the installed transport (platform::SetScsiTransport) or makes
  // the default one, fills the device-name list when it is empty, applies the names' access and
  // reads the adapter count.
  MAspiLayer();
  // Release: the last use drops the transport and clears the adapter count.
  ~MAspiLayer();
  MAspiLayer(const MAspiLayer&) = delete;
  MAspiLayer& operator=(const MAspiLayer&) = delete;

  // True while a transport is held.
  static bool IsAvailable();
  static uint8_t GetAdapterCount();

  // Carries out one request block (its first byte tells the kind) → 0; the outcome is in its
  // SRB_Status, never SS_PENDING. An adapter not below the count gets SS_INVALID_HA, a missing
  // device SS_NO_DEVICE, an unknown command SS_INVALID_CMD, a request the transport could not
  // run SS_INVALID_SRB, a timeout SS_ABORTED. An executed command ends SS_COMP (status good) or
  // SS_ERR with SRB_TargStat and, for a check condition, min(SRB_SenseLen, bytes delivered,
  // 16) sense bytes in SenseArea; SRB_BufLen becomes the bytes moved.
  static uint32_t SendASPI32Command(void* request);
  // The timeout for a command by its operation code.
  static uint32_t TimeoutFor(uint8_t opcode);

  // Fills the device-name list with the transport's names in its order, each with access and
  // enable 1 → the count. Without force nothing changes when the list is filled already.
  static uint32_t ScanDosDevices(bool force);
  static std::vector<MScsiDeviceEntry>& GetDeviceEntries();
  // The SCSI address of the entry's device → false, nothing opened, when its access is 0 and
  // force is not set, or the transport does not know the name.
  static bool OpenDosDevice(const MScsiDeviceEntry& entry, vx::platform::ScsiAddress& address,
                            bool force);
};
