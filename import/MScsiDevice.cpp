/*
 * Sends SCSI command blocks through the ASPI layer and reduces each outcome to a 32-bit status
 * word. Execute fills the request, sends it and stores sense bytes, status, opcode and byte count
 * in fields that the next command overwrites, so callers must read them first. StatusOf looks at
 * the request status, then the target status, and reaches the sense bytes only for a check
 * condition. Inquiry and TestUnitReady run real commands here; the medium operations only refuse,
 * for derived classes to override.
 */
#include "import/MScsiDevice.h"

#include <cstring>

#include "import/AspiRequests.h"
#include "import/MAspiLayer.h"
#include "import/ReaderInput.h"

namespace {

// The cast comes before the shift so that it is done in 32 unsigned bits. Word(2, 0x1600) gives
// 0x00021600, which GetStatusClass and GetStatusDetail split again.
constexpr uint32_t Word(uint16_t statusClass, uint16_t detail) {
  return uint32_t(statusClass) << 16 | detail;
}

// The status codes are decimal: 2 is CHECK CONDITION, the one case where the sense bytes are
// consulted, 8 is BUSY, and 40 (0x28) is a full task set, reported as class 2 with detail 0x0300.
uint32_t FromTargetStatus(uint8_t targetStatus, const uint8_t* sense) {
  switch (targetStatus) {
    case 0:
      return 0;
    case 2:
      return MScsiDevice::StatusFromSense(sense);
    case 4:
    case 16:
    case 20:
    case 24:
    case 34:
      return Word(2, 0xFF00);
    case 8:
      return Word(6, 0x1800);
    case 40:
      return Word(2, 0x0300);
    default:
      return Word(0xFF, 0xFF00);
  }
}

}  // namespace

// Sends nothing to the device. The peripheral type stays 127 until Inquiry succeeds, a value
// Inquiry itself cannot store because its mask leaves at most 31.
MScsiDevice::MScsiDevice(uint8_t adapterNumber, uint8_t targetId, uint8_t unit)
    : adapter(adapterNumber), target(targetId), lun(unit) {}

MScsiDevice::~MScsiDevice() = default;

bool MScsiDevice::Inquiry() {
  uint8_t data[36];
  std::memset(data, 0, sizeof data);
  const uint8_t cdb[6] = {0x12, LunBits(), 0, 0, sizeof data, 0};
  if (!Execute(cdb, 6, data, sizeof data) || bytesMoved_ == 0) return false;
  // Bytes past those delivered stay zero.
  std::memset(data + bytesMoved_, 0, sizeof data - bytesMoved_);
  peripheralType = data[0] & 0x1F;
  removable = (data[1] & 0x80) != 0 ? 1 : 0;
  version = data[2] & 0x07;
  // The text fields have fixed widths and no terminator, so each member array has one byte more
  // than its field, such as 9 for the 8 vendor bytes.
  vx::import::CopyFixedText(vendor, data + 8, 8);
  vx::import::TrimTrailingBlanks(vendor);
  vx::import::CopyFixedText(product, data + 16, 16);
  vx::import::TrimTrailingBlanks(product);
  vx::import::CopyFixedText(revision, data + 32, 4);
  vx::import::TrimTrailingBlanks(revision);
  return true;
}

bool MScsiDevice::TestUnitReady() {
  const uint8_t cdb[6] = {0x00, LunBits(), 0, 0, 0, 0};
  // A unit attention fails one attempt and is normally cleared by being reported, so the next can
  // succeed. A timeout ends the loop, since another attempt could take just as long.
  for (int attempt = 0; attempt < kReadyAttempts; ++attempt) {
    if (Execute(cdb, 6, nullptr, 0)) return true;
    if (LastCommandTimedOut()) return false;
  }
  return false;
}

// None of these stubs sends a command or touches the status word, so after a refusal GetStatus
// still describes the command before it.
bool MScsiDevice::StartStop(bool, bool) { return false; }
bool MScsiDevice::Rewind() { return false; }
bool MScsiDevice::ReadBlockLimits() { return false; }
int32_t MScsiDevice::ReadSectors(void*, uint32_t, uint32_t) { return -1; }
int32_t MScsiDevice::ReadBytes(void*, uint32_t, uint32_t) { return -1; }
int32_t MScsiDevice::Read(void*, uint32_t, bool) { return -1; }
int32_t MScsiDevice::Write(const void*, uint32_t, bool) { return -1; }
bool MScsiDevice::Locate(uint32_t, uint8_t, bool, bool) { return false; }
bool MScsiDevice::Space(int32_t, uint8_t) { return false; }
int32_t MScsiDevice::ReadChecked(void*, uint32_t, bool& endOfData, bool& filemark) {
  endOfData = false;
  filemark = false;
  return -1;
}

// A false result can come with a status word of 0, for instance when SS_ERR arrives with a good
// target status or a recovered error. Success must be judged by the return value; the status word
// explains a failure.
bool MScsiDevice::Execute(const uint8_t* cdb, uint8_t cdbLength, void* buffer, uint32_t length,
                          bool dataOut) {
  aspi::SRB_ExecSCSICmd request;
  request.SRB_HaId = adapter;
  request.SRB_Target = target;
  request.SRB_Flags = dataOut ? aspi::SRB_DIR_OUT : aspi::SRB_DIR_IN;
  request.SRB_BufLen = length;
  request.SRB_BufPointer = static_cast<uint8_t*>(buffer);
  request.SRB_SenseLen = aspi::SENSE_LEN;
  request.SRB_CDBLen = cdbLength;
  std::memcpy(request.CDBByte, cdb, cdbLength < 16 ? cdbLength : 16);
  MAspiLayer::SendASPI32Command(&request);
  std::memcpy(sense_, request.SenseArea, sizeof sense_);
  status_ = StatusOf(request.SRB_Status, request.SRB_TargStat, sense_);
  lastOpcode_ = cdb[0];
  // SRB_BufLen went in as the requested length and is read back as the count moved. SS_ERR counts
  // too, since a command may deliver part of its data before failing; other statuses give 0.
  bytesMoved_ = request.SRB_Status == aspi::SS_COMP || request.SRB_Status == aspi::SS_ERR
                    ? request.SRB_BufLen
                    : 0;
  return request.SRB_Status == aspi::SS_COMP;
}

uint32_t MScsiDevice::StatusOf(uint8_t srbStatus, uint8_t targetStatus, const uint8_t* sense) {
  switch (srbStatus) {
    case aspi::SS_PENDING:
      return Word(6, 0x2300);
    case aspi::SS_COMP:
    case aspi::SS_ERR:
      // An error whose target status is good carries no error of the target.
      return FromTargetStatus(targetStatus, sense);
    // LastCommandTimedOut compares against exactly this word, so the two must change together.
    case aspi::SS_ABORTED:
      return Word(2, 0x1D00);
    case aspi::SS_ABORT_FAIL:
      return Word(2, 0x1100);
    case 0x80:
      return Word(3, 0x0200);
    case 0x81:
      return Word(2, 0x1E00);
    case 0x82:
      return Word(2, 0x2000);
    case 0xE0:
      return Word(3, 0x1F00);
    case 0xE1:
    case 0xE6:
      return Word(2, 0x0000);
    case 0xE2:
      return Word(2, 0x1700);
    case 0xE4:
      return Word(2, 0x2400);
    default:
      return Word(0xFF, 0xFF00);
  }
}

uint32_t MScsiDevice::StatusFromSense(const uint8_t* sense) {
  // The test ignores the valid bit 0x80, so 0x70 and 0xF0 both pass; another format becomes a
  // vendor error before the sense key is looked at.
  if ((sense[0] & 0x70) != 0x70) return Word(4, 0x0000);
  switch (sense[2] & 0x0F) {
    // With no sense key, the flags of byte 2 tell what happened. If the valid bit is set, a byte 2
    // of 0xA0 (filemark and incorrect length) gives detail 0x0003; if it is clear, the result is
    // the general warning 0x0080.
    case 0: {
      if ((sense[0] & 0x80) == 0) return Word(1, 0x0080);
      uint16_t detail = 0;
      if ((sense[2] & 0x40) != 0) detail = 0x0004;
      if ((sense[2] & 0x80) != 0) detail |= 0x0002;
      if ((sense[2] & 0x20) != 0) detail |= 0x0001;
      return Word(1, detail);
    }
    case 1:
      return 0;
    case 2:
      return Word(2, 0x1600);
    case 3:
      return Word(2, 0x1500);
    case 4:
      return Word(2, 0x1400);
    case 5:
      return Word(3, 0x0200);
    case 6:
      return Word(5, 0x0000);
    case 7:
      return Word(2, 0x1300);
    case 8:
      return Word(1, 0x0008);
    case 9:
      return Word(1, 0x0010);
    case 10:
    case 11:
      return Word(2, 0x1100);
    case 13:
      return Word(2, 0x1000);
    default:
      return Word(0xFF, 0xFF00);
  }
}

int32_t MScsiDevice::GetTransferredBytes(int32_t requested) const {
  // The field is big-endian and signed. With 8192 requested and 7168 in it, 1024 bytes moved; a
  // block longer than requested gives a negative value, so 1024 minus -1024 is 2048, more than was
  // asked for. The 64-bit subtraction keeps such sums from overflowing.
  const int32_t information = int32_t(uint32_t(sense_[3]) << 24 | uint32_t(sense_[4]) << 16 |
                                      uint32_t(sense_[5]) << 8 | sense_[6]);
  const int64_t moved = int64_t(requested) - information;
  return moved < 0 || moved > INT32_MAX ? -1 : int32_t(moved);
}

const char* MScsiDevice::ClassText(uint16_t statusClass) {
  switch (statusClass) {
    case 0x0000:
      return "No error";
    case 0x0001:
      return "Sense error";
    case 0x0002:
      return "Communication error";
    case 0x0003:
      return "Wrong command error";
    case 0x0004:
      return "Vendor specific error";
    case 0x0005:
      return "Target attention error";
    case 0x0006:
      return "Target busy error";
    case 0x00FF:
      return "Unknown error";
    default:
      return "Undefined error value";
  }
}

// The whole value is compared, so a detail with two flags set, such as 0x0006, gets the default
// text.
const char* MScsiDevice::DetailText(uint16_t detail) {
  switch (detail) {
    case 0x0000:
      return "No detailed error";
    case 0x0001:
      return "Incorrect length";
    case 0x0002:
      return "filemark encountered";
    case 0x0004:
      return "End of Medium detected, not really an error";
    case 0x0008:
      return "Encounterd non blank data";
    case 0x0080:
      return "Unknown detailed warning";
    case 0x0100:
      return "Volume overflow";
    case 0x0200:
      return "Illegal request";
    case 0x0300:
      return "Message queue full";
    case 0x0400:
      return "Illegal block length for this operation";
    case 0x0500:
      return "Illegal position for this operation";
    case 0x0600:
      return "Illegal offset allowed for this operation";
    case 0x0700:
      return "Illegal blocksize for a streamer";
    case 0x0800:
      return "Streamer is already configured for a channel";
    case 0x0900:
      return "Logical Channel overflow";
    case 0x0A00:
      return "The logical channel is not active";
    case 0x0B00:
      return "The logical channel is not initialized";
    case 0x0C00:
      return "Can not lock global memory";
    case 0x0D00:
      return "Can not lock local memory";
    case 0x0E00:
      return "Source and data did not match";
    case 0x0F00:
      return "An IO Error of unknown type";
    case 0x1000:
      return "Volume overflow";
    case 0x1100:
      return "The Target aborted the command";
    case 0x1300:
      return "The block is protected";
    case 0x1400:
      return "Non recoverable hardware error";
    case 0x1500:
      return "Medium Error";
    case 0x1600:
      return "Lun cannot be accessed";
    case 0x1700:
      return "Reservation conflict";
    case 0x1800:
      return "The specified Target/LUN is busy";
    case 0x1900:
      return "Target bus phase sequence failure";
    case 0x1A00:
      return "Unexpected Bus Free";
    case 0x1B00:
      return "Data over-run/under-run";
    case 0x1C00:
      return "Selection Timeout";
    case 0x1D00:
      return "ASPI request aborted by Host";
    case 0x1E00:
      return "Invalid Host Adapter Number";
    case 0x1F00:
      return "Invalid ASPI request";
    case 0x2000:
      return "The device is not installed";
    case 0x2100:
      return "Can't allocate memory";
    case 0x2200:
      return "Undefined Aspi error";
    case 0x2300:
      return "Aspi module is busy";
    case 0x2400:
      return "No Aspi Manager Installed";
    case 0xFE00:
      return "Fatal Error";
    case 0xFF00:
      return "Unknown detailed error";
    default:
      return "Undefined value !";
  }
}
