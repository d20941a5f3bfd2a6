/*
 * Checks the SLI file class against exact bytes: header text, layer records, what scanning and
 * reading give back, and what is refused. Write tests pass a hand-built layer through one
 * WriteLayer call and compare the file with bytes assembled by local helpers; read tests put
 * hand-made bytes after a header and read them through the class. Layers hold internal units,
 * 10000 to the millimetre, while the file holds units of R to the millimetre, so one file unit is
 * 50 internal units at R = 200. One test makes the whole round trip, writing layers top-down and
 * reading them bottom-up.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "LayerFileFixtures.h"
#include "foundation/MFileName.h"
#include "foundation/MString.h"
#include "foundation/tests/ScratchDirectory.h"
#include "slices/formats/MSliFile.h"
#include "slices/MSliceLayer.h"
#include "slices/formats/MSortedList.h"
#include "slices/formats/SliFormat.h"

using layer_files_test::Bytes;
using layer_files_test::Contour;
using layer_files_test::OpenPolyline;
using layer_files_test::PointsOf;
using layer_files_test::ReadBack;
using layer_files_test::ReadClassFile;
using layer_files_test::ReadWholeFile;
using layer_files_test::RecordedBoxes;
using layer_files_test::Reversed;
using layer_files_test::Square;
using layer_files_test::ValuesOf;
using layer_files_test::WriteClassFile;

namespace {

// Stands after the header's text and its \x1A byte. A header without these exact bytes is refused,
// and the first layer begins right behind them.
const std::string kMarker("\x01\x02\x01\x02\x03\x04\x7F", 7);

// Expected text for default parameters, with lengths already in file units: a thickness of 2500 is
// "-ZS 50" and a hatch spacing of 3000 is "-HX 60" at R = 200.
std::string DefaultHeader(bool millimetres = true) {
  return std::string(
             "!SLICE= -VER 3.822 -TF dummy.stl -B -SF dummy.sli -MF dummy.msg -RES 200 "
             "-SCL 1.000000 -Z -ZS 50 -MSA 40 -CURE 0.100000 -DELTA 0.05 -HX 60 -HY 60 "
             "-HA 0 -HFX 20 -HFY 0 -RSH 0 -REH 76 -SHX 28 -ALT 1 ") +
         (millimetres ? "-MM " : "") + "-SLA 250\r\n\x1A" + kMarker;
}

// Resolution 0 is allowed here on purpose: the refusal tests need parameters that no length can be
// converted with.
MSliceParams AtResolution(uint16_t resolution) {
  MSliceParams params;
  params.resolution = resolution;
  return params;
}

// The bytes one WriteLayer call writes into a fresh work file; `ok` says whether it succeeded.
std::string LayerBytes(const MSliceLayer& layer, bool startRecord = false, uint16_t r = 200,
                       bool* ok = nullptr, std::string* error = nullptr) {
  ScratchDirectory dir;
  MSliFile file;
  file.SetParameters(AtResolution(r));
  EXPECT_TRUE(file.OpenWrite(MFileName(dir.Path("layer.sli").c_str())));
  // The result is kept rather than asserted, because the refusal tests come through here too. No
  // header is written first, so the file holds only this layer's records.
  const bool written = file.WriteLayer(layer, true, startRecord);
  if (ok != nullptr) *ok = written;
  if (error != nullptr) *error = file.GetError();
  // Closing has to succeed even after a refused layer, and the bytes are read back only once the
  // file is closed.
  EXPECT_TRUE(file.Close());
  return ReadWholeFile(dir.Path("layer.sli"));
}

// A file of the default header and the given layer bytes, read through the class.
ReadBack ReadLayers(const std::string& layers, uint16_t resolution = 200, bool hatches = true) {
  ScratchDirectory dir;
  std::string header = DefaultHeader();
  // Only the resolution text changes. The other lengths keep their numbers, so "-ZS 50" means a
  // different thickness at another R.
  if (resolution != 200)
    header.replace(header.find("-RES 200"), 8, "-RES " + std::to_string(resolution));
  dir.WriteFile("in.sli", header + layers);
  return ReadClassFile(MSliceFile::kSli, dir.Path("in.sli"), hatches);
}

// A contour record of the segments between consecutive points, closed.
Bytes& ContourRecord(Bytes& b, const std::vector<uint16_t>& xy) {
  const size_t n = xy.size() / 2;
  // The count is in 16-bit values, not segments or bytes: four for each segment, so a triangle has
  // 12.
  b.Text(std::string(1, '\x01')).U16(uint16_t(4 * n));
  for (size_t i = 0; i < n; ++i) {
    // Segment i runs from the point before it to point i, so the closing segment comes first:
    // (0,20) to (0,0) for the triangle 0,0 20,0 0,20. Adding n before subtracting keeps the
    // unsigned index from wrapping at i = 0; with n = 3 the wrapped value would pick point 0
    // instead of point 2.
    const size_t p = (i + n - 1) % n;
    b.U16(xy[2 * p]).U16(xy[2 * p + 1]).U16(xy[2 * i]).U16(xy[2 * i + 1]);
  }
  return b;
}

// z is in file units. The zero type byte is built by count because a "\0" literal taken as a C
// string would be empty.
Bytes& LayerStart(Bytes& b, uint16_t z) { return b.Text(std::string(1, '\0')).U16(z); }

}  // namespace

TEST(SliHeader, DefaultHeaderIsTheGoldenTextAndReadsBackItsParameters) {
  std::string text;
  MString reason;
  ASSERT_TRUE(FormatSliHeader(MSliceParams(), true, text, reason));
  EXPECT_EQ(text, DefaultHeader());
  ASSERT_TRUE(FormatSliHeader(MSliceParams(), false, text, reason));
  EXPECT_EQ(text, DefaultHeader(false));

  // Values that do not fit 16 bits are text: written in full.
  MSliceParams wide;
  // 3276800 / 50 is 65536, one more than 16 bits hold, and the thickness of 400000000 gives
  // 8000000.
  wide.hatchSpacingX = 3276800;  // 65536 file units
  wide.layerThickness = 400000000;
  ASSERT_TRUE(FormatSliHeader(wide, true, text, reason));
  EXPECT_NE(text.find("-ZS 8000000 "), std::string::npos);
  EXPECT_NE(text.find("-HX 65536 "), std::string::npos);
  EXPECT_FALSE(FormatSliHeader(AtResolution(0), true, text, reason));

  ScratchDirectory dir;
  dir.WriteFile("h.sli", DefaultHeader());
  MSliFile file;
  // The 's' record starts with hatch spacings of 40000, so the 3000 expected below can only come
  // from the file. Its resolution and thickness already equal the header's and would not show
  // that.
  MSliceParams start('s');
  file.SetParameters(start);
  ASSERT_TRUE(file.OpenRead(MFileName(dir.Path("h.sli").c_str())));
  ASSERT_TRUE(file.ReadHeader()) << file.GetError();
  // ReadHeader must stop exactly behind the marker, since layer reading goes on from this
  // position.
  EXPECT_EQ(file.File().Tell(), int32_t(DefaultHeader().size()));
  EXPECT_EQ(file.Parameters().resolution, 200);
  EXPECT_EQ(file.Parameters().layerThickness, 2500);
  EXPECT_EQ(file.Parameters().hatchSpacingX, 3000);
  EXPECT_EQ(file.Parameters().hatchSpacingY, 3000);
}

// Lengths are converted with the resolution of the whole header, even when "-RES" comes after
// them. At R = 300, "-zs 50" is 50 * 10000 / 300 = 1667 rounded, "-hx 90" is 3000 and "-hy 60" is
// 2000. The refused rows include a resolution above 16 bits and a thickness of 3e9, which is
// beyond int32_t.
TEST(SliHeader, KeywordsInAnyCaseAndOrderAndOptionalLengths) {
  struct Case {
    std::string text;
    bool read;
    uint16_t resolution;
    int32_t thickness, hatchX, hatchY;
  } cases[] = {
      {"-hy 60 -zs 50 -Res 300 -hx 90", true, 300, 1667, 3000, 2000},
      // Only "-RES" is needed; the others keep what the parameters held (a support record).
      {"-RES 400", true, 400, 2500, 40000, 40000},
      {"-RES 200 -HX 60", true, 200, 2500, 3000, 40000},
      {"-HX 60 -HY 60 -ZS 50", false, 0, 0, 0, 0},
      {"-RES 0 -HX 60", false, 0, 0, 0, 0},
      {"-RES 65536", false, 0, 0, 0, 0},
      {"-RES 200 -HX x", false, 0, 0, 0, 0},
      {"-RES 1 -ZS 300000", false, 0, 0, 0, 0},  // 3e9 internal units
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    dir.WriteFile("h.sli", c.text + "\r\n\x1A" + kMarker);
    MSliFile file;
    file.SetParameters(MSliceParams('s'));
    ASSERT_TRUE(file.OpenRead(MFileName(dir.Path("h.sli").c_str())));
    EXPECT_EQ(file.ReadHeader(), c.read) << c.text;
    // A refused header must leave the parameters as they were: "-RES 1 -ZS 300000" has a usable
    // resolution, yet 200 stays because the thickness fails.
    if (!c.read) {
      EXPECT_GT(std::string(file.GetError()).size(), 0u) << c.text;
      EXPECT_EQ(file.Parameters().resolution, 200) << c.text;  // unchanged
      continue;
    }
    EXPECT_EQ(file.Parameters().resolution, c.resolution) << c.text;
    EXPECT_EQ(file.Parameters().layerThickness, c.thickness) << c.text;
    EXPECT_EQ(file.Parameters().hatchSpacingX, c.hatchX) << c.text;
    EXPECT_EQ(file.Parameters().hatchSpacingY, c.hatchY) << c.text;
  }
}

TEST(SliFile, LayerRecordsAreTheFormatsSegments) {
  // A counter-clockwise outer triangle: one record, each segment from the point before.
  MSliceLayer triangle;
  // 12345 / 50 is 246.9 and the record holds 246: heights are cut down to a file unit, not
  // rounded.
  triangle.z = 12345;
  triangle.polylines.AddHead(Contour({0, 0, 1000, 0, 0, 1000}, kPolylineOuter));
  Bytes expected;
  LayerStart(expected, 246);
  ContourRecord(expected, {0, 0, 20, 0, 0, 20});
  EXPECT_EQ(LayerBytes(triangle, true), expected.str());
  // Given clockwise, or as an inner contour, it is turned.
  MSliceLayer clockwise;
  // An outer contour is always written counter-clockwise, so this one must give the same bytes as
  // its counter-clockwise form. An inner contour is written clockwise.
  clockwise.polylines.AddHead(Contour(Reversed({0, 0, 1000, 0, 0, 1000}), kPolylineOuter));
  Bytes same;
  ContourRecord(same, {0, 0, 20, 0, 0, 20});
  EXPECT_EQ(LayerBytes(clockwise), same.str());
  MSliceLayer inner;
  inner.polylines.AddHead(Contour({0, 0, 1000, 0, 0, 1000}, kPolylineInner));
  Bytes turned;
  ContourRecord(turned, {0, 20, 20, 0, 0, 0});
  EXPECT_EQ(LayerBytes(inner), turned.str());
  // A repeated closing point is no segment; an open polyline is written closed as it stands.
  MSliceLayer closedAlready;
  // Four points, but still three segments: the repeated first point would otherwise add a segment
  // of no length.
  closedAlready.polylines.AddHead(Contour({0, 0, 1000, 0, 0, 1000, 0, 0}, kPolylineOuter));
  EXPECT_EQ(LayerBytes(closedAlready), same.str());
  MSliceLayer open;
  // These points run clockwise and keep that order, which shows that the turning applies to
  // contours and not to open polylines.
  open.polylines.AddHead(OpenPolyline({0, 1000, 1000, 0, 0, 0}));
  Bytes openBytes;
  ContourRecord(openBytes, {0, 20, 20, 0, 0, 0});
  EXPECT_EQ(LayerBytes(open), openBytes.str());

  // Hatch kinds by their vector types, 21 to 23 as contours.
  MSliceLayer hatches;
  // Four different values, 1 to 4 in file units, so that a swapped order would show in the bytes.
  const int32_t v[4] = {50, 100, 150, 200};
  const struct {
    int8_t kind;
    uint8_t type;
  } kinds[] = {{1, 1}, {2, 2}, {3, 12}, {4, 14}, {5, 9},  {6, 11}, {7, 3},
               {8, 5}, {9, 6}, {10, 7}, {11, 8}, {21, 1}, {22, 1}, {23, 1}};
  Bytes hatchBytes;
  // Each node gets a record of its own, in list order. Neighbours of the same type, such as 21 to
  // 23, are not joined.
  for (const auto& k : kinds) {
    hatches.hatches.Add(v, 4, k.kind);
    hatchBytes.Text(std::string(1, char(k.type))).U16(4).U16(1).U16(2).U16(3).U16(4);
  }
  EXPECT_EQ(LayerBytes(hatches), hatchBytes.str());
}

TEST(SliFile, RecordsAreCutWhereTheirCountsEnd) {
  // Walks from record to record by their counts: one type byte, two count bytes, then two bytes
  // for each value. A wrong count would throw off all the steps after it.
  auto countsOf = [](const std::string& bytes) {
    std::vector<uint16_t> counts;
    for (size_t at = 0; at < bytes.size();
         at += 3 + 2 * size_t(layer_files_test::U16At(bytes, at + 1)))
      counts.push_back(layer_files_test::U16At(bytes, at + 1));
    return counts;
  };
  // Each point gives one segment of four values, as the polyline is written closed. A contour
  // record is cut on reaching 60004 values and a new one is opened at once, so 15001 points (60004
  // values) leave an empty record behind, and 15002 leave one with the last segment.
  for (const auto& [points, counts] : std::vector<std::pair<int32_t, std::vector<uint16_t>>>{
           {15001, {60004, 0}}, {15002, {60004, 4}}, {30002, {60004, 60004, 0}}}) {
    std::vector<int32_t> xy;
    // Coordinates stay below 1000, so all fit, and the last point differs from the first. Many
    // neighbours fall on the same file unit, yet each still counts as a segment.
    for (int32_t i = 0; i < points; ++i) xy.insert(xy.end(), {i % 1000, i / 1000});
    MSliceLayer layer;
    layer.polylines.AddHead(OpenPolyline(xy));
    EXPECT_EQ(countsOf(LayerBytes(layer)), counts) << points;
  }
  // Hatch records are cut at 60000 values, not at 60004 like contours, so the same number of
  // values is split as 60000 and 4.
  std::vector<int32_t> values(60004, 500);
  MSliceLayer hatch;
  hatch.hatches.Add(values.data(), int32_t(values.size()), 2);
  EXPECT_EQ(countsOf(LayerBytes(hatch)), (std::vector<uint16_t>{60000, 4}));
  // A polyline without points gives an empty record, a hatch node without values none.
  MSliceLayer empty;
  empty.polylines.AddHead(Contour({}, kPolylineOuter));
  MHatch* none = new MHatch;
  none->kind = 2;
  empty.hatches.Append(none);
  EXPECT_EQ(countsOf(LayerBytes(empty)), (std::vector<uint16_t>{0}));
}

TEST(SliFile, ValuesThatDoNotFitAndUnknownKindsRefuseTheWholeLayer) {
  // Each row has one fault and is otherwise writable, so the refusal can be put down to that
  // fault. 3276800 is 65536 file units at R = 200, the first value too large for 16 bits, and -50
  // is the first whole unit below zero.
  struct Case {
    const char* what;
    int32_t z;
    std::vector<int32_t> contour;
    int8_t hatchKind;
    uint16_t resolution;
  } cases[] = {
      {"negative coordinate", 0, {-50, 0, 1000, 0, 0, 1000}, 1, 200},
      {"65536 file units", 0, {3276800, 0, 1000, 0, 0, 1000}, 1, 200},
      {"height below zero", -50, {0, 0, 1000, 0, 0, 1000}, 1, 200},
      {"height of 65536 units", 3276800, {0, 0, 1000, 0, 0, 1000}, 1, 200},
      {"hatch kind 12", 0, {0, 0, 1000, 0, 0, 1000}, 12, 200},
      {"resolution 0", 0, {0, 0, 1000, 0, 0, 1000}, 1, 0},
  };
  for (const Case& c : cases) {
    // Has to exist before the write, as it records the message boxes shown meanwhile. Only the
    // unknown hatch kind shows one; the other faults are reported through the error text alone.
    RecordedBoxes boxes;
    MSliceLayer layer;
    layer.z = c.z;
    layer.polylines.AddHead(Contour(c.contour, kPolylineOuter));
    const int32_t v[4] = {0, 0, 100, 100};
    layer.hatches.Add(v, 4, c.hatchKind);
    // Starts as true so that the false expected below must come from the call.
    bool ok = true;
    std::string error;
    // Nothing may be written, not even the start record asked for. In the row with kind 12 the
    // height and contour are fine and come before the hatch, so the whole layer has to be checked
    // before its first byte goes out.
    EXPECT_EQ(LayerBytes(layer, true, c.resolution, &ok, &error), "") << c.what;
    EXPECT_FALSE(ok) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(boxes.Showed("Writing non-existing vector"), c.hatchKind == 12) << c.what;
  }
}

TEST(SliFile, ReadingJoinsTheLayersSegmentsAndReadsHeightsExactly) {
  // The square's segments in two contour records with a hatch record between them.
  Bytes split;
  LayerStart(split, 50);
  // Segments (0,0) to (20,0) and (20,0) to (20,20). The second contour record goes on from (20,20)
  // and returns to (0,0), so the outline closes only if segments are joined across the hatch
  // record.
  split.Text("\x01").U16(8).U16(0).U16(0).U16(20).U16(0).U16(20).U16(0).U16(20).U16(20);
  split.Text("\x02").U16(4).U16(1).U16(2).U16(3).U16(4);
  split.Text("\x01").U16(8).U16(20).U16(20).U16(0).U16(20).U16(0).U16(20).U16(0).U16(0);
  Bytes whole;
  LayerStart(whole, 50);
  whole.Text("\x01").U16(16).U16(0).U16(0).U16(20).U16(0).U16(20).U16(0).U16(20).U16(20);
  whole.U16(20).U16(20).U16(0).U16(20).U16(0).U16(20).U16(0).U16(0);
  whole.Text("\x02").U16(4).U16(1).U16(2).U16(3).U16(4);
  const ReadBack a = ReadLayers(split.str());
  const ReadBack b = ReadLayers(whole.str());
  ASSERT_TRUE(a.scanned && b.scanned) << a.error << b.error;
  ASSERT_EQ(a.layers.size(), 1u);
  const MSliceLayer& la = *a.layers[0];
  const MSliceLayer& lb = *b.layers[0];
  EXPECT_EQ(la.z, 2500);
  ASSERT_EQ(la.polylines.count, 1);
  ASSERT_EQ(lb.polylines.count, 1);
  // How the segments are spread over records must not matter: both files give one polyline of five
  // points, the first repeated at the end.
  EXPECT_EQ(PointsOf(*la.polylines.head), PointsOf(*lb.polylines.head));
  EXPECT_EQ(PointsOf(*la.polylines.head),
            (std::vector<int32_t>{0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0}));
  EXPECT_EQ(la.polylines.head->outer, kPolylineOuter);
  EXPECT_EQ(la.polylines.head->orientation, kPolylineCounterClockwise);
  ASSERT_EQ(la.hatches.count, 1);
  EXPECT_EQ(la.hatches.head->kind, 2);
  EXPECT_EQ(ValuesOf(*la.hatches.head), (std::vector<int32_t>{50, 100, 150, 200}));
  EXPECT_EQ(a.box.value[0], 0);
  EXPECT_EQ(a.box.value[3], 1000);
  // Without hatches only the contours come back.
  const ReadBack c = ReadLayers(split.str(), 200, false);
  // The hatch record between the two contour records is skipped by its count, and the outline is
  // still joined into one.
  ASSERT_TRUE(c.scanned);
  EXPECT_EQ(c.layers[0]->polylines.count, 1);
  EXPECT_EQ(c.layers[0]->hatches.count, 0);

  // At R = 300 heights 2 and 8 read as 67 and 267 in the scan and in the layer; a record of
  // count 2 holds exactly two values; the last layer ends right after its start record.
  Bytes exact;
  // 2 * 10000 / 300 is 66.67 and 8 gives 266.67. Multiplying by a whole factor of 33 would give 66
  // and 264 instead.
  LayerStart(exact, 2);
  exact.Text("\x02").U16(2).U16(30).U16(30);
  LayerStart(exact, 8);
  const ReadBack r300 = ReadLayers(exact.str(), 300);
  ASSERT_TRUE(r300.scanned) << r300.error;
  ASSERT_EQ(r300.layers.size(), 2u);
  EXPECT_EQ(r300.layers[0]->z, 67);
  EXPECT_EQ(r300.layers[1]->z, 267);
  EXPECT_EQ(r300.layers[0]->hatches.count, 1);
  EXPECT_EQ(r300.layers[1]->polylines.count + r300.layers[1]->hatches.count, 0);
  // This file has no contour, so the value shows that the box takes in hatch coordinates as well.
  EXPECT_EQ(r300.box.value[0], 1000);  // the pair (30, 30) at R = 300
}

TEST(SliFile, WrittenTopDownFinishedScannedAndReadBackInMixedOrders) {
  ScratchDirectory dir;
  const std::string path = dir.Path("part.sli");
  std::vector<std::unique_ptr<MSliceLayer>> layers;
  // The highest layer is made and written first. All lengths are multiples of 50, so they survive
  // the trip through file units at R = 200 unchanged.
  for (int i = 3; i >= 1; --i) {
    auto layer = std::make_unique<MSliceLayer>();
    layer->z = 2500 * i;
    const int32_t o = 10000 * i;
    // Two outer squares, the second given clockwise, and an inner one inside the first. AddHead
    // puts the inner one at the front of the list, so the writer meets it before the outer contour
    // around it.
    layer->polylines.AddHead(Contour(Square(o, o, o + 100000, o + 100000), kPolylineOuter));
    layer->polylines.AddHead(
        Contour(Reversed(Square(o + 200000, o, o + 300000, o + 100000)), kPolylineOuter));
    layer->polylines.AddHead(
        Contour(Square(o + 20000, o + 20000, o + 40000, o + 40000), kPolylineInner));
    const int32_t h[8] = {o + 5000, o, o + 5000, o + 90000, o + 6000, o, o + 6000, o + 90000};
    layer->hatches.Add(h, 8, 2);
    layers.push_back(std::move(layer));
  }
  MSliceParams params;
  params.millimetreFlag = 0;
  // An empty string means success; otherwise the comparison prints the error text.
  EXPECT_EQ(WriteClassFile(MSliceFile::kSli, path, params,
                           {layers[0].get(), layers[1].get(), layers[2].get()}),
            "");
  // The finished file: its header ("-MM " whatever the flag), then the layers bottom-up.
  const std::string bytes = ReadWholeFile(path);
  ASSERT_EQ(bytes.substr(0, DefaultHeader().size()), DefaultHeader());
  const ReadBack back = ReadClassFile(MSliceFile::kSli, path);
  ASSERT_TRUE(back.scanned) << back.error;
  ASSERT_EQ(back.layers.size(), 3u);
  // The lowest layer was written last but must come directly behind the header.
  EXPECT_EQ(back.offsets[0], int32_t(DefaultHeader().size()));
  for (int i = 0; i < 3; ++i) {
    const MSliceLayer& layer = *back.layers[size_t(i)];
    EXPECT_EQ(layer.z, 2500 * (i + 1));
    ASSERT_EQ(layer.polylines.count, 3);
    int outer = 0;
    for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next) {
      outer += p->outer == kPolylineOuter;
      // Outer contours come back counter-clockwise, inner ones clockwise.
      EXPECT_EQ(p->orientation,
                p->outer == kPolylineOuter ? kPolylineCounterClockwise : kPolylineClockwise);
    }
    EXPECT_EQ(outer, 2);
    ASSERT_EQ(layer.hatches.count, 1);
    // Layers were made top-down and read bottom-up, so read layer i belongs to layers[2 - i].
    EXPECT_EQ(ValuesOf(*layer.hatches.head), ValuesOf(*layers[size_t(2 - i)]->hatches.head));
  }
  EXPECT_EQ(back.box.value[0], 10000);
  // The top layer has o = 30000 and its second square ends at o + 300000. The smallest value above
  // comes from the bottom layer, so the box spans all layers.
  EXPECT_EQ(back.box.value[2], 330000);
}

TEST(SliFile, MalformedFilesAreRefusedWithAMessage) {
  const std::string header = DefaultHeader();
  // Faults in the header, and a vector before any layer start, are reported as header errors;
  // faults after a layer start are reported as an unknown vector type, even when the record is
  // merely cut short. Byte strings are given with their length because they contain zero bytes.
  struct Case {
    const char* what;
    std::string bytes;
    const char* warning;
  } cases[] = {
      {"no marker", header.substr(0, header.size() - 1) + std::string("\0\0\x80", 3),
       "Error scanning header"},
      {"no -RES", "-ZS 50 -HX 60 -HY 60\r\n\x1A" + kMarker, "Error scanning header"},
      {"-RES 0", "-RES 0\r\n\x1A" + kMarker, "Error scanning header"},
      {"vector before the first layer",
       header + std::string("\x01\x04\x00\x01\x00\x02\x00\x03\x00\x04\x00", 11),
       "Error scanning header"},
      {"vector type 4", header + std::string("\x00\x01\x00\x04\x00\x00", 6), "Unknown vector type"},
      {"type 15", header + std::string("\x00\x01\x00\x0F\x00\x00", 6), "Unknown vector type"},
      {"count beyond the file", header + std::string("\x00\x01\x00\x01\xFF\xFF\x01\x00", 8),
       "Unknown vector type"},
      {"record cut inside its count", header + std::string("\x00\x01\x00\x02\x01", 5),
       "Unknown vector type"},
      {"layer start cut short", header + std::string("\x00\x01", 2), "Unknown vector type"},
  };
  for (const Case& c : cases) {
    RecordedBoxes boxes;
    ScratchDirectory dir;
    dir.WriteFile("bad.sli", c.bytes);
    MSliFile file;
    MSortedList list;
    ZeroQuad box;
    // Opening succeeds for a malformed file too; its content is first judged by Scan, which reads
    // the header itself.
    ASSERT_TRUE(file.OpenRead(MFileName(dir.Path("bad.sli").c_str())));
    EXPECT_FALSE(file.Scan(box, list, 0)) << c.what;
    EXPECT_GT(std::string(file.GetError()).size(), 0u) << c.what;
    EXPECT_TRUE(boxes.Showed(c.warning)) << c.what;
  }
  // ReadLayer of records the scan would refuse: type 4, no start record, cut short.
  for (const std::string& layer :
       {std::string("\x00\x01\x00\x04\x00\x00", 6), std::string("\x02\x00\x00", 3),
        std::string("\x00\x01\x00\x01\x08\x00\x01\x00", 8), std::string("\x00\x01", 2)}) {
    ScratchDirectory dir;
    dir.WriteFile("bad.sli", header + layer);
    MSliFile file;
    ASSERT_TRUE(file.OpenRead(MFileName(dir.Path("bad.sli").c_str())));
    // Unlike Scan, ReadLayer starts at the current position, so the header has to be read first to
    // reach the layer's bytes.
    ASSERT_TRUE(file.ReadHeader());
    MSliceLayer read;
    // ReadLayer must check the records on its own, without a scan before it. In the third layer
    // the count promises 8 values and only one follows.
    EXPECT_FALSE(file.ReadLayer(read, true));
    EXPECT_GT(std::string(file.GetError()).size(), 0u);
  }
}
