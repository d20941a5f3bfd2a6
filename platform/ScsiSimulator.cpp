#include "platform/ScsiSimulator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vx::platform {
namespace {

constexpr uint8_t kGood = 0x00;
constexpr uint8_t kCheckCondition = 0x02;
constexpr uint8_t kBusyStatus = 0x08;

// Sense keys.
constexpr uint8_t kNoSense = 0x0;
constexpr uint8_t kNotReadyKey = 0x2;
constexpr uint8_t kMediumErrorKey = 0x3;
constexpr uint8_t kIllegalRequest = 0x5;
constexpr uint8_t kUnitAttention = 0x6;
constexpr uint8_t kDataProtect = 0x7;
constexpr uint8_t kBlankCheck = 0x8;

// Sense byte 2 flags.
constexpr uint8_t kFilemarkBit = 0x80;
constexpr uint8_t kEndOfMediumBit = 0x40;
constexpr uint8_t kIncorrectLengthBit = 0x20;

// A loaded ".tap" partition larger than this is refused.
constexpr uint64_t kMaxTapeFile = uint64_t(1) << 30;
constexpr uint32_t kMaxRecord = 0xFFFFFF;

uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Be24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | Be24(p + 1); }
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

void CopyPadded(uint8_t* out, const std::string& text, size_t width) {
  std::memset(out, ' ', width);
  std::memcpy(out, text.data(), std::min(text.size(), width));
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

struct ScsiSimulator::Reply {
  ScsiOutcome outcome = ScsiOutcome::kCompleted;
  uint8_t status = kGood;
  uint8_t sense[18] = {};
  bool hasSense = false;
  uint32_t delivered = 0;  // bytes moved in the data phase

  void Check(uint8_t key, uint8_t asc, uint8_t ascq, uint8_t flags = 0, bool valid = false,
             uint32_t information = 0) {
    status = kCheckCondition;
    hasSense = true;
    std::memset(sense, 0, sizeof sense);
    sense[0] = uint8_t(0x70 | (valid ? 0x80 : 0));
    sense[2] = uint8_t(flags | (key & 0x0F));
    PutBe32(sense + 3, information);
    sense[7] = 10;
    sense[12] = asc;
    sense[13] = ascq;
  }
};

struct ScsiSimulator::Device {
  struct PendingFault {
    uint8_t opcode;
    Fault fault;
    uint32_t skip;
    uint32_t count;
    uint32_t value;
  };

  ScsiAddress address;
  Kind kind = Kind::kOptical;
  Identity identity;
  bool access = true;
  bool loaded = true;
  std::vector<PendingFault> faults;
  // Disks.
  uint32_t blockLength = 512;
  uint64_t blockCount = 0;
  std::FILE* image = nullptr;
  std::map<uint64_t, std::vector<uint8_t>> blocks;
  bool reportLastBlock = false;
  uint32_t reportedLastBlock = 0;
  // Tapes.
  std::vector<std::vector<TapeObject>> partitions;
  bool writable = false;
  uint32_t minimumBlock = 1;
  uint32_t maximumBlock = kMaxRecord;
  uint32_t partition = 0;
  uint64_t position = 0;

  ~Device() {
    if (image != nullptr) std::fclose(image);
  }
  bool IsTape() const { return kind == Kind::kTape; }
  uint8_t PeripheralType() const {
    switch (kind) {
      case Kind::kFixedDisk:
      case Kind::kRemovableDisk:
        return 0;
      case Kind::kWorm:
        return 4;
      case Kind::kOptical:
        return 7;
      case Kind::kTape:
        return 1;
    }
    return 0x1F;
  }
  bool Removable() const { return kind != Kind::kFixedDisk; }
  std::vector<TapeObject>& Objects() { return partitions[partition]; }
  void ResetPosition() {
    partition = 0;
    position = 0;
  }
  std::string Name() const {
    return "sim" + std::to_string(address.adapter) + "." + std::to_string(address.target);
  }
  // Reads `count` blocks from `block` into `out` → false on an image read error.
  bool ReadBlocks(uint64_t block, uint32_t count, uint8_t* out) {
    const uint64_t bytes = uint64_t(count) * blockLength;
    if (image != nullptr) {
      if (fseeko(image, off_t(block * blockLength), SEEK_SET) != 0) return false;
      return std::fread(out, 1, size_t(bytes), image) == bytes;
    }
    std::memset(out, 0, size_t(bytes));
    for (uint32_t i = 0; i < count; ++i) {
      const auto found = blocks.find(block + i);
      if (found != blocks.end()) {
        std::memcpy(out + uint64_t(i) * blockLength, found->second.data(), blockLength);
      }
    }
    return true;
  }
};

ScsiSimulator::ScsiSimulator() = default;
ScsiSimulator::~ScsiSimulator() = default;

ScsiSimulator::Device* ScsiSimulator::Find(const ScsiAddress& address) {
  for (const auto& device : devices_) {
    if (device->address.adapter == address.adapter && device->address.target == address.target &&
        device->address.lun == address.lun) {
      return device.get();
    }
  }
  return nullptr;
}

ScsiSimulator::Device* ScsiSimulator::Add(const ScsiAddress& address, Kind kind,
                                          const Identity& identity) {
  if (Find(address) != nullptr || address.adapter == 255) return nullptr;
  auto device = std::make_unique<Device>();
  device->address = address;
  device->kind = kind;
  device->identity = identity;
  devices_.push_back(std::move(device));
  std::sort(devices_.begin(), devices_.end(), [](const auto& a, const auto& b) {
    const auto key = [](const Device& d) {
      return uint32_t(d.address.adapter) << 16 | uint32_t(d.address.target) << 8 | d.address.lun;
    };
    return key(*a) < key(*b);
  });
  return Find(address);
}

bool ScsiSimulator::AddImageDisk(const ScsiAddress& address, Kind kind, const std::string& path,
                                 uint32_t blockLength, const Identity& identity) {
  if (kind == Kind::kTape || blockLength == 0) return false;
  std::FILE* image = std::fopen(path.c_str(), "rbe");
  if (image == nullptr) return false;
  if (fseeko(image, 0, SEEK_END) != 0) {
    std::fclose(image);
    return false;
  }
  const off_t length = ftello(image);
  Device* device = length < 0 ? nullptr : Add(address, kind, identity);
  if (device == nullptr) {
    std::fclose(image);
    return false;
  }
  device->image = image;
  device->blockLength = blockLength;
  device->blockCount = uint64_t(length) / blockLength;
  return true;
}

bool ScsiSimulator::AddSparseDisk(const ScsiAddress& address, Kind kind, uint32_t blockLength,
                                  uint64_t blockCount, const Identity& identity) {
  if (kind == Kind::kTape) return false;
  Device* device = Add(address, kind, identity);
  if (device == nullptr) return false;
  device->blockLength = blockLength;
  device->blockCount = blockCount;
  return true;
}

bool ScsiSimulator::WriteBlocks(const ScsiAddress& address, uint64_t block, const void* bytes,
                                size_t count) {
  Device* device = Find(address);
  if (device == nullptr || device->IsTape() || device->image != nullptr ||
      device->blockLength == 0) {
    return false;
  }
  const uint64_t blocks = (count + device->blockLength - 1) / device->blockLength;
  if (block > device->blockCount || blocks > device->blockCount - block) return false;
  const uint8_t* source = static_cast<const uint8_t*>(bytes);
  for (uint64_t i = 0; i < blocks; ++i) {
    std::vector<uint8_t>& stored = device->blocks[block + i];
    stored.resize(device->blockLength, 0);
    const size_t from = size_t(i * device->blockLength);
    std::memcpy(stored.data(), source + from, std::min<size_t>(device->blockLength, count - from));
  }
  return true;
}

void ScsiSimulator::SetReportedLastBlock(const ScsiAddress& address, uint32_t lastBlock) {
  if (Device* device = Find(address)) {
    device->reportLastBlock = true;
    device->reportedLastBlock = lastBlock;
  }
}

bool ScsiSimulator::AddTape(const ScsiAddress& address, uint32_t partitions, bool writable,
                            uint32_t minimumBlock, uint32_t maximumBlock,
                            const Identity& identity) {
  if (partitions == 0 || partitions > 256 || minimumBlock > maximumBlock ||
      maximumBlock > kMaxRecord) {
    return false;
  }
  Device* device = Add(address, Kind::kTape, identity);
  if (device == nullptr) return false;
  device->partitions.resize(partitions);
  device->writable = writable;
  device->minimumBlock = minimumBlock;
  device->maximumBlock = maximumBlock;
  return true;
}

namespace {

// Reads a SIMH-style tape image into objects → false with the reason.
bool LoadTap(const std::string& path, std::vector<ScsiSimulator::TapeObject>& objects,
             std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rbe");
  if (file == nullptr) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  uint64_t total = 0;
  bool ok = true;
  for (;;) {
    uint8_t word[4];
    const size_t got = std::fread(word, 1, 4, file);
    if (got == 0) break;  // the physical end is the end of data
    if (got != 4) {
      error = path + ": truncated length word";
      ok = false;
      break;
    }
    const uint32_t value = uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 |
                           uint32_t(word[3]) << 24;
    if (value == 0xFFFFFFFF) break;     // end of medium
    if (value == 0xFFFFFFFE) continue;  // erase gap
    ScsiSimulator::TapeObject object;
    if (value == 0) {
      object.filemark = true;
      objects.push_back(std::move(object));
      continue;
    }
    const uint32_t kind = value >> 28;
    const uint32_t length = value & 0x0FFFFFFF;
    if ((kind != 0 && kind != 8) || length > kMaxRecord) {
      error = path + ": unsupported record word";
      ok = false;
      break;
    }
    total += length;
    if (total > kMaxTapeFile) {
      error = path + ": tape image too large";
      ok = false;
      break;
    }
    object.bad = kind == 8;
    object.data.resize(length);
    uint8_t trailer[4];
    const size_t padded = length + (length & 1);
    bool read = std::fread(object.data.data(), 1, length, file) == length;
    if (read && padded != length) read = std::fgetc(file) != EOF;
    read = read && std::fread(trailer, 1, 4, file) == 4 && std::memcmp(trailer, word, 4) == 0;
    if (!read) {
      error = path + ": record truncated or its lengths differ";
      ok = false;
      break;
    }
    objects.push_back(std::move(object));
  }
  std::fclose(file);
  return ok;
}

}  // namespace

bool ScsiSimulator::AddTapeFiles(const ScsiAddress& address, const std::vector<std::string>& paths,
                                 bool writable, uint32_t minimumBlock, uint32_t maximumBlock,
                                 const Identity& identity, std::string& error) {
  std::vector<std::vector<TapeObject>> partitions(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!LoadTap(paths[i], partitions[i], error)) return false;
  }
  if (!AddTape(address, uint32_t(paths.size()), writable, minimumBlock, maximumBlock, identity)) {
    error = "bad tape description or address taken";
    return false;
  }
  Find(address)->partitions = std::move(partitions);
  return true;
}

bool ScsiSimulator::SaveTape(const ScsiAddress& address, uint32_t partition,
                             const std::string& path) {
  const std::vector<TapeObject>* objects = GetTapePartition(address, partition);
  if (objects == nullptr) return false;
  std::FILE* file = std::fopen(path.c_str(), "wbe");
  if (file == nullptr) return false;
  bool ok = true;
  for (const TapeObject& object : *objects) {
    const uint32_t length = object.filemark ? 0 : uint32_t(object.data.size());
    const uint32_t value = length | (object.bad ? 0x80000000u : 0);
    const uint8_t word[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                             uint8_t(value >> 24)};
    ok = ok && std::fwrite(word, 1, 4, file) == 4;
    if (object.filemark) continue;
    ok = ok && std::fwrite(object.data.data(), 1, length, file) == length;
    if (length & 1) ok = ok && std::fputc(0, file) != EOF;
    ok = ok && std::fwrite(word, 1, 4, file) == 4;
  }
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

const std::vector<ScsiSimulator::TapeObject>* ScsiSimulator::GetTapePartition(
    const ScsiAddress& address, uint32_t partition) {
  Device* device = Find(address);
  if (device == nullptr || !device->IsTape() || partition >= device->partitions.size()) {
    return nullptr;
  }
  return &device->partitions[partition];
}

bool ScsiSimulator::AppendTapeObject(const ScsiAddress& address, uint32_t partition,
                                     TapeObject object) {
  Device* device = Find(address);
  if (device == nullptr || !device->IsTape() || partition >= device->partitions.size() ||
      object.data.size() > kMaxRecord) {
    return false;
  }
  device->partitions[partition].push_back(std::move(object));
  return true;
}

bool ScsiSimulator::GetTapePosition(const ScsiAddress& address, uint32_t& partition,
                                    uint64_t& object) {
  Device* device = Find(address);
  if (device == nullptr || !device->IsTape()) return false;
  partition = device->partition;
  object = device->position;
  return true;
}

void ScsiSimulator::SetMediumLoaded(const ScsiAddress& address, bool loaded) {
  if (Device* device = Find(address)) device->loaded = loaded;
}

void ScsiSimulator::InjectFault(const ScsiAddress& address, uint8_t opcode, Fault fault,
                                uint32_t skip, uint32_t count, uint32_t value) {
  if (Device* device = Find(address)) {
    device->faults.push_back({opcode, fault, skip, count, value});
  }
}

std::string ScsiSimulator::FormatLog() const {
  std::string text;
  char buffer[16];
  for (const LoggedCommand& command : log_) {
    std::snprintf(buffer, sizeof buffer, "%u:%u ", unsigned(command.address.adapter),
                  unsigned(command.address.target));
    text += buffer;
    for (uint8_t byte : command.cdb) {
      std::snprintf(buffer, sizeof buffer, " %02X", unsigned(byte));
      text += buffer;
    }
    text += command.direction == ScsiDirection::kIn    ? "  in "
            : command.direction == ScsiDirection::kOut ? "  out "
                                                       : "  - ";
    text += std::to_string(command.size) + "\n";
  }
  return text;
}

uint8_t ScsiSimulator::GetAdapterCount() {
  uint32_t count = 0;
  for (const auto& device : devices_)
    count = std::max<uint32_t>(count, device->address.adapter + 1u);
  return uint8_t(count);
}

bool ScsiSimulator::GetAdapterInfo(uint8_t adapter, ScsiAdapterInfo& info) {
  if (adapter >= GetAdapterCount()) return false;
  info = ScsiAdapterInfo();
  std::snprintf(info.managerId, sizeof info.managerId, "%s", "VEXORA SIM");
  std::snprintf(info.adapterId, sizeof info.adapterId, "sim%u", unsigned(adapter));
  uint32_t targets = 8;
  for (const auto& device : devices_) {
    if (device->address.adapter == adapter) {
      targets = std::max<uint32_t>(targets, device->address.target + 1u);
    }
  }
  info.targetCount = uint8_t(std::min<uint32_t>(targets, 255));
  return true;
}

int ScsiSimulator::GetDeviceType(const ScsiAddress& address) {
  const Device* device = Find(address);
  return device != nullptr && device->access ? device->PeripheralType() : -1;
}

uint32_t ScsiSimulator::GetDeviceNameCount() { return uint32_t(devices_.size()); }

std::string ScsiSimulator::GetDeviceName(uint32_t index) {
  return index < devices_.size() ? devices_[index]->Name() : std::string();
}

bool ScsiSimulator::GetDeviceAddress(const char* name, ScsiAddress& address) {
  for (const auto& device : devices_) {
    if (name != nullptr && device->Name() == name) {
      address = device->address;
      return true;
    }
  }
  return false;
}

void ScsiSimulator::SetDeviceAccess(const char* name, bool access) {
  for (const auto& device : devices_) {
    if (name != nullptr && device->Name() == name) device->access = access;
  }
}

ScsiResult ScsiSimulator::Execute(uint8_t adapter, uint8_t target, const uint8_t* cdb,
                                  uint8_t cdbLength, ScsiDirection direction, void* data,
                                  uint32_t size, uint32_t timeoutSeconds) {
  ScsiResult result;
  if (cdb == nullptr || cdbLength < 6 || cdbLength > 16 || (size != 0 && data == nullptr)) {
    result.error = EINVAL;
    return result;
  }
  const ScsiAddress address{adapter, target, uint8_t(cdb[1] >> 5)};
  LoggedCommand logged;
  logged.address = address;
  logged.cdb.assign(cdb, cdb + cdbLength);
  logged.direction = direction;
  logged.size = size;
  logged.timeoutSeconds = timeoutSeconds;
  log_.push_back(std::move(logged));

  Device* device = Find(address);
  if (device == nullptr || !device->access) {
    result.outcome = ScsiOutcome::kNoDevice;
    result.error = ENODEV;
    return result;
  }
  uint8_t* bytes = static_cast<uint8_t*>(data);
  if (direction == ScsiDirection::kIn && size != 0) std::memset(bytes, 0, size);

  Reply reply;
  uint32_t extraResidual = 0;
  bool faulted = false;
  for (auto& pending : device->faults) {
    if (pending.opcode != cdb[0] || pending.count == 0) continue;
    if (pending.skip > 0) {
      --pending.skip;
      break;
    }
    --pending.count;
    switch (pending.fault) {
      case Fault::kUnitAttentionMedium:
        reply.Check(kUnitAttention, 0x28, 0x00);
        device->ResetPosition();
        faulted = true;
        break;
      case Fault::kUnitAttentionReset:
        reply.Check(kUnitAttention, 0x29, 0x00);
        device->ResetPosition();
        faulted = true;
        break;
      case Fault::kBusy:
        reply.status = kBusyStatus;
        faulted = true;
        break;
      case Fault::kHostTimeout:
        device->ResetPosition();
        result.outcome = ScsiOutcome::kTimedOut;
        result.error = ETIMEDOUT;
        return result;
      case Fault::kResidual:
        extraResidual = pending.value;
        break;
      case Fault::kNotReady:
        reply.Check(kNotReadyKey, 0x04, 0x01);
        faulted = true;
        break;
      case Fault::kMediumError:
        reply.Check(kMediumErrorKey, 0x11, 0x00);
        faulted = true;
        break;
    }
    break;
  }
  if (!faulted) {
    const bool writes = direction == ScsiDirection::kOut;
    const bool reads = direction == ScsiDirection::kIn;
    RunCommand(*device, cdb, cdbLength, (reads || writes) ? bytes : nullptr,
               (reads || writes) ? size : 0, reply);
  }
  result.outcome = ScsiOutcome::kCompleted;
  result.status = reply.status;
  if (reply.hasSense) {
    result.senseLength = sizeof reply.sense;
    std::memcpy(result.sense, reply.sense, sizeof reply.sense);
  }
  const uint32_t moved = std::min(reply.delivered, size);
  result.residual = std::min<uint32_t>(size - moved + extraResidual, size);
  return result;
}

void ScsiSimulator::RunCommand(Device& device, const uint8_t* cdb, uint8_t cdbLength, uint8_t* data,
                               uint32_t size, Reply& reply) {
  const uint8_t opcode = cdb[0];
  const uint8_t group = opcode >> 5;
  if ((group == 0 && cdbLength != 6) || (group == 1 && cdbLength != 10)) {
    reply.Check(kIllegalRequest, 0x20, 0x00);
    return;
  }
  switch (opcode) {
    case 0x12: {  // INQUIRY
      uint8_t inquiry[36] = {};
      inquiry[0] = device.PeripheralType();
      inquiry[1] = device.Removable() ? 0x80 : 0;
      inquiry[2] = 0x02;
      inquiry[3] = 0x02;
      inquiry[4] = 31;
      CopyPadded(inquiry + 8, device.identity.vendor, 8);
      CopyPadded(inquiry + 16, device.identity.product, 16);
      CopyPadded(inquiry + 32, device.identity.revision, 4);
      const uint32_t count = std::min<uint32_t>({cdb[4], 36, size});
      if (data != nullptr) std::memcpy(data, inquiry, count);
      reply.delivered = data != nullptr ? count : 0;
      return;
    }
    case 0x00:  // TEST UNIT READY
      if (!device.loaded) reply.Check(kNotReadyKey, 0x3A, 0x00);
      return;
    case 0x1B:  // START STOP UNIT
      if ((cdb[4] & 0x02) != 0 && device.Removable()) {
        device.loaded = (cdb[4] & 0x01) != 0;
        if (device.IsTape()) device.ResetPosition();
      }
      return;
    default:
      break;
  }
  if (!device.loaded) {
    reply.Check(kNotReadyKey, 0x3A, 0x00);
    return;
  }
  if (device.IsTape()) {
    RunTape(device, cdb, data, size, reply);
  } else {
    RunDisk(device, cdb, data, size, reply);
  }
}

void ScsiSimulator::RunDisk(Device& device, const uint8_t* cdb, uint8_t* data, uint32_t size,
                            Reply& reply) {
  switch (cdb[0]) {
    case 0x25: {  // READ CAPACITY(10)
      uint8_t capacity[8];
      const uint64_t last = device.blockCount == 0 ? 0 : device.blockCount - 1;
      PutBe32(capacity, device.reportLastBlock ? device.reportedLastBlock
                                               : uint32_t(std::min<uint64_t>(last, 0xFFFFFFFF)));
      PutBe32(capacity + 4, device.blockLength);
      const uint32_t count = std::min<uint32_t>(8, size);
      if (data != nullptr) std::memcpy(data, capacity, count);
      reply.delivered = data != nullptr ? count : 0;
      return;
    }
    case 0x08:    // READ(6)
    case 0x28: {  // READ(10)
      uint64_t block;
      uint32_t count;
      if (cdb[0] == 0x08) {
        block = Be24(cdb + 1) & 0x1FFFFF;
        count = cdb[4] == 0 ? 256 : cdb[4];
      } else {
        block = Be32(cdb + 2);
        count = Be16(cdb + 7);
      }
      if (device.blockLength == 0 || block > device.blockCount ||
          count > device.blockCount - block) {
        reply.Check(kIllegalRequest, 0x21, 0x00);
        return;
      }
      const uint64_t bytes = uint64_t(count) * device.blockLength;
      if (data == nullptr || bytes > size) {
        // More data than the request takes: the transfer would overrun its buffer.
        reply.Check(kIllegalRequest, 0x24, 0x00);
        return;
      }
      if (!device.ReadBlocks(block, count, data)) {
        reply.Check(kMediumErrorKey, 0x11, 0x00);
        return;
      }
      reply.delivered = uint32_t(bytes);
      return;
    }
    default:
      reply.Check(kIllegalRequest, 0x20, 0x00);
      return;
  }
}

void ScsiSimulator::RunTape(Device& device, const uint8_t* cdb, uint8_t* data, uint32_t size,
                            Reply& reply) {
  std::vector<TapeObject>& objects = device.Objects();
  switch (cdb[0]) {
    case 0x05: {  // READ BLOCK LIMITS
      uint8_t limits[6] = {0,
                           uint8_t(device.maximumBlock >> 16),
                           uint8_t(device.maximumBlock >> 8),
                           uint8_t(device.maximumBlock),
                           uint8_t(device.minimumBlock >> 8),
                           uint8_t(device.minimumBlock)};
      const uint32_t count = std::min<uint32_t>(6, size);
      if (data != nullptr) std::memcpy(data, limits, count);
      reply.delivered = data != nullptr ? count : 0;
      return;
    }
    case 0x01:  // REWIND
      device.position = 0;
      return;
    case 0x11:  // SPACE
      TapeSpace(device, cdb, reply);
      return;
    case 0x2B: {  // LOCATE(10)
      if ((cdb[1] & 0x04) != 0) {
        reply.Check(kIllegalRequest, 0x24, 0x00);
        return;
      }
      if ((cdb[1] & 0x02) != 0) {
        if (cdb[8] >= device.partitions.size()) {
          reply.Check(kIllegalRequest, 0x24, 0x00);
          return;
        }
        device.partition = cdb[8];
      }
      const uint64_t address = Be32(cdb + 3);
      if (address > device.Objects().size()) {
        device.position = device.Objects().size();
        reply.Check(kBlankCheck, 0x00, 0x05, kEndOfMediumBit);
        return;
      }
      device.position = address;
      return;
    }
    case 0x08:  // READ(6)
      TapeRead(device, cdb, data, size, reply);
      return;
    case 0x0A:  // WRITE(6)
    case 0x10:  // WRITE FILEMARKS
      TapeWrite(device, cdb, data, size, reply);
      return;
    default:
      (void)objects;
      reply.Check(kIllegalRequest, 0x20, 0x00);
      return;
  }
}

void ScsiSimulator::TapeRead(Device& device, const uint8_t* cdb, uint8_t* data, uint32_t size,
                             Reply& reply) {
  std::vector<TapeObject>& objects = device.Objects();
  const bool fixed = (cdb[1] & 0x01) != 0;
  const bool suppressLength = (cdb[1] & 0x02) != 0;
  const uint32_t length = Be24(cdb + 2);
  if (fixed && suppressLength) {
    reply.Check(kIllegalRequest, 0x24, 0x00);
    return;
  }
  const uint32_t blockSize = fixed ? device.minimumBlock : 0;
  if (fixed && device.minimumBlock != device.maximumBlock) {
    reply.Check(kIllegalRequest, 0x24, 0x00);  // no fixed block size set
    return;
  }
  const uint32_t units = length;  // blocks in fixed mode, bytes otherwise
  const uint64_t wanted = fixed ? uint64_t(units) * blockSize : units;
  if (wanted > size || (wanted != 0 && data == nullptr)) {
    reply.Check(kIllegalRequest, 0x24, 0x00);
    return;
  }
  const uint32_t records = fixed ? units : (units == 0 ? 0 : 1);
  uint32_t delivered = 0;
  for (uint32_t i = 0; i < records; ++i) {
    const uint32_t left = records - i;
    const uint32_t missing = fixed ? left : units;
    if (device.position >= objects.size()) {
      reply.Check(kBlankCheck, 0x00, 0x05, kEndOfMediumBit, true, missing);
      break;
    }
    const TapeObject& object = objects[device.position++];
    if (object.filemark) {
      reply.Check(kNoSense, 0x00, 0x01, kFilemarkBit, true, missing);
      break;
    }
    if (object.bad) {
      reply.Check(kMediumErrorKey, 0x11, 0x00);
      break;
    }
    const uint32_t recordLength = uint32_t(object.data.size());
    const uint32_t asked = fixed ? blockSize : units;
    const uint32_t copied = std::min(recordLength, asked);
    if (copied > 0) std::memcpy(data + delivered, object.data.data(), copied);
    delivered += copied;
    if (recordLength != asked) {
      if (fixed) {
        reply.Check(kNoSense, 0x00, 0x00, kIncorrectLengthBit, true, left);
        break;
      }
      if (!suppressLength || recordLength > asked) {
        reply.Check(kNoSense, 0x00, 0x00, kIncorrectLengthBit, true,
                    uint32_t(int64_t(asked) - int64_t(recordLength)));
      }
    }
  }
  reply.delivered = delivered;
}

void ScsiSimulator::TapeWrite(Device& device, const uint8_t* cdb, const uint8_t* data,
                              uint32_t size, Reply& reply) {
  if (!device.writable) {
    reply.Check(kDataProtect, 0x27, 0x00);
    return;
  }
  std::vector<TapeObject>& objects = device.Objects();
  const uint32_t length = Be24(cdb + 2);
  if (cdb[0] == 0x10) {
    objects.resize(size_t(device.position));
    for (uint32_t i = 0; i < length; ++i) objects.push_back(TapeObject{true, false, {}});
    device.position = objects.size();
    return;
  }
  const bool fixed = (cdb[1] & 0x01) != 0;
  if (fixed && device.minimumBlock != device.maximumBlock) {
    reply.Check(kIllegalRequest, 0x24, 0x00);
    return;
  }
  const uint32_t recordLength = fixed ? device.minimumBlock : length;
  const uint32_t records = fixed ? length : 1;
  const uint64_t bytes = uint64_t(recordLength) * records;
  if (bytes > size || (bytes != 0 && data == nullptr) ||
      (!fixed && (length < device.minimumBlock || length > device.maximumBlock))) {
    reply.Check(kIllegalRequest, 0x24, 0x00);
    return;
  }
  objects.resize(size_t(device.position));
  for (uint32_t i = 0; i < records; ++i) {
    const uint8_t* from = data + uint64_t(i) * recordLength;
    objects.push_back(TapeObject{false, false, std::vector<uint8_t>(from, from + recordLength)});
  }
  device.position = objects.size();
  reply.delivered = uint32_t(bytes);
}

void ScsiSimulator::TapeSpace(Device& device, const uint8_t* cdb, Reply& reply) {
  std::vector<TapeObject>& objects = device.Objects();
  const uint8_t code = cdb[1] & 0x07;
  int32_t count = int32_t(Be24(cdb + 2));
  if ((count & 0x800000) != 0) count -= 0x1000000;
  if (code == 3) {
    device.position = objects.size();
    return;
  }
  if (code != 0 && code != 1) {
    reply.Check(kIllegalRequest, 0x24, 0x00);
    return;
  }
  const bool filemarks = code == 1;
  if (count >= 0) {
    for (int32_t done = 0; done < count;) {
      if (device.position >= objects.size()) {
        reply.Check(kBlankCheck, 0x00, 0x05, kEndOfMediumBit, true, uint32_t(count - done));
        return;
      }
      const TapeObject& object = objects[device.position++];
      if (object.filemark == filemarks) {
        ++done;
      } else if (!filemarks) {
        // Spacing over blocks stops behind a filemark.
        reply.Check(kNoSense, 0x00, 0x01, kFilemarkBit, true, uint32_t(count - done));
        return;
      }
    }
    return;
  }
  for (int32_t done = 0; done < -count;) {
    if (device.position == 0) {
      reply.Check(kNoSense, 0x00, 0x04, kEndOfMediumBit, true, uint32_t(-count - done));
      return;
    }
    const TapeObject& object = objects[--device.position];
    if (object.filemark == filemarks) {
      ++done;
    } else if (!filemarks) {
      reply.Check(kNoSense, 0x00, 0x01, kFilemarkBit, true, uint32_t(-count - done));
      return;
    }
  }
}

bool ScsiSimulator::LoadDirectory(const std::string& directory, std::string& error) {
  const std::string path = directory + "/targets.ini";
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (file == nullptr) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct Section {
    ScsiAddress address;
    std::map<std::string, std::string> keys;
    int line = 0;
  };
  std::vector<Section> sections;
  char line[1024];
  int number = 0;
  bool ok = true;
  while (ok && std::fgets(line, sizeof line, file) != nullptr) {
    ++number;
    std::string text(line, std::strcspn(line, "\r\n;#"));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    text.erase(0, start);
    if (text[0] == '[') {
      unsigned adapter = 0, target = 0;
      char close = 0;
      if (std::sscanf(text.c_str(), "[%3u:%3u%c", &adapter, &target, &close) != 3 || close != ']' ||
          adapter > 254 || target > 255) {
        error = path + ":" + std::to_string(number) + ": bad section";
        ok = false;
        break;
      }
      sections.push_back(Section{{uint8_t(adapter), uint8_t(target), 0}, {}, number});
      continue;
    }
    const size_t equals = text.find('=');
    if (equals == std::string::npos || sections.empty()) {
      error = path + ":" + std::to_string(number) + ": expected key=value in a section";
      ok = false;
      break;
    }
    std::string key = text.substr(0, equals);
    std::string value = text.substr(equals + 1);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    value.erase(0, std::min(value.size(), value.find_first_not_of(" \t")));
    sections.back().keys[key] = value;
  }
  std::fclose(file);
  if (!ok) return false;

  const auto number32 = [](const std::string& text, uint32_t fallback, uint32_t& out) {
    if (text.empty()) {
      out = fallback;
      return true;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value > 0xFFFFFFFFul) return false;
    out = uint32_t(value);
    return true;
  };
  for (Section& section : sections) {
    const std::string where = path + ":" + std::to_string(section.line) + ": ";
    auto& keys = section.keys;
    Identity identity;
    if (keys.count("vendor")) identity.vendor = keys["vendor"];
    if (keys.count("product")) identity.product = keys["product"];
    if (keys.count("revision")) identity.revision = keys["revision"];
    const std::string kind = keys["kind"];
    uint32_t writable = 0;
    if (!number32(keys["writable"], 0, writable)) {
      error = where + "bad writable";
      return false;
    }
    if (kind == "tape") {
      uint32_t minimum = 0, maximum = 0;
      if (!number32(keys["blockmin"], 1, minimum) ||
          !number32(keys["blockmax"], kMaxRecord, maximum)) {
        error = where + "bad block limits";
        return false;
      }
      std::vector<std::string> paths;
      const std::string& list = keys["partitions"];
      for (size_t at = 0; at < list.size();) {
        const size_t from = list.find_first_not_of(" \t", at);
        if (from == std::string::npos) break;
        const size_t to = std::min(list.size(), list.find_first_of(" \t", from));
        const std::string name = list.substr(from, to - from);
        if (!IsPlainName(name)) {
          error = where + "partition files must be plain names";
          return false;
        }
        paths.push_back(directory + "/" + name);
        at = to;
      }
      if (paths.empty()) {
        error = where + "a tape needs partitions";
        return false;
      }
      if (!AddTapeFiles(section.address, paths, writable != 0, minimum, maximum, identity, error)) {
        error = where + error;
        return false;
      }
      continue;
    }
    Kind diskKind;
    if (kind == "fixed")
      diskKind = Kind::kFixedDisk;
    else if (kind == "removable")
      diskKind = Kind::kRemovableDisk;
    else if (kind == "worm")
      diskKind = Kind::kWorm;
    else if (kind == "optical")
      diskKind = Kind::kOptical;
    else {
      error = where + "unknown kind \"" + kind + "\"";
      return false;
    }
    uint32_t block = 0;
    const std::string& image = keys["image"];
    if (!number32(keys["block"], 512, block) || block == 0 || !IsPlainName(image)) {
      error = where + "a disk needs a plain image name and a block length above 0";
      return false;
    }
    if (!AddImageDisk(section.address, diskKind, directory + "/" + image, block, identity)) {
      error = where + "cannot open image " + image + " or address taken";
      return false;
    }
  }
  return true;
}

}  // namespace vx::platform
