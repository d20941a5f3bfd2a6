/*
 * Discovers SCSI devices in two stages: the constructor makes one numbered record per adapter, and
 * Scan fills each record by probing its targets. If the access layer is unavailable the list stays
 * empty, and Scan then succeeds without sending anything.
 */
#include "import/MScsiAdapterList.h"

#include <cstring>

#include "import/AspiRequests.h"
#include "import/MScsiDiskDevice.h"
#include "import/MScsiTapeDevice.h"
#include "import/ReaderInput.h"

MScsiAdapterList::MScsiAdapterList() {
  if (!IsAvailable()) return;
  adapters_.resize(GetAdapterCount());
  for (size_t i = 0; i < adapters_.size(); ++i) adapters_[i].number = uint8_t(i);
}

MScsiAdapterList::~MScsiAdapterList() = default;

bool MScsiAdapterList::Scan() {
  for (Adapter& adapter : adapters_) {
    if (!ScanAdapter(adapter)) return false;
  }
  return true;
}

bool MScsiAdapterList::ScanAdapter(Adapter& adapter) {
  aspi::SRB_HAInquiry inquiry;
  inquiry.SRB_HaId = adapter.number;
  SendASPI32Command(&inquiry);
  if (inquiry.SRB_Status != aspi::SS_COMP) return false;
  vx::import::CopyFixedText(adapter.managerId, inquiry.HA_ManagerId, 16);
  vx::import::CopyFixedText(adapter.adapterId, inquiry.HA_Identifier, 16);
  adapter.targetCount = inquiry.HA_Unique[3];
  adapter.deviceCount = 0;
  // Scanning again destroys the devices of the previous scan, so pointers to them must be gone by
  // then.
  adapter.devices.clear();
  adapter.devices.resize(adapter.targetCount);
  for (uint32_t target = 0; target < adapter.targetCount; ++target) {
    MScsiDevice probe(adapter.number, uint8_t(target), 0);
    // A target that does not answer is skipped; only the adapter inquiry can fail the scan.
    if (!probe.Inquiry()) continue;
    std::unique_ptr<MScsiDevice> device;
    switch (probe.peripheralType) {
      case 0:
        if (probe.removable == 0) {
          device = std::make_unique<MScsiFixedDisk>(probe);
        } else {
          // Removable disks are shown as optical drives.
          probe.peripheralType = 7;
          // The type is changed before the device is built from the probe, so that MakeVolume
          // tries the optical families on it.
          device = std::make_unique<MScsiDiskDevice>(probe);
        }
        break;
      case 1:
        device = std::make_unique<MScsiTapeDevice>(probe);
        device->ReadBlockLimits();
        break;
      case 4:
      case 7:
        device = std::make_unique<MScsiDiskDevice>(probe);
        device->StartStop(true, false);
        break;
      default:
        break;
    }
    // Devices are packed: if only targets 0 and 2 yield one, they take slots 0 and 1. One device
    // at most per target keeps the index within the vector.
    if (device) adapter.devices[adapter.deviceCount++] = std::move(device);
  }
  return true;
}
