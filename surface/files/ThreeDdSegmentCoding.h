#pragma once
// The narrow-band coding of one slice of a 3DD volume file (imaging/M3ddFile.h) and the
// reconstruction of the full distance image from it.
//
// A slice's distance image holds signed distances to the object's outline in 1/100 pixel
// (100 = one pixel edge, 141 = one diagonal), positive inside, with 32000 where no distance is
// known. Only the band |distance| < 100 is stored; the reader rebuilds everything else.
//
// Coded slice, the part of a slice record after its position:
//   counts    one byte per row: the number of segments of that row (0 .. 255)
//   segments  row 0's segments, then row 1's, and so on; a segment is
//               A = (n << 4) | (first column >> 8)   n = 1 .. 15 values, the column's top bits
//               B = first column & 0xFF
//               n value bytes, the distances of columns first .. first + n - 1
//   checksum  u32 little-endian: the sum of all bytes A
// A value byte is the distance as a signed byte; 0x80 means distance 0 on the outside. The
// reader takes a pixel's side from the byte: inside from 0 to 127, outside otherwise.
//
// Zero distances: the writer stores a distance of 0 as the smallest magnitude of the pixel's
// own side (by its grey value), 1 inside and -1 outside, so that the reader puts the pixel on
// its side; it never writes 0 or 0x80. (Files of older writers hold both; they read as above.)
//
// Rows with more than 255 segments: when the band of a row needs more segments than a count
// byte holds, the row is coded in its densest form instead: each segment starts at the first
// band pixel not yet stored and reaches to the last band pixel among the 15 columns from there,
// the pixels between band pixels being stored as +99 inside and -99 outside (by their grey
// value). The band values and every pixel's side stay exact; only distances beyond one pixel
// inside such a row read as 99. The densest form needs at most ceil(columns / 15) segments,
// which always fits for rows of up to 3825 columns; a wider row that still needs more than 255
// keeps its first 255 segments and the rest of the row is left to the reconstruction.
#include <cstdint>

class MImage16;
class MImage32;

// Distance of a pixel whose distance is not known.
inline constexpr int32_t k3ddUnknownDistance = 32000;
// Pixels with |distance| below this are stored.
inline constexpr int32_t k3ddBandLimit = 100;
// The value byte of distance 0 on the outside.
inline constexpr uint8_t k3ddOutsideZero = 0x80;
// Values per segment, segments per row.
inline constexpr int32_t k3ddSegmentValues = 15;
inline constexpr int32_t k3ddRowSegments = 255;
// Columns a 12-bit first column can address.
inline constexpr uint16_t k3ddMaxColumns = 4096;
// The upper level that means "every grey value from the lower level up".
inline constexpr uint16_t k3ddSingleLevel = 0xFFFF;

// The pixel marks of the decoder.
inline constexpr uint8_t k3ddMarkOutside = 0;
inline constexpr uint8_t k3ddMarkInside = 1;
inline constexpr uint8_t k3ddMarkUnknown = 2;

// True when a grey value belongs to the object: grey >= low for high = 0xFFFF, otherwise
// low <= grey <= high.
bool ThreeDdIsInside(uint16_t grey, uint16_t low, uint16_t high);

// The most bytes the coded form of a rows x columns slice can take, counts and checksum
// included.
uint32_t ThreeDdCodeCapacity(uint16_t rows, uint16_t columns);
// The fewest bytes the coded form of a slice of `rows` rows takes: its counts and checksum.
uint32_t ThreeDdShortestCode(uint16_t rows);

// What EncodeThreeDdSlice did.
struct ThreeDdEncoding {
  uint32_t length = 0;     // bytes written
  uint32_t denseRows = 0;  // rows coded in the densest form
  uint32_t cutRows = 0;    // rows that kept only their first 255 segments
};

// Codes the distance image `distances` of a slice whose grey image is `grey` (the same rows and
// columns, at most 4096 columns), the object being the grey values inside low .. high, into
// `out`, which holds `capacity` bytes → true with `result` filled. False, nothing told, when
// either image has no pixels, the sizes differ, the columns exceed 4096 or the capacity is
// below ThreeDdCodeCapacity.
bool EncodeThreeDdSlice(const MImage32& distances, const MImage16& grey, uint16_t low,
                        uint16_t high, uint8_t* out, uint32_t capacity, ThreeDdEncoding& result);

// Results of DecodeThreeDdSlice.
enum class ThreeDdDecodeStatus {
  kDecoded,           // every segment read, the checksum agrees
  kShortRecord,       // the counts or segments run past the bytes given
  kColumnOutside,     // a segment reaches past the last column
  kChecksumMismatch,  // the stored checksum differs from the sum of the bytes A
};

// Reads the coded slice in bytes[0 .. length) of a rows x columns slice into `distances` and
// `marks` (rows x columns each, row-major): first 32000 and unknown everywhere, then each stored
// value b gives distance 0 and outside for 0x80, else the signed byte b, inside for b >= 0 and
// outside below. Every count, column and byte is checked against the bytes and the columns
// before use; bytes shorter than ThreeDdShortestCode give kShortRecord before the arrays are
// touched. On any status other than kDecoded both arrays hold what was decoded before the
// fault and must not be used as a slice.
ThreeDdDecodeStatus DecodeThreeDdSlice(const uint8_t* bytes, uint32_t length, uint16_t rows,
                                       uint16_t columns, int32_t* distances, uint8_t* marks);

// Completes a decoded slice into the full signed distance image:
//   1. every unknown mark takes the mark of the pixel before it in row-major order (before the
//      first pixel: outside);
//   2. `result` becomes a copy of `distances` with -32000 where they hold 32000;
//   3. ChamferDistance with steps (100, 141) on `distances` and (-100, -141) on `result`, both
//      in one walk (ChamferDistancePair);
//   4. every pixel marked inside takes the value of `distances`.
// `distances` (decoded, with pixels) serves as scratch, `marks` (its rows x columns) is changed
// by step 1, `result` is sized like `distances`, keeping its position tag. → false when
// `distances` has no pixels or `result` cannot be allocated.
bool CompleteThreeDdDistances(MImage32& distances, uint8_t* marks, MImage32& result);
