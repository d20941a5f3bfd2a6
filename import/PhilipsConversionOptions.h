#pragma once
// PhilipsConversionOptions: the answer of the "Philips Conversion Options" dialog, the medium
// the original images were stored on. Files copied from a tape keep an 8192-byte header, files
// from a disk a 1024-byte one, and nothing in the file tells which. The import keeps one for
// as long as its dialog is open, so the last choice is offered again.
#include <cstdint>

#include "import/MReaderPhilips.h"

class PhilipsConversionOptions {
 public:
  // Indices of the radio buttons.
  enum Medium : int { kTape = 0, kDisk = 1 };

  // The reader's header mode: 1 (1024 bytes) for a disk, 0 (8192 bytes) for a tape.
  uint32_t HeaderMode() const { return medium == kDisk ? 1 : 0; }
  void Apply(MReaderPhilips& reader) const { reader.SetHeaderMode(HeaderMode()); }

  int medium = kDisk;
};
