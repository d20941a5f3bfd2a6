#pragma once
// MFsFile: F&S layer files (FsFormat.h) through the layer-file interface, as support
// generation writes them and the input layer store scans and reads them.
//
// Writing: every WriteLayer call writes one whole block (tag, counts, box, height, records,
// end mark), so the file is complete between calls; Finish reverses the blocks (no header) and
// leaves the file open for update at its end. The F&S unit is fixed at 1/40 mm whatever the
// resolution of the slice parameters.
//
// Reading: Scan indexes the blocks (each must carry its tag and end with its end mark, and hold
// the records its header counts); ReadLayer reads one block after a seek to it.
#include <cstdint>

#include "foundation/MFileName.h"
#include "slices/formats/FsFormat.h"
#include "slices/formats/MSliceFile.h"

class MFsFile final : public MSliceFile {
 public:
  MFsFile();
  ~MFsFile() override;

  // OpenRead, OpenWrite and Close are MSliceFile's: the format adds nothing to them.
  // F&S has no file header: true while open.
  bool WriteHeader() override;
  bool ReadHeader() override;
  // One block: the tag and counts, the layer's own box (as it stands: callers update it) and
  // height in millimetres, a contour record for every polyline with points (code 1 for every
  // outer flag but 0, outer and unclassified contours counter-clockwise, inner ones clockwise,
  // the first point repeated at the end), the line records of the hatch nodes of kinds 39, 41,
  // 40 (codes 8, 9, 10, coordinates truncated) and then of kinds 36, 38, 37 (codes 5, 6, 7,
  // rounded), in chunks of 7500 lines; nodes of other kinds are not written. `first` has no
  // effect. False, nothing written, for a file not open for writing, a block without its start
  // (`startRecord` false), a contour of more than 8191 points, a line coordinate beyond ±32767
  // units or more than 65535 records in the block or of one code; false when a write fell
  // short.
  bool WriteLayer(const MSliceLayer& layer, bool first, bool startRecord) override;
  // The block at the current position: its height; each contour record as a closed polyline
  // (outer flag 1 for code 1, 0 for code 0, its orientation byte from its points, type code 32
  // or 31, the closing point kept) pushed at the head, so polylines stand in the reverse of the
  // file's order; chain and line records as hatch nodes (kinds 33, 34, 36 to 41) in file order;
  // then UpdateBox. `loadHatches` has no effect. False as ReadFsBlock says; the layer then
  // keeps only what it held.
  bool ReadLayer(MSliceLayer& layer, bool loadHatches) override;
  // Moves to the end of the file; true.
  bool WriteEnd() override;
  bool ReadEnd() override;
  // The finish protocol of MSliceFile without a header; the file is then open for update at
  // its end.
  bool Finish() override;
  // Indexes every block with the progress step "Scanning file %s" → false, with a warning
  // naming the reason, for a file without a block, anything but a block where one must start,
  // and every failure of ReadFsBlock; the records made so far stay in the list.
  bool Scan(ZeroQuad& box, MSortedList& list, uint16_t fileIndex) override;

  // The counts of the last block written.
  const FsCounts& Counts() const { return counts_; }

 protected:
  bool WriteFinishedHeader(MBinaryFile& target) override;

 private:
  FsCounts counts_;
};
