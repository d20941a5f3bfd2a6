/*
 * Builds the volume nodes of the import tree from the scanned SCSI devices. The constructor scans
 * once; Expand later passes each found device to MakeVolume, which uses the peripheral type to
 * pick an ordered list of candidate makers. The volumes keep using devices owned by adapters_, so
 * they must go first.
 */
#include "import/MScsiAdapterEntry.h"

#include <vector>

#include "import/MGEAdvantageMedium.h"
#include "import/MGETapeMedium.h"
#include "import/MGEYmsMedium.h"
#include "import/MMediumEntry.h"
#include "import/MPhilipsMedium.h"
#include "import/MScsiDevice.h"
#include "import/MSiemensMedium.h"

namespace {

using MakeCandidate = std::unique_ptr<MMediumVolume> (*)(MScsiDevice*);

// Gives the volume classes one common function signature, so the ordered family tables can hold
// them as plain pointers.
template <class Volume>
std::unique_ptr<MMediumVolume> Make(MScsiDevice* device) {
  return std::make_unique<Volume>(device);
}

// The families tried on a drive of `peripheralType`, in order; null for a type that gets no
// volume.
const std::vector<MakeCandidate>* FamiliesOf(uint8_t peripheralType) {
  static const std::vector<MakeCandidate> tape = {Make<MGETapeVolume>};
  static const std::vector<MakeCandidate> worm = {Make<MSiemensVolume>, Make<MGEAdvantageVolume>};
  static const std::vector<MakeCandidate> optical = {Make<MPhilipsVolume>, Make<MSiemensVolume>,
                                                     Make<MGEAdvantageVolume>, Make<MGEYmsVolume>};
  switch (peripheralType) {
    case 1:
      return &tape;
    case 4:
      return &worm;
    case 7:
      return &optical;
    default:
      return nullptr;
  }
}

}  // namespace

MScsiAdapterEntry::MScsiAdapterEntry() {
  label = "SCSI Adapter";
  adapters_.Scan();
}

// Members are destroyed after this body and the base class after them, so children left to the
// base would outlive the devices they refer to.
MScsiAdapterEntry::~MScsiAdapterEntry() { DeleteChildren(); }

std::unique_ptr<MMediumVolume> MScsiAdapterEntry::MakeVolume(MScsiDevice& device) {
  const std::vector<MakeCandidate>* families = FamiliesOf(device.peripheralType);
  if (families == nullptr) return nullptr;
  for (MakeCandidate make : *families) {
    // A rejected candidate is destroyed at the end of its pass, before the next one is made on the
    // same device.
    std::unique_ptr<MMediumVolume> candidate = make(&device);
    if (candidate->Identify()) return candidate;
  }
  auto volume = std::make_unique<MMediumVolume>(&device);
  volume->Identify();
  // The candidates left their family's sector size behind.
  if (device.blockLength != 0) device.sectorSize = device.blockLength;
  return volume;
}

bool MScsiAdapterEntry::Expand() {
  if (GetChildCount() > 0) return true;
  for (uint8_t a = 0; a < adapters_.GetCount(); ++a) {
    MScsiAdapterList::Adapter& adapter = adapters_.GetAt(a);
    // Bounded by deviceCount, not the vector's size: slots beyond it are null and must not be
    // dereferenced.
    for (uint8_t i = 0; i < adapter.deviceCount; ++i) {
      std::unique_ptr<MMediumVolume> volume = MakeVolume(*adapter.devices[i]);
      if (volume) AddChild(std::move(volume));
    }
  }
  return true;
}
