#pragma once
// MSliFile: SLI layer files (SliFormat.h) through the layer-file interface, as support
// generation writes them and the input layer store scans and reads them.
//
// Writing: WriteLayer writes a layer's start record, then its contours (one record run per
// polyline, every polyline as a closed run of segments, closed contours turned as the formats
// want them) and its hatch nodes in records of at most 60000 values, the contours first or
// last. Heights and coordinates are file units of the slice parameters' resolution; a value
// outside 0..65535 refuses the layer, and so does a hatch kind without a vector type (with the
// warning "Writing non-existing vector"): nothing of a refused layer is written. Finish writes
// the finished file (the header with "-MM ", then the layers reversed) and leaves it open for
// update at byte 0.
//
// Reading: ReadHeader needs the marker and "-RES" (1 to 65535); "-HX", "-HY" and "-ZS" are
// taken when present, each value the exact length of its file units. Heights and coordinates
// read back as round(v * 10000 / R) in both Scan and ReadLayer.
#include <cstdint>

#include "foundation/MFileName.h"
#include "slices/formats/MSliceFile.h"

class MSliFile final : public MSliceFile {
 public:
  MSliFile();
  ~MSliFile() override;

  // Keeps the name and opens the file for reading.
  bool OpenRead(const MFileName& name) override;
  // Keeps the name and opens the work file for reading and writing, created or emptied.
  bool OpenWrite(const MFileName& name) override;
  // Closes the file and forgets the layer positions → false when it was not open or the close
  // failed. Nothing is rewritten.
  bool Close() override;
  // The header and marker at the current position ("-MM " when the millimetre flag is set).
  bool WriteHeader() override;
  // Reads the header from byte 0: the marker, "-RES" (1 to 65535), and "-HX", "-HY", "-ZS" when
  // they are there → true, the file right after the marker and the parameters holding the
  // values; false, the parameters unchanged, without the marker or "-RES", for a resolution
  // outside 1..65535 or a keyword whose value is no integer or gives no int32 length.
  bool ReadHeader() override;
  // `contoursFirst` writes the contours before the hatches, otherwise after them;
  // `startRecord` writes the layer start. False, nothing written, for a file not open for
  // writing or finished, a resolution of 0, a value outside 16 bits or an unknown hatch kind;
  // false when a write fell short.
  bool WriteLayer(const MSliceLayer& layer, bool contoursFirst, bool startRecord) override;
  // The layer whose start record stands at the current position: its height, its contours
  // (the segments of every type-1 record of the layer joined: runs that close become closed
  // contours, classified and oriented; other runs become hatch nodes of kind 1) and, when
  // `loadHatches`, one hatch node per hatch record in file order. A layer that ends right
  // after its start record is empty. The file is left on the next layer's start record (or at
  // its end). False for no start record, an invalid vector type or a record cut short.
  bool ReadLayer(MSliceLayer& layer, bool loadHatches) override;
  // SLI has no trailer: true while the file is open.
  bool WriteEnd() override;
  bool ReadEnd() override;
  // The finish protocol of MSliceFile with the header ("-MM " always); the finished file is
  // then open for update at byte 0. No layer can be written after it.
  bool Finish() override;
  // The layers' heights, positions and boxes with the progress step "Scanning file %s". A
  // header that ReadHeader refuses, or a vector record before the first layer start, shows
  // "Error scanning header"; an invalid vector type or a record cut short shows "Unknown
  // vector type". Both return false; the records made so far stay in the list.
  bool Scan(ZeroQuad& box, MSortedList& list, uint16_t fileIndex) override;


 protected:
  bool WriteFinishedHeader(MBinaryFile& target) override;

 private:
  bool WriteHeaderTo(MBinaryFile& target, bool millimetres);

  bool finished_ = false;
};
