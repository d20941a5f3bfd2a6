#pragma once
// MSslFile: SSL layer files (SslFormat.h) through the layer-file interface, as support
// generation writes them and the input layer store scans and reads them.
//
// Writing: WriteHeader writes a header that Finish later replaces; WriteLayer appends a layer;
// Finish writes the finished file (one header naming the file, then the layers in reverse
// order of writing) and leaves it open for update at its end, where WriteEnd appends "END".
// Values are written in millimetres (or inches when the scale is 254000).
//
// Reading: ReadHeader finds "SLICES()" and the unit of "UNITS(...)" (INCH in any case: inches;
// any other word: millimetres; none: inches); Scan records each layer at the position of its
// own "Z"; ReadLayer reads one layer after a seek to it.
#include <cstdint>

#include "foundation/MFileName.h"
#include "slices/formats/MSliceFile.h"

class MSslFile final : public MSliceFile {
 public:
  MSslFile();
  ~MSslFile() override;

  // OpenRead, OpenWrite and Close are MSliceFile's: the format adds nothing to them.
  // The four header lines at the current position.
  bool WriteHeader() override;
  // Finds "SLICES()" (without case) from byte 0, takes the unit from a "UNITS(" before it and
  // leaves the file on the first layer's "Z" (after the last ")" that follows "SLICES()"
  // within a 65535-byte search each; at that point when no "Z" follows) → false without
  // "SLICES()".
  bool ReadHeader() override;
  // The layer's height line (when `startRecord`), its polylines with points ended by "C", its
  // hatch nodes of at least one segment as runs ended by "O"; `first` has no effect. False,
  // nothing written, for a file not open for writing; false when a write fell short.
  bool WriteLayer(const MSliceLayer& layer, bool first, bool startRecord) override;
  // The layer at the current position ("Z", its height and thickness): each "C" run becomes a
  // closed polyline pushed at the head (so the contours stand in the reverse of the file's
  // order), each "O" run of at least two points a hatch node of kind 0 of its segments; a run
  // of an odd number of words loses its last. Reading ends before the next "Z" or "END", or at
  // the end of the file. `loadHatches` has no effect. False when the first word is not "Z" or
  // a number is no number or out of range.
  bool ReadLayer(MSliceLayer& layer, bool loadHatches) override;
  // "END" and a line feed.
  bool WriteEnd() override;
  // True when "END\n" (without case) follows in the rest of the file.
  bool ReadEnd() override;
  // The finish protocol of MSliceFile with the header naming this file; the file is then open
  // for update at its end.
  bool Finish() override;
  // The layers' heights, positions (the offset of each "Z") and boxes, with the progress step
  // "Scanning file %s" → true only once "END" was read. False, with a warning naming the
  // reason, for a header that ReadHeader refuses, a number before the first "Z", a word that
  // is no number where one belongs, a value out of range and a file that ends before "END";
  // the records made so far stay in the list.
  bool Scan(ZeroQuad& box, MSortedList& list, uint16_t fileIndex) override;


 protected:
  bool WriteFinishedHeader(MBinaryFile& target) override;

 private:
};
