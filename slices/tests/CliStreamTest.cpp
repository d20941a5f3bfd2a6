#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LayerFileFixtures.h"
#include "foundation/MFileName.h"
#include "foundation/MString.h"
#include "foundation/tests/ScratchDirectory.h"
#include "slices/formats/CliFormat.h"
#include "slices/formats/CliStream.h"
#include "slices/formats/MCliFile.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"
#include "slices/formats/MSortedList.h"
#include "slices/hatching/PointTable.h"
#include "slices/SliceUnits.h"

using layer_files_test::Bytes;
using layer_files_test::Contour;
using layer_files_test::FillTable;
using layer_files_test::OpenPolyline;
using layer_files_test::PointsOf;
using layer_files_test::RecordedBoxes;
using layer_files_test::Stream;
using layer_files_test::U16At;
using layer_files_test::ValuesOf;

namespace {

MSliceParams ParamsAt(uint16_t resolution) {
  MSliceParams params;
  params.resolution = resolution;
  params.alternateSupportHatching = 0;
  params.flag6 = 0;
  return params;
}

// The segments of a run of short segment records (129 dir 2 n 2, or 131 n 1), with their ids.
struct Segment {
  uint16_t code;
  uint16_t id;
  std::array<uint16_t, 4> v;
  bool operator==(const Segment& o) const { return code == o.code && id == o.id && v == o.v; }
};
std::vector<Segment> SegmentsOf(const std::string& bytes) {
  std::vector<Segment> segments;
  for (size_t at = 0; at < bytes.size();) {
    Segment s{U16At(bytes, at), U16At(bytes, at + 2), {}};
    at += 4;
    if (s.code == kCliPolylineShort) {
      EXPECT_EQ(U16At(bytes, at), 2);
      EXPECT_EQ(U16At(bytes, at + 2), 2);
      at += 4;
    } else {
      EXPECT_EQ(s.code, kCliHatchesShort);
      EXPECT_EQ(U16At(bytes, at), 1);
      at += 2;
    }
    for (int k = 0; k < 4; ++k, at += 2) s.v[size_t(k)] = U16At(bytes, at);
    segments.push_back(s);
  }
  return segments;
}

Segment Polyline129(uint16_t id, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
  return Segment{kCliPolylineShort, id, {a, b, c, d}};
}

}  // namespace

TEST(SliceUnits, FileUnitsAreExactAtEveryResolution) {
  EXPECT_EQ(InternalToFileUnits(1000, 300), 30);
  EXPECT_EQ(InternalToFileUnits(330, 300), 9);
  EXPECT_EQ(InternalToFileUnits(12345, 200), 246);
  EXPECT_EQ(InternalToFileUnits(-12345, 200), -246);
  EXPECT_EQ(InternalToFileUnits(INT32_MAX, 65535), int64_t(INT32_MAX) * 65535 / 10000);
  EXPECT_EQ(InternalToFileUnits(10000, 20000), 20000);  // above 10000 points per mm too
  EXPECT_EQ(FileUnitsToInternal(30, 300), 1000);
  EXPECT_EQ(FileUnitsToInternal(9, 300), 300);
  EXPECT_EQ(FileUnitsToInternal(1, 300), 33);
  EXPECT_EQ(FileUnitsToInternal(2, 300), 67);
  EXPECT_EQ(FileUnitsToInternal(-2, 300), -67);
  EXPECT_EQ(FileUnitsToInternal(65535, 1), 655350000);
  // Where R divides 10000 the exact form gives the bytes of v div (10000 div R).
  for (uint32_t r : {100u, 200u, 250u, 400u, 1000u})
    for (int32_t v : {0, 1, 49, 50, 51, 12345, 999999, -51})
      EXPECT_EQ(InternalToFileUnits(v, r), v / int32_t(10000 / r)) << r << " " << v;
  EXPECT_FALSE(IsFileResolution(0));
  EXPECT_TRUE(IsFileResolution(65535));
  EXPECT_FALSE(IsFileResolution(65536));
}

TEST(CliStream, HeaderWritersGiveFixedTexts) {
  Stream provisional, final;
  ASSERT_TRUE(WriteCliHeader(provisional.get(), ParamsAt(200), 0, 0, 0, 0, 0, 0, 0));
  ASSERT_TRUE(
      WriteCliHeader(final.get(), ParamsAt(200), 120, -125000, 0, 2500, 1000000, 2000000, 305000));
  ASSERT_EQ(provisional.Bytes().size(), size_t(kCliHeaderLength));
  ASSERT_EQ(final.Bytes().size(), size_t(kCliHeaderLength));
  EXPECT_NE(final.Bytes().find("$$DIMENSION/-0000012.500000,00000000.000000,00000000.250000,"
                               "00000100.000000,00000200.000000,00000030.500000\n$$LAYERS/000120\n"
                               "$$HEADEREND"),
            std::string::npos);
  EXPECT_EQ(final.Bytes().substr(0, 47), "$$HEADERSTART\n$$BINARY\n$$UNITS/00000000.005000\n");

  for (uint16_t r : {0, 10001}) {
    Stream refused;
    EXPECT_FALSE(WriteCliHeader(refused.get(), ParamsAt(r), 0, 0, 0, 0, 0, 0, 0)) << r;
    EXPECT_FALSE(WriteCliHeaderShort(ParamsAt(r), refused.get())) << r;
    EXPECT_EQ(refused.Bytes(), "");
  }
  Stream tooMany;
  EXPECT_FALSE(WriteCliHeader(tooMany.get(), ParamsAt(200), 1000000, 0, 0, 0, 0, 0, 0));

  Stream compact;
  ASSERT_TRUE(WriteCliHeaderShort(ParamsAt(200), compact.get()));
  EXPECT_EQ(compact.Bytes(), "$$HEADERSTART$$BINARY$$UNITS/0.005000$$HEADEREND");
}

TEST(CliStream, HeaderEndAndUnitsAreFoundInTheHeader) {
  {
    Stream s;
    s.Put("$$HEADERSTART\n$$BINARY\n$$units/00000000.006667\n$$headerend" +
          Bytes().U16(128).U16(3).str());
    MSliceParams params = ParamsAt(200);
    ASSERT_TRUE(ReadCliUnits(params, s.get()));
    EXPECT_EQ(params.resolution, 150);
    EXPECT_EQ(std::ftell(s.get()), 58);
  }
  {
    Stream s;
    s.Put("$$HEADERSTART$$BINARY$$UNITS/0.005000$$HEADEREND");
    MSliceParams params = ParamsAt(300);
    ASSERT_TRUE(ReadCliUnits(params, s.get()));
    EXPECT_EQ(params.resolution, 200);
  }
  {
    Stream s;
    s.Put("$$HEADERSTART\n$$BINARY\n$$HEADEREND");
    MSliceParams params = ParamsAt(300);
    EXPECT_TRUE(ReadCliUnits(params, s.get()));
    EXPECT_EQ(params.resolution, 300);
  }
  for (const char* units : {"0", "25.4", "-0.005", "x"}) {
    Stream s;
    s.Put(std::string("$$HEADERSTART\n$$BINARY\n$$UNITS/") + units + "\n$$HEADEREND");
    MSliceParams params = ParamsAt(300);
    EXPECT_FALSE(ReadCliUnits(params, s.get())) << units;
    EXPECT_EQ(params.resolution, 300) << units;
  }
  {
    Stream s;
    s.Put(std::string(2036, ' ') + "$$HEADEREND");
    EXPECT_TRUE(FindCliHeaderEnd(s.get()));
    EXPECT_EQ(std::ftell(s.get()), 2047);
    Stream late;
    late.Put(std::string(2037, ' ') + "$$HEADEREND");
    EXPECT_FALSE(FindCliHeaderEnd(late.get()));
  }
}

TEST(CliStream, LayerWriterGoldens) {
  // z = 12345 at R = 200: 246.9 rounds half up to 247.
  MSliceLayer layer;
  layer.z = 12345;
  Stream s;
  ASSERT_TRUE(WriteCliLayer(layer, s.get(), ParamsAt(200)));
  EXPECT_EQ(s.Bytes(), Bytes().U16(128).U16(247).str());

  // The triangle (100, 200), (300, 200), (300, 400) runs counter-clockwise: an outer contour
  // keeps that order, an inner one is turned clockwise; both repeat their first point.
  const std::vector<int32_t> triangle = {100, 200, 300, 200, 300, 400};
  MPolylineList outer, inner;
  outer.AddHead(Contour(triangle, kPolylineOuter));
  inner.AddHead(Contour(triangle, kPolylineInner));
  MHatchList none;
  Stream o, i;
  ASSERT_TRUE(WriteCliContours(o.get(), outer, none, ParamsAt(200)));
  ASSERT_TRUE(WriteCliContours(i.get(), inner, none, ParamsAt(200)));
  EXPECT_EQ(o.Bytes(), Bytes()
                           .U16(129)
                           .U16(1)
                           .U16(1)
                           .U16(4)
                           .U16(2)
                           .U16(4)
                           .U16(6)
                           .U16(4)
                           .U16(6)
                           .U16(8)
                           .U16(2)
                           .U16(4)
                           .str());
  EXPECT_EQ(i.Bytes(), Bytes()
                           .U16(129)
                           .U16(1)
                           .U16(0)
                           .U16(4)
                           .U16(6)
                           .U16(8)
                           .U16(6)
                           .U16(4)
                           .U16(2)
                           .U16(4)
                           .U16(6)
                           .U16(8)
                           .str());

  // At R = 300 the file unit is 33 1/3 internal units: x = 1000 gives 30, x = 330 gives 9.
  MPolylineList open;
  open.AddHead(OpenPolyline({1000, 330, 330, 1000}));
  Stream r300;
  ASSERT_TRUE(WriteCliContours(r300.get(), open, none, ParamsAt(300)));
  EXPECT_EQ(r300.Bytes(),
            Bytes().U16(129).U16(1).U16(2).U16(2).U16(30).U16(9).U16(9).U16(30).str());

  // Hatch nodes: every whole group of four values is one 129 record of eight words.
  MHatchList hatches;
  const int32_t v[8] = {0, 50, 100, 150, 200, 250, 300, 350};
  hatches.Add(v, 8, kHatchKindHatchLines);
  hatches.Add(v, 6, kHatchKindPolylinePieces);
  MPolylineList noPolylines;
  Stream h;
  ASSERT_TRUE(WriteCliContours(h.get(), noPolylines, hatches, ParamsAt(200)));
  EXPECT_EQ(SegmentsOf(h.Bytes()),
            (std::vector<Segment>{Polyline129(1, 0, 1, 2, 3), Polyline129(1, 4, 5, 6, 7),
                                  Polyline129(1, 0, 1, 2, 3)}));
  // Polylines of kinds other than closed and open are left out.
  MPolylineList unknown;
  unknown.AddHead(Contour(triangle, kPolylineOuter));
  unknown.head->kind = kPolylineUnknown;
  Stream u;
  ASSERT_TRUE(WriteCliContours(u.get(), unknown, none, ParamsAt(200)));
  EXPECT_EQ(u.Bytes(), "");
}

TEST(CliStream, RecordsThatDoNotFitTheShortFormTakeTheLongForm) {
  // A height above 65535 file units, and a negative one.
  for (int32_t z : {3300000, -100}) {
    MSliceLayer layer;
    layer.z = z;
    Stream s;
    ASSERT_TRUE(WriteCliLayer(layer, s.get(), ParamsAt(200)));
    EXPECT_EQ(s.Bytes(), Bytes().U16(127).F32(float(z) / 50.0f).str()) << z;
  }
  // A contour of 65535 points needs n = 65536.
  std::vector<int32_t> many;
  for (int32_t k = 0; k < 65535; ++k) {
    many.push_back(k % 1000 * 50);
    many.push_back(k / 1000 * 50);
  }
  MPolylineList big;
  big.AddHead(OpenPolyline({0, 0, 50, 0}));
  big.AddHead(Contour(many, kPolylineOuter));
  MHatchList wide;
  const int32_t w[4] = {-50, 0, 100, 4000000};
  wide.Add(w, 4, kHatchKindHatchLines);
  Stream s;
  ASSERT_TRUE(WriteCliContours(s.get(), big, wide, ParamsAt(200)));
  const std::string bytes = s.Bytes();
  ASSERT_EQ(U16At(bytes, 0), kCliPolylineLong);
  int32_t n = 0;
  std::memcpy(&n, bytes.data() + 10, 4);
  EXPECT_EQ(n, 65536);
  const size_t afterBig = 14 + 8 * 65536;
  EXPECT_EQ(bytes.substr(afterBig, 16),
            Bytes().U16(129).U16(1).U16(2).U16(2).U16(0).U16(0).U16(1).U16(0).str());
  EXPECT_EQ(bytes.substr(afterBig + 16),
            Bytes().U16(130).I32(1).I32(2).I32(2).F32(-1).F32(0).F32(2).F32(80000).str());
}

TEST(CliStream, LongLayerWriter) {
  MSliceLayer layer;
  layer.z = 2500;
  layer.polylines.AddHead(OpenPolyline({100, 200, 300, 400}));
  const int32_t v[4] = {0, 50, 100, 150};
  layer.hatches.Add(v, 4, kHatchKindHatchLines);
  Stream s;
  ASSERT_TRUE(WriteCliLayerLong(layer, s.get(), ParamsAt(200)));
  EXPECT_EQ(s.Bytes(), Bytes()
                           .U16(127)
                           .F32(50)
                           .U16(130)
                           .I32(0)
                           .I32(2)
                           .I32(2)
                           .F32(2)
                           .F32(4)
                           .F32(6)
                           .F32(8)
                           .U16(130)
                           .I32(0)
                           .I32(2)
                           .I32(2)
                           .F32(0)
                           .F32(1)
                           .F32(2)
                           .F32(3)
                           .str());
}

TEST(CliStream, StreamWriterToClassReaderKeepsTheUnit) {
  for (uint16_t resolution : {200, 300}) {
    ScratchDirectory dir;
    const std::string path = dir.Path("engine.cli");
    const MSliceParams params = ParamsAt(resolution);
    const int kLayers = 6;
    {
      FILE* out = std::fopen(path.c_str(), "wb");
      ASSERT_NE(out, nullptr);
      ASSERT_TRUE(WriteCliHeader(out, params, 0, 0, 0, 0, 0, 0, 0));
      for (int i = 0; i < kLayers; ++i) {
        MSliceLayer layer;
        layer.z = 3000 * (i + 1);
        // 1 mm, 20 mm and 30 mm: whole file units at both resolutions.
        layer.polylines.AddHead(
            Contour({10000, 10000, 200000, 10000, 200000, 300000}, kPolylineOuter));
        const int32_t h[4] = {15010, 12020, 15010, 150020};
        layer.hatches.Add(h, 4, kHatchKindHatchLines);
        ASSERT_TRUE(WriteCliLayer(layer, out, params));
      }
      ASSERT_EQ(std::fseek(out, 0, SEEK_SET), 0);
      ASSERT_TRUE(
          WriteCliHeader(out, params, kLayers, 10000, 10000, 3000, 200000, 300000, 3000 * kLayers));
      ASSERT_EQ(std::fclose(out), 0);
    }
    MCliFile file;
    ASSERT_TRUE(file.OpenRead(MFileName(path.c_str())));
    MSortedList list;
    ZeroQuad box;
    ASSERT_TRUE(file.Scan(box, list, 0)) << file.GetError();
    EXPECT_EQ(file.Parameters().resolution, resolution);
    EXPECT_EQ(box.value[0], 10000);
    EXPECT_EQ(box.value[1], 10000);
    EXPECT_EQ(box.value[2], 200000);
    EXPECT_EQ(box.value[3], 300000);
    ASSERT_EQ(list.Count(), kLayers);
    int i = 0;
    for (const MSliceScanInfo* r = list.First(); r != nullptr; r = MSortedList::Next(r), ++i) {
      // 0.3 mm steps are whole file units at both resolutions (60 and 90 units).
      EXPECT_EQ(r->z, 3000 * (i + 1)) << resolution;
      ASSERT_TRUE(file.File().Seek(r->Slot(0).offset, 0));
      MSliceLayer layer;
      ASSERT_TRUE(file.ReadLayer(layer, true)) << file.GetError();
      ASSERT_EQ(layer.polylines.count, 1);
      EXPECT_EQ(PointsOf(*layer.polylines.head),
                (std::vector<int32_t>{10000, 10000, 200000, 10000, 200000, 300000, 10000, 10000}));
      ASSERT_EQ(layer.hatches.count, 1);
      // The hatch lies off whole file units: it comes back truncated, within one unit below.
      const std::vector<int32_t> values = ValuesOf(*layer.hatches.head);
      const std::vector<int32_t> written = {15010, 12020, 15010, 150020};
      for (size_t k = 0; k < 4; ++k) {
        EXPECT_LE(values[k], written[k]);
        EXPECT_GT(values[k], written[k] - 10000 / resolution - 1);
      }
    }
  }
}

TEST(CliStream, StreamReadersGiveReverseOrderAndTheirBoxes) {
  Stream s;
  Bytes b;
  b.U16(128).U16(10);
  b.U16(129).U16(1).U16(1).U16(2).U16(1).U16(1).U16(2).U16(2);
  b.U16(131).U16(0).U16(1).U16(1).U16(2).U16(3).U16(4);
  b.U16(129).U16(1).U16(0).U16(2).U16(5).U16(5).U16(6).U16(6);
  b.U16(132).I32(0).I32(1).F32(7).F32(8).F32(9).F32(10);
  b.U16(127).F32(20);
  s.Put(b.str());
  MSliceLayer layer;
  layer.box.Extend(-1, -1);  // the layer's own box is left as it was
  MString reason;
  ASSERT_TRUE(ReadCliLayer(layer, s.get(), ParamsAt(200), &reason)) << reason.c_str();
  EXPECT_EQ(layer.z, 500);
  EXPECT_EQ(std::ftell(s.get()), long(b.size() - 6));
  ASSERT_EQ(layer.polylines.count, 2);
  EXPECT_EQ(PointsOf(*layer.polylines.head), (std::vector<int32_t>{250, 250, 300, 300}));
  EXPECT_EQ(layer.polylines.head->outer, kPolylineInner);
  ASSERT_EQ(layer.hatches.count, 2);
  EXPECT_EQ(ValuesOf(*layer.hatches.head), (std::vector<int32_t>{350, 400, 450, 500}));
  EXPECT_EQ(ValuesOf(*layer.hatches.head->next), (std::vector<int32_t>{50, 100, 150, 200}));
  EXPECT_EQ(layer.polylines.box.maxX, 300);
  EXPECT_EQ(layer.hatches.box.maxY, 500);
  EXPECT_EQ(layer.box.maxX, -1);

  std::rewind(s.get());
  MSliceLayer contours;
  ASSERT_TRUE(ReadCliLayerContours(contours, s.get(), ParamsAt(200)));
  EXPECT_EQ(contours.polylines.count, 2);
  EXPECT_EQ(contours.hatches.count, 0);

  Stream bad;
  bad.Put(Bytes().U16(129).U16(1).U16(1).U16(0).str());
  MSliceLayer none;
  EXPECT_FALSE(ReadCliLayer(none, bad.get(), ParamsAt(200), &reason));
  EXPECT_GT(reason.GetLength(), 0);
  EXPECT_FALSE(ReadCliLayer(none, bad.get(), ParamsAt(0), &reason));
}

TEST(CliStream, NearestWalksConsumeTheTable) {
  ResetCliHatchCounters();
  MSortedIntList table;
  FillTable(table, {{10000, {0, 50000}}, {20000, {0, 50000}}});
  Stream s;
  ASSERT_TRUE(WriteCliHatchesX(&table, s.get(), ParamsAt(200), false));
  // The second line starts at its nearer end.
  EXPECT_EQ(SegmentsOf(s.Bytes()), (std::vector<Segment>{Polyline129(1, 200, 0, 200, 1000),
                                                         Polyline129(1, 400, 1000, 400, 0)}));
  EXPECT_EQ(table.CrossingCount(), 0);

  MSortedIntList y;
  FillTable(y, {{10000, {0, 50000}}, {20000, {0, 50000}}});
  Stream r;
  ASSERT_TRUE(WriteCliHatchRecordsY(&y, r.get(), ParamsAt(200), true));
  EXPECT_EQ(SegmentsOf(r.Bytes()),
            (std::vector<Segment>{Segment{kCliHatchesShort, 0, {0, 400, 1000, 400}},
                                  Segment{kCliHatchesShort, 0, {1000, 200, 0, 200}}}));
}

TEST(CliStream, NearestWalksOverOddCrossingCounts) {
  {
    // Three crossings: the first segment goes out; the search meets the unpaired crossing,
    // warns and ends the walk normally.
    MSortedIntList table;
    FillTable(table, {{10000, {0, 5000, 9000}}});
    RecordedBoxes boxes;
    Stream s;
    EXPECT_TRUE(WriteCliHatchesX(&table, s.get(), ParamsAt(200), false));
    EXPECT_EQ(SegmentsOf(s.Bytes()), (std::vector<Segment>{Polyline129(1, 200, 0, 200, 100)}));
    EXPECT_TRUE(boxes.Showed(kOddCrossingCountText));
  }
  {
    // A single crossing on the starting line: the warning at once and nothing written.
    MSortedIntList table;
    FillTable(table, {{10000, {5000}}});
    RecordedBoxes boxes;
    Stream s;
    EXPECT_FALSE(WriteCliHatchesX(&table, s.get(), ParamsAt(200), false));
    EXPECT_EQ(s.Bytes(), "");
    EXPECT_TRUE(boxes.Showed(kOddCrossingCountText));
  }
  {
    MSortedIntList empty;
    Stream s;
    EXPECT_TRUE(WriteCliHatchesY(&empty, s.get(), ParamsAt(200), true));
    EXPECT_EQ(s.Bytes(), "");
  }
}

namespace {

// The first segments of a dispatch over fresh two-line tables name the order it used: x
// forward starts at x = 200, x backward at 400, y forward at y = 200, y backward at 400.
std::string OrderOfDispatch(const MSliceParams& params, bool records) {
  MSortedIntList x, y;
  FillTable(x, {{10000, {0, 50000}}, {20000, {0, 50000}}});
  FillTable(y, {{10000, {0, 50000}}, {20000, {0, 50000}}});
  Stream s;
  EXPECT_TRUE(records ? WriteCliHatchRecordTables(&x, &y, s.get(), params)
                      : WriteCliHatchTables(&x, &y, s.get(), params));
  const std::vector<Segment> segments = SegmentsOf(s.Bytes());
  std::string order;
  for (size_t k = 0; k < segments.size(); k += 2) {
    const Segment& first = segments[k];
    const bool isX = first.v[0] == first.v[2];
    const uint16_t at = isX ? first.v[0] : first.v[1];
    order += isX ? "X" : "Y";
    order += at == 200 ? "f" : "b";
  }
  return order;
}

}  // namespace

TEST(CliStream, HatchDispatchersRunThroughTheirCycles) {
  ResetCliHatchCounters();
  MSliceParams alternate = ParamsAt(200);
  alternate.alternateSupportHatching = 1;
  const std::vector<std::string> rows = {"XfYf", "YfXf", "XbYf", "YfXb", "XbYb",
                                         "YbXb", "XfYb", "YbXf", "XfYf"};
  for (size_t layer = 0; layer < rows.size(); ++layer)
    EXPECT_EQ(OrderOfDispatch(alternate, false), rows[layer]) << layer;
  EXPECT_EQ(GetCliHatchCounters().hatchTables, 9);
  EXPECT_EQ(GetCliHatchCounters().hatchRecordTables, 0);

  alternate.flag6 = 1;  // one direction per layer: the first of each row
  EXPECT_EQ(OrderOfDispatch(alternate, true), "Xf");
  EXPECT_EQ(OrderOfDispatch(alternate, true), "Yf");
  EXPECT_EQ(OrderOfDispatch(alternate, true), "Xb");

  MSliceParams plain = ParamsAt(200);
  EXPECT_EQ(OrderOfDispatch(plain, false), "XbYb");
  EXPECT_EQ(GetCliHatchCounters().hatchTables, 9);
  plain.flag6 = 1;
  ResetCliHatchCounters();
  EXPECT_EQ(OrderOfDispatch(plain, false), "Xb");
  EXPECT_EQ(OrderOfDispatch(plain, false), "Yb");
  EXPECT_EQ(GetCliHatchCounters().hatchTables, 2);
  ResetCliHatchCounters();
  EXPECT_EQ(GetCliHatchCounters().hatchTables, 0);
}

TEST(CliStream, MeanderWritersAlternateShortenAndReflect) {
  MSortedIntList x;
  FillTable(x, {{10000, {0, 50000, 60000, 62000}}, {20000, {0, 50000}}});
  const MSliceParams params = ParamsAt(200);
  {
    // Forward: the first line runs up, its long segment 1400 shorter at its start; the second
    // line runs down, from its end.
    Stream s;
    ASSERT_TRUE(WriteCliMeanderXForward(s.get(), &x, params, 0));
    EXPECT_EQ(SegmentsOf(s.Bytes()), (std::vector<Segment>{Polyline129(0, 200, 28, 200, 1000),
                                                           Polyline129(0, 200, 1200, 200, 1240),
                                                           Polyline129(0, 400, 972, 400, 0)}));
  }
  {
    Stream s;
    ASSERT_TRUE(WriteCliMeanderXBackward(s.get(), &x, params, 0));
    EXPECT_EQ(SegmentsOf(s.Bytes()), (std::vector<Segment>{Polyline129(0, 400, 28, 400, 1000),
                                                           Polyline129(0, 200, 1240, 200, 1200),
                                                           Polyline129(0, 200, 972, 200, 0)}));
  }
  MSliceParams flipped = params;
  flipped.flipY = 1;
  {
    // y reflected about 100000 (5 mm): 0 becomes 100000, shortened to 98600.
    Stream s;
    ASSERT_TRUE(WriteCliMeanderXForward(s.get(), &x, flipped, 100000));
    EXPECT_EQ(SegmentsOf(s.Bytes())[0], Polyline129(0, 200, 1972, 200, 1000));
  }
  {
    // The flip variants write 65535 minus the file value, with id 1.
    Stream s;
    ASSERT_TRUE(WriteCliMeanderFlipXForward(s.get(), &x, flipped));
    EXPECT_EQ(SegmentsOf(s.Bytes())[0], Polyline129(1, 200, 65507, 200, 64535));
  }
  {
    // A y-keyed table: the segments run along x, the key is y.
    MSortedIntList y;
    FillTable(y, {{10000, {0, 3000}}});
    Stream s;
    ASSERT_TRUE(WriteCliMeanderYForward(s.get(), &y, flipped, 30000));
    EXPECT_EQ(SegmentsOf(s.Bytes()), (std::vector<Segment>{Polyline129(0, 0, 400, 60, 400)}));
  }
  EXPECT_EQ(x.CrossingCount(), 6);  // the meanders only read the table
}

TEST(CliStream, MeanderDispatchersWriteTheLayerFirst) {
  ResetCliHatchCounters();
  MSortedIntList x, y;
  FillTable(x, {{10000, {0, 1000}}});
  FillTable(y, {{10000, {0, 1000}}});
  MSliceLayer layer;
  layer.z = 2500;
  MSliceParams params = ParamsAt(200);
  params.alternateSupportHatching = 1;
  Stream s;
  ASSERT_TRUE(WriteCliLayerMeander(s.get(), layer, &x, &y, params, 0));
  const std::string bytes = s.Bytes();
  EXPECT_EQ(bytes.substr(0, 4), Bytes().U16(128).U16(50).str());
  EXPECT_EQ(SegmentsOf(bytes.substr(4)), (std::vector<Segment>{Polyline129(0, 200, 0, 200, 20),
                                                               Polyline129(0, 0, 200, 20, 200)}));
  Stream l;
  ASSERT_TRUE(WriteCliLayerMeanderLong(l.get(), layer, &x, &y, params));
  EXPECT_EQ(l.Bytes().substr(0, 6), Bytes().U16(127).F32(50).str());
  EXPECT_EQ(GetCliHatchCounters().layerMeander, 1);
  EXPECT_EQ(GetCliHatchCounters().layerMeanderLong, 1);
}

TEST(CliStream, WritersReportAFullDisk) {
  FILE* full = std::fopen("/dev/full", "wb");
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  MSliceLayer layer;
  layer.polylines.AddHead(Contour({0, 0, 10000, 0, 10000, 10000}, kPolylineOuter));
  EXPECT_FALSE(WriteCliLayer(layer, full, ParamsAt(200)));
  std::clearerr(full);
  EXPECT_FALSE(WriteCliHeader(full, ParamsAt(200), 0, 0, 0, 0, 0, 0, 0));
  std::fclose(full);
}
