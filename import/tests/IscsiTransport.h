#pragma once
// The SCSI layer's transport over one iSCSI session (libiscsi): one adapter whose target 0 is
// the session's logical unit, so that the device classes run against a real target (tgtd) as
// they run against the simulator. Sense bytes and residuals are passed on as the target gave
// them.
#include <algorithm>
#include <cstring>
#include <string>

extern "C" {
#include <iscsi/iscsi.h>
#include <iscsi/scsi-lowlevel.h>
}

#include "platform/ScsiTransport.h"

namespace import_test {

class IscsiTransport final : public vx::platform::ScsiTransport {
 public:
  IscsiTransport(iscsi_context* iscsi, int lun, int deviceType)
      : iscsi_(iscsi), lun_(lun), deviceType_(deviceType) {}

  uint8_t GetAdapterCount() override { return 1; }
  bool GetAdapterInfo(uint8_t adapter, vx::platform::ScsiAdapterInfo& info) override {
    if (adapter != 0) return false;
    std::strcpy(info.managerId, "iscsi");
    std::strcpy(info.adapterId, "session");
    info.targetCount = 1;
    return true;
  }
  int GetDeviceType(const vx::platform::ScsiAddress& address) override {
    return address.adapter == 0 && address.target == 0 ? deviceType_ : -1;
  }
  uint32_t GetDeviceNameCount() override { return 0; }
  std::string GetDeviceName(uint32_t) override { return std::string(); }
  bool GetDeviceAddress(const char*, vx::platform::ScsiAddress&) override { return false; }
  void SetDeviceAccess(const char*, bool) override {}

  vx::platform::ScsiResult Execute(uint8_t adapter, uint8_t target, const uint8_t* cdb,
                                   uint8_t cdbLength, vx::platform::ScsiDirection direction,
                                   void* data, uint32_t size, uint32_t) override {
    using vx::platform::ScsiDirection;
    using vx::platform::ScsiOutcome;
    vx::platform::ScsiResult result;
    if (adapter != 0 || target != 0) {
      result.outcome = ScsiOutcome::kNoDevice;
      return result;
    }
    const int xfer = direction == ScsiDirection::kOut  ? SCSI_XFER_WRITE
                     : direction == ScsiDirection::kIn ? SCSI_XFER_READ
                                                       : SCSI_XFER_NONE;
    // The CDB's LUN bits stay 0: iSCSI carries the unit in its own header.
    uint8_t command[16] = {};
    std::memcpy(command, cdb, cdbLength);
    command[1] &= 0x1F;
    scsi_task* task = scsi_create_task(cdbLength, command, xfer, int(size));
    if (task == nullptr) return result;
    iscsi_data out{size, static_cast<unsigned char*>(data)};
    scsi_task* done = iscsi_scsi_command_sync(iscsi_, lun_, task,
                                              direction == ScsiDirection::kOut ? &out : nullptr);
    if (done == nullptr) {
      scsi_free_scsi_task(task);
      return result;
    }
    result.outcome = ScsiOutcome::kCompleted;
    result.status = uint8_t(task->status);
    result.residual = direction == ScsiDirection::kNone ? 0 : size;
    if (task->status == SCSI_STATUS_CHECK_CONDITION) {
      // The sense data follows its two-byte length.
      if (task->datain.data != nullptr && task->datain.size > 2) {
        const uint32_t n = std::min<uint32_t>(uint32_t(task->datain.size - 2),
                                              vx::platform::ScsiResult::kMaxSense);
        std::memcpy(result.sense, task->datain.data + 2, n);
        result.senseLength = uint8_t(n);
      }
    } else if (direction == ScsiDirection::kIn && task->datain.data != nullptr) {
      const uint32_t n = std::min<uint32_t>(uint32_t(task->datain.size), size);
      std::memcpy(data, task->datain.data, n);
      result.residual = size - n;
    } else if (direction == ScsiDirection::kOut) {
      result.residual = 0;
    }
    scsi_free_scsi_task(task);
    return result;
  }

 private:
  iscsi_context* iscsi_;
  int lun_;
  int deviceType_;
};

}  // namespace import_test
