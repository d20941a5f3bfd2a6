#pragma once
// The SCSI request blocks of the program's SCSI layer, with the fields and codes of the ASPI
// for Win32 interface its device classes are written against. Every request goes through
// MAspiLayer::SendASPI32Command; the blocks are plain memory, never stored or sent as bytes.
#include <cstdint>

namespace aspi {

// Commands (SRB_Cmd).
constexpr uint8_t SC_HA_INQUIRY = 0x00;
constexpr uint8_t SC_GET_DEV_TYPE = 0x01;
constexpr uint8_t SC_EXEC_SCSI_CMD = 0x02;

// Request statuses (SRB_Status).
constexpr uint8_t SS_PENDING = 0x00;
constexpr uint8_t SS_COMP = 0x01;
constexpr uint8_t SS_ABORTED = 0x02;
constexpr uint8_t SS_ABORT_FAIL = 0x03;
constexpr uint8_t SS_ERR = 0x04;
constexpr uint8_t SS_INVALID_CMD = 0x80;
constexpr uint8_t SS_INVALID_HA = 0x81;
constexpr uint8_t SS_NO_DEVICE = 0x82;
constexpr uint8_t SS_INVALID_SRB = 0xE0;

// Direction bits of SRB_Flags.
constexpr uint8_t SRB_DIR_MASK = 0x18;
constexpr uint8_t SRB_DIR_IN = 0x08;
constexpr uint8_t SRB_DIR_OUT = 0x10;

// Sense bytes a request asks for, and the room of SenseArea.
constexpr uint8_t SENSE_LEN = 14;
constexpr uint8_t SENSE_AREA = SENSE_LEN + 2;

struct SRB_HAInquiry {
  uint8_t SRB_Cmd = SC_HA_INQUIRY;
  uint8_t SRB_Status = SS_PENDING;
  uint8_t SRB_HaId = 0;
  uint8_t SRB_Flags = 0;
  uint32_t SRB_Hdr_Rsvd = 0;
  uint8_t HA_Count = 0;
  uint8_t HA_SCSI_ID = 0;
  char HA_ManagerId[16] = {};
  char HA_Identifier[16] = {};
  uint8_t HA_Unique[16] = {};  // byte 3: number of targets
  uint16_t HA_Rsvd1 = 0;
};

struct SRB_GDEVBlock {
  uint8_t SRB_Cmd = SC_GET_DEV_TYPE;
  uint8_t SRB_Status = SS_PENDING;
  uint8_t SRB_HaId = 0;
  uint8_t SRB_Flags = 0;
  uint32_t SRB_Hdr_Rsvd = 0;
  uint8_t SRB_Target = 0;
  uint8_t SRB_Lun = 0;
  uint8_t SRB_DeviceType = 0;
  uint8_t SRB_Rsvd1 = 0;
};

struct SRB_ExecSCSICmd {
  uint8_t SRB_Cmd = SC_EXEC_SCSI_CMD;
  uint8_t SRB_Status = SS_PENDING;
  uint8_t SRB_HaId = 0;
  uint8_t SRB_Flags = 0;
  uint32_t SRB_Hdr_Rsvd = 0;
  uint8_t SRB_Target = 0;
  uint8_t SRB_Lun = 0;
  uint16_t SRB_Rsvd1 = 0;
  // Bytes of the data phase; on return the bytes that were moved.
  uint32_t SRB_BufLen = 0;
  uint8_t* SRB_BufPointer = nullptr;
  uint8_t SRB_SenseLen = SENSE_LEN;
  uint8_t SRB_CDBLen = 0;
  uint8_t SRB_HaStat = 0;
  uint8_t SRB_TargStat = 0;
  void* SRB_PostProc = nullptr;
  uint8_t SRB_Rsvd2[20] = {};
  uint8_t CDBByte[16] = {};
  uint8_t SenseArea[SENSE_AREA] = {};
};

}  // namespace aspi
