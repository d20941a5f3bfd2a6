#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LayerFileFixtures.h"
#include "foundation/MFileName.h"
#include "foundation/tests/ScratchDirectory.h"
#include "slices/formats/FsStream.h"
#include "slices/formats/MFsFile.h"
#include "slices/MSliceLayer.h"
#include "slices/hatching/MSortedIntList.h"

using layer_files_test::Bytes;
using layer_files_test::Contour;
using layer_files_test::FillTable;
using layer_files_test::PointsOf;
using layer_files_test::ReadBack;
using layer_files_test::ReadClassFile;
using layer_files_test::ReadWholeFile;
using layer_files_test::RecordedBoxes;
using layer_files_test::Reversed;
using layer_files_test::Square;
using layer_files_test::Stream;
using layer_files_test::U16At;
using layer_files_test::ValuesOf;
using layer_files_test::WriteClassFile;

namespace {

struct Counts {
  uint16_t records = 0;
  uint16_t perCode[11] = {};
  uint32_t elements[11] = {};
};

// A block's start: tag, counts, box, z and the reserved bytes.
Bytes& BlockStart(Bytes& b, const Counts& c, const float box[4], float z) {
  b.Text(std::string("\x06", 1) + "F&S2.1").U16(c.records);
  for (uint16_t v : c.perCode) b.U16(v);
  for (uint32_t v : c.elements) b.U32(v);
  for (int i = 0; i < 4; ++i) b.F32(box[i]);
  return b.F32(z).Text(std::string(33, '\0'));
}

Bytes& EndMark(Bytes& b) { return b.Text(std::string("\x0D", 1) + "F&S_EndOfFile"); }

Bytes& Record(Bytes& b, uint8_t code, uint16_t bytes, uint16_t n) {
  return b.Text("XX").Text(std::string(1, char(code))).U16(bytes).U16(n);
}

std::string BlockOf(const MSliceLayer& layer, bool* ok = nullptr, std::string* error = nullptr) {
  ScratchDirectory dir;
  MFsFile file;
  EXPECT_TRUE(file.OpenWrite(MFileName(dir.Path("b.fs").c_str())));
  const bool written = file.WriteLayer(layer, true, true);
  if (ok != nullptr) *ok = written;
  if (error != nullptr) *error = file.GetError();
  EXPECT_TRUE(file.Close());
  return ReadWholeFile(dir.Path("b.fs"));
}

ReadBack ReadBlocks(const std::string& bytes) {
  ScratchDirectory dir;
  dir.WriteFile("in.fs", bytes);
  return ReadClassFile(MSliceFile::kFs, dir.Path("in.fs"));
}

// The lines of the line records of a block (each x, y1, y2 or x1, y, x2), by code.
std::vector<std::pair<uint8_t, std::vector<int16_t>>> LineRecords(const std::string& b) {
  std::vector<std::pair<uint8_t, std::vector<int16_t>>> records;
  for (size_t at = 128; at + 7 <= b.size() && b[at] == 'X';) {
    const uint8_t code = uint8_t(b[at + 2]);
    const uint16_t n = U16At(b, at + 5);
    at += 7;
    std::vector<int16_t> v;
    const size_t size = code <= 3 ? 8 : code == 4 ? 4 : 6;
    if (code >= 5) {
      for (size_t i = 0; i < 3 * size_t(n); ++i) v.push_back(int16_t(U16At(b, at + 2 * i)));
    }
    at += size * n;
    records.push_back({code, v});
  }
  return records;
}

}  // namespace

TEST(FsFile, BlocksAreTheFormatsBytes) {
  // An empty layer: 128 header bytes and the 14-byte end mark, all counts 0.
  MSliceLayer empty;
  empty.z = 1000;
  const std::string block = BlockOf(empty);
  ASSERT_EQ(block.size(), 142u);
  Bytes expected;
  const float emptyBox[4] = {214748.3647f, 214748.3647f, -214748.3648f, -214748.3648f};
  BlockStart(expected, Counts(), emptyBox, 0.1f);
  EndMark(expected);
  EXPECT_EQ(block, expected.str());

  // A square of four points, first point not repeated: n = 5, byte length 40, counter-clockwise
  // as an outer contour; the box in millimetres.
  MSliceLayer square;
  square.z = 2500;
  square.polylines.AddHead(Contour(Reversed(Square(0, 0, 10000, 5000)), kPolylineOuter));
  square.UpdateBox();
  Counts c;
  c.records = 1;
  c.perCode[1] = 1;
  c.elements[1] = 5;
  const float box[4] = {0.0f, 0.0f, 1.0f, 0.5f};
  Bytes s;
  BlockStart(s, c, box, 0.25f);
  Record(s, 1, 40, 5);
  for (float v : {0.0f, 0.0f, 40.0f, 0.0f, 40.0f, 20.0f, 0.0f, 20.0f, 0.0f, 0.0f}) s.F32(v);
  EndMark(s);
  EXPECT_EQ(BlockOf(square), s.str());
  // A contour that repeats its first point keeps its count; an inner one is code 0.
  MSliceLayer repeated;
  repeated.polylines.AddHead(Contour({0, 0, 0, 10000, 10000, 10000, 0, 0}, kPolylineInner));
  const std::string r = BlockOf(repeated);
  EXPECT_EQ(uint8_t(r[130]), 0);
  EXPECT_EQ(U16At(r, 133), 4);
}

TEST(FsFile, OpenPolylinesAreWrittenAsContoursOfTheirClass) {
  // A clockwise open outer polyline and a counter-clockwise open inner one: both writers close
  // them (the first point repeated) and turn them as their class's contours, outer ones
  // counter-clockwise and inner ones clockwise.
  MSliceLayer layer;
  MPolyline* outer = Contour(Reversed(Square(0, 0, 10000, 5000)), kPolylineOuter);
  outer->kind = kPolylineOpen;
  MPolyline* inner = Contour(Square(2000, 1000, 4000, 3000), kPolylineInner);
  inner->kind = kPolylineOpen;
  layer.polylines.AddHead(outer);
  layer.polylines.AddHead(inner);
  layer.UpdateBox();
  Stream older;
  FsBlockCounters counters;
  ASSERT_TRUE(WriteFsHeader(counters, older.get(), layer, MSliceParams()));
  ASSERT_TRUE(WriteFsEnd(counters, older.get()));
  const struct {
    const char* writer;
    std::string bytes;
  } files[] = {{"MFsFile", BlockOf(layer)}, {"WriteFsHeader", older.Bytes()}};
  for (const auto& f : files) {
    const ReadBack back = ReadBlocks(f.bytes);
    ASSERT_TRUE(back.scanned) << f.writer << ": " << back.error;
    ASSERT_EQ(back.layers.size(), 1u) << f.writer;
    ASSERT_EQ(back.layers[0]->polylines.count, 2) << f.writer;
    for (const MPolyline* p = back.layers[0]->polylines.head; p != nullptr; p = p->next) {
      EXPECT_EQ(p->kind, kPolylineClosed) << f.writer;
      if (p->outer == kPolylineOuter) {
        EXPECT_EQ(PointsOf(*p), (std::vector<int32_t>{0, 0, 10000, 0, 10000, 5000, 0, 5000, 0, 0}))
            << f.writer;
      } else {
        EXPECT_EQ(PointsOf(*p), (std::vector<int32_t>{2000, 3000, 4000, 3000, 4000, 1000, 2000,
                                                      1000, 2000, 3000}))
            << f.writer;
      }
    }
  }
}

TEST(FsFile, LinesAreCutIntoChunksAndConvertedPerDirection) {
  MSliceLayer layer;
  std::vector<int32_t> x(30004);
  for (size_t i = 0; i < x.size(); ++i) x[i] = int32_t(250 * (i % 100));
  layer.hatches.Add(x.data(), int32_t(x.size()), 39);
  // 12345 is 49 both ways, 12375 gives 49 truncated (parallel to x) and 50 rounded (to y).
  const int32_t v[8] = {12345, 12375, 12345, 12375, 12345, 12375, 12345, 12375};
  layer.hatches.Add(v, 4, 39);
  layer.hatches.Add(v, 4, 36);
  layer.hatches.Add(v, 4, 23);  // not an F&S kind: not written
  bool ok = false;
  const std::string block = BlockOf(layer, &ok);
  ASSERT_TRUE(ok);
  const auto records = LineRecords(block);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].second.size(), 3u * 7500);
  EXPECT_EQ(records[1].second.size(), 3u);
  EXPECT_EQ(records[2].second, (std::vector<int16_t>{49, 49, 49}));
  EXPECT_EQ(records[3].first, 5);
  EXPECT_EQ(records[3].second, (std::vector<int16_t>{49, 50, 50}));
  // Counts: code 8 has 3 records of 7501 + 1 lines, code 5 one.
  EXPECT_EQ(U16At(block, 7), 4);
  EXPECT_EQ(U16At(block, 9 + 2 * 8), 3);
  EXPECT_EQ(U16At(block, 9 + 2 * 5), 1);
  uint32_t elements8 = 0;
  std::memcpy(&elements8, block.data() + 31 + 4 * 8, 4);
  EXPECT_EQ(elements8, 7502u);
}

TEST(FsFile, ReadingGivesTheLayerModelsKinds) {
  Counts c;
  c.records = 6;
  const float box[4] = {};
  Bytes b;
  BlockStart(b, c, box, 0.1f);
  Record(b, 5, 6, 1).U16(10).U16(20).U16(30);
  Record(b, 8, 6, 1).U16(10).U16(20).U16(30);
  Record(b, 2, 24, 3).F32(0).F32(0).F32(4).F32(0).F32(4).F32(4);
  Record(b, 4, 8, 2).U32(0xFFFFFFFF).U32(0x58580B00);
  Record(b, 1, 0, 0);
  Record(b, 0, 32, 4).F32(0).F32(0).F32(0).F32(40).F32(40).F32(40).F32(0).F32(0);
  EndMark(b);
  Bytes second;
  BlockStart(second, Counts(), box, 0.2f);
  EndMark(second);
  const ReadBack back = ReadBlocks(b.str() + second.str());
  ASSERT_TRUE(back.scanned) << back.error;
  ASSERT_EQ(back.layers.size(), 2u);
  EXPECT_EQ(back.offsets, (std::vector<int32_t>{0, int32_t(b.size())}));
  const MSliceLayer& layer = *back.layers[0];
  EXPECT_EQ(layer.z, 1000);
  EXPECT_EQ(back.layers[1]->z, 2000);
  std::vector<std::pair<int16_t, std::vector<int32_t>>> hatches;
  for (const MHatch* h = layer.hatches.head; h != nullptr; h = h->next)
    hatches.push_back({h->kind, ValuesOf(*h)});
  EXPECT_EQ(hatches, (std::vector<std::pair<int16_t, std::vector<int32_t>>>{
                         {36, {2500, 5000, 2500, 7500}},
                         {39, {2500, 5000, 7500, 5000}},
                         {33, {0, 0, 1000, 0, 1000, 0, 1000, 1000}}}));
  ASSERT_EQ(layer.polylines.count, 1);
  const MPolyline& inner = *layer.polylines.head;
  EXPECT_EQ(inner.outer, kPolylineInner);
  EXPECT_EQ(inner.typeCode, kTypeCodeFsInner);
  EXPECT_EQ(inner.orientation, kPolylineClockwise);
  EXPECT_EQ(PointsOf(inner), (std::vector<int32_t>{0, 0, 0, 10000, 10000, 10000, 0, 0}));
  EXPECT_EQ(back.box.value[2], 10000);
}

TEST(FsFile, WrittenTopDownFinishedScannedAndReadBackUnchanged) {
  ScratchDirectory dir;
  const std::string path = dir.Path("part.fs");
  std::vector<std::unique_ptr<MSliceLayer>> layers;
  std::vector<const MSliceLayer*> order;
  for (int i = 3; i >= 1; --i) {
    auto layer = std::make_unique<MSliceLayer>();
    layer->z = 2500 * i;
    layer->polylines.AddHead(Contour(Square(0, 0, 100000 * i, 100000), kPolylineOuter));
    layer->polylines.AddHead(Contour(Square(20000, 20000, 40000, 40000), kPolylineInner));
    const int32_t h[8] = {1000, 2000, 1000, 9000, 3000, 2000, 3000, 9000};
    layer->hatches.Add(h, 8, 36);
    layer->UpdateBox();
    order.push_back(layer.get());
    layers.push_back(std::move(layer));
  }
  ASSERT_EQ(WriteClassFile(MSliceFile::kFs, path, MSliceParams(), order), "");
  const ReadBack back = ReadClassFile(MSliceFile::kFs, path);
  ASSERT_TRUE(back.scanned) << back.error;
  ASSERT_EQ(back.layers.size(), 3u);
  EXPECT_EQ(back.offsets[0], 0);
  for (int i = 0; i < 3; ++i) {
    const MSliceLayer& layer = *back.layers[size_t(i)];
    EXPECT_EQ(layer.z, 2500 * (i + 1));
    ASSERT_EQ(layer.polylines.count, 2);
    for (const MPolyline* p = layer.polylines.head; p != nullptr; p = p->next)
      EXPECT_EQ(p->orientation,
                p->outer == kPolylineOuter ? kPolylineCounterClockwise : kPolylineClockwise);
    ASSERT_EQ(layer.hatches.count, 1);
    EXPECT_EQ(ValuesOf(*layer.hatches.head),
              (std::vector<int32_t>{1000, 2000, 1000, 9000, 3000, 2000, 3000, 9000}));
  }
  // Reading and writing again keeps every point.
  ScratchDirectory again;
  MSliceLayer& first = *back.layers[0];
  ASSERT_EQ(WriteClassFile(MSliceFile::kFs, again.Path("again.fs"), MSliceParams(), {&first}), "");
  const ReadBack twice = ReadClassFile(MSliceFile::kFs, again.Path("again.fs"));
  ASSERT_EQ(twice.layers.size(), 1u);
  // (the polylines come back in the reverse of the file's order).
  ASSERT_EQ(twice.layers[0]->polylines.count, 2);
  EXPECT_EQ(PointsOf(*twice.layers[0]->polylines.head), PointsOf(*first.polylines.head->next));
  EXPECT_EQ(PointsOf(*twice.layers[0]->polylines.head->next), PointsOf(*first.polylines.head));
}

TEST(FsFile, WhatTheFieldsCannotHoldIsRefused) {
  struct Case {
    const char* what;
    int32_t points;
    int32_t hatchValue;
    int32_t hatchNodes;
  } cases[] = {
      {"contour of 8192 points", 8191, 0, 0},
      {"line beyond 32767 units", 3, 8192000, 0},
      {"65536 records of one code", 3, 0, 65536},
  };
  for (const Case& c : cases) {
    MSliceLayer layer;
    std::vector<int32_t> xy;
    for (int32_t i = 0; i < c.points; ++i) xy.insert(xy.end(), {i, i % 2});
    layer.polylines.AddHead(Contour(xy, kPolylineOuter));
    // The nodes are chained here: appending each would walk the whole list.
    const int32_t v[4] = {c.hatchValue, 0, c.hatchValue, 10};
    MHatch** tail = &layer.hatches.head;
    for (int32_t n = 0; n < (c.hatchNodes > 0 ? c.hatchNodes : 1); ++n) {
      MHatch* h = new MHatch;
      h->SetValues(v, 4);
      h->kind = 39;
      *tail = h;
      tail = &h->next;
      ++layer.hatches.count;
    }
    bool ok = true;
    std::string error;
    EXPECT_EQ(BlockOf(layer, &ok, &error), "") << c.what;
    EXPECT_FALSE(ok) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // A contour of 8190 points and its closing one fits; so does a line at 32767 units.
  MSliceLayer fits;
  std::vector<int32_t> xy;
  for (int32_t i = 0; i < 8190; ++i) xy.insert(xy.end(), {i, i % 2});
  fits.polylines.AddHead(Contour(xy, kPolylineOuter));
  const int32_t v[4] = {8191750, 0, 8191750, 10};
  fits.hatches.Add(v, 4, 39);
  bool ok = false;
  EXPECT_EQ(BlockOf(fits, &ok).size(), 142u + 7 + 8 * 8191 + 7 + 6);
  EXPECT_TRUE(ok);
}

TEST(FsStream, OlderWriterBlocksAndTheirHatchCycle) {
  ResetFsLayerCounter();
  MSliceParams params;
  params.alternateSupportHatching = 1;
  params.flag6 = 1;
  Stream out;
  std::vector<uint8_t> codes;
  std::vector<int16_t> firstKeys;
  for (int layer = 0; layer < 9; ++layer) {
    MSliceLayer slice;
    slice.z = 2500 * layer;
    slice.polylines.AddHead(Contour(Square(0, 0, 10000, 10000), kPolylineUnknown));
    slice.UpdateBox();
    FsBlockCounters counters;
    ASSERT_TRUE(WriteFsHeader(counters, out.get(), slice, params));
    MSortedIntList x, y;
    FillTable(x, {{2500, {0, 10000}}, {7500, {0, 10000}}});
    FillTable(y, {{2500, {0, 10000}}, {7500, {0, 10000}}});
    ASSERT_TRUE(WriteFsLayer(counters, &x, &y, out.get(), params));
    ASSERT_TRUE(WriteFsEnd(counters, out.get()));
  }
  EXPECT_EQ(GetFsLayerCounter(), 9);
  // Each block: its contour (code 1 for an unclassified one) and one hatch record.
  const ReadBack back = ReadBlocks(out.Bytes());
  ASSERT_TRUE(back.scanned) << back.error;
  ASSERT_EQ(back.layers.size(), 9u);
  for (const auto& layer : back.layers) {
    ASSERT_EQ(layer->polylines.count, 1);
    EXPECT_EQ(layer->polylines.head->outer, kPolylineOuter);
    ASSERT_EQ(layer->hatches.count, 1);
    codes.push_back(uint8_t(layer->hatches.head->kind));
    firstKeys.push_back(int16_t(layer->hatches.head->kind == 36 ? layer->hatches.head->values[0]
                                                                : layer->hatches.head->values[1]));
  }
  // Layers 0 to 7: X forward, Y forward, X backward, Y forward, X backward, Y backward, X
  // forward, Y backward; layer 8 starts again.
  EXPECT_EQ(codes, (std::vector<uint8_t>{36, 39, 36, 39, 36, 39, 36, 39, 36}));
  EXPECT_EQ(firstKeys,
            (std::vector<int16_t>{2500, 2500, 7500, 2500, 7500, 7500, 2500, 7500, 2500}));
  ResetFsLayerCounter();

  // 7500 segments: one full record and one of 0 lines.
  Stream full;
  MSliceLayer none;
  FsBlockCounters counters;
  ASSERT_TRUE(WriteFsHeader(counters, full.get(), none, params));
  MSortedIntList x;
  for (int32_t i = 0; i < 7500; ++i) FillTable(x, {{250 * i, {0, 10000}}});
  ASSERT_TRUE(WriteFsHatchesX(counters, &x, full.get(), params, false, 5));
  ASSERT_TRUE(WriteFsEnd(counters, full.get()));
  const std::string bytes = full.Bytes();
  EXPECT_EQ(U16At(bytes, 7), 2);
  EXPECT_EQ(U16At(bytes, 9 + 2 * 5), 2);
  const auto records = LineRecords(bytes);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].second.size(), 3u * 7500);
  EXPECT_EQ(records[1].second.size(), 0u);
}

TEST(FsFile, MalformedFilesAreRefusedWithAMessage) {
  Counts one;
  one.records = 1;
  const float box[4] = {};
  auto block = [&](const Counts& c, const std::string& records, bool end = true) {
    Bytes b;
    BlockStart(b, c, box, 0.1f);
    b.Text(records);
    if (end) EndMark(b);
    return b.str();
  };
  const std::string line = Bytes().Text("XX\x05").U16(6).U16(1).U16(1).U16(2).U16(3).str();
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"another format", "$$HEADERSTART\n$$BINARY\n"},
      {"no end mark", block(one, line, false)},
      {"damaged end mark", block(one, line, false) + "\x0D" + "F&S_EndOfFilx"},
      {"count that disagrees", block(Counts(), line)},
      {"two records counted as none", block(Counts(), line + line)},
      {"record cut short", block(one, line.substr(0, 9), false)},
      {"count beyond the file", block(one, Bytes().Text("XX\x05").U16(6).U16(60000).str(), false)},
      {"code 11", block(one, Bytes().Text("XX\x0B").U16(0).U16(0).str())},
      {"record without XX", block(one, "XY" + line.substr(2))},
      {"bytes after the last block", block(one, line) + "junk"},
      {"point out of range",
       block(one, Bytes().Text("XX\x01").U16(8).U16(1).F32(1e30f).F32(0).str())},
      {"another tag", std::string(1, '\x06') + "F&S2.0" + block(one, line).substr(7)},
      {"block cut inside its header", block(one, line).substr(0, 47)},
      // A tag length byte followed by anything but the tag, 47 bytes in all.
      {"tag length before other bytes",
       std::string("\x06\x00\x01\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0A\x14\x00"
                   "\x14\x00\x14\x00\x0A\xF8\x09\x00\x0A\x00\x14\x00\x14\x00\x14\x00\x14\x00\x0A"
                   "\x00\x0A\x00\x0A\x00\x0A\x00\x00\x00",
                   47)},
  };
  for (const Case& c : cases) {
    RecordedBoxes boxes;
    const ReadBack back = ReadBlocks(c.bytes);
    EXPECT_FALSE(back.scanned) << c.what;
    EXPECT_FALSE(back.error.empty()) << c.what;
    EXPECT_FALSE(boxes.Boxes().empty()) << c.what;
  }
}
