#pragma once
// The SLC layer format as the layer-file class (MSlcFile) and the stream functions
// (SlcStream.h) write and read it.
//
// A file is a header text of blank-separated keywords ("-SLCVER 2.0 -UNIT MM -TYPE WEB
// -PACKAGE ... -EXTENTS minX,maxX minY,maxY minZ,maxZ "), the bytes 0D 0A 1A, a reserved block
// of 256 bytes (spaces), the sampling table (an unsigned count byte, then per entry four floats:
// the height where a layer thickness starts, the thickness, 0, 0), the layer records and an
// end record. A layer record is the float height and an int32 boundary count, then per
// boundary an int32 vertex count, an int32 gap count (0) and the vertices as float pairs x, y;
// the end record is the float end height and the count -1. Floats are millimetres (or inches,
// "-UNIT INCH"), little-endian IEEE single precision.
//
// A closed contour is a boundary whose last vertex repeats its first, written counter-clockwise
// for an outer contour and clockwise for an inner one (ContourWriteOrder); an open polyline is
// a boundary without that repetition, and a hatch segment a boundary of two vertices.
#include <cstdint>
#include <memory>

#include "foundation/MString.h"
#include "slices/formats/ContourWriteOrder.h"
#include "slices/formats/LayerFileIO.h"

struct MHatchList;
struct MPolylineList;

inline constexpr char kSlcTerminator[] = "\r\n\x1A";
inline constexpr int32_t kSlcReservedBytes = 256;
inline constexpr int32_t kSlcSamplingEntryBytes = 16;
// The largest number of sampling entries the count byte holds.
inline constexpr int32_t kSlcMaxSamplingEntries = 255;
inline constexpr int32_t kSlcEndCount = -1;
// The hatch kind the older reader gives a boundary that does not close.
inline constexpr int16_t kSlcOpenBoundaryKind = 52;
// Characters of a header word that are looked at.
inline constexpr int32_t kSlcMaxWord = 79;

// One entry of the sampling table, in internal units.
struct SlcSamplingEntry {
  int32_t height;
  int32_t thickness;
};

// The entries of layers at `heights` (file order): one wherever the distance to the next
// height differs from the one before, starting at the lowest; for fewer than two heights the
// single entry (heights[0], or 0 without a layer, with `thickness`) → the number of entries,
// or -1 when more than kSlcMaxSamplingEntries would be needed.
int32_t SlcSamplingEntries(const int32_t* heights, int32_t n, int32_t thickness,
                           SlcSamplingEntry (&entries)[kSlcMaxSamplingEntries]);

// The terminator and the reserved block (spaces) after a header text.
void WriteSlcReservedBlock(LayerFileWriter& out);
// The sampling table of `count` entries, each value divided by `scale`.
void WriteSlcSamplingEntries(LayerFileWriter& out, const SlcSamplingEntry* entries, int32_t count,
                             double scale);

// The word after the first "-UNIT" of the header text (compared without case), at most
// kSlcMaxWord characters → true when it is "INCH" in any case.
bool SlcHeaderIsInInches(const char* header, int64_t length);
// The word after the first "-TYPE" or "-type" of the header text, at most kSlcMaxWord
// characters; empty when there is none.
MString SlcHeaderType(const char* header, int64_t length);

// How file floats become internal units.
enum class SlcReading {
  kScale,        // round(v * scale), the product in single precision (the class)
  kMillimetres,  // round(v * 10000.0) in double (the older readers)
};

// One record as read: a layer or the end record.
struct SlcRecord {
  struct FreeDeleter {
    void operator()(void* p) const;
  };
  int64_t position = 0;
  bool end = false;  // the end record (count -1)
  int32_t z = 0;     // internal units (the end height for the end record)
  int32_t boundaries = 0;
  std::unique_ptr<int32_t[], FreeDeleter> vertexCounts;  // per boundary
  std::unique_ptr<int32_t[], FreeDeleter> points;        // x, y pairs of every boundary in turn
  int64_t pointCount = 0;
};

// Reads the record at the reader's position → false, with the reason, for a record cut short,
// a negative count (other than the end record's -1), a count of boundaries or vertices beyond
// what the bytes left can hold, a float that is no number or lies outside int32 once
// converted, or memory that ran out.
bool ReadSlcRecord(LayerFileReader& in, float scale, SlcReading reading, SlcRecord& record,
                   MString& error);

// Writes boundaries through a block writer, each coordinate made a float by `toFile`.
class SlcBoundaryWriter {
 public:
  using ToFile = float (*)(int32_t v, float scale);

  SlcBoundaryWriter(LayerFileWriter& out, ToFile toFile, float scale)
      : out_(out), toFile_(toFile), scale_(scale) {}

  // The boundaries a polyline gives: 0 for one without points, else 1.
  static int32_t Count(const MPolyline& polyline) { return polyline.count > 0 ? 1 : 0; }
  // A polyline of at least one point: closed contours with their first point repeated at the
  // end.
  void Polyline(const MPolyline& polyline, bool closed, ContourWriteOrder::Side side);
  // One segment x1, y1, x2, y2 as a boundary of two vertices.
  void Segment(const int32_t v[4]);

 private:
  LayerFileWriter& out_;
  ToFile toFile_;
  float scale_;
};

// v / scale (the class) and v * 0.0001 in single precision (the older writers).
float SlcDividedByScale(int32_t v, float scale);
float SlcTimesTenThousandth(int32_t v, float scale);
