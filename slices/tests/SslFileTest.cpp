#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayerFileFixtures.h"
#include "foundation/MFileName.h"
#include "foundation/tests/ScratchDirectory.h"
#include "slices/MSliceLayer.h"
#include "slices/formats/MSslFile.h"
#include "slices/formats/SslStream.h"

using layer_files_test::Contour;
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

std::string Header(const std::string& path, const char* units = "MM") {
  return "Slice V0\nFILE(0," + path + ")\nUNITS(" + units + ")\nSLICES()\n";
}

// What one WriteLayer call writes.
std::string LayerText(const MSliceLayer& layer) {
  ScratchDirectory dir;
  MSslFile file;
  EXPECT_TRUE(file.OpenWrite(MFileName(dir.Path("l.ssl").c_str())));
  EXPECT_TRUE(file.WriteLayer(layer, true, true));
  EXPECT_TRUE(file.Close());
  return ReadWholeFile(dir.Path("l.ssl"));
}

ReadBack ReadText(const std::string& text) {
  ScratchDirectory dir;
  dir.WriteFile("in.ssl", text);
  return ReadClassFile(MSliceFile::kSsl, dir.Path("in.ssl"));
}

}  // namespace

TEST(SslFile, LayersAreWrittenAsTheFormatsLines) {
  // 12.3456 mm is written 12.35; a contour whose last point repeats its first loses it; an
  // inner contour given counter-clockwise is written clockwise.
  MSliceLayer layer;
  layer.z = 123456;
  layer.polylines.AddHead(Contour({0, 0, 10000, 0, 10000, 10000, 0, 10000, 0, 0}, kPolylineOuter));
  layer.polylines.AddHead(Contour(Square(2000, 2000, 4000, 4000), kPolylineInner));
  layer.polylines.AddHead(Contour(Square(123456, 0, 130000, 7000), kPolylineOuter));
  EXPECT_EQ(LayerText(layer),
            "Z 12.345600 0.250000\n"
            "12.35 0.00\n13.00 0.00\n13.00 0.70\n12.35 0.70\nC\n"
            "0.20 0.40\n0.40 0.40\n0.40 0.20\n0.20 0.20\nC\n"
            "0.00 0.00\n1.00 0.00\n1.00 1.00\n0.00 1.00\nC\n");

  // Hatch segments run while they touch, each run ended by "O", the node's first point as "%f".
  MSliceLayer hatches;
  const int32_t v[12] = {0, 0, 10000, 0, 10000, 0, 10000, 10000, 20000, 20000, 30000, 30000};
  hatches.hatches.Add(v, 12, 24);
  hatches.hatches.Add(v, 3, 24);                           // no whole segment: not written
  hatches.polylines.AddHead(Contour({}, kPolylineOuter));  // no points: not written
  EXPECT_EQ(LayerText(hatches),
            "Z 0.000000 0.250000\n0.000000 0.000000\n1.00 0.00\n1.00 1.00\nO\n2.00 2.00\n"
            "3.00 3.00\nO\n");
}

TEST(SslFile, WrittenTopDownFinishedScannedAndReadBack) {
  ScratchDirectory dir;
  const std::string path = dir.Path("part.ssl");
  std::vector<std::unique_ptr<MSliceLayer>> layers;
  std::vector<const MSliceLayer*> order;
  for (int i = 3; i >= 1; --i) {
    auto layer = std::make_unique<MSliceLayer>();
    layer->z = 2500 * i;
    if (i != 2) {  // the middle layer is empty
      layer->polylines.AddHead(Contour(Reversed(Square(0, 0, 10000 * i, 10000)), kPolylineOuter));
      layer->polylines.AddHead(OpenPolyline({0, 50000, 5000, 50000, 5000, 55000}));
      const int32_t h[8] = {100, 200, 300, 400, 300, 400, 500, 600};
      layer->hatches.Add(h, 8, 24);
    }
    order.push_back(layer.get());
    layers.push_back(std::move(layer));
  }
  ASSERT_EQ(WriteClassFile(MSliceFile::kSsl, path, MSliceParams(), order), "");
  const std::string text = ReadWholeFile(path);
  EXPECT_EQ(text.substr(0, Header(path).size()), Header(path));
  EXPECT_EQ(text.find("SLICES()"), text.rfind("SLICES()"));  // one header
  EXPECT_EQ(text.substr(text.size() - 4), "END\n");
  EXPECT_LT(text.find("Z 0.250000"), text.find("Z 0.500000"));

  const ReadBack back = ReadClassFile(MSliceFile::kSsl, path);
  ASSERT_TRUE(back.scanned) << back.error;
  ASSERT_EQ(back.layers.size(), 3u);
  EXPECT_EQ(back.layers[1]->polylines.count, 0);
  // After the empty layer the square reads back at its own height.
  for (int i : {0, 2}) {
    const MSliceLayer& layer = *back.layers[size_t(i)];
    EXPECT_EQ(layer.z, 2500 * (i + 1));
    ASSERT_EQ(layer.polylines.count, 2);
    // Both come back closed, the open one as it was written.
    EXPECT_EQ(PointsOf(*layer.polylines.head),
              (std::vector<int32_t>{0, 0, 10000 * (i + 1), 0, 10000 * (i + 1), 10000, 0, 10000}));
    EXPECT_EQ(layer.polylines.head->kind, kPolylineClosed);
    EXPECT_EQ(PointsOf(*layer.polylines.head->next),
              (std::vector<int32_t>{0, 50000, 5000, 50000, 5000, 55000}));
    ASSERT_EQ(layer.hatches.count, 1);
    EXPECT_EQ(ValuesOf(*layer.hatches.head),
              (std::vector<int32_t>{100, 200, 300, 400, 300, 400, 500, 600}));
  }
  EXPECT_EQ(back.box.value[0], 0);
  EXPECT_EQ(back.box.value[2], 30000);
  EXPECT_EQ(back.box.value[3], 55000);
}

TEST(SslFile, UnitsWordsAndRunsAsTheyAreRead) {
  // Inches in any case; no UNITS entry is inches too; a capital Z in the path does not move
  // the first layer; an "O" run of one point gives no node; an odd word count loses its last
  // word; a word of 300 digits is cut to 255 and lies out of range.
  struct Case {
    std::string text;
    int32_t z;
    size_t polylines, hatches;
    std::vector<int32_t> first;
  } cases[] = {
      {"Slice V0\nFILE(0,/Z/x.ssl)\nUNITS(inch)\nSLICES()\nZ 1.0 0.01\n1 2\n3 4\n5 6\nC\nEND\n",
       254000,
       1,
       0,
       {254000, 508000, 762000, 1016000, 1270000, 1524000}},
      {"Slice V0\nSLICES()\nZ 0.5 0.01\n1 2 3 4\nC\nEND\n",
       127000,
       1,
       0,
       {254000, 508000, 762000, 1016000}},
      {Header("p", "MM") + "Z 1 0.25\n1 1\nO\n2 2 3\nC\nEND\n", 10000, 1, 0, {20000, 20000}},
      {Header("p", "MM") + "z 2 0.25\n1 1 2 2 3 3\no\nEND\n", 20000, 0, 1, {}},
  };
  for (const Case& c : cases) {
    const ReadBack back = ReadText(c.text);
    ASSERT_TRUE(back.scanned) << c.text << back.error;
    ASSERT_EQ(back.layers.size(), 1u) << c.text;
    const MSliceLayer& layer = *back.layers[0];
    EXPECT_EQ(layer.z, c.z) << c.text;
    EXPECT_EQ(size_t(layer.polylines.count), c.polylines) << c.text;
    EXPECT_EQ(size_t(layer.hatches.count), c.hatches) << c.text;
    if (!c.first.empty()) {
      EXPECT_EQ(PointsOf(*layer.polylines.head), c.first) << c.text;
    }
  }
  const ReadBack run = ReadText(Header("p") + "Z 2 0.25\n1 1 2 2 3 3\nO\nEND\n");
  ASSERT_EQ(run.layers.size(), 1u);
  EXPECT_EQ(ValuesOf(*run.layers[0]->hatches.head),
            (std::vector<int32_t>{10000, 10000, 20000, 20000, 20000, 20000, 30000, 30000}));

  RecordedBoxes boxes;
  const ReadBack longWord =
      ReadText(Header("p") + "Z 1 0.25\n" + std::string(300, '7') + " 1\nC\nEND\n");
  EXPECT_FALSE(longWord.scanned);
}

TEST(SslStream, EngineWritersWriteInches) {
  Stream out;
  ASSERT_TRUE(WriteSslHeader(out.get(), "/out/part%s.ssl"));
  MSliceLayer layer;
  layer.z = 254000;
  layer.polylines.AddHead(Contour({0, 0, 254000, 0, 254000, 254000}, kPolylineOuter));
  const int32_t h[4] = {0, 0, 1, 1};
  layer.hatches.Add(h, 4, 24);
  MSliceParams params;
  params.layerThickness = 2540;
  ASSERT_TRUE(WriteSslLayer(out.get(), layer, params));
  EXPECT_EQ(out.Bytes(),
            "Slice V0\nFILE(0,/out/part%s.ssl)\nUNITS(INCH)\nSLICES()\n"
            "Z 1.000000 0.010000\n0.0000 0.0000\n1.0000 0.0000\n1.0000 1.0000\nC\n");
  // An engine file with "END" reads back through the class.
  std::fputs("END\n", out.get());
  std::fflush(out.get());
  const ReadBack back = ReadText(out.Bytes());
  ASSERT_TRUE(back.scanned) << back.error;
  ASSERT_EQ(back.layers.size(), 1u);
  EXPECT_EQ(back.layers[0]->z, 254000);
  EXPECT_EQ(PointsOf(*back.layers[0]->polylines.head),
            (std::vector<int32_t>{0, 0, 254000, 0, 254000, 254000}));
}

TEST(SslFile, MalformedFilesAreRefusedWithAMessage) {
  const std::string header = Header("p");
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"no SLICES()", "Slice V0\nUNITS(MM)\nZ 1 1\nEND\n"},
      {"no END", header + "Z 1 0.25\n1 1\nC\n"},
      {"number before the first layer", header + "1 2\nEND\n"},
      {"contour before the first layer", header + "1.00 1.00\nC\nZ 0.250000 0.250000\nEND\n"},
      {"contour end before the first layer", header + "C\nZ 0.250000 0.250000\nEND\n"},
      {"layer without height", header + "Z"},
      {"height that is no number", header + "Z x 0.25\nEND\n"},
      {"layer without thickness", header + "Z 1"},
      {"coordinate that is no number", header + "Z 1 0.25\n1 y\nC\nEND\n"},
      {"coordinate out of range", header + "Z 1 0.25\n1e30 1\nC\nEND\n"},
      {"coordinate that is no number at all", header + "Z 1 0.25\nnan 1\nC\nEND\n"},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    RecordedBoxes boxes;
    const ReadBack back = ReadText(c.text);
    EXPECT_FALSE(back.scanned) << c.what;
    EXPECT_FALSE(back.error.empty()) << c.what;
    EXPECT_FALSE(boxes.Boxes().empty()) << c.what;
  }
  // A layer read where no "Z" stands fails.
  ScratchDirectory dir;
  dir.WriteFile("x.ssl", header + "Z 1 0.25\n1 1\nC\nEND\n");
  MSslFile file;
  ASSERT_TRUE(file.OpenRead(MFileName(dir.Path("x.ssl").c_str())));
  ASSERT_TRUE(file.File().Seek(int32_t(header.size() + 9), 0));
  MSliceLayer layer;
  EXPECT_FALSE(file.ReadLayer(layer, true));
  ASSERT_TRUE(file.ReadEnd());
}
