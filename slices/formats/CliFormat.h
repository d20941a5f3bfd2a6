#pragma once
// The CLI layer format (the binary Common Layer Interface 2.0) as both the layer-file class
// (MCliFile) and the stream functions (CliStream.h) write and read it: the header text, the
// unit, and the command records of a layer.
//
// A file is the header, ASCII lines ended by a line feed from "$$HEADERSTART" to
// "$$HEADEREND" (no line feed after it), then binary commands: a u16 code and its operands,
// little-endian, reals IEEE single precision:
//   127 layer start, long:  z real
//   128 layer start, short: z u16
//   129 polyline, short:    id, dir, n u16; n points x, y u16
//   130 polyline, long:     id, dir, n int32; n points x, y real
//   131 hatches, short:     id, n u16; n hatches x1, y1, x2, y2 u16
//   132 hatches, long:      id, n int32; n hatches x1, y1, x2, y2 real
// dir: 0 a closed inner contour (clockwise seen from above), 1 a closed outer contour
// (counter-clockwise), 2 an open polyline. A closed contour repeats its first point as its
// last. Coordinates are file units of 1/R mm; R is the resolution the header's "$$UNITS/"
// gives as millimetres per file unit.
#include <cstdint>

#include "foundation/MString.h"
#include "slices/formats/LayerFileIO.h"
#include "slices/MSliceBox.h"

struct MPolyline;
struct MSliceLayer;

inline constexpr uint16_t kCliLayerStartLong = 127;
inline constexpr uint16_t kCliLayerStartShort = 128;
inline constexpr uint16_t kCliPolylineShort = 129;
inline constexpr uint16_t kCliPolylineLong = 130;
inline constexpr uint16_t kCliHatchesShort = 131;
inline constexpr uint16_t kCliHatchesLong = 132;

inline constexpr int32_t kCliDirInner = 0;
inline constexpr int32_t kCliDirOuter = 1;
inline constexpr int32_t kCliDirOpen = 2;

// Every number of the header has a fixed width, so the header is always this long and a
// provisional header can be overwritten in place by the final one.
inline constexpr int32_t kCliHeaderLength = 226;
// The largest layer count six digits hold.
inline constexpr int32_t kCliMaxLayerCount = 999999;

// The date of the header's "$$DATE/" line.
struct CliDate {
  int day = 1;    // 1 to 31
  int month = 1;  // 1 to 12
  int year = 0;   // the full year; the header takes it modulo 100
};
// The local date now.
CliDate CliToday();

// True when the header's units entry for `resolution` reads back as that resolution: every R
// from 1 to 1022 and a few larger ones (62500); 0 and most others above 1022 (10001 among
// them) would be read back as a neighbour, so a file in them would lie about its unit.
bool CliResolutionIsExact(uint32_t resolution);
// The resolution of a units entry u (millimetres per file unit): round(1 / u) → false when it
// is not 1 to 65535 (u of 0, negative, not a number, or a unit of a centimetre or more).
bool CliResolutionFromUnit(double unit, uint16_t& resolution);

// The units value 1 / R (single precision) as "%f" writes it, without the locale: "0.005000"
// at R = 200.
void FormatCliUnit(uint32_t resolution, char (&text)[32]);

// The header: units 1 / R (single precision), version 200, label "1,part1", the date, the
// dimension box (x min, y min, z min, x max, y max, z max in internal units, written in mm)
// and the layer count, exactly kCliHeaderLength characters and a terminator. → false, with
// the reason in `error`, for a resolution that CliResolutionIsExact refuses or a count outside
// 0..kCliMaxLayerCount. No locale changes a character.
bool FormatCliHeader(char (&text)[kCliHeaderLength + 1], uint32_t resolution, int32_t layerCount,
                     const int32_t box[6], const CliDate& date, MString& error);

// The leading number of a header value as the C library's atof reads it (blanks, a sign,
// digits, a fraction, an exponent; the rest ignored) → false when there is none or it lies
// beyond the range of a double.
bool ParseCliReal(const char* text, double& value);
// The same for atol: the leading integer, 0 when there is none or it does not fit int32.
int32_t ParseCliInteger(const char* text);

// How file values and internal units convert at a resolution: integers through the exact
// helpers of SliceUnits.h, reals with the factor scale / R in single precision.
struct CliUnits {
  explicit CliUnits(uint16_t resolution, int32_t scale = 10000);

  int64_t ToFile(int32_t v) const;
  int32_t FromShort(uint16_t v) const;
  float ToReal(int32_t v) const { return float(double(v) / double(factor)); }
  // round(r * factor) → false for a value that is not a number or lies outside int32.
  bool FromReal(float r, int32_t& v) const;

  uint16_t resolution;
  float factor;  // internal units per file unit
};

// Writes CLI records through a block writer.
class CliRecordWriter {
 public:
  enum class Form {
    kShortWhereItFits,  // 128, 129, 131 unless a value, the count or the height does not fit
    kLong,              // 127, 130, 132
  };

  CliRecordWriter(LayerFileWriter& out, const CliUnits& units) : out_(out), units_(units) {}

  void LayerStartLong(float z);
  void LayerStartShort(uint16_t z);
  // A polyline: closed with dir 0 (outer flag 0) or 1 (any other flag), its points turned so
  // that an inner contour runs clockwise and an outer one counter-clockwise (seen from above,
  // y up), its first point repeated at the end unless it is already; open with dir 2 and its
  // points as stored. A closed polyline without points writes nothing. Points written extend
  // `extent` when given.
  void Polyline(const MPolyline& polyline, bool closed, int32_t id, Form form, MSliceBox* extent);
  // One segment (x1, y1, x2, y2 in internal units) as a polyline record (129, dir 2, n 2) or a
  // hatches record (131, n 1), or their long forms (130, 132); extends `extent` when given.
  void SegmentFromInternal(uint16_t shortCode, int32_t id, const int32_t v[4], Form form,
                           MSliceBox* extent);
  // One segment given in file units: the short form of `shortCode` (129 or 131) when all four
  // fit 0..65535, otherwise its long form with the same values as reals.
  void SegmentInFileUnits(uint16_t shortCode, int32_t id, const int64_t f[4]);

 private:
  void SegmentShort(uint16_t shortCode, int32_t id, const int64_t f[4]);
  void SegmentLongHeader(uint16_t shortCode, int32_t id);

  LayerFileWriter& out_;
  const CliUnits& units_;
};

// One command as read, with its fixed operands.
struct CliRecord {
  int64_t position = 0;  // of the command word
  uint16_t code = 0;
  int32_t id = 0;
  int32_t dir = 0;  // 129, 130
  int32_t n = 0;    // 129 to 132: points or hatches that follow, checked against the bytes left
  int32_t z = 0;    // 127, 128: the height in internal units
};

enum class CliReadResult { kRecord, kEnd, kFailed };

// Reads the next command word and its fixed operands. kEnd exactly at the end of the file;
// kFailed, with the reason in `error`, for an unknown code, a record cut short, a negative
// count, a count whose items lie beyond the end of the file or a height outside int32.
CliReadResult ReadCliRecord(LayerFileReader& in, const CliUnits& units, CliRecord& record,
                            MString& error);
// Bytes of one item of a record: a point of 129 (4) or 130 (8), a hatch of 131 (8) or 132 (16).
int32_t CliItemSize(uint16_t code);
// Reads one point of a 129 or 130 record in internal units → false, with the reason, when it
// is cut short or a real lies outside int32.
bool ReadCliPoint(LayerFileReader& in, const CliUnits& units, uint16_t code, int32_t& x, int32_t& y,
                  MString& error);

struct CliLayerOptions {
  bool loadHatches = true;         // 131 and 132 become nodes; otherwise they are passed over
  bool hatchesInFileOrder = true;  // hatch nodes follow the file; otherwise they are reversed
};

// Reads one layer at the reader's position: its start record, then every record up to the
// next layer start (left unread) or the end of the file → true. Polylines come in front of the
// layer's own in the reverse order of the file: 129/130 with dir 0 or 1 as closed contours
// (dir 0: outer flag 0, orientation 1, type code 21; dir 1: 1, 0, 22) keeping their closing
// point, dir 2 as a hatch node of kind 23 of the n - 1 segments between consecutive points,
// any other dir passed over. 131/132 become hatch nodes of kind 24. Boxes are not updated.
// False, with the reason in `error`, when the position holds no layer start or a record is
// unknown, cut short or out of range; the layer then holds the records read whole before.
bool ReadCliLayerRecords(LayerFileReader& in, const CliUnits& units, const CliLayerOptions& options,
                         MSliceLayer& layer, MString& error);
