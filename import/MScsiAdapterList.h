#pragma once
// MScsiAdapterList: the host adapters of the SCSI layer, each with the devices found on it. The
// list holds one use of the access layer for its whole life; Scan asks every adapter for its
// targets and makes one device object per device that answers the inquiry.
#include <cstdint>
#include <memory>
#include <vector>

#include "import/MAspiLayer.h"
#include "import/MScsiDevice.h"

class MScsiAdapterList : public MAspiLayer {
 public:
  struct Adapter {
    uint8_t number = 0;
    char managerId[17] = {};
    char adapterId[17] = {};
    uint8_t deviceCount = 0;
    uint8_t targetCount = 0;
    // One slot per target; the devices fill the first deviceCount slots in target order.
    std::vector<std::unique_ptr<MScsiDevice>> devices;
  };

  // One record per adapter the layer reports (none when it is unavailable).
  MScsiAdapterList();
  ~MScsiAdapterList();

  // ScanAdapter for every adapter in order → false at the first whose inquiry fails (the
  // devices found so far stay).
  bool Scan();
  // The adapter inquiry, then an inquiry of LUN 0 of every target: type 0 not removable makes
  // an MScsiFixedDisk; 0 removable becomes type 7 and an MScsiDiskDevice; 1 an MScsiTapeDevice
  // (then READ BLOCK LIMITS); 4 and 7 an MScsiDiskDevice (then START STOP, start) → false when
  // the adapter inquiry does not complete.
  bool ScanAdapter(Adapter& adapter);

  uint8_t GetCount() const { return uint8_t(adapters_.size()); }
  Adapter& GetAt(uint8_t index) { return adapters_[index]; }

 private:
  std::vector<Adapter> adapters_;
};
