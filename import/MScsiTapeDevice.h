#pragma once
// MScsiTapeDevice: a tape drive. Reads and writes in fixed mode (transfer length in blocks of
// the block length) or variable mode (in bytes); positions by REWIND, LOCATE and SPACE.
//
// Positioning is watched: after an immediate REWIND or LOCATE the drive is polled while it
// reports NOT READY (a bounded number of times); a unit attention of a medium change or a reset
// (ASC 28h/29h) or a timed-out command means the tape is back at its start, which
// PositionLost() then reports until the next successful REWIND or LOCATE.
#include <cstdint>

#include "import/MScsiDevice.h"

class MScsiTapeDevice final : public MScsiDevice {
 public:
  static constexpr int kMaxReadyPolls = 3600;
  static constexpr int kAttentionRetries = 3;

  // Sector size and block length 8192.
  explicit MScsiTapeDevice(const MScsiDevice& probe);

  bool Rewind() override;
  bool ReadBlockLimits() override;
  // Fixed: bytes / block length blocks → that many blocks' bytes; variable: `bytes` → bytes.
  // -1 on failure, for a count beyond 24 bits or kMaxFileBytes, or when GOOD moved less.
  int32_t Read(void* buffer, uint32_t bytes, bool fixed) override;
  // → the transfer length sent (blocks in fixed mode, bytes otherwise), or -1.
  int32_t Write(const void* buffer, uint32_t bytes, bool fixed) override;
  bool Locate(uint32_t block, uint8_t partition, bool changePartition, bool immediate) override;
  bool Space(int32_t count, uint8_t code) override;
  // A variable read that reports what ended it: 0 with `filemark` at a filemark, 0 with
  // `endOfData` at the end of the data or a blank, the bytes moved for a shorter record, -1
  // for anything else (a longer record, a lost position, a timeout, other errors).
  int32_t ReadChecked(void* buffer, uint32_t bytes, bool& endOfData, bool& filemark) override;
  // WRITE FILEMARKS of `count` marks; `setmarks` sets byte 1 bit 1.
  bool WriteFilemarks(uint32_t count, bool setmarks);

  bool PositionLost() const { return positionLost_; }
  uint32_t GetMinimumBlockLength() const { return minimumBlockLength_; }
  uint32_t GetMaximumBlockLength() const { return maximumBlockLength_; }
  bool IsVariableBlock() const { return variableBlock_ != 0; }

  // Milliseconds between polls of a positioning drive (tests set 0).
  static void SetPollDelay(uint32_t milliseconds);

 private:
  // Sends READ(6) or WRITE(6) (`opcode`) of `bytes` in fixed or variable mode, with
  // `transfer` the command's count and `length` the bytes it moves → false, with the status
  // set, when the count does not fit the command or the command fails.
  bool Transfer(uint8_t opcode, void* buffer, uint32_t bytes, bool fixed, bool toDevice,
                uint32_t& transfer, uint32_t& length);
  // After a command: notes a lost position (unit attention 28h/29h, timeout).
  void WatchPosition();
  // Polls TEST UNIT READY while the drive is not ready → true once it is.
  bool WaitWhilePositioning();

  uint32_t minimumBlockLength_ = 0;
  uint32_t maximumBlockLength_ = 0;
  uint8_t variableBlock_ = 0;
  bool positionLost_ = false;
};
