#pragma once
// SgIoTransport: SCSI commands through the Linux generic SCSI driver (SG_IO on /dev/sgN).
//
// Enumeration reads sysfs only and opens nothing: every <sys>/class/scsi_generic/sgN whose
// "device" link ends in "H:C:T:L" is a device of type <sgN>/device/type. Host adapters are the
// distinct (host, channel) pairs in ascending order; device names are "sg0", "sg1", ... in
// numeric order. A device is opened read-write and non-blocking at its first command (tape
// commands such as REWIND and SPACE need write access) and stays open with the transport; a
// device whose access is off is never opened. The sysfs and /dev roots are arguments, so a test
// runs on a fake tree.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ScsiTransport.h"

namespace vx::platform {

// What one SG_IO call returned, as the driver reports it.
struct SgIoReply {
  int ioctlResult = 0;        // the ioctl's return value
  int error = 0;              // errno when it returned -1
  uint8_t status = 0;         // SCSI status byte
  uint16_t hostStatus = 0;    // host adapter status (DID_*)
  uint16_t driverStatus = 0;  // driver status (DRIVER_* in the low nibble, suggestions above)
  uint8_t senseWritten = 0;   // sense bytes the driver wrote
  int32_t residual = 0;       // bytes not transferred
};

// The result of a reply: a failed ioctl, then the host and the driver status decide before the
// SCSI status is looked at, so a command that never ran is never taken for a good one. Host
// "no connect" and "bad target" and ioctl errors ENODEV/ENXIO give kNoDevice; a host or driver
// timeout kTimedOut; any other host or driver error (and a failed ioctl) kFailed; otherwise
// kCompleted with the status, up to 32 sense bytes of `sense` and the residual limited to
// 0..size.
ScsiResult MapSgIoReply(const SgIoReply& reply, const uint8_t* sense, uint32_t size);

class SgIoTransport final : public ScsiTransport {
 public:
  // Enumerates the devices under `sysRoot` ("/sys"); nodes are opened under `devRoot` ("/dev").
  SgIoTransport(std::string sysRoot, std::string devRoot);
  ~SgIoTransport() override;
  SgIoTransport(const SgIoTransport&) = delete;
  SgIoTransport& operator=(const SgIoTransport&) = delete;

  uint8_t GetAdapterCount() override;
  bool GetAdapterInfo(uint8_t adapter, ScsiAdapterInfo& info) override;
  int GetDeviceType(const ScsiAddress& address) override;
  uint32_t GetDeviceNameCount() override;
  std::string GetDeviceName(uint32_t index) override;
  bool GetDeviceAddress(const char* name, ScsiAddress& address) override;
  void SetDeviceAccess(const char* name, bool access) override;
  ScsiResult Execute(uint8_t adapter, uint8_t target, const uint8_t* cdb, uint8_t cdbLength,
                     ScsiDirection direction, void* data, uint32_t size,
                     uint32_t timeoutSeconds) override;

  // One enumerated device, for tests and diagnostics.
  struct Device {
    uint32_t number = 0;  // N of sgN
    uint32_t host = 0;
    uint32_t channel = 0;
    uint32_t target = 0;
    uint32_t lun = 0;
    int type = 0;
    uint8_t adapter = 0;  // index of (host, channel) among the adapters
    bool access = true;
    int fd = -1;  // open node, -1 until the first command
  };
  const std::vector<Device>& GetDevices() const { return devices_; }

 private:
  struct Adapter {
    uint32_t host = 0;
    uint32_t channel = 0;
    uint8_t targetCount = 0;
  };
  void Enumerate();
  Device* Find(uint8_t adapter, uint8_t target, uint8_t lun);

  std::string sysRoot_;
  std::string devRoot_;
  std::vector<Adapter> adapters_;
  std::vector<Device> devices_;
};

}  // namespace vx::platform
