#pragma once
// MScsiDevice: one SCSI device at (host adapter, target, LUN) with its inquiry data. It builds
// the commands its kind of drive understands, runs them through MAspiLayer::SendASPI32Command
// and keeps the outcome of the last one as a 32-bit status word (class in the high 16 bits,
// detail in the low 16 bits) with fixed texts, and its sense bytes.
//
// The base answers every medium operation with failure; MScsiDiskDevice (disks, write-once and
// optical drives) and MScsiTapeDevice override what their drives do. A device made by the
// adapter scan is a copy of the probe device that answered the inquiry.
//
// What a medium can claim is checked before it is used: sizes and positions are 64-bit, no read
// goes past the block count READ CAPACITY gave, no single read asks for more than kMaxFileBytes,
// and a command that reports GOOD but moved fewer bytes than asked fails the read.
#include <cstdint>

class MScsiDevice {
 public:
  // Status classes.
  static constexpr uint16_t kNoError = 0x0000;
  static constexpr uint16_t kSenseError = 0x0001;
  static constexpr uint16_t kCommunicationError = 0x0002;
  static constexpr uint16_t kWrongCommandError = 0x0003;
  static constexpr uint16_t kVendorError = 0x0004;
  static constexpr uint16_t kTargetAttention = 0x0005;
  static constexpr uint16_t kTargetBusy = 0x0006;
  static constexpr uint16_t kUnknownError = 0x00FF;
  // Details used by the callers.
  static constexpr uint16_t kIncorrectLength = 0x0001;
  static constexpr uint16_t kFilemark = 0x0002;
  static constexpr uint16_t kEndOfMedium = 0x0004;
  static constexpr uint16_t kBlank = 0x0008;
  static constexpr uint16_t kLunNotAccessible = 0x1600;
  static constexpr uint16_t kRequestAborted = 0x1D00;
  static constexpr uint16_t kDataOverrun = 0x1B00;

  // At most this many bytes move in one command.
  static constexpr uint32_t kTransferBuffer = 65536;
  // At most this many bytes are read for one image or medium file.
  static constexpr uint64_t kMaxFileBytes = uint64_t(64) << 20;
  // Attempts of TEST UNIT READY: the first after a medium change reports a unit attention.
  static constexpr int kReadyAttempts = 3;

  MScsiDevice(uint8_t adapter, uint8_t target, uint8_t lun);
  MScsiDevice(const MScsiDevice& other) = default;
  MScsiDevice& operator=(const MScsiDevice&) = delete;
  virtual ~MScsiDevice();

  // --- Virtual operations, in slot order --------------------------------------------------

  // INQUIRY of 36 bytes into a zero-filled buffer; only the bytes delivered are used →
  // fills product, vendor, revision, peripheral type, removable and version; false when the
  // command fails or delivers nothing.
  virtual bool Inquiry();
  // TEST UNIT READY, up to kReadyAttempts times → true at the first success.
  virtual bool TestUnitReady();
  virtual bool StartStop(bool start, bool eject);
  virtual bool Rewind();
  virtual bool ReadBlockLimits();
  // Sectors of `sectorSize` bytes from `firstSector` into `buffer` → bytes delivered, or -1.
  virtual int32_t ReadSectors(void* buffer, uint32_t firstSector, uint32_t count);
  // `byteCount` bytes from the start of `firstSector` → bytes delivered, or -1.
  virtual int32_t ReadBytes(void* buffer, uint32_t firstSector, uint32_t byteCount);
  virtual int32_t Read(void* buffer, uint32_t bytes, bool fixed);
  virtual int32_t Write(const void* buffer, uint32_t bytes, bool fixed);
  virtual bool Locate(uint32_t block, uint8_t partition, bool changePartition, bool immediate);
  virtual bool Space(int32_t count, uint8_t code);
  virtual int32_t ReadChecked(void* buffer, uint32_t bytes, bool& endOfData, bool& filemark);

  // --- Commands ---------------------------------------------------------------------------

  // Runs the CDB with `length` bytes of data in (out with dataOut) → true when the request
  // completed (SS_COMP). Keeps the sense, the status word, the opcode and the bytes moved.
  bool Execute(const uint8_t* cdb, uint8_t cdbLength, void* buffer, uint32_t length,
               bool dataOut = false);

  uint32_t GetStatus() const { return status_; }
  uint16_t GetStatusClass() const { return uint16_t(status_ >> 16); }
  uint16_t GetStatusDetail() const { return uint16_t(status_ & 0xFFFF); }
  const char* GetStatusClassText() const { return ClassText(GetStatusClass()); }
  const char* GetStatusDetailText() const { return DetailText(GetStatusDetail()); }
  static const char* ClassText(uint16_t statusClass);
  static const char* DetailText(uint16_t detail);
  // The status word of a finished request from its SRB_Status, SRB_TargStat and sense bytes.
  static uint32_t StatusOf(uint8_t srbStatus, uint8_t targetStatus, const uint8_t* sense);
  // The status word of a check condition from its sense bytes (at least 3).
  static uint32_t StatusFromSense(const uint8_t* sense);

  // `requested` minus the sense information field (bytes 3 to 6, signed): the bytes a command
  // that ended with an incorrect length moved → -1 when that is below 0.
  int32_t GetTransferredBytes(int32_t requested) const;
  // Bytes the last command moved.
  uint32_t GetBytesMoved() const { return bytesMoved_; }
  const uint8_t* GetSense() const { return sense_; }
  uint32_t GetLastOpcode() const { return lastOpcode_; }
  // True when the last command ran out of time (the drive was reset).
  bool LastCommandTimedOut() const {
    return GetStatus() == (uint32_t(kCommunicationError) << 16 | kRequestAborted);
  }

  // --- Fields -----------------------------------------------------------------------------

  uint8_t removable = 0;
  char product[17] = {};
  uint8_t adapter;
  uint8_t target;
  uint8_t lun;
  uint8_t peripheralType = 127;
  uint8_t version = 0;
  uint32_t sectorSize = 1024;
  uint32_t blockLength = 512;
  char vendor[9] = {};
  char revision[5] = {};

 protected:
  // The LUN bits of CDB byte 1.
  uint8_t LunBits() const { return uint8_t(lun << 5); }
  void SetStatus(uint16_t statusClass, uint16_t detail) {
    status_ = uint32_t(statusClass) << 16 | detail;
  }
  bool IsStatus(uint16_t statusClass, uint16_t detail) const {
    return status_ == (uint32_t(statusClass) << 16 | detail);
  }

  uint8_t sense_[16] = {};
  uint32_t status_ = 0;
  uint32_t lastOpcode_ = 0;
  uint32_t bytesMoved_ = 0;
};

// A fixed disk: reached but never read as a medium.
class MScsiFixedDisk final : public MScsiDevice {
 public:
  explicit MScsiFixedDisk(const MScsiDevice& probe) : MScsiDevice(probe) {}
};
