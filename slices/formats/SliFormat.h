#pragma once
// The SLI layer format as the layer-file class (MSliFile), the conversion engine's writers
// (SliStream.h) and the table writers (SliTableStream.h) write and read it.
//
// A file is a header text of keywords and values ("!SLICE= -VER 3.822 -TF dummy.stl ...
// -RES 200 ... -ZS 50 ... -HX 60 -HY 60 ... -MM -SLA 250"), the bytes 0D 0A 1A, the marker
// 01 02 01 02 03 04 7F, then the layers: a start record (byte 0, the height u16) and vector
// records (a type byte, a u16 count and that many u16 values), little-endian. Contours (type 1)
// are line segments of four values x1, y1, x2, y2; hatch records carry a hatch node's values
// as pairs x, y. Values are file units of 1/R mm, R the header's "-RES", converted with the
// exact helpers of SliceUnits.h; a value that does not fit 16 bits is refused, never cut.
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/MString.h"
#include "slices/formats/LayerFileIO.h"

class MSliceParams;
struct MHatch;
struct MHatchList;
struct MPolylineList;

inline constexpr char kSliMarker[] = "\x01\x02\x01\x02\x03\x04\x7F";
inline constexpr int32_t kSliMarkerLength = 7;
inline constexpr uint8_t kSliLayerStart = 0;
inline constexpr uint8_t kSliContourType = 1;
// A contour record is cut once it holds more than this many values (so at most 60004).
inline constexpr int32_t kSliContourCut = 60000;
// Segments in a full contour record.
inline constexpr int32_t kSliSegmentsPerRecord = kSliContourCut / 4 + 1;
// Values in a full hatch record.
inline constexpr int32_t kSliHatchRecordValues = 60000;

// The vector type that carries a hatch node of `kind`: 1 for kinds 1 and 21 to 23, 2 to 14 for
// kinds 2 to 11 (2 → 2, 3 → 12, 4 → 14, 5 → 9, 6 → 11, 7 → 3, 8 → 5, 9 → 6, 10 → 7, 11 → 8);
// 0 for any other kind.
uint8_t SliVectorTypeOfKind(int32_t kind);
// The hatch kind a record of vector type `type` is read as (the inverse, type 1 giving 1); 0
// for a type that does not exist (0, 4, 10, 13, 15 and above).
int16_t SliKindOfVectorType(uint8_t type);
// The text of the warning for a hatch kind without a vector type.
inline constexpr const char* kSliUnknownKindText = "Writing non-existing vector";

// The header text and marker: the resolution R, and the layer thickness and the hatch spacings
// in file units written in full ("-MM " when `millimetres`) → false, with the reason, for a
// resolution of 0.
bool FormatSliHeader(const MSliceParams& params, bool millimetres, std::string& text,
                     MString& error);

// Reads the integer after a keyword's end (FindHeaderKeyword, blanks skipped) → false when the
// keyword was not found (-1) or no integer follows within the header.
bool ReadSliKeywordValue(const char* header, int64_t length, int64_t keywordEnd, int64_t& value);
// A length of `v` file units in internal units → false when it does not fit int32.
bool SliLengthFromFile(int64_t v, uint16_t resolution, int32_t& internal);

// True when every one of the n values (internal units) fits 16 bits of file units.
bool SliValuesFit(const int32_t* values, int32_t n, uint16_t resolution);
// Checks that every value the records of these lists would hold fits 16 bits at `resolution`,
// and that every hatch kind has a vector type → false, with the reason in `error` (beginning
// with `where`, "The layer at z = ... mm" say); `unknownKind` is set for a hatch kind without
// a vector type.
bool CheckSliValues(const MPolylineList& polylines, const MHatchList& hatches, uint16_t resolution,
                    const char* where, MString& error, bool* unknownKind = nullptr);

// Writes SLI records through a block writer; every value must have been checked first
// (CheckSliValues or FitsU16).
class SliRecordWriter {
 public:
  enum class ContourCuts {
    kPerPolyline,  // each polyline starts its own record (the class)
    kAcrossLayer,  // one record for the whole layer, cut only when full (the engine)
  };
  enum class HatchCuts {
    kAlways,      // every node in records of at most 60000 values (the class)
    kLargeNodes,  // nodes of 65536 values or more only (the engine)
  };

  SliRecordWriter(LayerFileWriter& out, uint16_t resolution) : out_(out), resolution_(resolution) {}

  void LayerStart(int32_t z);
  // Every polyline as the closed run of its segments, closed contours turned as the formats
  // want them (ContourWriteOrder), in records cut after 15001 segments; a record of count 0
  // ends a run that filled its last record exactly, and stands for a layer (kAcrossLayer) or
  // polyline (kPerPolyline) without segments.
  void Contours(const MPolylineList& polylines, ContourCuts cuts);
  // The node's values in records of vector type `type` (nothing for a node without values
  // when cut always).
  void HatchNode(const MHatch& hatch, uint8_t type, HatchCuts cuts);
  // One record of `n` values already in file units.
  void Record(uint8_t type, const uint16_t* values, int32_t n);

 private:
  uint16_t File(int32_t v) const;

  LayerFileWriter& out_;
  uint16_t resolution_;
};

// FindSliHeaderEnd: reads the stream from its start byte by byte until the bytes 01 02 03 04 7F
// (the marker's tail) have come in a row → true, the stream right after them; false at the end
// of the stream.
bool FindSliHeaderEnd(FILE* stream);
