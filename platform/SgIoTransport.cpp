#include "platform/SgIoTransport.h"

#include <dirent.h>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vx::platform {
namespace {

// Host statuses of the Linux SCSI midlayer.
constexpr uint16_t kHostOk = 0x00;
constexpr uint16_t kHostNoConnect = 0x01;
constexpr uint16_t kHostTimeOut = 0x03;
constexpr uint16_t kHostBadTarget = 0x04;
// Driver statuses (low nibble; 0x08 only says sense data is there).
constexpr uint16_t kDriverCodeMask = 0x07;
constexpr uint16_t kDriverTimeout = 0x06;

// A decimal number of the whole text (no sign, at most 9 digits) → false otherwise.
bool ParseNumber(const char* text, size_t length, uint32_t& out) {
  if (length == 0 || length > 9) return false;
  uint32_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + uint32_t(text[i] - '0');
  }
  out = value;
  return true;
}

// "H:C:T:L" → the four numbers.
bool ParseAddress(const char* text, uint32_t parts[4]) {
  for (int i = 0; i < 4; ++i) {
    const char* end = i < 3 ? std::strchr(text, ':') : text + std::strlen(text);
    if (end == nullptr || !ParseNumber(text, size_t(end - text), parts[i])) return false;
    text = end + (i < 3 ? 1 : 0);
  }
  return true;
}

// The first line of a small sysfs file as a number.
bool ReadNumberFile(const std::string& path, uint32_t& out) {
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (file == nullptr) return false;
  char line[32] = {};
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  if (!read) return false;
  size_t length = std::strcspn(line, "\r\n");
  return ParseNumber(line, length, out);
}

}  // namespace

ScsiResult MapSgIoReply(const SgIoReply& reply, const uint8_t* sense, uint32_t size) {
  ScsiResult result;
  if (reply.ioctlResult < 0) {
    result.error = reply.error;
    result.outcome = reply.error == ENODEV || reply.error == ENXIO ? ScsiOutcome::kNoDevice
                                                                   : ScsiOutcome::kFailed;
    return result;
  }
  if (reply.hostStatus != kHostOk) {
    if (reply.hostStatus == kHostNoConnect || reply.hostStatus == kHostBadTarget) {
      result.outcome = ScsiOutcome::kNoDevice;
    } else {
      result.outcome =
          reply.hostStatus == kHostTimeOut ? ScsiOutcome::kTimedOut : ScsiOutcome::kFailed;
    }
    result.error = result.outcome == ScsiOutcome::kTimedOut ? ETIMEDOUT : EIO;
    return result;
  }
  const uint16_t driverCode = reply.driverStatus & kDriverCodeMask;
  if (driverCode != 0) {
    result.outcome = driverCode == kDriverTimeout ? ScsiOutcome::kTimedOut : ScsiOutcome::kFailed;
    result.error = result.outcome == ScsiOutcome::kTimedOut ? ETIMEDOUT : EIO;
    return result;
  }
  result.outcome = ScsiOutcome::kCompleted;
  result.status = reply.status;
  result.senseLength = std::min<uint8_t>(reply.senseWritten, ScsiResult::kMaxSense);
  if (sense != nullptr)
    std::memcpy(result.sense, sense, result.senseLength);
  else
    result.senseLength = 0;
  const int64_t residual = reply.residual;
  result.residual = uint32_t(std::clamp<int64_t>(residual, 0, size));
  return result;
}

SgIoTransport::SgIoTransport(std::string sysRoot, std::string devRoot)
    : sysRoot_(std::move(sysRoot)), devRoot_(std::move(devRoot)) {
  Enumerate();
}

SgIoTransport::~SgIoTransport() {
  for (Device& device : devices_) {
    if (device.fd >= 0) ::close(device.fd);
  }
}

void SgIoTransport::Enumerate() {
  const std::string classDirectory = sysRoot_ + "/class/scsi_generic";
  DIR* directory = ::opendir(classDirectory.c_str());
  if (directory == nullptr) return;
  while (const dirent* entry = ::readdir(directory)) {
    Device device;
    const char* name = entry->d_name;
    if (std::strncmp(name, "sg", 2) != 0 ||
        !ParseNumber(name + 2, std::strlen(name + 2), device.number)) {
      continue;
    }
    const std::string node = classDirectory + "/" + name;
    char link[4096];
    const ssize_t length = ::readlink((node + "/device").c_str(), link, sizeof link - 1);
    if (length <= 0) continue;
    link[length] = '\0';
    const char* slash = std::strrchr(link, '/');
    uint32_t parts[4];
    if (!ParseAddress(slash != nullptr ? slash + 1 : link, parts)) continue;
    uint32_t type = 0;
    if (!ReadNumberFile(node + "/device/type", type) || type > 31) continue;
    if (parts[2] > 255 || parts[3] > 7) continue;  // beyond what a request can address
    device.host = parts[0];
    device.channel = parts[1];
    device.target = parts[2];
    device.lun = parts[3];
    device.type = int(type);
    devices_.push_back(device);
  }
  ::closedir(directory);
  std::sort(devices_.begin(), devices_.end(),
            [](const Device& a, const Device& b) { return a.number < b.number; });
  for (const Device& device : devices_) {
    const auto same = [&](const Adapter& a) {
      return a.host == device.host && a.channel == device.channel;
    };
    if (std::none_of(adapters_.begin(), adapters_.end(), same)) {
      adapters_.push_back(Adapter{device.host, device.channel, 0});
    }
  }
  std::sort(adapters_.begin(), adapters_.end(), [](const Adapter& a, const Adapter& b) {
    return a.host != b.host ? a.host < b.host : a.channel < b.channel;
  });
  if (adapters_.size() > 255) adapters_.resize(255);
  for (Device& device : devices_) {
    device.adapter = 255;
    for (size_t i = 0; i < adapters_.size(); ++i) {
      Adapter& adapter = adapters_[i];
      if (adapter.host != device.host || adapter.channel != device.channel) continue;
      device.adapter = uint8_t(i);
      adapter.targetCount = std::max<uint8_t>(adapter.targetCount,
                                              uint8_t(std::min<uint32_t>(device.target + 1, 255)));
    }
  }
}

uint8_t SgIoTransport::GetAdapterCount() { return uint8_t(adapters_.size()); }

bool SgIoTransport::GetAdapterInfo(uint8_t adapter, ScsiAdapterInfo& info) {
  if (adapter >= adapters_.size()) return false;
  info = ScsiAdapterInfo();
  std::snprintf(info.managerId, sizeof info.managerId, "%s", "Linux SG_IO");
  std::snprintf(info.adapterId, sizeof info.adapterId, "host%u ch%u",
                unsigned(adapters_[adapter].host % 100000),
                unsigned(adapters_[adapter].channel % 100));
  info.targetCount = adapters_[adapter].targetCount;
  return true;
}

SgIoTransport::Device* SgIoTransport::Find(uint8_t adapter, uint8_t target, uint8_t lun) {
  for (Device& device : devices_) {
    if (device.adapter == adapter && device.target == target && device.lun == lun) {
      return &device;
    }
  }
  return nullptr;
}

int SgIoTransport::GetDeviceType(const ScsiAddress& address) {
  const Device* device = Find(address.adapter, address.target, address.lun);
  return device != nullptr && device->access ? device->type : -1;
}

uint32_t SgIoTransport::GetDeviceNameCount() { return uint32_t(devices_.size()); }

std::string SgIoTransport::GetDeviceName(uint32_t index) {
  if (index >= devices_.size()) return std::string();
  return "sg" + std::to_string(devices_[index].number);
}

bool SgIoTransport::GetDeviceAddress(const char* name, ScsiAddress& address) {
  for (uint32_t i = 0; i < devices_.size(); ++i) {
    if (name == nullptr || GetDeviceName(i) != name) continue;
    address.adapter = devices_[i].adapter;
    address.target = uint8_t(devices_[i].target);
    address.lun = uint8_t(devices_[i].lun);
    return true;
  }
  return false;
}

void SgIoTransport::SetDeviceAccess(const char* name, bool access) {
  for (uint32_t i = 0; i < devices_.size(); ++i) {
    if (name == nullptr || GetDeviceName(i) != name) continue;
    devices_[i].access = access;
    if (!access && devices_[i].fd >= 0) {
      ::close(devices_[i].fd);
      devices_[i].fd = -1;
    }
  }
}

ScsiResult SgIoTransport::Execute(uint8_t adapter, uint8_t target, const uint8_t* cdb,
                                  uint8_t cdbLength, ScsiDirection direction, void* data,
                                  uint32_t size, uint32_t timeoutSeconds) {
  ScsiResult result;
  if (cdb == nullptr || cdbLength < 6 || cdbLength > 16 || (size != 0 && data == nullptr)) {
    result.error = EINVAL;
    return result;
  }
  Device* device = Find(adapter, target, uint8_t(cdb[1] >> 5));
  if (device == nullptr || !device->access) {
    result.outcome = ScsiOutcome::kNoDevice;
    result.error = ENODEV;
    return result;
  }
  if (device->fd < 0) {
    const std::string path = devRoot_ + "/sg" + std::to_string(device->number);
    device->fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (device->fd < 0) {
      result.error = errno;
      result.outcome = ScsiOutcome::kFailed;
      return result;
    }
  }
  uint8_t command[16];
  std::memcpy(command, cdb, cdbLength);
  uint8_t sense[ScsiResult::kMaxSense] = {};
  sg_io_hdr_t header;
  std::memset(&header, 0, sizeof header);
  header.interface_id = 'S';
  header.dxfer_direction = size == 0                          ? SG_DXFER_NONE
                           : direction == ScsiDirection::kOut ? SG_DXFER_TO_DEV
                           : direction == ScsiDirection::kIn  ? SG_DXFER_FROM_DEV
                                                              : SG_DXFER_NONE;
  header.cmd_len = cdbLength;
  header.mx_sb_len = sizeof sense;
  header.dxfer_len = header.dxfer_direction == SG_DXFER_NONE ? 0 : size;
  header.dxferp = header.dxfer_len != 0 ? data : nullptr;
  header.cmdp = command;
  header.sbp = sense;
  header.timeout = std::min<uint32_t>(timeoutSeconds, 3600000) * 1000;
  SgIoReply reply;
  reply.ioctlResult = ::ioctl(device->fd, SG_IO, &header);
  reply.error = reply.ioctlResult < 0 ? errno : 0;
  reply.status = header.status;
  reply.hostStatus = header.host_status;
  reply.driverStatus = header.driver_status;
  reply.senseWritten = header.sb_len_wr;
  reply.residual = header.resid;
  return MapSgIoReply(reply, sense, header.dxfer_len);
}

}  // namespace vx::platform
