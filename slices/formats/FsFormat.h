#pragma once
// The F&S layer format as the layer-file class (MFsFile) and the stream functions (FsStream.h)
// write and read it.
//
// A file is a sequence of blocks, one per layer, nothing before or after them. A block is the
// tag (byte 6, "F&S2.1"), a count area (u16 records of the block, u16[11] records and u32[11]
// elements per record code), the box (four floats, millimetres), z (float, millimetres), 33
// reserved bytes, the records, and the end mark (byte 13, "F&S_EndOfFile"). A record is "XX",
// its code (byte), the u16 byte length of its data and the u16 element count n, then the data:
// codes 0 (inner contour) and 1 (outer contour), 2 and 3 (chains of segments) hold n points of
// two floats; code 4 holds n elements of 4 bytes; codes 5 to 7 hold n lines parallel to y
// (int16 x, y1, y2) and codes 8 to 10 n lines parallel to x (int16 x1, y, x2). A contour record
// repeats its first point at its end. Coordinates are F&S units of 1/40 mm, little-endian.
//
// Field widths set the limits the writers keep to: at most 65535 records per block and per
// code, contours of at most 8191 points with their closing one (their byte length is 16 bits),
// line coordinates within ±32767 units; a writer refuses what does not fit, never cuts it.
#include <cstdint>

#include "foundation/MString.h"
#include "slices/formats/LayerFileIO.h"

struct MPolyline;

inline constexpr char kFsTag[] = "F&S2.1";
inline constexpr int32_t kFsTagLength = 6;
inline constexpr char kFsEndMark[] = "F&S_EndOfFile";
inline constexpr int32_t kFsEndMarkLength = 13;
inline constexpr int32_t kFsCodes = 11;
// Bytes of a block before its records, and of its end mark.
inline constexpr int32_t kFsBlockHeaderBytes = 128;
inline constexpr int32_t kFsEndMarkBytes = 14;
inline constexpr int32_t kFsMaxContourPoints = 8191;
inline constexpr int32_t kFsMaxLineValue = 32767;
inline constexpr int32_t kFsMaxRecords = 65535;
// Values of a hatch node in one line record: 7500 lines.
inline constexpr int32_t kFsLineChunkValues = 30000;

inline constexpr uint8_t kFsInnerContour = 0;
inline constexpr uint8_t kFsOuterContour = 1;

// The record code of a hatch kind: 5, 6, 7 for kinds 36, 38, 37 (lines parallel to y), 8, 9,
// 10 for kinds 39, 41, 40 (lines parallel to x); -1 for any other kind.
int32_t FsCodeOfKind(int32_t kind);
// The hatch kind a record code is read as: 33, 34 for codes 2, 3, and the inverse of
// FsCodeOfKind for 5 to 10; 0 for the other codes.
int16_t FsKindOfCode(uint8_t code);
inline bool FsCodeIsLineAlongY(int32_t code) { return code >= 5 && code <= 7; }
inline bool FsCodeIsLineAlongX(int32_t code) { return code >= 8 && code <= 10; }

// What a block counts, kept up to date while its records are planned or written.
struct FsCounts {
  uint16_t records = 0;
  uint16_t perCode[kFsCodes] = {};
  uint32_t elements[kFsCodes] = {};

  // Counts one record of `code` with `n` elements → false, nothing counted, when the block or
  // the code would pass 65535 records.
  bool Add(int32_t code, uint32_t n);
};

// The tag, the count area, the box and z (all four and z already in millimetres) and the
// reserved bytes.
void WriteFsBlockStart(LayerFileWriter& out, const FsCounts& counts, const float box[4], float z);
// The 68 bytes of the count area.
void WriteFsCounts(LayerFileWriter& out, const FsCounts& counts);
void WriteFsEndMark(LayerFileWriter& out);
// "XX", the code, the byte length and n.
void WriteFsRecordHeader(LayerFileWriter& out, uint8_t code, uint32_t bytes, uint16_t n);

// The points a contour record of the polyline holds (with its closing point), its first point
// repeated unless it is the last already, turned as ContourWriteOrder turns a closed contour of
// the polyline's class, whatever its kind (an open polyline is written closed too); 0 for a
// polyline without points.
int32_t FsContourPoints(const MPolyline& polyline);
// The contour record of a polyline with points: code, n and the points × factor as floats.
void WriteFsContour(LayerFileWriter& out, const MPolyline& polyline, uint8_t code, float factor);

// What a block holds, handed over record by record while it is read.
class FsBlockSink {
 public:
  // A contour (codes 0, 1) or chain (2, 3) record: n points (x, y) in internal units.
  virtual bool Points(uint8_t code, const int32_t* xy, int32_t n) = 0;
  // A line record (5 to 10): n segments (x1, y1, x2, y2) in internal units.
  virtual bool Lines(uint8_t code, const int32_t* segments, int32_t n) = 0;

 protected:
  ~FsBlockSink() = default;
};

// Reads the block at the reader's position: its tag, header and records up to its end mark,
// each record handed to `sink` (records of code 4 and records without elements are passed
// over) → the block's height in `z`; false, with the reason, when the position holds no tag, a
// record does not start with "XX", has a code above 10 or is cut short, a value converted with
// `scale` (internal units per millimetre) lies out of range, the end mark is missing or
// damaged, the record count disagrees with the header's, or `sink` refuses.
bool ReadFsBlock(LayerFileReader& in, int32_t scale, FsBlockSink& sink, int32_t& z, MString& error);
