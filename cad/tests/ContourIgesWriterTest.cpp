/*
 * Runs slice contours through the IGES writer and checks the resulting files byte by byte, by
 * parsing them and, where it can be used, by reading them with OpenCASCADE. Layers are turned into
 * parameter records in a stream of the caller's, while the writer collects the matching directory
 * entries in a temporary of its own. The output file is then put together as global section,
 * directory, parameters and terminate record, and that order is fixed. Further tests set the
 * sequence numbers directly to reach the limits of the columns, or provoke failures and look at
 * the message and at what was written.
 */
#include "cad/ContourIgesWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/tests/IgesTestSupport.h"
#include "foundation/tests/ScratchDirectory.h"
#include "slices/MSliceLayer.h"

namespace {

// Only text for the global section; no file is opened under this name. Being independent of the
// scratch directory, it keeps the output identical to the stored fixture on every run.
constexpr const char* kRecordedPath = "/parts/skull.igs";

// Appends a contour at the end of the layer's list (the writer takes them in list order).
void AddContour(MSliceLayer& layer, const std::vector<int32_t>& xy, uint8_t outer) {
  // The contour is handed over to the layer's list; nothing in this file deletes it.
  MPolyline* contour = new MPolyline;
  ASSERT_TRUE(contour->SetPoints(xy.data(), int32_t(xy.size() / 2)));
  contour->outer = outer;
  contour->kind = kPolylineClosed;
  // tail points at the link to be filled, either the head or some contour's next, so an empty list
  // needs no special case.
  MPolyline** tail = &layer.polylines.head;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = contour;
  ++layer.polylines.count;
}

// Four corners, counter-clockwise when x0 < x1 and y0 < y1, without repeating the first: the
// writer closes the contour. Coordinates are in 1/10000 mm, so a side of 100000 is 10 mm.
std::vector<int32_t> Square(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return {x0, y0, x1, y0, x1, y1, x0, y1};
}

// A polygon of n corners on a circle (integer units), counter-clockwise.
std::vector<int32_t> Polygon(int32_t n, int32_t cx, int32_t cy, int32_t r) {
  std::vector<int32_t> xy;
  for (int32_t i = 0; i < n; ++i) {
    // Each corner is rounded to the nearest unit. With n = 30, centre 50000 and radius 40000 the
    // first corner is (90000, 50000) and the next follows 12 degrees on.
    const double angle = 2.0 * M_PI * i / n;
    xy.push_back(cx + int32_t(std::lround(r * std::cos(angle))));
    xy.push_back(cy + int32_t(std::lround(r * std::sin(angle))));
  }
  return xy;
}

// The stream the conversion engine keeps its parameter records in.
class ParameterStream {
 public:
  // tmpfile returns null when it fails, which the destructor allows for. The file disappears when
  // it is closed.
  ParameterStream() : stream_(std::tmpfile()) {}
  ~ParameterStream() {
    if (stream_ != nullptr) std::fclose(stream_);
  }
  FILE* Get() const { return stream_; }
  // Reads from the start to the end, whatever the current position, and leaves the stream at its
  // end.
  std::string Bytes() const {
    std::fflush(stream_);
    std::rewind(stream_);
    std::string bytes;
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, stream_)) > 0;) bytes.append(block, n);
    return bytes;
  }

 private:
  FILE* stream_;
};

// The whole calling order of the conversion engine: Open, the layers into a parameter stream,
// then the global section, directory entries, parameter records and terminate record into the
// file at `path`, which both checks then read.
bool Export(ContourIgesWriter& writer, const std::vector<const MSliceLayer*>& layers,
            const std::string& path, const char* recordedPath = kRecordedPath,
            int32_t contourShapes = -1) {
  ParameterStream parameters;
  if (!writer.Open()) return false;
  for (const MSliceLayer* layer : layers) {
    if (!writer.WriteCopiousData(parameters.Get(), *layer)) return false;
  }
  FILE* output = std::fopen(path.c_str(), "wb");
  if (output == nullptr) return false;
  const std::string records = parameters.Bytes();
  // The order of the calls is the order of the sections in the file, and && stops at the first one
  // that fails. The parameter records were finished beforehand, because the directory entries that
  // precede them refer to them.
  const bool written = writer.WriteGlobalSection(output, recordedPath) &&
                       writer.AppendDirectoryEntries(output) &&
                       std::fwrite(records.data(), 1, records.size(), output) == records.size() &&
                       writer.WriteTerminate(output);
  // fclose stands first so that the file is closed even after a failed write. Its own result
  // counts too, since buffered bytes may reach the disk only here.
  if (std::fclose(output) != 0 || !written) return false;
  ExpectReadableIges(path, IgesLayout::kContour, contourShapes);
  return true;
}

// GoogleTest builds a new fixture for each test, so the writer and both layers start out fresh.
// The fixed clock keeps the time stamp in the global section constant.
class ContourIgesWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.IsValid());
    writer_.SetClock(FixedIgesTime);
  }

  // Two layers: at 1.5 mm an outer square with a square hole, a contour not yet classified
  // (skipped) and an outer contour without points (skipped); at 2 mm a 30-corner polygon and a
  // triangle far out, whose millimetres show the single-precision product.
  void BuildLayers() {
    lower_.z = 15000;
    AddContour(lower_, Square(0, 0, 100000, 100000), kPolylineOuter);
    AddContour(lower_, Square(30000, 30000, 70000, 70000), kPolylineInner);
    AddContour(lower_, Square(0, 0, 5000, 5000), kPolylineUnknown);
    AddContour(lower_, {}, kPolylineOuter);
    upper_.z = 20000;
    AddContour(upper_, Polygon(30, 50000, 50000, 40000), kPolylineOuter);
    AddContour(upper_, {-1234567, 2345678, -1234000, 2345678, -1234567, 2346789}, kPolylineInner);
  }

  ScratchDirectory scratch_;
  ContourIgesWriter writer_;
  MSliceLayer lower_;
  MSliceLayer upper_;
};

TEST_F(ContourIgesWriterTest, WritesTheGoldenFileThatOpenCascadeReadsAsOneClosedWirePerContour) {
  BuildLayers();
  const std::string path = scratch_.Path("contours.igs");
  ASSERT_TRUE(Export(writer_, {&lower_, &upper_}, path)) << writer_.ErrorText();
  // Every byte counts here, so a deliberate change to the written format needs a new fixture as
  // well.
  EXPECT_EQ(ReadBytes(path), ReadFixture("contours.igs"));

  const IgesCheckedFile parsed = CheckIges(path, IgesLayout::kContour);
  // Six contours went in; the unclassified one and the one without points leave no entity.
  ASSERT_EQ(parsed.entities.size(), 4u);
  EXPECT_EQ(parsed.global[3], kRecordedPath);
  EXPECT_EQ(parsed.global[17], "250102.030405");

  OpenCascadeReading reading;
  // When this returns false the remaining checks are left out and the test does not fail on that
  // account.
  if (!ReadWithOpenCascade(path, reading, kContourWriterMessages)) return;
  ASSERT_EQ(reading.shapes.size(), 4u);
  const double heights[4] = {1.5, 1.5, 2.0, 2.0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(reading.shapes[i].closed) << i;
    EXPECT_NEAR(reading.shapes[i].minZ, heights[i], 1e-6) << i;
    EXPECT_NEAR(reading.shapes[i].maxZ, heights[i], 1e-6) << i;
  }
}

TEST_F(ContourIgesWriterTest, WritesOuterContoursBackwardsAndInnerOnesForwardsClosedByTheStart) {
  MSliceLayer layer;
  layer.z = 10000;
  // Both contours have the same points, so every difference found below comes from the outer or
  // inner class alone.
  AddContour(layer, {10000, 0, 20000, 0, 20000, 10000}, kPolylineOuter);
  AddContour(layer, {10000, 0, 20000, 0, 20000, 10000}, kPolylineInner);
  const std::string path = scratch_.Path("order.igs");
  ASSERT_TRUE(Export(writer_, {&layer}, path)) << writer_.ErrorText();

  const IgesCheckedFile parsed = CheckIges(path, IgesLayout::kContour);
  ASSERT_EQ(parsed.entities.size(), 2u);
  const std::vector<std::string> head = {"106", "2", "4"};
  const std::string p1[3] = {"1.000000", "0.000000", "1.000000"};
  const std::string p2[3] = {"2.000000", "0.000000", "1.000000"};
  const std::string p3[3] = {"2.000000", "1.000000", "1.000000"};
  // With p1 = (1, 0), p2 = (2, 0) and p3 = (2, 1) the outer contour runs p3, p2, p1 and the inner
  // one p1, p2, p3. Each then repeats its first written point, which makes the 4 in the head out
  // of three points.
  const std::vector<const std::string*> orders[2] = {{p3, p2, p1, p3}, {p1, p2, p3, p1}};
  const int32_t colours[2] = {3, 2};
  for (size_t e = 0; e < 2; ++e) {
    const IgesCheckedEntity& entity = parsed.entities[e];
    std::vector<std::string> expected = head;
    for (const std::string* point : orders[e]) expected.insert(expected.end(), point, point + 3);
    EXPECT_EQ(entity.parameters, expected) << e;
    EXPECT_EQ(entity.colour, colours[e]);
    EXPECT_EQ(entity.form, 12);
    EXPECT_EQ(entity.type, 106);
    EXPECT_EQ(entity.lineFont, 1);
    EXPECT_EQ(entity.status, "000000  ");
    EXPECT_EQ(entity.label, "        ");
  }
  // The second entity's directory records are records 3 and 4, and its parameters start right
  // after the first entity's last record.
  EXPECT_EQ(parsed.entities[1].dePointer, 3);
  EXPECT_EQ(parsed.entities[1].parameterPointer,
            parsed.entities[0].parameterPointer + parsed.entities[0].parameterCount);

  OpenCascadeReading reading;
  if (!ReadWithOpenCascade(path, reading, kContourWriterMessages)) return;
  EXPECT_EQ(reading.shapes.size(), 2u);
}

TEST_F(ContourIgesWriterTest, BreaksParameterRecordsAfterTheLastCommaWithin64Columns) {
  struct Case {
    int32_t x, y;
    std::vector<std::string> records;
  };
  // In the second case the text has 8 + 2 * 29 = 66 characters. The last comma within the limit is
  // at column 57, so the nine characters of the final number move to a second record whole.
  const Case cases[] = {
      // "106,2,2," and two tuples of 28 characters: 64 up to and including the ';'.
      {100000, 0, {"106,2,2,10.000000,0.000000,0.000000,10.000000,0.000000,0.000000;"}},
      // Two characters more (a one-point contour repeats its point, so its text is of even
      // length): the record ends at the last comma within 64 columns.
      {100000, 100000, {"106,2,2,10.000000,10.000000,0.000000,10.000000,10.000000,", "0.000000;"}},
  };
  for (const Case& c : cases) {
    MSliceLayer layer;
    AddContour(layer, {c.x, c.y}, kPolylineInner);
    const std::string path = scratch_.Path("break" + std::to_string(c.x + c.y) + ".igs");
    // A contour of one point closes on itself without length: OpenCASCADE makes no curve of it.
    ASSERT_TRUE(Export(writer_, {&layer}, path, kRecordedPath, 0)) << writer_.ErrorText();
    const IgesCheckedFile parsed = CheckIges(path, IgesLayout::kContour);
    ASSERT_EQ(parsed.entities.size(), 1u);
    EXPECT_EQ(parsed.entities[0].parameterRecords, c.records);
    EXPECT_EQ(parsed.entities[0].parameterCount, int32_t(c.records.size()));
  }
}

TEST_F(ContourIgesWriterTest, LeavesColumns65And66BlankBeforeTheDePointer) {
  BuildLayers();
  const std::string path = scratch_.Path("columns.igs");
  ASSERT_TRUE(Export(writer_, {&lower_, &upper_}, path)) << writer_.ErrorText();
  const std::string bytes = ReadBytes(path);
  int32_t parameterRecords = 0;
  // A record is 80 columns and a line break, 81 bytes. Index 72 is column 73, which holds the
  // section letter.
  for (size_t at = 0; at + 81 <= bytes.size(); at += 81) {
    const std::string record = bytes.substr(at, 80);
    if (record[72] != 'P') continue;
    ++parameterRecords;
    EXPECT_EQ(record.substr(64, 2), "  ") << record;
    const std::string data = record.substr(0, 64);
    const size_t end = data.find_last_not_of(' ');
    ASSERT_NE(end, std::string::npos);
    // A record that ends in neither a comma nor the closing semicolon would have split a number
    // between two records.
    EXPECT_TRUE(data[end] == ',' || data[end] == ';') << record;
  }
  EXPECT_GT(parameterRecords, 3);
}

TEST_F(ContourIgesWriterTest, AJobWithoutContoursHoldsStartGlobalAndTerminateOnly) {
  MSliceLayer empty;
  empty.z = 30000;
  const std::string path = scratch_.Path("empty.igs");
  ASSERT_TRUE(Export(writer_, {&empty, &empty}, path)) << writer_.ErrorText();
  const IgesCheckedFile parsed = CheckIges(path, IgesLayout::kContour);
  EXPECT_EQ(parsed.startCount, 1);
  EXPECT_EQ(parsed.globalCount, 3);
  EXPECT_EQ(parsed.directoryCount, 0);
  EXPECT_EQ(parsed.parameterCount, 0);
  const std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes.substr(0, 81), std::string(72, ' ') + "S      1\n");
  // The terminate record repeats the last sequence number of each section: one start record, three
  // global records and none for directory and parameters. These 32 characters and 40 blanks fill
  // the 72 columns before the T.
  EXPECT_EQ(bytes.substr(bytes.size() - 81),
            "S      1G      3D      0P      0" + std::string(40, ' ') + "T      1\n");

  OpenCascadeReading reading;
  if (!ReadWithOpenCascade(path, reading, kEmptyModelMessages)) return;
  EXPECT_EQ(reading.entities, 0);
  EXPECT_TRUE(reading.shapes.empty());
}

TEST_F(ContourIgesWriterTest, CountsTheGlobalRecordsWhenTheTextFillsThemExactly) {
  // With the fixed clock the global text is 183 characters besides parameter 4; a path of 29
  // characters ("29H" + path + ",") makes it 216, three whole records.
  struct Case {
    size_t pathLength;
    int32_t records;
  };
  // One character decides: 183 + 3 + 29 + 1 = 216 is exactly 3 * 72, while a path of 30 gives 217
  // and needs a fourth record. An extra blank record at 216 would make the count wrong.
  for (const Case c : {Case{29, 3}, Case{30, 4}}) {
    // The slash and the extension take five characters, and the letters between them fill up the
    // rest.
    const std::string recorded = "/" + std::string(c.pathLength - 5, 'p') + ".igs";
    ASSERT_EQ(recorded.size(), c.pathLength);
    const std::string path = scratch_.Path("global" + std::to_string(c.pathLength) + ".igs");
    MSliceLayer layer;
    AddContour(layer, Square(0, 0, 10000, 10000), kPolylineOuter);
    ASSERT_TRUE(Export(writer_, {&layer}, path, recorded.c_str())) << writer_.ErrorText();
    const IgesCheckedFile parsed = CheckIges(path, IgesLayout::kContour);
    EXPECT_EQ(parsed.globalCount, c.records);
    EXPECT_EQ(writer_.GetGlobalCount(), c.records);
    EXPECT_EQ(parsed.global[3], recorded);
    OpenCascadeReading reading;
    if (ReadWithOpenCascade(path, reading, kContourWriterMessages)) {
      EXPECT_EQ(reading.shapes.size(), 1u);
    }
  }
}

// The count is in bytes: the path has 24 characters but 25 bytes. Its literal is split after \xA4
// because the following d and e are hexadecimal digits and would be taken into the escape.
TEST_F(ContourIgesWriterTest, WritesTheOutputPathAsAHollerithStringOfItsBytes) {
  // Two bytes for the 'ä', and delimiters that the Hollerith count keeps inside the string.
  const std::string recorded =
      "/parts/a,b;c sch\xC3\xA4"
      "del.igs";
  MSliceLayer layer;
  AddContour(layer, Square(0, 0, 10000, 10000), kPolylineOuter);
  const std::string path = scratch_.Path("path.igs");
  ASSERT_TRUE(Export(writer_, {&layer}, path, recorded.c_str())) << writer_.ErrorText();
  EXPECT_NE(ReadBytes(path).find("25H" + recorded + ","), std::string::npos);
  const IgesCheckedFile parsed = CheckIges(path, IgesLayout::kContour);
  EXPECT_EQ(parsed.global[3], recorded);
  OpenCascadeReading reading;
  if (ReadWithOpenCascade(path, reading, kContourWriterMessages)) {
    EXPECT_EQ(reading.shapes.size(), 1u);
  }
}

TEST_F(ContourIgesWriterTest, WritesDePointersAboveAMillionInSevenColumns) {
  MSliceLayer layer;
  AddContour(layer, {0, 0}, kPolylineOuter);
  AddContour(layer, {0, 0}, kPolylineOuter);
  ParameterStream parameters;
  ASSERT_TRUE(writer_.Open());
  // This has to follow Open, which sets both sequences back to one. The first number is the next
  // directory record, the second the next parameter record.
  writer_.SetSequences(999999, 41);
  ASSERT_TRUE(writer_.WriteCopiousData(parameters.Get(), layer)) << writer_.ErrorText();
  const std::string text = "106,2,2,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000;";
  const std::string data = text + std::string(64 - text.size(), ' ');
  // The pointer is right-aligned in the eight columns 65 to 72, so a seventh digit uses up one of
  // the two blanks and the P stays in column 73. Each entity takes two directory records, hence
  // the step from 999999 to 1000001.
  EXPECT_EQ(parameters.Bytes(), data + "  999999P     41\n" + data + " 1000001P     42\n");
  EXPECT_EQ(writer_.GetDirectorySequence(), 1000003);
}

TEST_F(ContourIgesWriterTest, RefusesRecordsBeyondSevenDigitsBeforeWritingThem) {
  struct Case {
    int32_t directory, parameter;
    std::vector<std::vector<int32_t>> contours;
  };
  const Case cases[] = {
      // The second entity would need directory records 9 999 999 and 10 000 000.
      {9999997, 1, {{0, 0}, {0, 0}}},
      // The first record is number 9 999 999; the rest of the parameters would need another.
      {1, 9999999, {{0, 0, 100000, 100000}}},
  };
  for (const Case& c : cases) {
    MSliceLayer layer;
    for (const std::vector<int32_t>& xy : c.contours) AddContour(layer, xy, kPolylineOuter);
    // A new writer for each case, because a refusal lasts: the second call at the end of the loop
    // must fail as well.
    ContourIgesWriter writer;
    ParameterStream parameters;
    ASSERT_TRUE(writer.Open());
    writer.SetSequences(c.directory, c.parameter);
    EXPECT_FALSE(writer.WriteCopiousData(parameters.Get(), layer));
    EXPECT_NE(std::string(writer.ErrorText()).find("9999999"), std::string::npos)
        << writer.ErrorText();
    const std::string bytes = parameters.Bytes();
    // Whatever was written before the refusal consists of whole records. The search below cannot
    // be misled by a coordinate, since 10.000000 has a point in it.
    EXPECT_EQ(bytes.size() % 81, 0u);
    EXPECT_EQ(bytes.find("10000000"), std::string::npos);
    EXPECT_FALSE(writer.WriteCopiousData(parameters.Get(), layer));
  }
}

TEST_F(ContourIgesWriterTest, RemovesItsTemporaryFileAndStartsAgainAtOneOnTheNextExport) {
  const std::string temporaries = scratch_.Path("tmp");
  ASSERT_TRUE(std::filesystem::create_directory(temporaries));
  const TemporaryDirectoryOverride override(temporaries);
  const auto count = [&] {
    return std::distance(std::filesystem::directory_iterator(temporaries),
                         std::filesystem::directory_iterator());
  };
  BuildLayers();
  const std::string first = scratch_.Path("first.igs");
  const std::string second = scratch_.Path("second.igs");

  // Names another user made in advance hold nobody up: the temporary has no name, and only
  // its owner may read it.
  for (int n = 1; n <= 20; ++n)
    std::ofstream(temporaries + "/iges" + std::to_string(n) + ".tmp") << "planted";
  ParameterStream parameters;
  ASSERT_TRUE(writer_.Open());
  // Still the 20 files put there beforehand, so Open has added no directory entry of its own.
  ASSERT_EQ(count(), 20);
  struct stat status;
  ASSERT_NE(writer_.GetTemporaryStream(), nullptr);
  ASSERT_EQ(::fstat(::fileno(writer_.GetTemporaryStream()), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // No links means that the open file has no name left anywhere; it goes away when the stream is
  // closed.
  EXPECT_EQ(status.st_nlink, 0u);
  // This export is abandoned halfway. The next Open must drop its directory entries and counts, or
  // the first file would not match the fixture.
  ASSERT_TRUE(writer_.WriteCopiousData(parameters.Get(), lower_));
  std::filesystem::remove_all(temporaries);
  std::filesystem::create_directory(temporaries);

  ASSERT_TRUE(Export(writer_, {&lower_, &upper_}, first)) << writer_.ErrorText();
  EXPECT_EQ(count(), 0);
  ASSERT_TRUE(Export(writer_, {&lower_, &upper_}, second)) << writer_.ErrorText();
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(ReadBytes(first), ReadBytes(second));
  EXPECT_EQ(ReadBytes(first), ReadFixture("contours.igs"));
}

// The calls of the two writers alternate, so any sequence number or temporary they shared would
// show up in the file. Export cannot be used for this, as it runs one writer from start to end.
TEST_F(ContourIgesWriterTest, TwoWritersSideBySideKeepTheirRecordsApart) {
  BuildLayers();
  ContourIgesWriter other;
  other.SetClock(FixedIgesTime);
  ParameterStream mine;
  ParameterStream theirs;
  ASSERT_TRUE(writer_.Open());
  ASSERT_TRUE(other.Open());
  ASSERT_TRUE(writer_.WriteCopiousData(mine.Get(), lower_));
  ASSERT_TRUE(other.WriteCopiousData(theirs.Get(), upper_));
  ASSERT_TRUE(writer_.WriteCopiousData(mine.Get(), upper_));
  const std::string path = scratch_.Path("side.igs");
  FILE* output = std::fopen(path.c_str(), "wb");
  ASSERT_NE(output, nullptr);
  const std::string records = mine.Bytes();
  ASSERT_TRUE(writer_.WriteGlobalSection(output, kRecordedPath));
  ASSERT_TRUE(writer_.AppendDirectoryEntries(output));
  ASSERT_EQ(std::fwrite(records.data(), 1, records.size(), output), records.size());
  ASSERT_TRUE(writer_.WriteTerminate(output));
  ASSERT_EQ(std::fclose(output), 0);
  EXPECT_EQ(ReadBytes(path), ReadFixture("contours.igs"));
  ExpectReadableIges(path, IgesLayout::kContour);
  // Two contours of two directory records each: 1 + 2 * 2 = 5, untouched by the four entities of
  // the first writer.
  EXPECT_EQ(other.GetDirectorySequence(), 5);
}

TEST_F(ContourIgesWriterTest, FailsWithAMessage) {
  MSliceLayer layer;
  // The text of 3000 points is far larger than a usual stdio buffer, so part of it reaches the
  // device during the call and the error is seen there, not only at fclose.
  AddContour(layer, Polygon(3000, 0, 0, 500000), kPolylineOuter);
  {
    // A full disk under the parameter records.
    FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    ASSERT_TRUE(writer_.Open());
    EXPECT_FALSE(writer_.WriteCopiousData(full, layer));
    EXPECT_NE(std::string(writer_.ErrorText()).find("No space left on device"), std::string::npos)
        << writer_.ErrorText();
    std::fclose(full);
  }
  {
    // A line break in the path would break the global records.
    ParameterStream output;
    // The writer failed in the block above; a new Open makes it usable again.
    ASSERT_TRUE(writer_.Open());
    EXPECT_FALSE(writer_.WriteGlobalSection(output.Get(), "/parts/a\nb.igs"));
    EXPECT_NE(std::string(writer_.ErrorText()).find("line break"), std::string::npos);
    // The path is checked before anything is written, so the refusal leaves no partial global
    // section.
    EXPECT_EQ(output.Bytes(), "");
  }
  {
    // No temporary directory to put the directory records in.
    const TemporaryDirectoryOverride override(scratch_.Path("missing"));
    EXPECT_FALSE(writer_.Open());
    EXPECT_NE(std::string(writer_.ErrorText()), "");
    ParameterStream parameters;
    // After a failed Open there is nowhere to keep directory entries, so the writer refuses layers
    // too.
    EXPECT_FALSE(writer_.WriteCopiousData(parameters.Get(), layer));
  }
}

}  // namespace
