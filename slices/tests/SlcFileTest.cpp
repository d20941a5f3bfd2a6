#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "LayerFileFixtures.h"
#include "foundation/MFileName.h"
#include "foundation/tests/ScratchDirectory.h"
#include "slices/formats/MSlcFile.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"
#include "slices/formats/MSortedList.h"
#include "slices/formats/SlcStream.h"

using layer_files_test::Bytes;
using layer_files_test::Contour;
using layer_files_test::FillTable;
using layer_files_test::OpenPolyline;
using layer_files_test::PointsOf;
using layer_files_test::ReadBack;
using layer_files_test::ReadClassFile;
using layer_files_test::ReadWholeFile;
using layer_files_test::RecordedBoxes;
using layer_files_test::Reversed;
using layer_files_test::Square;
using layer_files_test::Stream;
using layer_files_test::ValuesOf;
using layer_files_test::WriteClassFile;

namespace {

std::string Reserved() { return "\r\n\x1A" + std::string(256, ' '); }

std::string ClassHeader(const std::string& extents) {
  return "-SLCVER 2.0 -UNIT MM -TYPE WEB -PACKAGE QUORVANDEEL PAVLET -EXTENTS " + extents +
         Reserved();
}

Bytes& Entry(Bytes& b, float height, float thickness) {
  return b.F32(height).F32(thickness).F32(0.0f).F32(0.0f);
}

// A layer of one square contour (outer) of side 1 mm at x0 (internal units).
std::unique_ptr<MSliceLayer> SquareLayer(int32_t z, int32_t x0) {
  auto layer = std::make_unique<MSliceLayer>();
  layer->z = z;
  layer->polylines.AddHead(Contour(Square(x0, 0, x0 + 10000, 10000), kPolylineOuter));
  return layer;
}

std::string WriteHeights(const ScratchDirectory& dir, const std::vector<int32_t>& heights) {
  std::vector<std::unique_ptr<MSliceLayer>> layers;
  std::vector<const MSliceLayer*> order;
  for (size_t i = heights.size(); i-- > 0;) {
    layers.push_back(SquareLayer(heights[i], 0));
    order.push_back(layers.back().get());
  }
  const std::string path = dir.Path("part.slc");
  EXPECT_EQ(WriteClassFile(MSliceFile::kSlc, path, MSliceParams(), order), "");
  return ReadWholeFile(path);
}

// The bytes of a square record as the class writes it: counter-clockwise, closed.
Bytes& SquareRecord(Bytes& b, float z, float x0) {
  b.F32(z).I32(1).I32(5).I32(0);
  const float xy[10] = {x0, 0, x0 + 1, 0, x0 + 1, 1, x0, 1, x0, 0};
  for (float v : xy) b.F32(v);
  return b;
}

}  // namespace

TEST(SlcFile, ConstantThicknessGivesOneSamplingEntryAndTheEndOneLayerAbove) {
  ScratchDirectory dir;
  const std::string bytes = WriteHeights(dir, {0, 2500, 5000});
  Bytes expected;
  expected.Text(ClassHeader("0.000000,1.000000 0.000000,1.000000 0.000000,0.750000 "));
  expected.Text(std::string(1, '\x01'));
  Entry(expected, 0.0f, 0.25f);
  for (float z : {0.0f, 0.25f, 0.5f}) SquareRecord(expected, z, 0.0f);
  expected.F32(0.75f).I32(-1);
  EXPECT_EQ(bytes, expected.str());

  // Two thicknesses, two entries.
  ScratchDirectory other;
  const std::string two = WriteHeights(other, {0, 2500, 5000, 10000});
  const size_t table = ClassHeader("0.000000,1.000000 0.000000,1.000000 0.000000,1.500000 ").size();
  Bytes entries;
  entries.Text(std::string(1, '\x02'));
  Entry(entries, 0.0f, 0.25f);
  Entry(entries, 0.5f, 0.5f);
  EXPECT_EQ(two.substr(table, entries.size()), entries.str());
  EXPECT_NE(two.find("0.000000,1.500000 "), std::string::npos);  // 1.0 + 0.5
}

TEST(SlcFile, OneLayerAndNoLayerStillHaveTheirSamplingEntry) {
  for (const std::vector<int32_t>& heights : {std::vector<int32_t>{5000}, {}}) {
    ScratchDirectory dir;
    const std::string bytes = WriteHeights(dir, heights);
    const bool one = heights.size() == 1;
    const std::string extents = one ? "0.000000,1.000000 0.000000,1.000000 0.500000,0.750000 "
                                    : "214748.364700,-214748.364800 214748.364700,-214748.364800 "
                                      "214748.364700,-214748.364800 ";
    Bytes expected;
    expected.Text(ClassHeader(extents)).Text(std::string(1, '\x01'));
    Entry(expected, one ? 0.5f : 0.0f, 0.25f);
    if (one) SquareRecord(expected, 0.5f, 0.0f);
    expected.F32(one ? 0.75f : 0.0f).I32(-1);
    EXPECT_EQ(bytes, expected.str());

    // The class and the older readers read it.
    const ReadBack back = ReadClassFile(MSliceFile::kSlc, dir.Path("part.slc"));
    ASSERT_TRUE(back.scanned) << back.error;
    EXPECT_EQ(back.layers.size(), heights.size());
    if (!one) {
      EXPECT_EQ(back.box.value[0], INT32_MAX);
    }
    FILE* stream = std::fopen(dir.Path("part.slc").c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    int32_t z[kSlcMaxSamplingEntries], t[kSlcMaxSamplingEntries], count = 0;
    ASSERT_TRUE(ReadSlcSamplingTable(z, t, count, stream));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(z[0], one ? 5000 : 0);
    EXPECT_EQ(t[0], 2500);
    MSliceLayer layer;
    EXPECT_EQ(ReadSlcLayer(layer, stream, MSliceParams()), one);
    EXPECT_EQ(layer.z, one ? 5000 : 0);
    EXPECT_EQ(layer.polylines.count, one ? 1 : 0);
    std::fclose(stream);
  }
}

TEST(SlcFile, ContoursHatchesAndOpenPolylinesReadBackAsTheFormatHoldsThem) {
  ScratchDirectory dir;
  auto layer = std::make_unique<MSliceLayer>();
  layer->z = 2500;
  // Outer contours in both orders, an inner one, an unclassified one, an open polyline, a hatch
  // node of 3 segments and one of 7 values (1 segment).
  layer->polylines.AddHead(Contour(Square(0, 0, 100000, 100000), kPolylineOuter));
  layer->polylines.AddHead(Contour(Reversed(Square(200000, 0, 300000, 100000)), kPolylineOuter));
  layer->polylines.AddHead(Contour(Square(20000, 20000, 40000, 40000), kPolylineInner));
  layer->polylines.AddHead(Contour(Reversed(Square(400000, 0, 500000, 100000)), kPolylineUnknown));
  layer->polylines.AddHead(OpenPolyline({0, 200000, 10000, 200000, 10000, 210000}));
  const int32_t h[12] = {0, 300000, 5000, 300000, 5000, 300000, 5000, 305000, 0, 400000, 0, 410000};
  layer->hatches.Add(h, 12, 24);
  layer->hatches.Add(h, 7, 24);
  ASSERT_EQ(WriteClassFile(MSliceFile::kSlc, dir.Path("a.slc"), MSliceParams(), {layer.get()}), "");
  const ReadBack back = ReadClassFile(MSliceFile::kSlc, dir.Path("a.slc"));
  ASSERT_TRUE(back.scanned) << back.error;
  ASSERT_EQ(back.layers.size(), 1u);
  const MSliceLayer& read = *back.layers[0];
  EXPECT_EQ(read.z, 2500);
  ASSERT_EQ(read.polylines.count, 4);
  for (const MPolyline* p = read.polylines.head; p != nullptr; p = p->next) {
    EXPECT_EQ(p->kind, kPolylineClosed);
    // Inner clockwise, every other counter-clockwise.
    const bool inner = p->X(0) >= 20000 && p->X(0) <= 40000 && p->Y(0) >= 20000;
    EXPECT_EQ(MPolyline::IsPositive(p), inner);
  }
  // The open polyline comes back as a hatch of its segments; the hatch segments are joined
  // where they touch, and the loose ones after them make one node.
  std::vector<std::vector<int32_t>> hatches;
  for (const MHatch* n = read.hatches.head; n != nullptr; n = n->next)
    hatches.push_back(ValuesOf(*n));
  EXPECT_EQ(hatches, (std::vector<std::vector<int32_t>>{
                         {0, 200000, 10000, 200000, 10000, 200000, 10000, 210000},
                         {0, 300000, 5000, 300000, 5000, 300000, 5000, 305000},
                         {0, 400000, 0, 410000, 0, 300000, 5000, 300000}}));
  EXPECT_EQ(back.box.value[2], 500000);
  EXPECT_EQ(back.box.value[3], 410000);
}

TEST(SlcFile, UnitsFloatsAndNegativeBoxes) {
  // "inch" in the package text leaves millimetres; the word after "-UNIT" decides.
  struct Case {
    std::string header;
    int32_t scale;
  } cases[] = {{"-SLCVER 2.0 -UNIT MM -PACKAGE INCHWORM ", 10000},
               {"-SLCVER 2.0 -unit inch ", 254000},
               {"-SLCVER 2.0 -UNIT INCHES ", 10000},
               {"-SLCVER 2.0 ", 10000}};
  for (const Case& c : cases) {
    ScratchDirectory dir;
    Bytes file;
    file.Text(c.header + Reserved()).Text(std::string(1, '\0'));
    file.F32(0.5f).I32(1).I32(2).I32(0).F32(12.3456f).F32(-12.3456f).F32(-1.0f).F32(-2.0f);
    file.F32(1.0f).I32(-1);
    dir.WriteFile("u.slc", file.str());
    const ReadBack back = ReadClassFile(MSliceFile::kSlc, dir.Path("u.slc"));
    ASSERT_TRUE(back.scanned) << c.header << back.error;
    ASSERT_EQ(back.layers.size(), 1u);
    const MSliceLayer& layer = *back.layers[0];
    ASSERT_EQ(layer.hatches.count, 1);
    if (c.scale == 10000) {
      EXPECT_EQ(ValuesOf(*layer.hatches.head),
                (std::vector<int32_t>{123456, -123456, -10000, -20000}));
      EXPECT_EQ(layer.z, 5000);
      // Only negative coordinates: the maximum stays below zero.
      EXPECT_EQ(back.box.value[2], 123456);
      EXPECT_EQ(back.box.value[3], -20000);
    } else {
      EXPECT_EQ(layer.z, 127000);
      EXPECT_EQ(layer.hatches.head->values[2], -254000);
    }
  }
}

TEST(SlcFile, TooManyThicknessChangesFailCloseAndLeaveTheWorkFile) {
  ScratchDirectory dir;
  const std::string path = dir.Path("many.slc");
  MSlcFile file;
  ASSERT_TRUE(file.OpenWrite(MFileName(path.c_str())));
  // Heights 0, 1, 3, 6, ...: every distance differs, 256 distances.
  int32_t z = 0;
  for (int i = 0; i <= 256; ++i, z += i) {
    MSliceLayer layer;
    layer.z = z;
    ASSERT_TRUE(file.WriteLayer(layer, true, true));
  }
  ASSERT_TRUE(file.Finish());
  ASSERT_TRUE(file.WriteEnd());
  ASSERT_TRUE(file.File().Flush());
  const std::string before = ReadWholeFile(path);
  EXPECT_FALSE(file.Close());
  EXPECT_NE(std::string(file.GetError()).find("255"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(path), before);
}

TEST(SlcFile, MalformedFilesAreRefusedWithAMessage) {
  const std::string head = ClassHeader("") + std::string(1, '\0');
  auto record = [](int32_t vertices) {
    Bytes b;
    b.F32(0.25f).I32(1).I32(vertices).I32(0);
    for (int32_t i = 0; i < vertices && i < 4; ++i) b.F32(1.0f).F32(2.0f);
    return b.str();
  };
  const std::string end = Bytes().F32(0.5f).I32(-1).str();
  struct Case {
    const char* what;
    std::string bytes;
    bool scans;
  } cases[] = {
      {"no terminator", "-SLCVER 2.0 -UNIT MM" + std::string(300, ' '), false},
      {"reserved block starting with zero",
       "-SLCVER 2.0\r\n\x1A" + std::string(256, '\0') + '\0' + end, false},
      {"cut inside the reserved block", "-SLCVER 2.0\r\n\x1A    ", false},
      {"cut before the end record", head + record(2), false},
      {"empty after the table", head, false},
      {"V = -5", head + record(-5) + end, false},
      {"V beyond the file", head + record(1000000) + end, false},
      {"boundary count beyond the file", head + Bytes().F32(0.0f).I32(100000).str() + end, false},
      {"negative boundary count", head + Bytes().F32(0.0f).I32(-2).str() + end, false},
      {"sampling count beyond the file", ClassHeader("") + std::string(1, '\x05') + end, false},
      {"height that is no number", head + Bytes().F32(std::nanf("")).I32(0).str() + end, false},
      {"vertex out of range",
       head + Bytes().F32(0.0f).I32(1).I32(2).I32(0).F32(1e30f).F32(0).F32(0).F32(0).str() + end,
       false},
      // Boundaries of 0 and 1 vertices give no segment but are fine.
      {"V = 0 and V = 1", head + record(0) + record(1) + end, true},
  };
  for (const Case& c : cases) {
    RecordedBoxes boxes;
    ScratchDirectory dir;
    dir.WriteFile("bad.slc", c.bytes);
    const ReadBack back = ReadClassFile(MSliceFile::kSlc, dir.Path("bad.slc"));
    EXPECT_EQ(back.scanned, c.scans) << c.what;
    if (c.scans) {
      for (const auto& layer : back.layers)
        EXPECT_EQ(layer->polylines.count + layer->hatches.count, 0) << c.what;
      continue;
    }
    EXPECT_FALSE(back.error.empty()) << c.what;
    EXPECT_FALSE(boxes.Boxes().empty()) << c.what;
  }
  // The readers of a layer stop at the end of the file too.
  for (int32_t vertices : {-5, 1000000}) {
    ScratchDirectory dir;
    dir.WriteFile("bad.slc", head + record(vertices));
    MSlcFile file;
    ASSERT_TRUE(file.OpenRead(MFileName(dir.Path("bad.slc").c_str())));
    ASSERT_TRUE(file.File().Seek(int32_t(head.size()), 0));
    MSliceLayer layer;
    EXPECT_FALSE(file.ReadLayer(layer, true));
    FILE* stream = std::fopen(dir.Path("bad.slc").c_str(), "rb");
    ASSERT_TRUE(SkipSlcHeader(stream));
    MString error;
    EXPECT_FALSE(ReadSlcLayer(layer, stream, MSliceParams(), &error));
    EXPECT_GT(error.GetLength(), 0);
    std::fclose(stream);
  }
}

TEST(SlcStream, EngineWritersGiveTheFixedHeaderAndMillimetreRecords) {
  Stream out;
  ASSERT_TRUE(
      WriteSlcHeader(out.get(), 1000000, -20000, 500000, 0, 75000, 2500, 2500, 2500, 10000));
  const std::string header =
      "-SLCVER 2.0 -UNIT MM -TYPE PART -PACKAGE QUORVANDEEL LYR 3.xx -EXTENTS "
      "-0000002.000000,00000100.000000 00000000.000000,00000050.000000 "
      "00000000.250000,00000007.500000 " +
      Reserved();
  Bytes table;
  table.Text(std::string(1, '\x01'));
  Entry(table, 0.25f, 0.25f);
  EXPECT_EQ(out.Bytes(), header + table.str());
  Stream zero;
  ASSERT_TRUE(WriteSlcHeader(zero.get(), 0, 0, 0, 0, 0, 0, 0, 0, 10000));
  EXPECT_EQ(zero.Bytes().size(), out.Bytes().size());  // the same length whatever the values
  Stream wide;
  EXPECT_FALSE(WriteSlcHeader(wide.get(), 2e12f, 0, 0, 0, 0, 0, 0, 0, 10000));
  EXPECT_EQ(wide.Bytes(), "");

  // Hatch segments (a, b), (b, c), (c, a) become one closed boundary a, b, c, a; (a, b), (b, c)
  // an open one a, b, c. An unclassified closed polyline keeps its order, a kind-7 one is
  // written open.
  MSliceLayer layer;
  layer.z = 5000;
  const int32_t closed[12] = {0, 0, 10000, 0, 10000, 0, 10000, 10000, 10000, 10000, 0, 0};
  const int32_t open[8] = {0, 20000, 10000, 20000, 10000, 20000, 10000, 30000};
  layer.hatches.Add(closed, 12, 24);
  layer.hatches.Add(open, 8, 24);
  MPolyline* unknown = Contour({0, 50000, 0, 60000, 10000, 60000}, kPolylineUnknown);
  unknown->kind = kPolylineUnknown;
  layer.polylines.AddHead(unknown);
  Stream records;
  ASSERT_TRUE(WriteSlcLayer(records.get(), layer, MSliceParams()));
  EXPECT_EQ(layer.hatches.count, 0);
  Bytes expected;
  expected.F32(0.5f).I32(3);
  expected.I32(3).I32(0).F32(0).F32(2).F32(1).F32(2).F32(1).F32(3);
  expected.I32(4).I32(0).F32(0).F32(0).F32(1).F32(0).F32(1).F32(1).F32(0).F32(0);
  expected.I32(3).I32(0).F32(0).F32(5).F32(0).F32(6).F32(1).F32(6);
  EXPECT_EQ(records.Bytes(), expected.str());
  Stream end;
  ASSERT_TRUE(WriteSlcEnd(layer, end.get(), 10000.0f));
  ASSERT_TRUE(WriteSlcEndRecord(layer, end.get(), MSliceParams()));
  EXPECT_EQ(end.Bytes(), Bytes().F32(0.5f).I32(-1).F32(0.5f).I32(-1).str());

  // The older readers of the same file: type, parameters, layer.
  Stream file;
  ASSERT_TRUE(WriteSlcHeader(file.get(), 0, 0, 0, 0, 0, 0, 0, 2500, 10000));
  MSliceLayer square;
  square.z = 2500;
  square.polylines.AddHead(Contour(Square(0, 0, 10000, 10000), kPolylineOuter));
  ASSERT_TRUE(WriteSlcLayer(file.get(), square, MSliceParams()));
  std::rewind(file.get());
  EXPECT_EQ(ReadSlcType(file.get()), 1);
  std::rewind(file.get());
  MSliceParams params;
  ASSERT_TRUE(ReadSlcHeaderParams(params, file.get()));
  EXPECT_EQ(params.resolution, 1);
  MSliceLayer read;
  ASSERT_TRUE(ReadSlcLayer(read, file.get(), params));
  ASSERT_EQ(read.polylines.count, 1);
  EXPECT_EQ(read.polylines.head->typeCode, kTypeCodeClosedRun);
  EXPECT_EQ(PointsOf(*read.polylines.head),
            (std::vector<int32_t>{0, 0, 10000, 0, 10000, 10000, 0, 10000, 0, 0}));
  for (const auto& [type, value] : std::vector<std::pair<std::string, int>>{
           {"WEB", 2}, {"support", 3}, {"Part", 0}, {"PARTS", 1}}) {
    Stream typed;
    typed.Put("-TYPE " + type + Reserved() + std::string(1, '\0'));
    EXPECT_EQ(ReadSlcType(typed.get()), value) << type;
  }
}

TEST(SlcStream, SupportLinesTakeTheMeanderOrderAndAlternateRowByRow) {
  MSortedIntList x, y;
  FillTable(x, {{10000, {0, 10000}}, {20000, {0, 10000, 20000, 30000}}});
  FillTable(y, {{50000, {0, 10000}}});
  MSliceLayer layer;
  layer.z = 2500;
  MSliceParams params;
  params.alternateSupportHatching = 0;
  params.hatchShortening = 1000;
  params.shorteningFactor = 100;  // nothing is long enough to be shortened
  Stream out;
  ASSERT_TRUE(WriteSupportLayerSlc(out.get(), layer, &x, &y, params, 0));
  Bytes expected;
  expected.F32(0.25f).I32(4);
  auto boundary = [&](float a, float b, float c, float d) {
    expected.I32(2).I32(0).F32(a).F32(b).F32(c).F32(d);
  };
  boundary(1, 0, 1, 1);  // the first row in order
  boundary(2, 3, 2, 2);  // the next reversed: its last pair first, each turned
  boundary(2, 1, 2, 0);
  boundary(0, 5, 1, 5);  // the y table starts afresh
  EXPECT_EQ(out.Bytes(), expected.str());
  EXPECT_EQ(x.CrossingCount(), 6);

  // Mirrored about 100000 and shortened by 1000 where longer than 1000 × 3.
  params.flipY = 1;
  params.shorteningFactor = 3;
  Stream mirrored;
  MSortedIntList one;
  FillTable(one, {{10000, {0, 10000}}});
  MSortedIntList none;
  ASSERT_TRUE(WriteSupportLayerSlc(mirrored.get(), layer, &one, &none, params, 100000));
  Bytes m;
  m.F32(0.25f).I32(1).I32(2).I32(0).F32(1).F32(9.9f).F32(1).F32(9);
  EXPECT_EQ(mirrored.Bytes(), m.str());

  // With alternation the counter picks the meander row: row 0 writes X from its last row.
  ResetSlcSupportCounter();
  params.alternateSupportHatching = 1;
  params.flipY = 0;
  params.shorteningFactor = 100;
  Stream alternate;
  ASSERT_TRUE(WriteSupportLayerSlc(alternate.get(), layer, &x, &none, params, 0));
  EXPECT_EQ(GetSlcSupportCounter(), 1);
  Bytes a;
  a.F32(0.25f).I32(3);
  a.I32(2).I32(0).F32(2).F32(0).F32(2).F32(1);
  a.I32(2).I32(0).F32(2).F32(2).F32(2).F32(3);
  a.I32(2).I32(0).F32(1).F32(1).F32(1).F32(0);
  EXPECT_EQ(alternate.Bytes(), a.str());
  ResetSlcSupportCounter();
}
