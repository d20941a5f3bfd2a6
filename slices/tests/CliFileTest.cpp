#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "LayerFileFixtures.h"
#include "foundation/MFileName.h"
#include "foundation/MString.h"
#include "foundation/tests/ScratchDirectory.h"
#include "slices/formats/CliFormat.h"
#include "slices/formats/MCliFile.h"
#include "slices/MSliceLayer.h"
#include "slices/formats/MSortedList.h"

using layer_files_test::Bytes;
using layer_files_test::Contour;
using layer_files_test::OpenPolyline;
using layer_files_test::PointsOf;
using layer_files_test::ReadWholeFile;
using layer_files_test::RecordedBoxes;
using layer_files_test::Reversed;
using layer_files_test::Square;
using layer_files_test::ValuesOf;
using layer_files_test::WriteWholeFile;

namespace {

const int32_t kEmptyBox[6] = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN};

std::string Header(uint32_t resolution, int32_t count, const int32_t box[6],
                   CliDate date = CliDate{14, 12, 2026}) {
  char text[kCliHeaderLength + 1];
  MString reason;
  EXPECT_TRUE(FormatCliHeader(text, resolution, count, box, date, reason)) << reason.c_str();
  return text;
}

// The bytes one WriteLayer call writes into a fresh file, at the given resolution.
std::string LayerBytes(const MSliceLayer& layer, bool startRecord, uint16_t resolution = 200) {
  ScratchDirectory dir;
  MCliFile file;
  MSliceParams params;
  params.resolution = resolution;
  file.SetParameters(params);
  EXPECT_TRUE(file.OpenWrite(MFileName(dir.Path("layer.cli").c_str())));
  EXPECT_TRUE(file.WriteLayer(layer, true, startRecord)) << file.GetError();
  EXPECT_TRUE(file.Close());
  return ReadWholeFile(dir.Path("layer.cli"));
}

}  // namespace

TEST(CliHeader, GoldenHeaderIs226BytesAndItsEmptyFormStatesTheEmptyBox) {
  const int32_t box[6] = {-125000, 0, 2500, 1000000, 2000000, 305000};
  const std::string golden =
      "$$HEADERSTART\n$$BINARY\n$$UNITS/00000000.005000\n$$VERSION/200\n$$LABEL/1,part1\n"
      "$$DATE/141226\n$$DIMENSION/-0000012.500000,00000000.000000,00000000.250000,"
      "00000100.000000,00000200.000000,00000030.500000\n$$LAYERS/000120\n$$HEADEREND";
  ASSERT_EQ(golden.size(), 226u);
  EXPECT_EQ(Header(200, 120, box), golden);

  EXPECT_EQ(Header(200, 0, kEmptyBox, CliDate{1, 2, 2003}),
            "$$HEADERSTART\n$$BINARY\n$$UNITS/00000000.005000\n$$VERSION/200\n"
            "$$LABEL/1,part1\n$$DATE/010203\n$$DIMENSION/00214748.364700,00214748.364700,"
            "00214748.364700,-0214748.364800,-0214748.364800,-0214748.364800\n"
            "$$LAYERS/000000\n$$HEADEREND");
  EXPECT_NE(Header(150, kCliMaxLayerCount, kEmptyBox).find("$$UNITS/00000000.006667\n"),
            std::string::npos);
}

TEST(CliHeader, ResolutionsTheHeaderCannotStateAndOversizedCountsAreRefused) {
  char text[kCliHeaderLength + 1];
  MString reason;
  for (uint32_t r : {0u, 10001u, 1023u, 65536u})
    EXPECT_FALSE(FormatCliHeader(text, r, 0, kEmptyBox, CliDate(), reason)) << r;
  for (uint32_t r : {1u, 150u, 200u, 300u, 1022u, 62500u})
    EXPECT_TRUE(CliResolutionIsExact(r)) << r;
  EXPECT_FALSE(FormatCliHeader(text, 200, 1000000, kEmptyBox, CliDate(), reason));
  EXPECT_FALSE(FormatCliHeader(text, 200, -1, kEmptyBox, CliDate(), reason));
  EXPECT_GT(reason.GetLength(), 0);

  uint16_t resolution = 0;
  EXPECT_TRUE(CliResolutionFromUnit(0.006667, resolution));
  EXPECT_EQ(resolution, 150);
  for (double unit : {0.0, -0.005, 25.4, 2.5, std::nan("")})
    EXPECT_FALSE(CliResolutionFromUnit(unit, resolution)) << unit;
}

TEST(CliFile, LayerRecordsAreWrittenInTheirForms) {
  // A closed inner contour of 4 points, counter-clockwise as given: written clockwise, as an
  // inner contour must run, with its first point repeated.
  MSliceLayer inner;
  inner.z = 2500;
  inner.polylines.AddHead(Contour(Square(1000, 2000, 3000, 4000), kPolylineInner));
  EXPECT_EQ(LayerBytes(inner, true), Bytes()
                                         .U16(127)
                                         .F32(50.0f)
                                         .U16(130)
                                         .I32(0)
                                         .I32(0)
                                         .I32(5)
                                         .F32(20)
                                         .F32(80)
                                         .F32(60)
                                         .F32(80)
                                         .F32(60)
                                         .F32(40)
                                         .F32(20)
                                         .F32(40)
                                         .F32(20)
                                         .F32(80)
                                         .str());
  // The same points given clockwise stay as they are.
  MSliceLayer clockwise;
  clockwise.polylines.AddHead(Contour(Reversed(Square(1000, 2000, 3000, 4000)), kPolylineInner));
  EXPECT_EQ(LayerBytes(clockwise, false), LayerBytes(inner, false));

  // An open polyline of 3 points: dir 2, n 3, no repeated point.
  MSliceLayer open;
  open.polylines.AddHead(OpenPolyline({0, 0, 500, 0, 500, 1000}));
  EXPECT_EQ(
      LayerBytes(open, false),
      Bytes().U16(130).I32(0).I32(2).I32(3).F32(0).F32(0).F32(10).F32(0).F32(10).F32(20).str());

  // A kind-24 node of 8 values: two 131 records; a kind-23 node: two 129 records.
  MSliceLayer hatches;
  const int32_t v[8] = {100, 200, 300, 200, 100, 10000, 300, 10000};
  hatches.hatches.Add(v, 8, kHatchKindHatchLines);
  hatches.hatches.Add(v, 8, kHatchKindPolylinePieces);
  Bytes expected;
  expected.U16(131).U16(0).U16(1).U16(2).U16(4).U16(6).U16(4);
  expected.U16(131).U16(0).U16(1).U16(2).U16(200).U16(6).U16(200);
  expected.U16(129).U16(0).U16(2).U16(2).U16(2).U16(4).U16(6).U16(4);
  expected.U16(129).U16(0).U16(2).U16(2).U16(2).U16(200).U16(6).U16(200);
  EXPECT_EQ(LayerBytes(hatches, false), expected.str());

  // Values that do not fit 16 bits (negative, above 65535 file units) take the long forms.
  MSliceLayer wide;
  const int32_t w[4] = {-125000, 0, 3500000, 5000};
  wide.hatches.Add(w, 4, kHatchKindHatchLines);
  wide.hatches.Add(w, 4, kHatchKindPolylinePieces);
  EXPECT_EQ(LayerBytes(wide, false), Bytes()
                                         .U16(132)
                                         .I32(0)
                                         .I32(1)
                                         .F32(-2500)
                                         .F32(0)
                                         .F32(70000)
                                         .F32(100)
                                         .U16(130)
                                         .I32(0)
                                         .I32(2)
                                         .I32(2)
                                         .F32(-2500)
                                         .F32(0)
                                         .F32(70000)
                                         .F32(100)
                                         .str());

  // An empty layer: its 6-byte start alone; a closed polyline without points writes nothing.
  MSliceLayer empty;
  empty.z = 5000;
  empty.polylines.AddHead(Contour({}, kPolylineOuter));
  EXPECT_EQ(LayerBytes(empty, true), Bytes().U16(127).F32(100.0f).str());
}

TEST(CliFile, ContoursInMixedOrdersReadBackWithTheFormatsDirections) {
  ScratchDirectory dir;
  const std::string path = dir.Path("mixed.cli");
  MCliFile writer;
  ASSERT_TRUE(writer.OpenWrite(MFileName(path.c_str())));
  ASSERT_TRUE(writer.WriteHeader());
  MSliceLayer layer;
  layer.z = 2500;
  const std::vector<int32_t> outer = Square(0, 0, 100000, 100000);
  const std::vector<int32_t> hole = Square(20000, 20000, 40000, 40000);
  layer.polylines.AddHead(Contour(outer, kPolylineOuter));
  layer.polylines.AddHead(Contour(Reversed(Square(200000, 0, 300000, 100000)), kPolylineOuter));
  layer.polylines.AddHead(Contour(hole, kPolylineInner));
  layer.polylines.AddHead(Contour(Reversed(Square(60000, 60000, 80000, 80000)), kPolylineInner));
  // An unclassified contour counts as outer; one that repeats its first point keeps one copy.
  std::vector<int32_t> closedAlready = Reversed(Square(400000, 0, 500000, 100000));
  closedAlready.push_back(closedAlready[0]);
  closedAlready.push_back(closedAlready[1]);
  layer.polylines.AddHead(Contour(closedAlready, kPolylineUnknown));
  ASSERT_TRUE(writer.WriteLayer(layer, true, true));
  ASSERT_TRUE(writer.Finish());
  ASSERT_TRUE(writer.Close());

  MCliFile reader;
  ASSERT_TRUE(reader.OpenRead(MFileName(path.c_str())));
  ASSERT_TRUE(reader.ReadHeader());
  MSliceLayer read;
  ASSERT_TRUE(reader.ReadLayer(read, true)) << reader.GetError();
  ASSERT_EQ(read.polylines.count, 5);
  int outers = 0;
  for (const MPolyline* p = read.polylines.head; p != nullptr; p = p->next) {
    ASSERT_EQ(p->count, 5);
    EXPECT_EQ(p->X(0), p->X(4));
    EXPECT_EQ(p->Y(0), p->Y(4));
    const bool clockwise = MPolyline::IsPositive(p);
    if (p->outer == kPolylineOuter) {
      ++outers;
      EXPECT_FALSE(clockwise);
      EXPECT_EQ(p->orientation, kPolylineCounterClockwise);
      EXPECT_EQ(p->typeCode, kTypeCodeCliOuter);
    } else {
      EXPECT_TRUE(clockwise);
      EXPECT_EQ(p->orientation, kPolylineClockwise);
      EXPECT_EQ(p->typeCode, kTypeCodeCliInner);
    }
  }
  EXPECT_EQ(outers, 3);
}

namespace {

// A stack of layers with contours, an open polyline and hatches of both kinds, written top
// down through the class, finished and closed at `resolution`; coordinates are multiples of
// 100 internal units, which every resolution here holds exactly.
void WriteStack(const std::string& path, uint16_t resolution, int layers) {
  MCliFile file;
  MSliceParams params('s');
  params.resolution = resolution;
  file.SetParameters(params);
  ASSERT_TRUE(file.OpenWrite(MFileName(path.c_str())));
  ASSERT_TRUE(file.WriteHeader());
  for (int i = layers - 1; i >= 0; --i) {
    MSliceLayer layer;
    layer.z = 2500 * i + 100;
    const int32_t s = 1000 * i;
    layer.polylines.AddHead(Contour(Square(s, 0, s + 50000, 40000), kPolylineOuter));
    layer.polylines.AddHead(
        Contour(Reversed(Square(s + 10000, 10000, s + 20000, 20000)), kPolylineInner));
    layer.polylines.AddHead(OpenPolyline({s, 50000, s + 700, 50000, s + 700, 60000}));
    const int32_t h[8] = {s + 100, 1000, s + 100, 39000, s + 200, 1000, s + 200, 39000};
    layer.hatches.Add(h, 8, kHatchKindHatchLines);
    layer.hatches.Add(h, 4, kHatchKindPolylinePieces);
    ASSERT_TRUE(file.WriteLayer(layer, true, true)) << file.GetError();
  }
  ASSERT_TRUE(file.Finish()) << file.GetError();
  ASSERT_TRUE(file.WriteEnd());
  ASSERT_TRUE(file.Close());
}

}  // namespace

TEST(CliFile, RoundTripThroughTheClassAtTwoResolutions) {
  for (uint16_t resolution : {200, 300}) {
    ScratchDirectory dir;
    const std::string path = dir.Path("stack.cli");
    const int kLayers = 12;
    WriteStack(path, resolution, kLayers);

    MCliFile file;
    ASSERT_TRUE(file.OpenRead(MFileName(path.c_str())));
    MSortedList list;
    ZeroQuad box;
    ASSERT_TRUE(file.Scan(box, list, 3)) << file.GetError();
    MSliceParams params;
    file.GetParameters(params);
    EXPECT_EQ(params.resolution, resolution);
    EXPECT_EQ(file.LayerCount(), kLayers);
    EXPECT_EQ(file.Dimension()[2], 100);
    EXPECT_EQ(file.Dimension()[5], 2500 * (kLayers - 1) + 100);
    EXPECT_EQ(box.value[0], 0);
    EXPECT_EQ(box.value[1], 0);
    EXPECT_EQ(box.value[2], 1000 * (kLayers - 1) + 50000);
    EXPECT_EQ(box.value[3], 60000);
    ASSERT_EQ(list.Count(), kLayers);

    int i = 0;
    for (MSliceScanInfo* record = list.First(); record != nullptr;
         record = MSortedList::Next(record), ++i) {
      EXPECT_EQ(record->z, 2500 * i + 100);
      const MSliceScanSlot& slot = record->Slot(3);
      EXPECT_EQ(slot.markA, 1);
      ASSERT_GE(slot.offset, kCliHeaderLength);
      const int32_t s = 1000 * i;
      EXPECT_EQ(slot.box.minX, s);
      EXPECT_EQ(slot.box.maxX, s + 50000);
      EXPECT_EQ(slot.box.maxY, 60000);

      ASSERT_TRUE(file.File().Seek(slot.offset, 0));
      MSliceLayer layer;
      ASSERT_TRUE(file.ReadLayer(layer, true)) << file.GetError();
      EXPECT_EQ(layer.z, record->z);
      ASSERT_EQ(layer.polylines.count, 2);
      // Reverse order of the file, which holds the inner contour before the outer one.
      std::vector<int32_t> outline = Square(s, 0, s + 50000, 40000);
      outline.push_back(s);
      outline.push_back(0);
      EXPECT_EQ(PointsOf(*layer.polylines.head), outline);
      std::vector<int32_t> hole = Reversed(Square(s + 10000, 10000, s + 20000, 20000));
      hole.push_back(hole[0]);
      hole.push_back(hole[1]);
      EXPECT_EQ(PointsOf(*layer.polylines.head->next), hole);
      ASSERT_EQ(layer.hatches.count, 4);  // the open polyline, then the hatch segments
      const MHatch* h = layer.hatches.head;
      EXPECT_EQ(h->kind, kHatchKindPolylinePieces);
      EXPECT_EQ(ValuesOf(*h),
                (std::vector<int32_t>{s, 50000, s + 700, 50000, s + 700, 50000, s + 700, 60000}));
      h = h->next;
      EXPECT_EQ(h->kind, kHatchKindHatchLines);
      EXPECT_EQ(ValuesOf(*h), (std::vector<int32_t>{s + 100, 1000, s + 100, 39000}));
      h = h->next->next;
      EXPECT_EQ(h->kind, kHatchKindPolylinePieces);
      EXPECT_EQ(ValuesOf(*h), (std::vector<int32_t>{s + 100, 1000, s + 100, 39000}));
      EXPECT_EQ(layer.box.minX, s);
      EXPECT_EQ(layer.box.maxY, 60000);
    }
    EXPECT_TRUE(file.Close());
  }
}

TEST(CliFile, ReadLayerPassesOverOrLoadsHatchesAndStopsAtTheNextLayer) {
  ScratchDirectory dir;
  const std::string path = dir.Path("h.cli");
  Bytes body;
  body.U16(127).F32(10.0f);
  body.U16(131).U16(0).U16(2).U16(1).U16(2).U16(3).U16(4).U16(5).U16(6).U16(7).U16(8);
  body.U16(129).U16(0).U16(2).U16(3).U16(0).U16(0).U16(10).U16(0).U16(10).U16(10);
  body.U16(128).U16(20);
  WriteWholeFile(path, Header(200, 2, kEmptyBox) + body.str());
  for (bool load : {false, true}) {
    MCliFile file;
    ASSERT_TRUE(file.OpenRead(MFileName(path.c_str())));
    ASSERT_TRUE(file.ReadHeader());
    MSliceLayer layer;
    ASSERT_TRUE(file.ReadLayer(layer, load)) << file.GetError();
    EXPECT_EQ(layer.z, 500);
    EXPECT_EQ(file.File().Tell(), kCliHeaderLength + int32_t(body.size()) - 4);
    ASSERT_EQ(layer.hatches.count, load ? 2 : 1);
    const MHatch* h = layer.hatches.head;
    if (load) {
      EXPECT_EQ(h->kind, kHatchKindHatchLines);
      EXPECT_EQ(ValuesOf(*h), (std::vector<int32_t>{50, 100, 150, 200, 250, 300, 350, 400}));
      h = h->next;
    }
    // The open short polyline of 3 points: one kind-23 node of 2 segments.
    EXPECT_EQ(h->kind, kHatchKindPolylinePieces);
    EXPECT_EQ(ValuesOf(*h), (std::vector<int32_t>{0, 0, 500, 0, 500, 0, 500, 500}));
    EXPECT_EQ(layer.box.maxX, 500);
    MSliceLayer next;
    ASSERT_TRUE(file.ReadLayer(next, load));
    EXPECT_EQ(next.z, 1000);
    EXPECT_EQ(file.File().Tell(), kCliHeaderLength + int32_t(body.size()));
  }
}

TEST(CliFile, ScanRecordsHatchOnlyLayersWithEmptyBoxes) {
  ScratchDirectory dir;
  const std::string path = dir.Path("hatch-only.cli");
  Bytes body;
  body.U16(127).F32(1.0f).U16(131).U16(0).U16(1).U16(1).U16(2).U16(3).U16(4);
  body.U16(127).F32(2.0f).U16(132).I32(0).I32(1).F32(1).F32(2).F32(3).F32(4);
  WriteWholeFile(path, Header(200, 2, kEmptyBox) + body.str());
  MCliFile file;
  ASSERT_TRUE(file.OpenRead(MFileName(path.c_str())));
  MSortedList list;
  ZeroQuad box;
  ASSERT_TRUE(file.Scan(box, list, 0));
  EXPECT_EQ(box.value[0], INT32_MAX);
  EXPECT_EQ(box.value[1], INT32_MAX);
  EXPECT_EQ(box.value[2], INT32_MIN);
  EXPECT_EQ(box.value[3], INT32_MIN);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.First()->z, 50);
  EXPECT_EQ(list.First()->Slot(0).offset, kCliHeaderLength);
  EXPECT_TRUE(list.First()->Slot(0).box.IsEmpty());
  EXPECT_EQ(list.Last()->z, 100);
  EXPECT_EQ(list.Last()->Slot(0).offset, kCliHeaderLength + 20);
  EXPECT_TRUE(list.Last()->Slot(0).box.IsEmpty());
}

TEST(CliFile, HeaderForms) {
  ScratchDirectory dir;
  const std::string path = dir.Path("short.cli");
  // Straight from the date line to the end: count and box stay as they were.
  WriteWholeFile(path,
                 "$$HEADERSTART\n$$BINARY\n$$UNITS/00000000.006667\n$$VERSION/200\n"
                 "$$LABEL/1,part1\n$$DATE/141226\n$$HEADEREND");
  MCliFile file;
  ASSERT_TRUE(file.OpenRead(MFileName(path.c_str())));
  ASSERT_TRUE(file.ReadHeader()) << file.GetError();
  EXPECT_EQ(file.Parameters().resolution, 150);
  EXPECT_EQ(file.LayerCount(), 0);
  EXPECT_EQ(file.Dimension()[0], INT32_MAX);
  EXPECT_EQ(file.File().Tell(), file.File().GetLength());

  // The empty box reads back as itself; a version other than 200 has no layers.
  std::string version100 = Header(200, 7, kEmptyBox);
  version100.replace(version100.find("$$VERSION/200"), 13, "$$VERSION/100");
  WriteWholeFile(path, version100 + Bytes().U16(127).F32(0).str());
  ASSERT_TRUE(file.OpenRead(MFileName(path.c_str())));
  ASSERT_TRUE(file.ReadHeader()) << file.GetError();
  EXPECT_EQ(file.Version(), 100);
  EXPECT_EQ(file.LayerCount(), 7);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(file.Dimension()[i], kEmptyBox[i]);
  MSliceLayer layer;
  EXPECT_FALSE(file.ReadLayer(layer, true));
}

TEST(CliFile, TheMillionthLayerIsRefused) {
  ScratchDirectory dir;
  const std::string full = dir.Path("full.cli");
  WriteWholeFile(full, Header(200, kCliMaxLayerCount, kEmptyBox));
  MCliFile file;
  ASSERT_TRUE(file.OpenRead(MFileName(full.c_str())));
  ASSERT_TRUE(file.ReadHeader());
  ASSERT_TRUE(file.Close());
  // Opening keeps the count, so the next layer start would be number 1 000 000.
  ASSERT_TRUE(file.OpenWrite(MFileName(dir.Path("next.cli").c_str())));
  MSliceLayer layer;
  layer.z = 12345;
  EXPECT_FALSE(file.WriteLayer(layer, true, true));
  EXPECT_NE(std::string(file.GetError()).find("1.2345 mm"), std::string::npos) << file.GetError();
  EXPECT_TRUE(file.WriteLayer(layer, true, false));  // contents without a start still go
  EXPECT_EQ(file.LayerCount(), kCliMaxLayerCount);
}

TEST(CliFile, WritersRefuseAResolutionTheHeaderCannotState) {
  for (uint16_t resolution : {0, 10001}) {
    ScratchDirectory dir;
    MCliFile file;
    MSliceParams params;
    params.resolution = resolution;
    file.SetParameters(params);
    ASSERT_TRUE(file.OpenWrite(MFileName(dir.Path("r.cli").c_str())));
    MSliceLayer layer;
    EXPECT_FALSE(file.WriteHeader());
    EXPECT_FALSE(file.WriteLayer(layer, true, true));
    EXPECT_FALSE(file.Finish());
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadWholeFile(dir.Path("r.cli")), "");
  }
}

TEST(CliFile, CloseRewritesTheHeaderOnlyWhereOneStands) {
  ScratchDirectory dir;
  const std::string path = dir.Path("c.cli");
  MSliceLayer layer;
  layer.z = 2500;
  layer.polylines.AddHead(Contour(Square(0, 0, 10000, 10000), kPolylineOuter));
  {
    MCliFile file;  // written and closed without Finish: layers in writing order
    ASSERT_TRUE(file.OpenWrite(MFileName(path.c_str())));
    ASSERT_TRUE(file.WriteHeader());
    ASSERT_TRUE(file.WriteLayer(layer, true, true));
    ASSERT_TRUE(file.Close());
  }
  const std::string bytes = ReadWholeFile(path);
  EXPECT_NE(bytes.find("$$LAYERS/000001\n$$HEADEREND"), std::string::npos);
  EXPECT_NE(bytes.find("00000000.250000,00000001.000000"), std::string::npos);
  {
    MCliFile file;  // no header written: the layer at byte 0 is left alone
    ASSERT_TRUE(file.OpenWrite(MFileName(path.c_str())));
    ASSERT_TRUE(file.WriteLayer(layer, true, true));
    ASSERT_TRUE(file.Close());
  }
  EXPECT_EQ(ReadWholeFile(path), bytes.substr(kCliHeaderLength));
}

TEST(CliFile, ADirectionOtherThanZeroToTwoIsPassedOverByScanAndReadLayerAlike) {
  ScratchDirectory dir;
  const std::string path = dir.Path("dir3.cli");
  // The points of the dir-3 record look like a long polyline record if read as commands.
  Bytes body;
  body.U16(127).F32(1.0f);
  body.U16(129).U16(0).U16(3).U16(2).U16(130).U16(0).U16(0).U16(0);
  body.U16(129).U16(0).U16(1).U16(3).U16(1).U16(1).U16(9).U16(1).U16(9).U16(9);
  WriteWholeFile(path, Header(200, 1, kEmptyBox) + body.str());
  MCliFile file;
  ASSERT_TRUE(file.OpenRead(MFileName(path.c_str())));
  MSortedList list;
  ZeroQuad box;
  ASSERT_TRUE(file.Scan(box, list, 0)) << file.GetError();
  EXPECT_EQ(box.value[0], 50);
  EXPECT_EQ(box.value[3], 450);
  ASSERT_TRUE(file.File().Seek(kCliHeaderLength, 0));
  MSliceLayer layer;
  ASSERT_TRUE(file.ReadLayer(layer, true)) << file.GetError();
  ASSERT_EQ(layer.polylines.count, 1);
  EXPECT_EQ(layer.box.minX, 50);
  EXPECT_EQ(layer.box.maxY, 450);
}

TEST(CliFile, MalformedFilesAreRefusedWithAMessage) {
  const std::string header = Header(200, 1, kEmptyBox);
  const std::string start = Bytes().U16(127).F32(1.0f).str();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::string bytes;
    bool headerFails;
  };
  const std::vector<Case> cases = {
      {"130 with n = 0x7FFFFFFF",
       header + start + Bytes().U16(130).I32(0).I32(1).I32(0x7FFFFFFF).F32(0).F32(0).str(), false},
      {"132 with n = 0x0FFFFFFF",
       header + start + Bytes().U16(132).I32(0).I32(0x0FFFFFFF).F32(1).str(), false},
      {"130 with a negative n", header + start + Bytes().U16(130).I32(0).I32(1).I32(-1).str(),
       false},
      {"direction 3 cut short",
       header + start + Bytes().U16(129).U16(0).U16(3).U16(3).U16(1).U16(2).str(), false},
      {"129 before any 127",
       header + Bytes().U16(129).U16(0).U16(1).U16(1).U16(5).U16(5).str() + start, false},
      {"131 before any 127", header + Bytes().U16(131).U16(0).U16(0).str() + start, false},
      {"cut inside a point",
       header + start + Bytes().U16(129).U16(0).U16(1).U16(2).U16(5).U16(5).U16(6).str(), false},
      {"cut inside a real point",
       header + start + Bytes().U16(130).I32(0).I32(1).I32(1).F32(5).str().substr(0, 16), false},
      {"cut inside a record header", header + start + Bytes().U16(130).I32(0).str(), false},
      {"a single byte after the layer", header + start + "\x81", false},
      {"unknown command", header + start + Bytes().U16(300).U16(0).str(), false},
      {"a height that is no number", header + Bytes().U16(127).F32(nan).str(), false},
      {"a coordinate beyond int32",
       header + start + Bytes().U16(130).I32(0).I32(1).I32(1).F32(1e30f).F32(0).str(), false},
      {"$$UNITS/0",
       "$$HEADERSTART\n$$BINARY\n$$UNITS/0\n$$VERSION/200\n$$LABEL/1,part1\n"
       "$$DATE/010101\n$$HEADEREND" +
           start,
       true},
      {"$$UNITS/25.4",
       "$$HEADERSTART\n$$BINARY\n$$UNITS/25.4\n$$VERSION/200\n$$LABEL/1,x\n"
       "$$DATE/010101\n$$HEADEREND" +
           start,
       true},
      {"$$UNITS/abc",
       "$$HEADERSTART\n$$BINARY\n$$UNITS/abc\n$$VERSION/200\n$$LABEL/1,x\n"
       "$$DATE/010101\n$$HEADEREND" +
           start,
       true},
      {"lines ended by CR LF", "$$HEADERSTART\r\n$$BINARY\r\n$$HEADEREND", true},
      {"an ASCII file", "$$HEADERSTART\n$$ASCII\n$$HEADEREND", true},
      {"a header cut short", header.substr(0, 100), true},
      {"no header", start, true},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    const std::string path = dir.Path("bad.cli");
    WriteWholeFile(path, c.bytes);
    MCliFile file;
    ASSERT_TRUE(file.OpenRead(MFileName(path.c_str())));
    MSortedList list;
    ZeroQuad box;
    RecordedBoxes boxes;
    EXPECT_FALSE(file.Scan(box, list, 0)) << c.what;
    EXPECT_GT(std::string(file.GetError()).size(), 0u) << c.what;
    EXPECT_TRUE(boxes.Showed(c.headerFails ? "Missing information" : "Error in scanning file"))
        << c.what;
    if (c.headerFails) {
      EXPECT_FALSE(file.ReadHeader()) << c.what;
      continue;
    }
    ASSERT_TRUE(file.ReadHeader()) << c.what;
    // Every layer the scan recorded, and the first byte after the header, read as failures
    // (or, for a layer before the damage, as the layer it is).
    bool anyFailed = false;
    std::vector<int32_t> positions = {kCliHeaderLength};
    for (const MSliceScanInfo* r = list.First(); r != nullptr; r = MSortedList::Next(r))
      positions.push_back(r->Slot(0).offset);
    for (int32_t position : positions) {
      ASSERT_TRUE(file.File().Seek(position, 0));
      MSliceLayer layer;
      if (!file.ReadLayer(layer, true)) {
        anyFailed = true;
        EXPECT_GT(std::string(file.GetError()).size(), 0u) << c.what;
      }
    }
    EXPECT_TRUE(anyFailed) << c.what;
  }
}
