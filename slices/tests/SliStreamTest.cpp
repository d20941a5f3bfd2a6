#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LayerFileFixtures.h"
#include "foundation/MIntList.h"
#include "foundation/MString.h"
#include "foundation/tests/ScratchDirectory.h"
#include "slices/formats/MSliFile.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"
#include "slices/formats/SliFormat.h"
#include "slices/formats/SliStream.h"
#include "slices/formats/SliTableStream.h"
#include "slices/SliceUnits.h"

using layer_files_test::Bytes;
using layer_files_test::Contour;
using layer_files_test::FillTable;
using layer_files_test::PointsOf;
using layer_files_test::ReadBack;
using layer_files_test::ReadClassFile;
using layer_files_test::RecordedBoxes;
using layer_files_test::Reversed;
using layer_files_test::Square;
using layer_files_test::Stream;
using layer_files_test::U16At;
using layer_files_test::ValuesOf;

namespace {

MSliceParams Plain(uint16_t resolution = 200) {
  MSliceParams params;
  params.resolution = resolution;
  params.alternateSupportHatching = 0;
  params.flag6 = 0;
  return params;
}

// The records of a run of SLI vector records: type and values.
struct Record {
  uint8_t type;
  std::vector<uint16_t> values;
  bool operator==(const Record& o) const { return type == o.type && values == o.values; }
};
std::vector<Record> RecordsOf(const std::string& bytes, size_t from = 0) {
  std::vector<Record> records;
  for (size_t at = from; at + 3 <= bytes.size();) {
    Record r{uint8_t(bytes[at]), {}};
    const uint16_t n = U16At(bytes, at + 1);
    at += 3;
    for (uint16_t i = 0; i < n && at + 2 <= bytes.size(); ++i, at += 2)
      r.values.push_back(U16At(bytes, at));
    records.push_back(r);
  }
  return records;
}

}  // namespace

TEST(SliStream, HeaderAndLayerStartAreTheClassFormatInExactUnits) {
  Stream out;
  ASSERT_TRUE(WriteSliHeader(MSliceParams(), out.get()));
  std::string text;
  MString reason;
  ASSERT_TRUE(FormatSliHeader(MSliceParams(), true, text, reason));
  EXPECT_EQ(out.Bytes(), text);
  MSliceParams noMillimetres;
  noMillimetres.millimetreFlag = 0;
  Stream always;
  ASSERT_TRUE(WriteSliHeader(noMillimetres, always.get()));
  EXPECT_EQ(always.Bytes(), text);  // "-MM " whatever the flag

  // z = 12345 gives 246 at R = 200 and 370 (not 12345 div 33) at R = 300; an empty layer has
  // one empty contour record.
  for (const auto& [r, z] : std::vector<std::pair<uint16_t, uint16_t>>{{200, 246}, {300, 370}}) {
    Stream layer;
    MSliceLayer empty;
    empty.z = 12345;
    ASSERT_TRUE(WriteSliLayerStart(empty, layer.get(), Plain(r)));
    EXPECT_EQ(layer.Bytes(), Bytes().Text(std::string(1, '\0')).U16(z).Text("\x01").U16(0).str());
  }
  // x = 330 at R = 300 is 9 file units.
  Stream small;
  MSliceLayer one;
  one.polylines.AddHead(Contour({330, 0, 330, 330, 0, 330}, kPolylineOuter));
  ASSERT_TRUE(WriteSliContours(small.get(), one.polylines, Plain(300)));
  EXPECT_EQ(RecordsOf(small.Bytes())[0].values[0], 0);
  EXPECT_EQ(RecordsOf(small.Bytes())[0].values[1], 9);
}

TEST(SliStream, ContoursShareOneRecordAndHatchNodesAreCutOnlyWhenTheyMust) {
  MSliceLayer layer;
  layer.polylines.AddHead(Contour(Square(0, 0, 1000, 1000), kPolylineOuter));
  layer.polylines.AddHead(Contour(Square(2000, 0, 3000, 1000), kPolylineOuter));
  Stream two;
  ASSERT_TRUE(WriteSliContours(two.get(), layer.polylines, Plain()));
  ASSERT_EQ(RecordsOf(two.Bytes()).size(), 1u);
  EXPECT_EQ(RecordsOf(two.Bytes())[0].values.size(), 32u);

  // 15001 segments over two polylines cut once, with the empty record after.
  MSliceLayer many;
  std::vector<int32_t> a, b;
  for (int32_t i = 0; i < 10000; ++i) a.insert(a.end(), {i % 100, i / 100});
  for (int32_t i = 0; i < 5001; ++i) b.insert(b.end(), {i % 100, 200 + i / 100});
  many.polylines.AddHead(layer_files_test::OpenPolyline(a));
  many.polylines.AddHead(layer_files_test::OpenPolyline(b));
  Stream cut;
  ASSERT_TRUE(WriteSliContours(cut.get(), many.polylines, Plain()));
  const std::vector<Record> records = RecordsOf(cut.Bytes());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].values.size(), 60004u);
  EXPECT_EQ(records[1].values.size(), 0u);

  // Kinds 21 to 23 are contours; 65535 values stay one record, 65536 are cut at 60000.
  RecordedBoxes boxes;
  MSliceLayer hatches;
  std::vector<int32_t> big(65536, 100);
  const int32_t v[4] = {50, 100, 150, 200};
  hatches.hatches.Add(v, 4, 21);
  hatches.hatches.Add(big.data(), 65535, 7);
  hatches.hatches.Add(big.data(), 65536, 7);
  hatches.hatches.Add(v, 4, 30);  // no vector type: it and what follows are left out
  hatches.hatches.Add(v, 4, 2);
  Stream out;
  ASSERT_TRUE(WriteSliHatches(out.get(), hatches.hatches, Plain()));
  std::vector<std::pair<uint8_t, size_t>> shape;
  for (const Record& r : RecordsOf(out.Bytes())) shape.push_back({r.type, r.values.size()});
  EXPECT_EQ(shape,
            (std::vector<std::pair<uint8_t, size_t>>{{1, 4}, {3, 65535}, {3, 60000}, {3, 5536}}));
  EXPECT_TRUE(boxes.Showed("Writing non-existing vector"));

  // A value that does not fit refuses the layer before any byte of it is written.
  MSliceLayer wide;
  wide.z = 2500;
  wide.polylines.AddHead(Contour({-50, 0, 1000, 0, 0, 1000}, kPolylineOuter));
  Stream refused;
  MString error;
  EXPECT_FALSE(WriteSliLayerStart(wide, refused.get(), Plain(), &error));
  EXPECT_EQ(refused.Bytes(), "");
  EXPECT_NE(std::string(error.c_str()).find("z = 0.2500 mm"), std::string::npos);
  EXPECT_FALSE(WriteSliHeader(Plain(0), refused.get()));
}

TEST(SliStream, HatchLinesFollowTheEightLayerCycleAndTheNinthRepeatsIt) {
  // Each table has one line of one segment at the far end of each table (x 100 and x 900,
  // y 100 and y 900): which line a walk starts from tells its direction.
  auto run = [](MSliceParams params, int layers) {
    ResetSliLayerCounter();
    std::vector<std::vector<uint16_t>> written;
    for (int i = 0; i < layers; ++i) {
      MSortedIntList x, y;
      FillTable(x, {{5000, {0, 1000}}, {45000, {0, 1000}}});
      FillTable(y, {{10000, {0, 1000}}, {40000, {0, 1000}}});
      Stream out;
      EXPECT_TRUE(WriteSliLayer(&x, &y, out.get(), params));
      std::vector<uint16_t> firsts;
      for (const Record& r : RecordsOf(out.Bytes())) {
        // x tables begin with their key, y tables with a crossing: tell them by the second.
        firsts.push_back(
            uint16_t(r.values[1] == 0 || r.values[1] == 20 ? r.values[0] : 1000 + r.values[1]));
      }
      written.push_back(firsts);
    }
    return written;
  };
  MSliceParams alternate = Plain();
  alternate.alternateSupportHatching = 1;
  const uint16_t xf = 100, xl = 900, yf = 1200, yl = 1800;
  EXPECT_EQ(run(alternate, 9), (std::vector<std::vector<uint16_t>>{{xf, yf},
                                                                   {yf, xf},
                                                                   {xl, yf},
                                                                   {yf, xl},
                                                                   {xl, yl},
                                                                   {yl, xl},
                                                                   {xf, yl},
                                                                   {yl, xf},
                                                                   {xf, yf}}));
  EXPECT_EQ(GetSliLayerCounter(), 9);
  alternate.flag6 = 1;
  EXPECT_EQ(run(alternate, 4), (std::vector<std::vector<uint16_t>>{{xf}, {yf}, {xl}, {yf}}));
  EXPECT_EQ(run(Plain(), 2), (std::vector<std::vector<uint16_t>>{{xl, yl}, {xl, yl}}));
  EXPECT_EQ(GetSliLayerCounter(), 0);
  MSliceParams single = Plain();
  single.flag6 = 1;
  EXPECT_EQ(run(single, 3), (std::vector<std::vector<uint16_t>>{{xl}, {yl}, {xl}}));
  ResetSliLayerCounter();
}

TEST(SliStream, HatchLineRecordsAreFullRecordsAndTheRest) {
  // No crossings: no record. 15000 segments: a full record and an empty one; a crossing
  // without partner ends the table with a warning.
  MSortedIntList none;
  FillTable(none, {{100, {}}});
  Stream empty;
  EXPECT_TRUE(WriteSliHatchLinesX(&none, empty.get(), Plain(), false, 2));
  EXPECT_EQ(empty.Bytes(), "");

  MSortedIntList full;
  for (int32_t i = 0; i < 15000; ++i) FillTable(full, {{50 * i, {0, 5000}}});
  Stream out;
  ASSERT_TRUE(WriteSliHatchLinesX(&full, out.get(), Plain(), false, 2));
  const std::vector<Record> records = RecordsOf(out.Bytes());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].values.size(), 60000u);
  EXPECT_EQ(records[1].values.size(), 0u);
  EXPECT_EQ(full.CrossingCount(), 0);

  // A line of one crossing: the walk meets it and fails; a line of three: the search meets the
  // third and the walk ends with what it has.
  for (const std::vector<int32_t>& crossings : {std::vector<int32_t>{0}, {0, 100, 200}}) {
    RecordedBoxes boxes;
    MSortedIntList odd;
    FillTable(odd, {{100, crossings}});
    Stream broken;
    EXPECT_EQ(WriteSliHatchLinesY(&odd, broken.get(), Plain(), false, 2), crossings.size() == 3);
    EXPECT_TRUE(boxes.Showed("Error Reading Tabel\nOdd Number of Elements"));
    EXPECT_EQ(RecordsOf(broken.Bytes()).size(), crossings.size() == 3 ? 1u : 0u);
  }
  // 9 for selector 1, 3 otherwise.
  MSortedIntList typed;
  FillTable(typed, {{100, {0, 100}}});
  Stream nine;
  ASSERT_TRUE(WriteSliHatchLinesXTyped(&typed, nine.get(), Plain(), 1));
  EXPECT_EQ(uint8_t(nine.Bytes()[0]), 9);
}

TEST(SliStream, EngineFilesReadBackThroughTheClassAtBothResolutions) {
  for (uint16_t r : {200, 300}) {
    ScratchDirectory dir;
    const std::string path = dir.Path("engine.sli");
    FILE* out = std::fopen(path.c_str(), "wb+");
    ASSERT_NE(out, nullptr);
    MSliceParams params = Plain(r);
    ASSERT_TRUE(WriteSliHeader(params, out));
    for (int i = 0; i < 3; ++i) {
      MSliceLayer layer;
      layer.z = 2500 * i + 10;
      const int32_t o = 3000 * i;
      layer.polylines.AddHead(Contour(Square(o, o, o + 60000, o + 60000), kPolylineOuter));
      layer.polylines.AddHead(
          Contour(Square(o + 10000, o + 10000, o + 20000, o + 20000), kPolylineInner));
      ASSERT_TRUE(WriteSliLayerStart(layer, out, params));
      MSortedIntList x, y;
      FillTable(x, {{o + 30000, {o + 1000, o + 50000}}});
      FillTable(y, {{o + 40000, {o + 30000, o + 50000}}});
      ASSERT_TRUE(WriteSliLayer(&x, &y, out, params));
    }
    std::fclose(out);
    const ReadBack back = ReadClassFile(MSliceFile::kSli, path);
    ASSERT_TRUE(back.scanned) << back.error;
    EXPECT_EQ(back.params.resolution, r);
    EXPECT_EQ(back.params.hatchSpacingX, 3000);
    ASSERT_EQ(back.layers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      const MSliceLayer& layer = *back.layers[size_t(i)];
      const int32_t o = 3000 * i;
      // Heights and coordinates come back as the file units they were cut to.
      auto unit = [r](int32_t v) {
        return int32_t(FileUnitsToInternal(InternalToFileUnits(v, r), r));
      };
      EXPECT_EQ(layer.z, unit(2500 * i + 10)) << r;
      ASSERT_EQ(layer.polylines.count, 2) << r;
      for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next) {
        const bool outer = p->outer == kPolylineOuter;
        EXPECT_EQ(p->orientation, outer ? kPolylineCounterClockwise : kPolylineClockwise);
        EXPECT_EQ(p->X(0) == unit(o) || p->X(0) == unit(o + 60000), outer) << r;
      }
      ASSERT_EQ(layer.hatches.count, 2) << r;
      EXPECT_EQ(layer.hatches.head->kind, 2);
      EXPECT_EQ(
          ValuesOf(*layer.hatches.head),
          (std::vector<int32_t>{unit(o + 30000), unit(o + 1000), unit(o + 30000), unit(o + 50000)}))
          << r;
    }
  }
}

TEST(SliTableStream, HeaderReaderAndScanOfTheWorkedCases) {
  Stream header;
  const std::string marker("\x01\x02\x01\x02\x03\x04\x7F", 7);
  const std::string text = "-Res 400 -HX 60\r\n\x1A" + marker;
  header.Put(text);
  MSliceParams params('s');
  ASSERT_TRUE(ReadSliHeader(params, header.get()));
  EXPECT_EQ(params.resolution, 200);  // neither "-RES" nor "-res"
  EXPECT_EQ(params.hatchSpacingX, 3000);
  EXPECT_EQ(params.hatchSpacingY, 40000);  // missing: the record's value
  EXPECT_EQ(std::ftell(header.get()), long(text.size()));
  Stream lower;
  lower.Put("-res 400 -zs 50 -hx 60 -hy 60\r\n\x1A" + marker);
  ASSERT_TRUE(ReadSliHeader(params, lower.get()));
  EXPECT_EQ(params.resolution, 400);
  EXPECT_EQ(params.layerThickness, 1250);
  EXPECT_EQ(params.hatchSpacingY, 1500);
  Stream zero;
  zero.Put("-RES 0\r\n\x1A" + marker);
  EXPECT_FALSE(ReadSliHeader(params, zero.get()));
  Stream none;
  none.Put("-RES 200");
  EXPECT_FALSE(ReadSliHeader(params, none.get()));

  // Heights 0, 2500, 3000, 5000 with a minimum step of 2500: 2500 and 5000 listed, the last
  // first.
  Stream file;
  ASSERT_TRUE(WriteSliHeader(Plain(), file.get()));
  std::vector<long> starts;
  for (int32_t z : {0, 2500, 3000, 5000}) {
    starts.push_back(std::ftell(file.get()));
    MSliceLayer layer;
    layer.z = z;
    ASSERT_TRUE(WriteSliLayerStart(layer, file.get(), Plain()));
  }
  std::rewind(file.get());
  MIntList offsets;
  ASSERT_TRUE(ScanSliFile(&offsets, file.get(), 2500));
  std::vector<long> listed;
  for (const MIntNode* n = offsets.head; n != nullptr; n = n->next) listed.push_back(n->value);
  EXPECT_EQ(listed, (std::vector<long>{starts[3], starts[1]}));
  MIntList::Clear(&offsets);
}

TEST(SliTableStream, MeanderPassAndTableWritersInFileUnits) {
  MSliceParams params = Plain();
  params.hatchShortening = 1400;
  params.shorteningFactor = 3;
  MSortedIntList x;
  FillTable(x, {{100, {0, 10000}}, {200, {0, 10000}}});
  Stream meander;
  ASSERT_TRUE(WriteSliMeanderLinesXForward(meander.get(), &x, params, 1));
  // (100, 1400, 100, 10000) and (200, 8600, 200, 0) in units of 50.
  EXPECT_EQ(RecordsOf(meander.Bytes()), (std::vector<Record>{{1, {2, 28, 2, 200, 4, 172, 4, 0}}}));
  EXPECT_EQ(x.CrossingCount(), 4);  // the meanders leave their table
  Stream backward;
  ASSERT_TRUE(WriteSliMeanderLinesXBackward(backward.get(), &x, params, 1));
  EXPECT_EQ(RecordsOf(backward.Bytes()), (std::vector<Record>{{1, {4, 172, 4, 0, 2, 28, 2, 200}}}));

  // The table layer without alternation: X, then Y, from their first lines; the contours only
  // when the low byte of D is set.
  ResetSliTableLayerCounter();
  MSliceLayer layer;
  layer.z = 5000;
  layer.polylines.AddHead(Contour(Square(0, 0, 1000, 1000), kPolylineOuter));
  MSortedIntList y;
  FillTable(y, {{300, {0, 500}}});
  Stream table;
  params.pathGap = 0x100;
  ASSERT_TRUE(WriteSliTableLayer(table.get(), layer, &x, &y, params));
  const std::string bytes = table.Bytes();
  EXPECT_EQ(bytes.substr(0, 3), Bytes().Text(std::string(1, '\0')).U16(100).str());
  const std::vector<Record> records = RecordsOf(bytes, 3);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].values[0], 2);  // X first
  EXPECT_EQ(records[1].values, (std::vector<uint16_t>{0, 6, 10, 6}));
  EXPECT_EQ(GetSliTableLayerCounter(), 0);

  // The table writer converts (10 mm is 2000 units at R = 200), takes at most one segment a
  // line per pass, and leaves its caller's table valid and empty.
  MSortedIntList passes;
  FillTable(passes, {{100000, {0, 100000, 150000, 200000}}, {120000, {50000, 80000}}});
  Stream lines;
  params.hatchShortening = 0;
  ASSERT_TRUE(WriteSliTableLines(lines.get(), &passes, params, 1, 'x'));
  EXPECT_EQ(RecordsOf(lines.Bytes()),
            (std::vector<Record>{
                {1, {2000, 0, 2000, 2000, 2400, 1600, 2400, 1000, 2000, 3000, 2000, 4000}}}));
  EXPECT_EQ(passes.count, 0);
  EXPECT_EQ(passes.low, nullptr);
  EXPECT_NE(MSortedIntList::Insert(&passes, 5), nullptr);  // the table is still usable
  params.hatchSpacingY = 0;
  Stream nothing;
  ASSERT_TRUE(WriteSliTableLines(nothing.get(), &y, params, 1, 'y'));
  EXPECT_EQ(nothing.Bytes(), "");

  // A line whose first pair starts above where the last segment ended waits for the next
  // pass; a lone crossing is dropped.
  MSortedIntList wait;
  FillTable(wait, {{0, {0, 1000}}, {100, {5000, 6000}}, {200, {0, 500, 9000}}});
  int32_t count = 0;
  Stream pass;
  ASSERT_TRUE(WriteSliTablePass(&wait, wait.first, pass.get(), count, 'x', params));
  EXPECT_EQ(count, 8);
  EXPECT_EQ(wait.CrossingCount(), 3);
  Stream rest;
  ASSERT_TRUE(WriteSliTableLines(rest.get(), &wait, params, 1, 'x'));
  EXPECT_EQ(RecordsOf(rest.Bytes())[0].values, (std::vector<uint16_t>{2, 100, 2, 120}));

  // The passes by line: first pairs of every line, then the second ones.
  MSortedIntList byPasses;
  FillTable(byPasses, {{100, {0, 100, 200, 300}}, {200, {0, 100}}});
  Stream firsts;
  ASSERT_TRUE(WriteSliLinesXByPasses(firsts.get(), &byPasses, params, 1));
  EXPECT_EQ(RecordsOf(firsts.Bytes())[0].values,
            (std::vector<uint16_t>{2, 0, 2, 2, 4, 0, 4, 2, 2, 4, 2, 6}));
}
