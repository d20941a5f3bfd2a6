#pragma once
// MCliFile: CLI layer files (CliFormat.h) through the layer-file interface, as support
// generation writes them and the input layer store scans and reads them.
//
// Writing: the header (WriteHeader) carries the layer count and the dimension box of what was
// written so far; WriteLayer writes a layer's start record as 127 (real z), every polyline as
// 130 (closed contours oriented as the format wants them, whatever order their points came in),
// every group of four hatch values as 131 (hatch nodes of kind 24) or 129 (any other kind), each
// falling back to its long form 132 or 130 when a value does not fit 16 bits. Every layer start
// counts as a layer of the header; the millionth is refused, since the count has six digits.
// The flip-Y flag of the slice parameters is ignored: flipping only the hatches would move
// them away from their contours.
//
// The resolution comes from the slice parameters; one the header cannot state exactly
// (CliResolutionIsExact) makes every write fail.
//
// Reading: ReadHeader checks the header line by line and takes the resolution round(1 / u) of
// "$$UNITS/u" (1 to 65535, else refused), the version, and the layer count and dimension box
// when present. Only version 200 has layers.
#include <cstdint>

#include "foundation/MFileName.h"
#include "slices/formats/MSliceFile.h"

class MCliFile final : public MSliceFile {
 public:
  static constexpr int32_t kVersion = 200;

  MCliFile();
  ~MCliFile() override;

  // Keeps the name and opens the file for reading.
  bool OpenRead(const MFileName& name) override;
  // Keeps the name and opens the work file for reading and writing, created or emptied.
  bool OpenWrite(const MFileName& name) override;
  // A file open for update whose header stands at byte 0 gets that header again with a fresh
  // date and the current count and box; then the file is closed and the layer positions are
  // forgotten → false when the rewrite or the close failed or the file was not open.
  bool Close() override;
  // The header with the current count and dimension box at the current position.
  bool WriteHeader() override;
  // Reads and checks the header from byte 0; leaves the file right after "$$HEADEREND". On
  // failure nothing of the object changes.
  bool ReadHeader() override;
  // `first` has no effect; `startRecord` writes the layer start (127). False, nothing written,
  // for a file not open for writing or finished, a version other than 200, a resolution the
  // header cannot state, or layer 1 000 000; false when a write fell short.
  bool WriteLayer(const MSliceLayer& layer, bool first, bool startRecord) override;
  // The layer at the current position (CliFormat.h, ReadCliLayerRecords): polylines in the
  // reverse order of the file, hatch nodes in file order, then UpdateBox. The file is left on
  // the next layer's start record (or at its end).
  bool ReadLayer(MSliceLayer& layer, bool loadHatches) override;
  // CLI has no trailer: true while the file is open.
  bool WriteEnd() override;
  bool ReadEnd() override;
  // The finish protocol of MSliceFile with the CLI header (the current count and box); the
  // finished file is then open for update at byte 0. No layer can be written after it.
  bool Finish() override;
  // The layers' heights, positions and boxes (from their polylines; hatches do not count),
  // with the progress step "Scanning file %s". A header that does not match shows "Missing
  // information"; a record before the first layer start, an unknown command, a record cut
  // short or out of range shows "Error in scanning file". Both return false; the records made
  // so far stay in the list and `box` holds the layers scanned so far.
  bool Scan(ZeroQuad& box, MSortedList& list, uint16_t fileIndex) override;

  int32_t Version() const { return version_; }
  int32_t LayerCount() const { return layerCount_; }
  // x min, y min, z min, x max, y max, z max in internal units; minima INT32_MAX and maxima
  // INT32_MIN while nothing was written.
  const int32_t* Dimension() const { return dimension_; }

 protected:
  bool WriteFinishedHeader(MBinaryFile& target) override;

 private:
  bool WriteHeaderTo(MBinaryFile& target);

  int32_t version_ = kVersion;
  int32_t layerCount_ = 0;
  int32_t dimension_[6] = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN};
  bool headerAtStart_ = false;  // a header stands at byte 0 of the file open for update
  bool finished_ = false;
};
