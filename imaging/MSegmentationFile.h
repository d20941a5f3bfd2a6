#pragma once
// MSegmentationFile: the segmentation file of old projects, a typed-header file of the type
// "QUORVANDEEL_SEGMENTATION", version 2.1, end marker "HEADER_END", with eight own fields
// (Field). It is only read (ReadSegmentationFile, imaging/MaskStorage.h).
//
// Body, from HEADER_SIZE on, in the byte order SWAP_TYPE names (MByteOrder code): for each
// slice z = 0 .. Z_SIZE - 1 first the slice's Y_SIZE row records of 8 bytes (u16 cursor, not
// used; u16 run count n; u32 marker, not 0 when the row has runs), then, for each row of the
// slice in order whose marker is not 0, its n runs (i16 first, i16 last, u32 bits).
#include <cstdint>

#include "foundation/MHeaderFile.h"

class MSegmentationFile : public MHeaderFile {
 public:
  // The own fields, by index.
  enum Field : uint16_t {
    kXSize = 0,         // ushort: columns
    kYSize = 1,         // ushort: rows per slice
    kZSize = 2,         // ushort: slices
    kXOrigin = 3,       // short
    kYOrigin = 4,       // short
    kZOrigin = 5,       // short
    kRecalculated = 6,  // ushort: 1 sets the recalculated flag, any other value clears it
    kSwapType = 7,      // ubyte: byte-order code of the body
  };
  static constexpr int32_t kFieldCount = 8;
  static constexpr float kVersion = 2.1f;
  static constexpr const char* kFileType = "QUORVANDEEL_SEGMENTATION";
  static constexpr const char* kEndMarker = "HEADER_END";
  // Files of this VERSION or lower are not read.
  static constexpr float kNewerThanVersion = 2.09f;
  // Bytes of one row record and of one run in the body.
  static constexpr uint32_t kRowRecordSize = 8;
  static constexpr uint32_t kRunSize = 8;

  // A closed file with every field unset.
  MSegmentationFile();
};
