#pragma once
// MScsiDiskDevice: a write-once, optical or removable disk. TEST UNIT READY is followed by READ
// CAPACITY, which sets the block count and the block length; reads are READ(6) while the blocks
// lie below 2^21 and READ(10) beyond, at most 255 blocks and kTransferBuffer bytes per command.
#include <cstdint>

#include "import/MScsiDevice.h"

class MScsiDiskDevice final : public MScsiDevice {
 public:
  // READ(6) addresses blocks below this.
  static constexpr uint64_t kRead6Limit = uint64_t(1) << 21;
  static constexpr uint32_t kMaxBlocksPerCommand = 255;
  static constexpr uint32_t kMaxBlockLength = 65536;

  explicit MScsiDiskDevice(const MScsiDevice& probe) : MScsiDevice(probe) {}

  // Ready, then READ CAPACITY → false (block count 0) when either fails, the reply is short,
  // the block length is 0 or above kMaxBlockLength, or the last block address is 0xFFFFFFFF.
  bool TestUnitReady() override;
  bool StartStop(bool start, bool eject) override;
  int32_t ReadSectors(void* buffer, uint32_t firstSector, uint32_t count) override;
  // Fails with -1, without a command, when no TestUnitReady succeeded, the bytes exceed
  // kMaxFileBytes or any of them lies past the block count.
  int32_t ReadBytes(void* buffer, uint32_t firstSector, uint32_t byteCount) override;

  uint64_t GetBlockCount() const { return blockCount_; }

 private:
  uint64_t blockCount_ = 0;
  uint8_t reserved_[3] = {};
};
