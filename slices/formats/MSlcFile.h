#pragma once
// MSlcFile: SLC layer files (SlcFormat.h) through the layer-file interface, as support
// generation writes them and the input layer store scans and reads them.
//
// Writing: the work file holds only layer records (WriteHeader writes nothing); Finish turns
// them into the reverse order of writing (so layers written from the top down end up bottom-up)
// and leaves the file open at its end; WriteEnd appends the end record one top-layer thickness
// above the highest layer; Close writes the finished file, the header text with the extents of
// everything written, the reserved block and the sampling table in front of the records,
// through a replacing file at the work file's name. Every failure leaves the work file as it
// was.
//
// Coordinates are written as v / scale (10000 internal units per millimetre; 254000 in an inch
// file), read back as round(v * scale).
#include <cstdint>

#include "foundation/MArray.h"
#include "foundation/MFileName.h"
#include "slices/formats/MSliceFile.h"

class MSlcFile final : public MSliceFile {
 public:
  MSlcFile();
  ~MSlcFile() override;

  // Keeps the name, sets the writing flag and opens the work file for reading and writing,
  // created or emptied; the extents and heights start empty.
  bool OpenWrite(const MFileName& name) override;
  // Reading: closes the file. Writing: writes the finished file (see the top), then closes →
  // false, the work file as it was (and closed), when the sampling table would need more than
  // 255 entries or the finished file cannot be written. False when the file was not open.
  bool Close() override;
  // Writes nothing: the header comes with Close. True while open for writing.
  bool WriteHeader() override;
  // Reads the header from byte 0: the bytes 0D 0A 1A and a space after the header text, the
  // unit from the word after "-UNIT" ("INCH" in any case: inches, scale 254000; any other word
  // or none: millimetres, 10000) → true, the file at the sampling table's count byte.
  bool ReadHeader() override;
  // One layer record: the height (when `startRecord`), then a boundary for every polyline with
  // points (closed ones, every kind but open, repeating their first vertex; outer contours, and
  // unclassified ones, counter-clockwise, inner ones clockwise) and one for every whole group of
  // four hatch values. The extents grow by the points written; `first` has no effect. False,
  // nothing written, for a file not open for writing; false when a write fell short.
  bool WriteLayer(const MSliceLayer& layer, bool first, bool startRecord) override;
  // The record at the current position: its height, and its boundaries as segments between
  // consecutive vertices joined into closed contours (runs that come back to their start) and
  // hatch nodes of kind 0; boundaries of fewer than 2 vertices give no segment. False for the
  // end record or a record that is cut short or out of range.
  bool ReadLayer(MSliceLayer& layer, bool loadHatches) override;
  // The end record at the current position: the end height, z[n-1] + (z[n-1] - z[n-2]) of the
  // heights in file order, z[0] + the layer thickness for one layer, 0 for none, which the
  // extents' maximum then includes (once a layer was written).
  bool WriteEnd() override;
  // True while open.
  bool ReadEnd() override;
  // The finish protocol of MSliceFile without a header; the file is then open for update at
  // its end and the heights follow the new order.
  bool Finish() override;
  // Reads the header, the sampling table and every record up to the end record, with the
  // progress step "Scanning file %s" → false, with a warning naming the reason, for a header
  // that ReadHeader refuses, a record that is cut short or out of range, and a file that ends
  // before its end record; the records made so far stay in the list.
  bool Scan(ZeroQuad& box, MSortedList& list, uint16_t fileIndex) override;

  // minX, minY, minZ, maxX, maxY, maxZ of everything written (internal units).
  const int32_t* Extents() const { return extents_; }
  const MArray<int32_t>& Heights() const { return heights_; }

 protected:
  bool WriteFinishedHeader(MBinaryFile& target) override;

 private:
  bool WriteClosedFile();

  int32_t extents_[6] = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN};
  MArray<int32_t> heights_;
};
