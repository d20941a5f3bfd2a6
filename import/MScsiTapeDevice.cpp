/*
 * Drives a tape with six- and ten-byte commands and tracks whether the tape position can still be
 * relied on. Reads and writes share Transfer, which builds the command and checks its limits.
 * Commands that use or move the tape pass their failures to WatchPosition, which sets
 * positionLost_ after a timeout, a reset or a possible medium change; a successful Rewind or
 * Locate clears it. ReadChecked builds on Read and tells data, filemark, end of data and failure
 * apart.
 */
#include "import/MScsiTapeDevice.h"

#include <chrono>
#include <thread>

namespace {
// In milliseconds and shared by every tape device, so SetPollDelay changes it for them all; 0
// polls without sleeping.
uint32_t pollDelay = 1000;
constexpr uint32_t kMax24 = 0xFFFFFF;
}  // namespace

MScsiTapeDevice::MScsiTapeDevice(const MScsiDevice& probe) : MScsiDevice(probe) {
  sectorSize = 8192;
  blockLength = 8192;
}

void MScsiTapeDevice::SetPollDelay(uint32_t milliseconds) { pollDelay = milliseconds; }

void MScsiTapeDevice::WatchPosition() {
  if (LastCommandTimedOut()) positionLost_ = true;
  // Byte 12 is the additional sense code: 0x28 reports that a medium may have changed, 0x29 a
  // power-on or reset. Other attentions leave the position flag alone.
  if (GetStatusClass() == kTargetAttention && (sense_[12] == 0x28 || sense_[12] == 0x29)) {
    positionLost_ = true;
  }
}

bool MScsiTapeDevice::WaitWhilePositioning() {
  const uint8_t cdb[6] = {0x00, LunBits(), 0, 0, 0, 0};
  // Polls while the drive reports not ready; a different failure ends the wait at once.
  for (int poll = 0; poll < kMaxReadyPolls; ++poll) {
    if (Execute(cdb, 6, nullptr, 0)) return true;
    WatchPosition();
    if (!IsStatus(kCommunicationError, kLunNotAccessible) || positionLost_) return false;
    if (pollDelay != 0) std::this_thread::sleep_for(std::chrono::milliseconds(pollDelay));
  }
  return false;
}

bool MScsiTapeDevice::Rewind() {
  // Bit 0 asks for an immediate return, so the drive answers before the tape is back at its start
  // and the wait below is needed.
  const uint8_t cdb[6] = {0x01, uint8_t(LunBits() | 1), 0, 0, 0, 0};
  if (!Execute(cdb, 6, nullptr, 0)) {
    WatchPosition();
    return false;
  }
  if (!WaitWhilePositioning()) return false;
  positionLost_ = false;
  return true;
}

bool MScsiTapeDevice::ReadBlockLimits() {
  uint8_t limits[6] = {};
  const uint8_t cdb[6] = {0x05, LunBits(), 0, 0, 0, 0};
  if (!Execute(cdb, 6, limits, sizeof limits)) return false;
  if (bytesMoved_ < sizeof limits) {
    SetStatus(kCommunicationError, kDataOverrun);
    return false;
  }
  maximumBlockLength_ = uint32_t(limits[1]) << 16 | uint32_t(limits[2]) << 8 | limits[3];
  minimumBlockLength_ = uint32_t(limits[4]) << 8 | limits[5];
  // Equal limits mean one fixed block size: 512 and 512 give 0, 65536 and 1 give 1.
  variableBlock_ = maximumBlockLength_ != minimumBlockLength_ ? 1 : 0;
  return true;
}

bool MScsiTapeDevice::Transfer(uint8_t opcode, void* buffer, uint32_t bytes, bool fixed,
                               bool toDevice, uint32_t& transfer, uint32_t& length) {
  if (fixed && blockLength == 0) return false;
  // In fixed mode the command counts blocks: 20000 bytes with 8192-byte blocks become 2 blocks and
  // a length of 16384.
  transfer = fixed ? bytes / blockLength : bytes;
  const uint64_t wanted = fixed ? uint64_t(transfer) * blockLength : bytes;
  if (transfer > kMax24 || wanted > kMaxFileBytes) {
    SetStatus(kWrongCommandError, 0x0400);
    return false;
  }
  length = uint32_t(wanted);
  const uint8_t cdb[6] = {opcode,
                          uint8_t(LunBits() | (fixed ? 1 : 0)),
                          uint8_t(transfer >> 16),
                          uint8_t(transfer >> 8),
                          uint8_t(transfer),
                          0};
  if (!Execute(cdb, 6, buffer, length, toDevice)) {
    WatchPosition();
    return false;
  }
  return true;
}

int32_t MScsiTapeDevice::Read(void* buffer, uint32_t bytes, bool fixed) {
  uint32_t transfer = 0;
  uint32_t length = 0;
  if (!Transfer(0x08, buffer, bytes, fixed, false, transfer, length)) return -1;
  if (bytesMoved_ != length) {
    SetStatus(kCommunicationError, kDataOverrun);
    return -1;
  }
  return int32_t(length);
}

int32_t MScsiTapeDevice::Write(const void* buffer, uint32_t bytes, bool fixed) {
  uint32_t transfer = 0;
  uint32_t length = 0;
  if (!Transfer(0x0A, const_cast<void*>(buffer), bytes, fixed, true, transfer, length)) return -1;
  // Returns the count sent in the command: blocks in fixed mode, bytes otherwise, unlike Read,
  // which returns bytes in both.
  return int32_t(transfer);
}

bool MScsiTapeDevice::WriteFilemarks(uint32_t count, bool setmarks) {
  if (count > kMax24) return false;
  const uint8_t cdb[6] = {0x10,
                          uint8_t(LunBits() | (setmarks ? 2 : 0)),
                          uint8_t(count >> 16),
                          uint8_t(count >> 8),
                          uint8_t(count),
                          0};
  if (!Execute(cdb, 6, nullptr, 0)) {
    WatchPosition();
    return false;
  }
  return true;
}

bool MScsiTapeDevice::Locate(uint32_t block, uint8_t partition, bool changePartition,
                             bool immediate) {
  const uint8_t cdb[10] = {0x2B,
                           uint8_t(LunBits() | (changePartition ? 2 : 0) | (immediate ? 1 : 0)),
                           0,
                           uint8_t(block >> 24),
                           uint8_t(block >> 16),
                           uint8_t(block >> 8),
                           uint8_t(block),
                           0,
                           partition,
                           0};
  if (!Execute(cdb, 10, nullptr, 0)) {
    WatchPosition();
    return false;
  }
  // Without the immediate bit the command itself lasts until the position is reached, so no
  // polling is needed.
  if (immediate && !WaitWhilePositioning()) return false;
  positionLost_ = false;
  return true;
}

bool MScsiTapeDevice::Space(int32_t count, uint8_t code) {
  if (count < -0x800000 || count > 0x7FFFFF) return false;
  // The count is a 24-bit two's complement number: -1 becomes 0xFFFFFF and moves backwards.
  const uint32_t field = uint32_t(count) & kMax24;
  const uint8_t cdb[6] = {0x11,
                          uint8_t(LunBits() | (code & 7)),
                          uint8_t(field >> 16),
                          uint8_t(field >> 8),
                          uint8_t(field),
                          0};
  if (!Execute(cdb, 6, nullptr, 0)) {
    WatchPosition();
    return false;
  }
  return true;
}

int32_t MScsiTapeDevice::ReadChecked(void* buffer, uint32_t bytes, bool& endOfData,
                                     bool& filemark) {
  endOfData = false;
  filemark = false;
  for (int attempt = 0; attempt < kAttentionRetries; ++attempt) {
    const int32_t count = Read(buffer, bytes, false);
    if (count >= 0) return count;
    if (positionLost_) return -1;  // a retry would read from the start of the tape
    if (GetStatusClass() == kTargetAttention) continue;
    if (GetStatusClass() != kSenseError) return -1;
    const uint16_t detail = GetStatusDetail();
    // Tested before the end-of-medium flag, so detail 0x0006 counts as a filemark.
    if ((detail & kFilemark) != 0) {
      filemark = true;
      return 0;
    }
    if ((detail & (kEndOfMedium | kBlank)) != 0) {
      endOfData = true;
      return 0;
    }
    if (detail == kIncorrectLength) {
      // A short block is a normal result: 65536 requested and 55296 left over gives 10240. A block
      // longer than requested yields a value above bytes and fails.
      const int32_t moved = GetTransferredBytes(int32_t(bytes));
      return moved >= 0 && uint32_t(moved) < bytes ? moved : -1;
    }
    return -1;
  }
  return -1;
}
