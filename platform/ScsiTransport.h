#pragma once
// ScsiTransport: the one way the program reaches SCSI devices. A transport knows the host
// adapters it can reach (one per host and channel of the system), the devices on them and runs
// one command at a time on one device, synchronously.
//
// Two transports exist: SgIoTransport, the SG_IO pass-through of the Linux generic SCSI driver
// (/dev/sg*), and ScsiSimulator, a target over image files (disks and tapes). The import's SCSI
// layer takes the installed transport; when none is installed it makes the default one:
// the simulator over the directory that VEXORA_SCSI_SIM names when that variable is set and not
// empty, else SG_IO over /sys and /dev.
//
// Every call is a result, never an exception; nothing here shows a message.
#include <cstdint>
#include <memory>
#include <string>

namespace vx::platform {

enum class ScsiDirection : uint8_t {
  kNone,  // no data phase
  kIn,    // data from the device into the buffer
  kOut,   // data from the buffer to the device
};

enum class ScsiOutcome : uint8_t {
  kCompleted,  // the target answered: status, sense and residual hold
  kNoDevice,   // no device at that address, or one the program may not open
  kFailed,     // the request never reached the target or its end is unknown (see error)
  kTimedOut,   // the command ran out of time: the device was reset (a tape lost its position)
};

struct ScsiAdapterInfo {
  char managerId[17] = {};  // the driver's name, 16 characters at most, terminated
  char adapterId[17] = {};  // the adapter's name, 16 characters at most, terminated
  uint8_t targetCount = 0;  // target ids 0 .. targetCount - 1 may hold devices
};

struct ScsiResult {
  static constexpr uint32_t kMaxSense = 32;

  ScsiOutcome outcome = ScsiOutcome::kFailed;
  uint8_t status = 0;       // the SCSI status byte (kCompleted only): 0 good, 2 check, 8 busy
  uint8_t senseLength = 0;  // sense bytes delivered, at most kMaxSense
  uint8_t sense[kMaxSense] = {};
  uint32_t residual = 0;  // bytes of the data phase that were not moved, at most the size
  int error = 0;          // errno of a failed request, else 0
};

struct ScsiAddress {
  uint8_t adapter = 0;
  uint8_t target = 0;
  uint8_t lun = 0;
};

class ScsiTransport {
 public:
  virtual ~ScsiTransport() = default;

  // Number of host adapters, numbered 0 upwards.
  virtual uint8_t GetAdapterCount() = 0;
  // The adapter's names and target count → false for an adapter number not below the count.
  virtual bool GetAdapterInfo(uint8_t adapter, ScsiAdapterInfo& info) = 0;
  // The peripheral device type (0..31) of the device at the address, or -1 when there is none
  // or it may not be opened.
  virtual int GetDeviceType(const ScsiAddress& address) = 0;

  // The names of the system's devices the transport reaches ("sg0", "sg1", ...), in order.
  virtual uint32_t GetDeviceNameCount() = 0;
  virtual std::string GetDeviceName(uint32_t index) = 0;
  // The address of the named device → false when the name is not one of the transport's. Opens
  // nothing.
  virtual bool GetDeviceAddress(const char* name, ScsiAddress& address) = 0;
  // Whether the named device may be opened. A device that may not is never opened: it has no
  // type and every command for it ends with kNoDevice. Default: every device may.
  virtual void SetDeviceAccess(const char* name, bool access) = 0;

  // Runs one command on the device at (adapter, target), the logical unit given by bits 5 to 7
  // of cdb[1]: `cdbLength` (6..16) bytes, a data phase of `size` bytes in `direction` through
  // `data` (null only for size 0), at most `timeoutSeconds` seconds.
  virtual ScsiResult Execute(uint8_t adapter, uint8_t target, const uint8_t* cdb, uint8_t cdbLength,
                             ScsiDirection direction, void* data, uint32_t size,
                             uint32_t timeoutSeconds) = 0;
};

// Installs `transport` for the SCSI layer (not owned; null returns to the default) → the one
// installed before. Takes effect at the layer's next first acquisition.
ScsiTransport* SetScsiTransport(ScsiTransport* transport);
// The installed transport, null when none is.
ScsiTransport* InstalledScsiTransport();
// The default transport (see above). With VEXORA_SCSI_SIM naming a directory that cannot be
// loaded, a simulator without devices (and the reason on standard error).
std::unique_ptr<ScsiTransport> MakeDefaultScsiTransport();

}  // namespace vx::platform
