/*
 * Sizes a disk with READ CAPACITY and reads byte ranges from it in bounded commands. TestUnitReady
 * must succeed first, since it sets the block length and the block count that every ReadBytes call
 * is checked against. ReadSectors only converts a sector count to bytes; ReadBytes maps sectors of
 * sectorSize to device blocks, reads whole blocks into a transfer buffer and copies out the wanted
 * part.
 */
#include "import/MScsiDiskDevice.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

bool MScsiDiskDevice::TestUnitReady() {
  // Reset first, so any failure below leaves a count of 0 and ReadBytes refuses to run.
  blockCount_ = 0;
  if (!MScsiDevice::TestUnitReady()) return false;
  uint8_t capacity[8] = {};
  const uint8_t cdb[10] = {0x25, LunBits(), 0, 0, 0, 0, 0, 0, 0, 0};
  if (!Execute(cdb, 10, capacity, sizeof capacity)) return false;
  if (bytesMoved_ < sizeof capacity) {
    SetStatus(kCommunicationError, kDataOverrun);
    return false;
  }
  const uint32_t lastBlock = uint32_t(capacity[0]) << 24 | uint32_t(capacity[1]) << 16 |
                             uint32_t(capacity[2]) << 8 | capacity[3];
  const uint32_t length = uint32_t(capacity[4]) << 24 | uint32_t(capacity[5]) << 16 |
                          uint32_t(capacity[6]) << 8 | capacity[7];
  // A length of 0 would divide by zero, one above the transfer buffer never fits a command, and
  // 0xFFFFFFFF asks for READ CAPACITY(16), which these drives do not have.
  if (length == 0 || length > kMaxBlockLength) {
    SetStatus(kWrongCommandError, 0x0400);
    return false;
  }
  if (lastBlock == 0xFFFFFFFF) {
    SetStatus(kWrongCommandError, 0x0100);
    return false;
  }
  blockLength = length;
  // READ CAPACITY returns the address of the last block, not a count: 999 means 1000 blocks.
  blockCount_ = uint64_t(lastBlock) + 1;
  return true;
}

bool MScsiDiskDevice::StartStop(bool start, bool eject) {
  const uint8_t cdb[6] = {0x1B, LunBits(), 0, 0, uint8_t((start ? 1 : 0) | (eject ? 2 : 0)), 0};
  return Execute(cdb, 6, nullptr, 0);
}

int32_t MScsiDiskDevice::ReadSectors(void* buffer, uint32_t firstSector, uint32_t count) {
  const uint64_t bytes = uint64_t(count) * sectorSize;
  if (bytes > kMaxFileBytes) {
    SetStatus(kWrongCommandError, 0x0100);
    return -1;
  }
  return ReadBytes(buffer, firstSector, uint32_t(bytes));
}

int32_t MScsiDiskDevice::ReadBytes(void* buffer, uint32_t firstSector, uint32_t byteCount) {
  if (blockCount_ == 0 || blockLength == 0 || blockLength > kMaxBlockLength) return -1;
  if (byteCount > kMaxFileBytes) {
    SetStatus(kWrongCommandError, 0x0100);
    return -1;
  }
  // With 1024-byte sectors and 2048-byte blocks, sector 3 is position 3072: block 1, offset 1024.
  // Reading 2048 bytes then ends before block 3, so blocks 1 and 2 are needed.
  const uint64_t position = uint64_t(firstSector) * sectorSize;
  uint64_t block = position / blockLength;
  uint32_t offset = uint32_t(position % blockLength);
  const uint64_t endBlock = (position + byteCount + blockLength - 1) / blockLength;
  if (endBlock > blockCount_) {
    SetStatus(kWrongCommandError, 0x0500);
    return -1;
  }
  // 512-byte blocks allow 128 per command; 128-byte blocks are held to 255 so the count fits the
  // single length byte of READ(6).
  const uint32_t maximumBlocks = std::min(kMaxBlocksPerCommand, kTransferBuffer / blockLength);
  // No command moves more blocks than the whole request spans.
  const uint64_t spannedBlocks = (uint64_t(offset) + byteCount + blockLength - 1) / blockLength;
  const uint64_t transferBlocks = std::clamp<uint64_t>(spannedBlocks, 1, maximumBlocks);
  std::vector<uint8_t> transfer(size_t(transferBlocks) * blockLength);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t remaining = byteCount;
  uint32_t delivered = 0;
  while (remaining > 0) {
    const uint64_t span = uint64_t(offset) + remaining;
    // While more than 65536 bytes are left, a command takes 64 blocks, or fewer if the maximum is
    // lower; the rest then goes in one command when the maximum allows.
    uint32_t blocks =
        span <= kTransferBuffer ? uint32_t((span + blockLength - 1) / blockLength) : 64;
    blocks = std::max<uint32_t>(1, std::min(blocks, maximumBlocks));
    const uint32_t length = blocks * blockLength;
    assert(length <= transfer.size());
    bool done;
    // READ(6) has 21 address bits, the top five sharing byte 1 with the LUN; the whole run must
    // lie below the limit.
    if (block + blocks <= kRead6Limit) {
      const uint8_t cdb[6] = {0x08,
                              uint8_t(LunBits() | ((block >> 16) & 0x1F)),
                              uint8_t(block >> 8),
                              uint8_t(block),
                              uint8_t(blocks),
                              0};
      done = Execute(cdb, 6, transfer.data(), length);
    } else {
      const uint8_t cdb[10] = {0x28,
                               LunBits(),
                               uint8_t(block >> 24),
                               uint8_t(block >> 16),
                               uint8_t(block >> 8),
                               uint8_t(block),
                               0,
                               uint8_t(blocks >> 8),
                               uint8_t(blocks),
                               0};
      done = Execute(cdb, 10, transfer.data(), length);
    }
    if (!done) return -1;
    if (bytesMoved_ != length) {
      SetStatus(kCommunicationError, kDataOverrun);
      return -1;
    }
    const uint32_t copied = std::min(remaining, length - offset);
    std::memcpy(out + delivered, transfer.data() + offset, copied);
    delivered += copied;
    remaining -= copied;
    // Only the first block read can start before the wanted data; later commands begin on a block
    // boundary.
    offset = 0;
    block += blocks;
  }
  return int32_t(delivered);
}
