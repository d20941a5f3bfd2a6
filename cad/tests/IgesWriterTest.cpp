/*
 * Drives an IgesWriter through whole exports and checks the resulting bytes, entity numbers, error
 * texts and leftover files. Tests describe entities as plain data; WriteEntities replays that data
 * as calls on the writer, and the fixture's Export wraps it in Open, BeginObject and Assemble.
 * Finished files are compared with a stored golden file, parsed again by the IGES checker and,
 * where the OpenCASCADE helper reports a reading, compared as shapes. The call order matters: Open
 * comes before any entity, each entity's parameters are begun, written and ended, and a refused
 * object must be discarded before Assemble can succeed.
 */
#include "cad/IgesWriter.h"

#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "app/MProgress.h"
#include "app/RecordingProgressDisplay.h"
#include "cad/tests/IgesTestSupport.h"
#include "foundation/tests/ScratchDirectory.h"

namespace {

// One delimiter is passed for a whole run of values, and it stands after the run's last value. So
// kLast belongs on an entity's final run, even one of twelve numbers, and kNext on each run before
// it.
constexpr int32_t kNext = IgesSectionFile::kParameterDelimiter;
constexpr int32_t kLast = IgesSectionFile::kRecordDelimiter;

// One protocol call of an entity's parameters.
struct Values {
  // The element type held here selects WriteIntegers, WriteFloats or WriteDoubles. Writing 0.1f as
  // a double instead would go through a different call and could change the digits in the golden
  // file.
  std::variant<std::vector<int32_t>, std::vector<float>, std::vector<double>> values;
  int32_t delimiter;
};

struct TestEntity {
  int32_t type;
  const char* label;
  std::vector<Values> parameters;
  int32_t status = 0;
  int32_t form = 0;
  // Index (from 0) of the entity of the same object whose DE pointer is the matrix pointer.
  int32_t matrixEntity = -1;
};

// Writes one object's entities through the entity protocol, as the writers of the CAD objects
// do → false when a call failed or a value was refused.
bool WriteEntities(IgesWriter& writer, const std::vector<TestEntity>& entities) {
  // Collects the DE pointers of this object's entities in writing order, so that matrixEntity can
  // count from 0 within the object, wherever the object lies in the file.
  std::vector<int32_t> dePointers;
  for (const TestEntity& e : entities) {
    IgesEntity* entity = writer.AddEntity(e.type);
    // AddEntity returns null when the writer has no open output, as after a failed Open, so the
    // pointer is tested before use.
    if (entity == nullptr || !entity->parameters.BeginParameters()) return false;
    for (const Values& v : e.parameters) {
      bool written = false;
      if (const auto* i = std::get_if<std::vector<int32_t>>(&v.values)) {
        written = entity->parameters.WriteIntegers(i->data(), int32_t(i->size()), v.delimiter);
      } else if (const auto* f = std::get_if<std::vector<float>>(&v.values)) {
        written = entity->parameters.WriteFloats(f->data(), int32_t(f->size()), v.delimiter);
      } else {
        const auto& d = std::get<std::vector<double>>(v.values);
        written = entity->parameters.WriteDoubles(d.data(), int32_t(d.size()), v.delimiter);
      }
      // Returns in the middle of an entity and cleans up nothing. The caller has to call
      // DiscardObject to go on with the same file; otherwise Assemble refuses it.
      if (!written) return false;
    }
    if (!entity->parameters.EndParameters()) return false;
    entity->directory.statusNumber = e.status;
    entity->directory.formNumber = e.form;
    entity->directory.SetLabel(e.label);
    // The default of -1 means no matrix, because 0 is a valid index. The matrix must stand earlier
    // in the same object: its pointer is appended only once it has been written, so a later index
    // would read past the end of the vector.
    if (e.matrixEntity >= 0) {
      entity->directory.transformationMatrixPointer = dePointers[size_t(e.matrixEntity)];
    }
    // Keeps the number rather than the entity pointer, so nothing here depends on an entity's
    // address after the next AddEntity.
    dePointers.push_back(entity->directory.sequenceNumber);
  }
  return true;
}

// The objects of the golden file: a point, a line, a circle (its matrix and arc), a NURBS curve
// and a centre point of extreme doubles.
std::vector<std::vector<TestEntity>> GoldenObjects() {
  // Cosine and sine of 45 degrees. The matrix below is written row by row, three rows of four,
  // with the shift (5, -7.5, 2) in the fourth column. The curve has four control points of degree
  // 3, which calls for 4 + 3 + 1 = 8 knots, four weights and twelve coordinates.
  const double r = std::sqrt(0.5);
  return {
      {{116,
        "POINT",
        {{std::vector<float>{1.5f, -2.25f, 3.0f}, kNext}, {std::vector<int32_t>{0}, kLast}}}},
      {{110, "LINE", {{std::vector<float>{0, 0, 0, 10, 20, 30.5f}, kLast}}}},
      {{124,
        "T-FORM",
        {{std::vector<double>{r, -r, 0, 5, r, r, 0, -7.5, 0, 0, 1, 2}, kLast}},
        1000000},
       {100, "ARC", {{std::vector<double>{0, 0, 0, 12.5, 0, 12.5, 0}, kLast}}, 1010000, 0, 0}},
      {{126,
        "FFCURVE",
        {{std::vector<int32_t>{3, 3}, kNext},
         {std::vector<int32_t>{0, 0, 0, 0}, kNext},
         {std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}, kNext},
         {std::vector<double>{1, 1, 1, 1}, kNext},
         {std::vector<float>{0, 0, 0, 10, 0.1f, 0, 20, -0.1f, 0, 30, 0, 1.0f / 3.0f}, kNext},
         {std::vector<double>{0, 1}, kLast}}}},
      {{106,
        "CENTER",
        {{std::vector<int32_t>{2, 1}, kNext},
         {std::vector<double>{123456789012345.6, -0.000123456789012345, 1e-300}, kLast}},
        0,
        2}},
  };
}

// Gives each test a directory and a writer of its own. The members are destroyed in reverse order,
// so the writer goes before the directory that its output lies in.
class IgesWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.IsValid());
    // The file header carries the time of writing; with a fixed clock two exports can be compared
    // byte for byte.
    writer_.SetClock(FixedIgesTime);
  }

  // Open, the objects, Assemble; both checks then read the file.
  bool Export(const std::string& path, const std::vector<std::vector<TestEntity>>& objects) {
    if (!writer_.Open(path.c_str())) return false;
    for (const std::vector<TestEntity>& object : objects) {
      // Marks the point to which DiscardObject goes back, so it comes before the object's first
      // entity. An object may hold several entities, as the circle does with its matrix and arc.
      writer_.BeginObject();
      if (!WriteEntities(writer_, object)) return false;
    }
    if (!writer_.Assemble()) return false;
    // A file that fails this check is reported as a test failure of its own; the return value only
    // tells whether the writer's calls succeeded.
    ExpectReadableIges(path, IgesLayout::kCadModule);
    return true;
  }

  ScratchDirectory scratch_;
  IgesWriter writer_;
};

TEST_F(IgesWriterTest, WritesTheGoldenFileThatOpenCascadeReads) {
  const std::string path = scratch_.Path("cad.igs");
  ASSERT_TRUE(Export(path, GoldenObjects())) << writer_.ErrorText();
  // The whole file is compared, so a change in number formatting, record breaks or header fields
  // shows up here even if the file still parses.
  EXPECT_EQ(ReadBytes(path), ReadFixture("cad_module.igs"));

  const IgesCheckedFile parsed = CheckIges(path, IgesLayout::kCadModule);
  ASSERT_EQ(parsed.entities.size(), 6u);
  EXPECT_EQ(parsed.global[3], "part.dco");
  EXPECT_EQ(parsed.global[17], "250102.030405");
  // The arc is the fourth entity and its matrix the third, whose DE pointer is 2 * 3 - 1 = 5.
  EXPECT_EQ(parsed.entities[3].matrix, 5);
  // The curve's 2 + 4 + 8 + 4 + 12 + 2 = 32 values do not fit in one parameter record.
  EXPECT_EQ(parsed.entities[4].parameterCount, 2);

  // The point, the line, the circle placed by its matrix and the NURBS curve become shapes; the
  // matrix is the circle's, and OpenCASCADE makes no shape of a set of points.
  OpenCascadeReading reading;
  // The byte and parser checks above have already run, so without a reading only the comparison of
  // shapes is left out.
  if (!ReadWithOpenCascade(path, reading)) return;
  EXPECT_EQ(reading.entities, 6);
  const double r = std::sqrt(0.5);
  struct Expected {
    const char* type;
    std::vector<std::array<double, 3>> vertices;
  };
  // Only end points are compared. The circle starts and ends at (12.5, 0, 0); turned by 45 degrees
  // and shifted, that is about (13.8388, 1.3388, 2), listed twice because the edge is closed. The
  // clamped curve starts and ends at its first and last control points.
  const Expected expected[] = {
      {"vertex", {{1.5, -2.25, 3}}},
      {"edge", {{0, 0, 0}, {10, 20, 30.5}}},
      {"edge", {{12.5 * r + 5, 12.5 * r - 7.5, 2}, {12.5 * r + 5, 12.5 * r - 7.5, 2}}},
      {"edge", {{0, 0, 0}, {30, 0, 1.0f / 3.0f}}},
  };
  ASSERT_EQ(reading.shapes.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(reading.shapes[i].type, expected[i].type) << i;
    ASSERT_EQ(reading.shapes[i].vertices.size(), expected[i].vertices.size()) << i;
    for (size_t v = 0; v < expected[i].vertices.size(); ++v) {
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(reading.shapes[i].vertices[v][k], expected[i].vertices[v][k], 1e-6) << i;
      }
    }
  }
}

TEST_F(IgesWriterTest, AFileWithoutEntitiesHoldsStartGlobalAndTerminateOnly) {
  const std::string path = scratch_.Path("empty.igs");
  ASSERT_TRUE(Export(path, {})) << writer_.ErrorText();
  const std::string bytes = ReadBytes(path);
  // A record is 80 columns and a newline, 81 bytes, and the first four are one S and three G
  // records. They equal the golden ones although the output has another name, so the header does
  // not depend on the output path. The terminate record is 4 * 8 count columns, 40 blanks and the
  // 9 bytes of its mark and newline, again 81.
  EXPECT_EQ(bytes, ReadFixture("cad_module.igs").substr(0, 4 * 81) +
                       "S      1G      3D      0P      0" + std::string(40, ' ') + "T0000001\n");
  EXPECT_EQ(bytes.substr(0, 81), std::string(72, ' ') + "S0000001\n");
  const IgesCheckedFile parsed = CheckIges(path, IgesLayout::kCadModule);
  EXPECT_EQ(parsed.entities.size(), 0u);
  OpenCascadeReading reading;
  if (ReadWithOpenCascade(path, reading, kEmptyModelMessages)) {
    EXPECT_TRUE(reading.shapes.empty());
  }
}

// Looks at the numbers while entities are being added, then at the same numbers in the finished
// file. A directory entry takes two records, hence DE pointers 1, 3 and 5, while each point fills
// one parameter record, hence parameter pointers 1, 2 and 3. No BeginObject is called, so entities
// can be added without it.
TEST_F(IgesWriterTest, NumbersEntityNWithDePointer2nMinus1) {
  ASSERT_TRUE(writer_.Open(scratch_.Path("numbers.igs").c_str())) << writer_.ErrorText();
  for (int32_t n = 1; n <= 3; ++n) {
    IgesEntity* entity = writer_.AddEntity(116);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->entityNumber, n);
    EXPECT_EQ(entity->directory.sequenceNumber, 2 * n - 1);
    EXPECT_EQ(entity->parameters.dePointer, 2 * n - 1);
    EXPECT_EQ(entity->directory.lineFontPattern, 1);
    ASSERT_TRUE(entity->parameters.BeginParameters());
    const float xyz[3] = {float(n), 0, 0};
    const int32_t symbol = 0;
    ASSERT_TRUE(entity->parameters.WriteFloats(xyz, 3, kNext));
    ASSERT_TRUE(entity->parameters.WriteIntegers(&symbol, 1, kLast));
    ASSERT_TRUE(entity->parameters.EndParameters());
    EXPECT_EQ(entity->parameters.firstRecord, n);
    EXPECT_EQ(entity->parameters.recordCount, 1);
  }
  EXPECT_EQ(writer_.GetEntityCount(), 3);
  ASSERT_TRUE(writer_.Assemble()) << writer_.ErrorText();
  const IgesCheckedFile parsed = CheckIges(scratch_.Path("numbers.igs"), IgesLayout::kCadModule);
  ASSERT_EQ(parsed.entities.size(), 3u);
  for (int32_t n = 1; n <= 3; ++n) {
    EXPECT_EQ(parsed.entities[size_t(n - 1)].dePointer, 2 * n - 1);
    EXPECT_EQ(parsed.entities[size_t(n - 1)].parameterPointer, n);
  }
  OpenCascadeReading reading;
  if (ReadWithOpenCascade(scratch_.Path("numbers.igs"), reading)) {
    EXPECT_EQ(reading.shapes.size(), 3u);
  }
}

TEST_F(IgesWriterTest, RefusesAValueThatIsNotFiniteAndDiscardsItsObject) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  // A NURBS curve of 3000 knots fills more parameter records than the writer gathers before it
  // writes them, so taking it back rewinds the temporary file itself.
  std::vector<double> knots(3000, 0.5);
  // Only the last knot is bad, so 2999 good values precede the one that causes the refusal.
  knots.back() = -infinity;
  // Each object fails at a different depth: in its first entity, in its second after a complete
  // matrix, and inside a long run of values. Discarding must take back the finished matrix as well
  // as the arc.
  const std::vector<std::vector<TestEntity>> refused = {
      {{110, "LINE", {{std::vector<float>{0, 0, nan, 1, 1, 1}, kLast}}}},
      {{124, "T-FORM", {{std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, kLast}}, 1000000},
       {100, "ARC", {{std::vector<double>{0, 0, 0, infinity, 0, 1, 0}, kLast}}, 1010000, 0, 0}},
      {{126, "FFCURVE", {{std::vector<int32_t>{3, 3}, kNext}, {knots, kLast}}}},
  };
  const std::vector<TestEntity> point = {
      {116, "POINT", {{std::vector<float>{1, 2, 3}, kNext}, {std::vector<int32_t>{0}, kLast}}}};
  const std::string path = scratch_.Path("refused.igs");
  ASSERT_TRUE(writer_.Open(path.c_str()));
  writer_.BeginObject();
  ASSERT_TRUE(WriteEntities(writer_, point));
  for (const std::vector<TestEntity>& object : refused) {
    writer_.BeginObject();
    EXPECT_FALSE(WriteEntities(writer_, object));
    EXPECT_NE(std::string(writer_.ErrorText()).find("not a finite number"), std::string::npos);
    // Discarding also clears the error text, which leaves the writer ready for the next object.
    ASSERT_TRUE(writer_.DiscardObject()) << writer_.ErrorText();
    EXPECT_EQ(writer_.GetEntityCount(), 1);
    EXPECT_STREQ(writer_.ErrorText(), "");
  }
  writer_.BeginObject();
  ASSERT_TRUE(WriteEntities(writer_, point));
  ASSERT_TRUE(writer_.Assemble()) << writer_.ErrorText();

  const IgesCheckedFile parsed = CheckIges(path, IgesLayout::kCadModule);
  ASSERT_EQ(parsed.entities.size(), 2u);
  // The four refused entities give their numbers back. Had they kept them, this point would be the
  // sixth entity with DE pointer 11 instead of the second with 3.
  EXPECT_EQ(parsed.entities[1].dePointer, 3);
  EXPECT_EQ(parsed.entities[1].parameterPointer, 2);
  EXPECT_EQ(parsed.parameterCount, 2);
  EXPECT_EQ(ReadBytes(path).find("NAN"), std::string::npos);
  OpenCascadeReading reading;
  if (ReadWithOpenCascade(path, reading)) {
    EXPECT_EQ(reading.shapes.size(), 2u);
  }
}

// Sends one writer through several failures in turn, so each Open also shows that the state of the
// failure before it is gone. After each failure the directory for temporaries must be empty, and
// at the end the scratch directory may hold only what the test itself put there.
TEST_F(IgesWriterTest, FailsWithAMessageAndLeavesNothingBehind) {
  const std::string temporaries = scratch_.Path("tmp");
  ASSERT_TRUE(std::filesystem::create_directory(temporaries));
  const TemporaryDirectoryOverride override(temporaries);
  const auto temporaryFiles = [&] {
    return std::distance(std::filesystem::directory_iterator(temporaries),
                         std::filesystem::directory_iterator());
  };
  const std::string path = scratch_.Path("kept.igs");
  scratch_.WriteFile("kept.igs", "an earlier file");

  // A value refused and its object not discarded: the file is refused as a whole.
  // The parameter data's private file has no name.
  ASSERT_TRUE(writer_.Open(path.c_str()));
  EXPECT_EQ(temporaryFiles(), 0);
  const std::vector<TestEntity> line = {
      {110, "LINE", {{std::vector<float>{0, 0, 0, 1, std::nanf(""), 1}, kLast}}}};
  EXPECT_FALSE(WriteEntities(writer_, line));
  EXPECT_FALSE(writer_.Assemble());
  EXPECT_NE(std::string(writer_.ErrorText()).find("not discarded"), std::string::npos);
  // Open and a failed Assemble leave an existing file of the same name as it was.
  EXPECT_EQ(scratch_.ReadFile("kept.igs"), "an earlier file");
  EXPECT_EQ(temporaryFiles(), 0);

  // A directory that does not exist.
  const std::string missing = scratch_.Path("missing/part.igs");
  EXPECT_FALSE(writer_.Open(missing.c_str()));
  EXPECT_NE(std::string(writer_.ErrorText()).find(missing), std::string::npos);
  EXPECT_EQ(writer_.AddEntity(116), nullptr);
  EXPECT_FALSE(writer_.Assemble());
  EXPECT_EQ(temporaryFiles(), 0);

  // A full disk under the output.
  ASSERT_TRUE(writer_.Open("/dev/full")) << writer_.ErrorText();
  ASSERT_TRUE(WriteEntities(writer_, GoldenObjects()[4]));
  EXPECT_FALSE(writer_.Assemble());
  EXPECT_NE(std::string(writer_.ErrorText()).find("/dev/full"), std::string::npos);
  EXPECT_EQ(temporaryFiles(), 0);

  // No temporary directory: nothing is created under the output's name.
  {
    // Replaces the outer override for this block only, naming a directory that was never created.
    const TemporaryDirectoryOverride gone(scratch_.Path("gone"));
    const std::string fresh = scratch_.Path("fresh.igs");
    EXPECT_FALSE(writer_.Open(fresh.c_str()));
    EXPECT_NE(std::string(writer_.ErrorText()).find("temporary"), std::string::npos);
    EXPECT_FALSE(scratch_.Exists("fresh.igs"));
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_.Path())) {
    left.push_back(entry.path().filename().string());
  }
  // Directory iteration has no defined order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"kept.igs", "tmp"}));
}

TEST_F(IgesWriterTest, ASecondExportStartsAgainAtOneAndRemovesItsTemporaryFile) {
  const std::string temporaries = scratch_.Path("tmp");
  ASSERT_TRUE(std::filesystem::create_directory(temporaries));
  const TemporaryDirectoryOverride override(temporaries);
  // The parameter data's file has no name and only its owner may read it: names planted in
  // advance stop no export.
  {
    IgesWriter open;
    for (int n = 1; n <= 20; ++n)
      std::ofstream(temporaries + "/iges" + std::to_string(n) + ".tmp") << "planted";
    ASSERT_TRUE(open.Open(scratch_.Path("open.igs").c_str())) << open.ErrorText();
    // Still exactly the 20 planted files while an export is open: the writer's own file does not
    // show up in the listing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temporaries),
                            std::filesystem::directory_iterator()),
              20);
  }
  {
    // Clears the planted files, so that the emptiness check at the end speaks only of the exports
    // below.
    std::filesystem::remove_all(temporaries);
    std::filesystem::create_directory(temporaries);
  }
  const std::string first = scratch_.Path("first.igs");
  const std::string second = scratch_.Path("second.igs");
  ASSERT_TRUE(Export(first, GoldenObjects())) << writer_.ErrorText();
  // The same writer again: its entity and record numbers must restart at 1, or the bytes would
  // differ from the golden file.
  ASSERT_TRUE(Export(second, GoldenObjects())) << writer_.ErrorText();
  IgesWriter other;
  other.SetClock(FixedIgesTime);
  const std::string third = scratch_.Path("third.igs");
  ASSERT_TRUE(other.Open(third.c_str()));
  // This writer never calls BeginObject, yet its file must match too, so marking objects leaves no
  // trace in the output.
  for (const std::vector<TestEntity>& object : GoldenObjects()) {
    ASSERT_TRUE(WriteEntities(other, object));
  }
  ASSERT_TRUE(other.Assemble()) << other.ErrorText();
  ExpectReadableIges(third, IgesLayout::kCadModule);
  const std::string golden = ReadFixture("cad_module.igs");
  EXPECT_EQ(ReadBytes(first), golden);
  EXPECT_EQ(ReadBytes(second), golden);
  EXPECT_EQ(ReadBytes(third), golden);
  EXPECT_TRUE(std::filesystem::is_empty(temporaries));
}

TEST_F(IgesWriterTest, ReportsTheDirectoryAndCleaningUpSteps) {
  RecordingProgressDisplay display;
  MProgress::Instance().SetDisplay(&display);
  ProgressBegin("Export", false);
  // The result is kept and asserted only after the display is detached. An ASSERT here would leave
  // the test at once, and the shared MProgress instance would keep a pointer to a destroyed local.
  const bool exported = Export(scratch_.Path("progress.igs"), GoldenObjects());
  ProgressEnd();
  MProgress::Instance().SetDisplay(nullptr);
  ASSERT_TRUE(exported) << writer_.ErrorText();
  std::vector<std::string> texts;
  for (const RecordingProgressDisplay::Update& update : display.GetUpdates()) {
    // The display may be updated several times with the same text, so only changes of text are
    // kept and the number of updates does not matter.
    if (texts.empty() || texts.back() != update.statusText) texts.push_back(update.statusText);
  }
  const std::vector<std::string> expected = {"Export", "Export (Writing Data Entry)",
                                             "Export (Cleaning Up)", "Ready."};
  std::vector<std::string> shown;
  for (const std::string& text : texts) {
    if (shown.empty() || shown.back() != text) shown.push_back(text);
  }
  EXPECT_EQ(shown, expected);
}

}  // namespace
