#pragma once
// MScsiAdapterEntry: the root of the medium side of the import tree ("SCSI Adapter"). It owns
// the list of SCSI host adapters and their devices, scanned when the node is made, and on
// expanding puts one volume under itself for every tape drive and optical drive: the first
// vendor medium family whose Identify recognises the medium, else a plain MMediumVolume labelled
// "<vendor> : No medium" or "<vendor> : Unknown medium".
//
// The families are tried by peripheral type, each candidate constructed on the device and kept
// when its Identify succeeds (deleted at once otherwise):
//   type 1 (tape)               GE tape;
//   type 4 (write-once optical) Siemens, GE Advantage;
//   type 7 (optical memory)     Philips, Siemens, GE Advantage, GE YMS;
// devices of any other type get no volume. Every candidate sets the device's sector size to its
// family's; a plain volume sets it back to the device's block length, so that what reads a
// medium of no known family reads whole device blocks.
//
// The volumes refer to the devices of this node's list: they, and copies of them, are valid
// while the node lives. The node deletes its volumes before the list.
#include <memory>

#include "import/MScsiAdapterList.h"
#include "import/MTreeNode.h"

class MMediumVolume;

class MScsiAdapterEntry final : public MTreeNode {
 public:
  // Label "SCSI Adapter"; builds the adapter list and scans every adapter (every target, LUN 0).
  // An adapter whose inquiry fails ends the scan; the devices found before it stay.
  MScsiAdapterEntry();
  // The volumes go first, then the list with its devices.
  ~MScsiAdapterEntry() override;

  // With children already: true, nothing added. Otherwise one volume per tape, write-once and
  // optical device, adapters and devices in the list's order → true.
  bool Expand() override;

  MScsiAdapterList& GetAdapterList() { return adapters_; }

  // The volume for `device`: the first family whose Identify succeeds, else a plain volume
  // (whatever its Identify says); null for a device of another peripheral type.
  static std::unique_ptr<MMediumVolume> MakeVolume(MScsiDevice& device);

 private:
  MScsiAdapterList adapters_;
};
