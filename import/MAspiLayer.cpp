/*
 * Carries out SCSI request blocks on a transport shared by the whole process. The first MAspiLayer
 * object sets up the shared state and the last one releases it; in between, SendASPI32Command
 * checks the adapter number, picks the handler by the command byte and leaves the outcome in the
 * block's status. Scanning names and opening a device also work outside an acquisition, through
 * WithTransport.
 */
#include "import/MAspiLayer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "import/AspiRequests.h"

using vx::platform::ScsiAddress;
using vx::platform::ScsiDirection;
using vx::platform::ScsiOutcome;
using vx::platform::ScsiResult;
using vx::platform::ScsiTransport;

namespace {

// `transport` points either to the installed transport, which is not owned here, or to the object
// in `owned`.
struct LayerState {
  uint32_t uses = 0;
  ScsiTransport* transport = nullptr;
  std::unique_ptr<ScsiTransport> owned;
  uint8_t adapterCount = 0;
  std::vector<MScsiDeviceEntry> names;
};

LayerState& State() {
  static LayerState state;
  return state;
}

// The transport for a call outside an acquisition: the installed one, else a default made for
// the call.
template <typename Use>
auto WithTransport(Use use) {
  // A transport made for the call is destroyed on return, so `use` must not hand back anything
  // that points into it. All three returns must also deduce the same type.
  LayerState& state = State();
  if (state.transport != nullptr) return use(*state.transport);
  if (ScsiTransport* installed = vx::platform::InstalledScsiTransport()) return use(*installed);
  std::unique_ptr<ScsiTransport> made = vx::platform::MakeDefaultScsiTransport();
  return use(*made);
}

void Inquire(aspi::SRB_HAInquiry& request, ScsiTransport& transport) {
  vx::platform::ScsiAdapterInfo info;
  if (!transport.GetAdapterInfo(request.SRB_HaId, info)) {
    request.SRB_Status = aspi::SS_NO_DEVICE;
    return;
  }
  request.HA_Count = State().adapterCount;
  std::memcpy(request.HA_ManagerId, info.managerId, 16);
  std::memcpy(request.HA_Identifier, info.adapterId, 16);
  request.HA_Unique[3] = info.targetCount;
  request.SRB_Status = aspi::SS_COMP;
}

void ExecuteCommand(aspi::SRB_ExecSCSICmd& request, ScsiTransport& transport) {
  // The logical unit comes from the top three bits of CDB byte 1; 0x40, for example, gives unit 2.
  const ScsiAddress address{request.SRB_HaId, request.SRB_Target, uint8_t(request.CDBByte[1] >> 5)};
  // The command length is limited to 16 because CDBByte holds no more. A missing device is
  // reported ahead of a malformed request when both apply.
  if (transport.GetDeviceType(address) < 0 || request.SRB_CDBLen < 6 || request.SRB_CDBLen > 16 ||
      (request.SRB_BufLen != 0 && request.SRB_BufPointer == nullptr)) {
    request.SRB_Status =
        transport.GetDeviceType(address) < 0 ? aspi::SS_NO_DEVICE : aspi::SS_INVALID_SRB;
    return;
  }
  const uint8_t flags = request.SRB_Flags & aspi::SRB_DIR_MASK;
  // Without data the direction is none whatever the flags say; with data, having both direction
  // bits set or neither also gives none.
  const ScsiDirection direction = request.SRB_BufLen == 0      ? ScsiDirection::kNone
                                  : flags == aspi::SRB_DIR_IN  ? ScsiDirection::kIn
                                  : flags == aspi::SRB_DIR_OUT ? ScsiDirection::kOut
                                                               : ScsiDirection::kNone;
  const ScsiResult result = transport.Execute(
      request.SRB_HaId, request.SRB_Target, request.CDBByte, request.SRB_CDBLen, direction,
      request.SRB_BufPointer, request.SRB_BufLen, MAspiLayer::TimeoutFor(request.CDBByte[0]));
  switch (result.outcome) {
    case ScsiOutcome::kNoDevice:
      request.SRB_Status = aspi::SS_NO_DEVICE;
      return;
    case ScsiOutcome::kFailed:
      request.SRB_Status = aspi::SS_INVALID_SRB;
      return;
    case ScsiOutcome::kTimedOut:
      request.SRB_Status = aspi::SS_ABORTED;
      return;
    case ScsiOutcome::kCompleted:
      break;
  }
  // Turns the requested length into the moved one: 512 bytes with a residual of 112 become 400.
  // The minimum keeps a larger residual from wrapping the unsigned count.
  request.SRB_BufLen -= std::min(result.residual, request.SRB_BufLen);
  if (result.status == 0) {
    request.SRB_Status = aspi::SS_COMP;
    return;
  }
  request.SRB_Status = aspi::SS_ERR;
  request.SRB_TargStat = result.status;
  // Status 2 is CHECK CONDITION, the one that comes with sense data. If 14 bytes are requested and
  // 18 delivered, 14 are copied; SENSE_AREA caps the count so that SenseArea cannot overflow.
  if (result.status == 2 && request.SRB_SenseLen != 0) {
    const uint32_t count =
        std::min<uint32_t>({request.SRB_SenseLen, result.senseLength, uint32_t(aspi::SENSE_AREA)});
    std::memcpy(request.SenseArea, result.sense, count);
  }
}

}  // namespace

MAspiLayer::MAspiLayer() {
  LayerState& state = State();
  // Only the step from 0 to 1 sets up the state; further objects just raise the count.
  if (state.uses++ != 0) return;
  state.transport = vx::platform::InstalledScsiTransport();
  if (state.transport == nullptr) {
    state.owned = vx::platform::MakeDefaultScsiTransport();
    state.transport = state.owned.get();
  }
  // Unforced, so a list from an earlier use keeps its access settings. It has to be filled before
  // the loop below passes them on.
  ScanDosDevices(false);
  // The transport learns of the closed names before it is asked for its adapter count.
  for (const MScsiDeviceEntry& entry : state.names) {
    if (entry.access == 0) state.transport->SetDeviceAccess(entry.name, false);
  }
  state.adapterCount = state.transport->GetAdapterCount();
}

MAspiLayer::~MAspiLayer() {
  LayerState& state = State();
  // The name list is deliberately not among the things reset below, which lets access settings
  // last until the next use.
  if (--state.uses != 0) return;
  // Cleared along with the owned object, so no pointer to a destroyed transport remains.
  state.transport = nullptr;
  state.owned.reset();
  state.adapterCount = 0;
}

bool MAspiLayer::IsAvailable() { return State().transport != nullptr; }

uint8_t MAspiLayer::GetAdapterCount() { return State().adapterCount; }

uint32_t MAspiLayer::TimeoutFor(uint8_t opcode) {
  switch (opcode) {
    case 0x01:  // REWIND
    case 0x11:  // SPACE
    case 0x2B:  // LOCATE(10)
      return kPositioningTimeout;
    default:
      return kCommandTimeout;
  }
}

uint32_t MAspiLayer::SendASPI32Command(void* request) {
  LayerState& state = State();
  uint8_t* bytes = static_cast<uint8_t*>(request);
  // SRB_Cmd, SRB_Status and SRB_HaId lead every block.
  const uint8_t command = bytes[0];
  const uint8_t adapter = bytes[2];
  if (state.transport == nullptr || adapter >= state.adapterCount) {
    // Written by position because the type of the block is not settled until the command byte has
    // been examined.
    bytes[1] = aspi::SS_INVALID_HA;
    return 0;
  }
  ScsiTransport& transport = *state.transport;
  switch (command) {
    case aspi::SC_HA_INQUIRY:
      Inquire(*static_cast<aspi::SRB_HAInquiry*>(request), transport);
      break;
    case aspi::SC_GET_DEV_TYPE: {
      auto& block = *static_cast<aspi::SRB_GDEVBlock*>(request);
      const int type = transport.GetDeviceType({block.SRB_HaId, block.SRB_Target, block.SRB_Lun});
      if (type < 0) {
        block.SRB_Status = aspi::SS_NO_DEVICE;
      } else {
        block.SRB_DeviceType = uint8_t(type);
        block.SRB_Status = aspi::SS_COMP;
      }
      break;
    }
    case aspi::SC_EXEC_SCSI_CMD:
      ExecuteCommand(*static_cast<aspi::SRB_ExecSCSICmd*>(request), transport);
      break;
    default:
      bytes[1] = aspi::SS_INVALID_CMD;
      break;
  }
  return 0;
}

uint32_t MAspiLayer::ScanDosDevices(bool force) {
  LayerState& state = State();
  if (!force && !state.names.empty()) return uint32_t(state.names.size());
  // A forced scan discards the access and enable values with the old entries, and references to
  // those entries become invalid.
  state.names.clear();
  WithTransport([&](ScsiTransport& transport) {
    const uint32_t count = transport.GetDeviceNameCount();
    for (uint32_t i = 0; i < count; ++i) {
      MScsiDeviceEntry entry;
      entry.name = transport.GetDeviceName(i).c_str();
      state.names.push_back(entry);
    }
    return 0;
  });
  return uint32_t(state.names.size());
}

// This is the live list, not a copy. A changed access counts at once for OpenDosDevice, but this
// class passes it to the transport only at the next first use.
std::vector<MScsiDeviceEntry>& MAspiLayer::GetDeviceEntries() { return State().names; }

bool MAspiLayer::OpenDosDevice(const MScsiDeviceEntry& entry, ScsiAddress& address, bool force) {
  if (entry.access == 0 && !force) return false;
  return WithTransport(
      [&](ScsiTransport& transport) { return transport.GetDeviceAddress(entry.name, address); });
}
