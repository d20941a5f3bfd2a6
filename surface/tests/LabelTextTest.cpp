// Text labels built from glyph fonts: the layout of the text STL, its contours and frame, the
// placed 3D text mesh, the placement of read sections, and the reports of missing or damaged
// fonts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "foundation/MMemFile.h"
#include "platform/MessageBoxService.h"
#include "surface/labels/MLabelSet.h"
#include "surface/files/StlFile.h"
#include "surface/tests/LabelFixtures.h"
#include "surface/tests/TestFiles.h"

using label_fixtures::BoxFacets;
using label_fixtures::FontBesideProgram;
using label_fixtures::GlyphEntry;
using vx::platform::ScopedMessageBoxSink;
using vx::platform::ScriptMessageBoxSink;

namespace {

// Glyphs of 1 mm cubes for a and b, a 2 mm wide box for c; d does not reach the cut height;
// f is 0.4 mm thin, so the cut of its walls next to their corners rounds onto the corners.
std::string CubeFont() {
  // The corners are in millimetres, 10000 units each once read back. Glyph d differs from a only
  // in its bottom, which starts at 0.0002 mm, 2 units above zero; that small lift alone takes it
  // out of the cut.
  return GlyphEntry("sa.stl", BoxFacets(0, 0, 0, 1, 1, 1)) +
         GlyphEntry("sb.stl", BoxFacets(0, 0, 0, 1, 1, 1)) +
         GlyphEntry("sc.stl", BoxFacets(0, 0, 0, 2, 1, 1)) +
         GlyphEntry("sd.stl", BoxFacets(0, 0, 0.0002f, 1, 1, 1)) +
         GlyphEntry("sf.stl", BoxFacets(0, 0, 0, 0.4f, 0.4f, 1));
}

// The distinct x values of the text STL's vertices.
std::set<int32_t> XValues(const MLabelFont& label) {
  // Reads the label's temporary STL back through the ordinary STL reader. A file that cannot be
  // read gives an empty set, so it fails the comparison instead of passing unseen.
  MTriangleMesh mesh;
  StlReadReport report;
  std::set<int32_t> xs;
  if (!ReadStlFile(mesh, label.textStlFile.GetPath(), report)) return xs;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next)
    for (const MVertex* v : t->vertex) xs.insert(v->x);
  return xs;
}

// The points lie flat as x, y, x, y, so count points are twice as many numbers.
std::vector<int32_t> PointsOf(const MPolyline& polyline) {
  return std::vector<int32_t>(polyline.points, polyline.points + 2 * polyline.count);
}

// Gives each test a label that uses the cube font, and collects the message boxes. scope_ refers
// to boxes_, so it is declared after it and is destroyed before it.
class LabelText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(font_.IsReady());
    std::strcpy(label_.fontFile, font_.Name());
  }

  FontBesideProgram font_{CubeFont()};
  MLabelFont label_;
  ScriptMessageBoxSink boxes_;
  ScopedMessageBoxSink scope_{boxes_};
};

}  // namespace

TEST_F(LabelText, SpaceAdvancesByTheGapAndTheWidthOfTheLastGlyph) {
  // The gap is 2 mm with the label's default values. In "a b" the a ends at 1, a gap leads to 3,
  // the space takes the 1 mm of a, and another gap puts b at 6 mm = 60000. In "c a" the space is 2
  // mm wide: 2 + 2 + 2 + 2 = 8 mm = 80000.
  const struct {
    const char* text;
    std::set<int32_t> xs;
  } cases[] = {
      {"a b", {0, 10000, 60000, 70000}},
      {"a,b", {0, 10000, 60000, 70000}},  // no glyph: laid out like a space
      {"aeb", {0, 10000, 60000, 70000}},  // glyph missing from the font: the same
      {" a", {20000, 30000}},             // only the gap before the first glyph
      {"ca", {0, 20000, 40000, 50000}},
      {"c a", {0, 20000, 80000, 90000}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(label_.CreateTextStl(c.text)) << c.text;
    EXPECT_EQ(XValues(label_), c.xs) << c.text;
  }
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(LabelText, GapFollowsHeightAndWidthFactor) {
  // 5.0 x 0.5 gives a gap of 2.5 mm, so b starts at 1 + 2.5 = 3.5 mm = 35000. The glyphs stay 1 mm
  // wide: neither value scales them in the STL.
  label_.height = 5.0f;
  label_.widthFactor = 0.5f;
  ASSERT_TRUE(label_.CreateTextStl("ab"));
  EXPECT_EQ(XValues(label_), (std::set<int32_t>{0, 10000, 35000, 45000}));
}

TEST_F(LabelText, TheLabelKeepsItsOwnText) {
  // The argument points into the label's own buffer. The comma is laid out like a space, and that
  // must not be written back into the text.
  label_.SetText("a,b");
  ASSERT_TRUE(label_.CreateTextStl(label_.text));
  EXPECT_STREQ(label_.text, "a,b");
}

TEST_F(LabelText, TheTextStlIsABinaryStlOfAllGlyphs) {
  ASSERT_TRUE(label_.CreateTextStl("ab c"));
  const std::string bytes = test_files::ReadAll(label_.textStlFile.GetPath());
  // 80 header bytes, 4 count bytes and 50 bytes per facet: three boxes of 12 triangles make 36
  // facets, and the space adds none. The size is asserted first because the reads below need those
  // bytes.
  ASSERT_EQ(bytes.size(), size_t(84 + 36 * 50));
  EXPECT_EQ(bytes.substr(0, 80), std::string(80, ' '));
  uint32_t count = 0;
  std::memcpy(&count, bytes.data() + 80, 4);
  EXPECT_EQ(count, 36u);
}

TEST_F(LabelText, EmptyTextGivesNoFileAndNoMessage) {
  // Nothing to write gives false but is no error for the user, so no box appears. A null text
  // counts as an empty one.
  EXPECT_FALSE(label_.CreateTextStl(""));
  EXPECT_FALSE(label_.CreateTextStl(nullptr));
  EXPECT_TRUE(label_.textStlFile.IsEmpty());
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(LabelText, TemporaryStlGoesWithTheTextOrTheRecord) {
  ASSERT_TRUE(label_.CreateTextStl("a"));
  // The path is copied because the next call replaces it in the label. The check below also needs
  // the second file to have a name of its own.
  const std::string first = label_.textStlFile.GetPath();
  ASSERT_TRUE(label_.CreateTextStl("b"));
  EXPECT_FALSE(vx::platform::PathExists(first.c_str()));
  const std::string second = label_.textStlFile.GetPath();
  label_.Clear();
  EXPECT_FALSE(vx::platform::PathExists(second.c_str()));
  EXPECT_TRUE(label_.textStlFile.IsEmpty());

  // Declared outside the block so that the path outlives the record, whose destruction removes the
  // file.
  std::string third;
  {
    MLabelFont other;
    std::strcpy(other.fontFile, font_.Name());
    ASSERT_TRUE(other.CreateTextStl("ab"));
    third = other.textStlFile.GetPath();
    EXPECT_TRUE(vx::platform::PathExists(third.c_str()));
  }
  EXPECT_FALSE(vx::platform::PathExists(third.c_str()));
}

TEST_F(LabelText, MissingOrForeignFontIsReported) {
  std::strcpy(label_.fontFile, "no_such_font.fnx");
  EXPECT_FALSE(label_.CreateTextStl("ab"));
  // A name with a directory part is reported as given, while the plain name above is reported with
  // the program's directory in front.
  std::strcpy(label_.fontFile, "../fnt_stl.fnx");
  EXPECT_FALSE(label_.CreateTextStl("ab"));
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "No font file found : " + label_fixtures::ProgramDirectory() +
                                        "no_such_font.fnx, No labels available !");
  EXPECT_EQ(boxes_.Boxes()[0].icon, MB_ICONINFORMATION);
  EXPECT_EQ(boxes_.Boxes()[1].text, "No font file found : ../fnt_stl.fnx, No labels available !");
  EXPECT_TRUE(label_.textStlFile.IsEmpty());
}

TEST_F(LabelText, DamagedFontIsReportedAndLeavesNoFile) {
  std::string damaged = GlyphEntry("sa.stl", BoxFacets(0, 0, 0, 1, 1, 1));
  damaged.resize(damaged.size() - 20);
  FontBesideProgram font(damaged);
  ASSERT_TRUE(font.IsReady());
  std::strcpy(label_.fontFile, font.Name());
  // The b is passed over without a message, so the single box below belongs to a. It has the
  // exclamation icon, where a font that is not found gets the information icon.
  EXPECT_FALSE(label_.CreateTextStl("ba"));  // b is missing; a is damaged
  EXPECT_TRUE(label_.textStlFile.IsEmpty());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].icon, MB_ICONEXCLAMATION);
  EXPECT_NE(boxes_.Boxes()[0].text.find(font.Name()), std::string::npos);
}

// Font names and temporary paths are text, never formats: a "%s%n" in them reaches the files
// and the messages unchanged.
TEST_F(LabelText, PercentSignsInFontAndTemporaryPathsStayText) {
  std::string damaged = GlyphEntry("sa.stl", BoxFacets(0, 0, 0, 1, 1, 1));
  damaged.resize(damaged.size() - 20);
  // The file is written by hand because its name has to hold the percent signs; the process number
  // keeps parallel runs apart.
  const std::string fontName = "lbl_%s%n_" + std::to_string(::getpid()) + ".fnx";
  const std::string fontPath = label_fixtures::ProgramDirectory() + fontName;
  ASSERT_TRUE(vx::platform::ReplaceFileContents(fontPath.c_str(), damaged, 0644));
  std::strcpy(label_.fontFile, fontName.c_str());
  EXPECT_FALSE(label_.CreateTextStl("a"));
  // Removed before the next assertion, which could end the test and leave the file beside the
  // program.
  vx::platform::RemoveFile(fontPath.c_str());
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_NE(boxes_.Boxes()[0].text.find(fontPath), std::string::npos) << boxes_.Boxes()[0].text;

  test_files::ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  const std::string temporary = scratch.File("tmp_%s%n_50%x");
  ASSERT_EQ(::mkdir(temporary.c_str(), 0700), 0);
  const char* saved = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the string that getenv returned. The null pointer in
  // saved still tells that the variable was unset.
  const std::string savedValue = saved ? saved : "";
  ::setenv("TMPDIR", temporary.c_str(), 1);
  std::strcpy(label_.fontFile, font_.Name());
  const bool created = label_.CreateTextStl("ab");
  // The environment is put back before created is asserted: a failed assertion returns at once and
  // would leave TMPDIR changed for later tests.
  if (saved)
    ::setenv("TMPDIR", savedValue.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  ASSERT_TRUE(created);
  const std::string stl = label_.textStlFile.GetPath();
  EXPECT_EQ(stl.rfind(temporary + "/", 0), 0u) << stl;
  EXPECT_EQ(XValues(label_).size(), 4u);
  // label_ outlives scratch, so its STL is removed while the directory that holds it still exists.
  label_.Clear();
}

TEST_F(LabelText, ContoursAreTheLoopsOfTheCutAndTheFrameIsTwoMillimetresLarger) {
  ASSERT_TRUE(label_.BuildTextContours("a b"));
  const MPolylineList& contours = label_.textLayer.polylines;
  ASSERT_EQ(contours.count, 2);
  std::vector<const MPolyline*> loops{contours.head, contours.head->next};
  const int32_t expectedMin[2] = {0, 60000};
  for (int i = 0; i < 2; ++i) {
    const MPolyline& loop = *loops[size_t(i)];
    EXPECT_EQ(loop.kind, kPolylineClosed);
    MSliceBox box;
    box.ExtendPairs(loop.points, loop.count);
    EXPECT_EQ(box.minX, expectedMin[i]);
    EXPECT_EQ(box.maxX, expectedMin[i] + 10000);
    EXPECT_EQ(box.minY, 0);
    EXPECT_EQ(box.maxY, 10000);
  }
  EXPECT_EQ(label_.textLayer.box.minX, 0);
  EXPECT_EQ(label_.textLayer.box.maxX, 70000);
  ASSERT_EQ(label_.frameLayer.polylines.count, 1);
  // The text box, 0 to 70000 by 0 to 10000, is widened by 20000 on each side; the corners start at
  // the two minima and first run along x.
  EXPECT_EQ(PointsOf(*label_.frameLayer.polylines.head),
            (std::vector<int32_t>{-20000, -20000, 90000, -20000, 90000, 30000, -20000, 30000}));
  EXPECT_EQ(label_.frameLayer.box.minX, -20000);
  EXPECT_EQ(label_.frameLayer.box.maxY, 30000);
}

TEST_F(LabelText, ThinGlyphsGiveOneClosedLoopEach) {
  ASSERT_TRUE(label_.BuildTextContours("ff"));
  const MPolylineList& contours = label_.textLayer.polylines;
  ASSERT_EQ(contours.count, 2);
  for (const MPolyline* loop = contours.head; loop != nullptr; loop = loop->next) {
    ASSERT_GE(loop->count, 4);
    for (int32_t i = 0; i < loop->count; ++i) {
      // The index wraps, so the last point is also compared with the first: these closed loops do
      // not repeat their start point.
      const int32_t j = (i + 1) % loop->count;
      EXPECT_FALSE(loop->X(i) == loop->X(j) && loop->Y(i) == loop->Y(j)) << i;
    }
  }
}

TEST_F(LabelText, GlyphsBelowTheCutGiveNoContoursAndAFrameAroundAnEmptyBox) {
  ASSERT_TRUE(label_.BuildTextContours("d"));
  EXPECT_EQ(label_.textLayer.polylines.count, 0);
  ASSERT_EQ(label_.frameLayer.polylines.count, 1);
  // An empty box has its minimum at INT32_MAX and its maximum at INT32_MIN. Widening moves both
  // towards zero, so nothing overflows and the frame comes out inverted, with lo = 2147463647 and
  // hi = -2147463648.
  const int32_t lo = INT32_MAX - 20000;
  const int32_t hi = INT32_MIN + 20000;
  EXPECT_EQ(PointsOf(*label_.frameLayer.polylines.head),
            (std::vector<int32_t>{lo, lo, hi, lo, hi, hi, lo, hi}));
}

TEST_F(LabelText, ContoursWithoutFontLeaveTheLayersAsTheyWere) {
  std::strcpy(label_.fontFile, "no_such_font.fnx");
  EXPECT_FALSE(label_.BuildTextContours("ab"));
  EXPECT_EQ(label_.textLayer.polylines.count, 0);
  EXPECT_EQ(label_.frameLayer.polylines.count, 0);
  EXPECT_EQ(boxes_.Boxes().size(), 1u);
}

TEST_F(LabelText, TextMeshRunsBetweenThePlacementPointsAndFillsTheSlab) {
  // The end lies 100 pixels of 0.5 mm from the start, so the 1 mm glyph grows to 50 mm = 500000
  // units in x and y alike. In z it ignores that scale and fills zBottom to zTop.
  label_.endX = 100;
  label_.pixelSize = 0.5f;
  label_.zBottom = 2.0f;
  label_.zTop = 4.0f;
  ASSERT_TRUE(label_.LoadTextMesh("a"));
  ASSERT_TRUE(label_.textMesh);
  const MMeshBox& box = label_.textMesh->Box();
  EXPECT_EQ(box.minX, 0);
  EXPECT_EQ(box.maxX, 500000);
  EXPECT_EQ(box.minY, 0);
  EXPECT_EQ(box.maxY, 500000);
  EXPECT_EQ(box.minZ, 20000);
  EXPECT_EQ(box.maxZ, 40000);
  EXPECT_TRUE(label_fixtures::IsClosedSolid(*label_.textMesh));

  // The text now spans 90 pixels = 45 mm from a start at 5 mm. The quarter turn about the start
  // lays its length along y and its height towards smaller x, hence 50000 - 450000 to 50000. Two
  // units are left for rounding.
  label_.angle = 90;
  label_.startX = 10;
  ASSERT_TRUE(label_.LoadTextMesh("a"));
  const MMeshBox& turned = label_.textMesh->Box();
  EXPECT_NEAR(turned.minX, 50000 - 450000, 2);
  EXPECT_NEAR(turned.maxX, 50000, 2);
  EXPECT_NEAR(turned.minY, 0, 2);
  EXPECT_NEAR(turned.maxY, 450000, 2);
}

TEST_F(LabelText, MirrorFollowsTheEffectiveFlagAndTheAngle) {
  label_.endX = 100;
  label_.pixelSize = 0.5f;
  label_.zTop = 1.0f;
  ASSERT_TRUE(label_.LoadTextMesh("ca"));
  // c spans 0 to 2 mm and a 4 to 5 mm; scaled by 10 the end of c lies at x = 20 mm.
  auto hasVertexAtX = [&](int32_t x) {
    for (const MTriangle* t = label_.textMesh->LiveTriangles().Head(); t; t = t->next)
      for (const MVertex* v : t->vertex)
        if (v->x == x) return true;
    return false;
  };
  ASSERT_TRUE(hasVertexAtX(200000));
  label_.Mirror(false);  // mirrored is 0: nothing happens
  EXPECT_TRUE(hasVertexAtX(200000));
  label_.Mirror(true);  // inverted: mirrored about x = 250000
  EXPECT_TRUE(hasVertexAtX(300000));
  EXPECT_FALSE(hasVertexAtX(200000));
  // Mirror works on the mesh as it stands. With the label's own flag set, this call flips it a
  // second time and brings the end of c from 300000 back to 200000.
  label_.mirrored = 1;
  label_.Mirror(false);
  EXPECT_TRUE(hasVertexAtX(200000));
}

TEST_F(LabelText, TextMeshWithoutFontIsNull) {
  std::strcpy(label_.fontFile, "no_such_font.fnx");
  EXPECT_FALSE(label_.LoadTextMesh("a"));
  EXPECT_FALSE(label_.textMesh);
}

TEST_F(LabelText, ReadSectionPlacesTheContoursBetweenThePlacementPoints) {
  MLabelSet written;
  MLabelFont& label = written.labels[1];
  label.SetText("a");
  std::strcpy(label.fontFile, font_.Name());
  label.startX = 100;
  label.startY = 200;
  label.endX = 5100;
  label.endY = 200;
  written.MarkSlotUsed(1);
  MMemFile file;
  ASSERT_TRUE(file.OpenWrite(0, nullptr));
  ASSERT_TRUE(written.WriteSection(file));
  ASSERT_TRUE(file.Rewind());

  MLabelSet set;
  MString error;
  ASSERT_TRUE(set.ReadSection(file, true, error)) << error.c_str();
  const MLabelFont& read = set.labels[1];
  EXPECT_EQ(read.textLayer.polylines.count, 1);
  // The placement is 5000 units long, so the glyph's 10000 units are halved and moved to (100,
  // 200). The frame is this box itself, without the 2 mm margin that BuildTextContours adds.
  EXPECT_EQ(read.textLayer.box.minX, 100);
  EXPECT_EQ(read.textLayer.box.maxX, 5100);
  EXPECT_EQ(read.textLayer.box.minY, 200);
  EXPECT_EQ(read.textLayer.box.maxY, 5200);
  ASSERT_EQ(read.frameLayer.polylines.count, 1);
  EXPECT_EQ(PointsOf(*read.frameLayer.polylines.head),
            (std::vector<int32_t>{100, 200, 5100, 200, 5100, 5200, 100, 5200}));

  // Turned about (100, 200), the glyph covers x from 100 - 5000 = -4900 to 100 and y from 200 to
  // 5200. The same set is read into again, so the earlier frame has to be replaced.
  written.labels[1].angle = 90;
  ASSERT_TRUE(file.OpenWrite(0, nullptr));
  ASSERT_TRUE(written.WriteSection(file));
  ASSERT_TRUE(file.Rewind());
  ASSERT_TRUE(set.ReadSection(file, true, error)) << error.c_str();
  EXPECT_EQ(PointsOf(*set.labels[1].frameLayer.polylines.head),
            (std::vector<int32_t>{-4900, 200, 100, 200, 100, 5200, -4900, 5200}));
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(LabelText, LoadFileGivesEveryLabelItsTextMesh) {
  MLabelSet saved;
  for (int32_t slot : {0, 4}) {
    MLabelFont& label = saved.labels[slot];
    label.SetText(slot == 0 ? "ab" : "c");
    std::strcpy(label.fontFile, font_.Name());
    label.endX = 100;
    label.pixelSize = 0.1f;
    label.zTop = 1.0f;
    saved.MarkSlotUsed(slot);
  }
  test_files::ScratchDirectory scratch;
  ASSERT_TRUE(scratch.IsReady());
  const std::string path = scratch.File("labels.lbl");
  MString error;
  ASSERT_TRUE(saved.SaveFile(path.c_str(), error)) << error.c_str();

  MLabelSet loaded;
  // A stale bit that the load has to clear: slots 0 and 4 alone give 1 + 16 = 0x11.
  loaded.slotMask = 0x100;
  ASSERT_TRUE(loaded.LoadFile(path.c_str(), error)) << error.c_str();
  EXPECT_EQ(loaded.slotMask, 0x11u);
  ASSERT_TRUE(loaded.labels[0].textMesh);
  ASSERT_TRUE(loaded.labels[4].textMesh);
  EXPECT_EQ(loaded.labels[0].textMesh->TriangleCount(), 24);
  EXPECT_EQ(loaded.labels[4].textMesh->Box().maxX, 100000);

  // Saving does not need the font, so the failure comes at loading. Slot 0 stays in the mask and
  // slot 4 drops out; the message counts labels from 1, hence label 5.
  std::strcpy(saved.labels[4].fontFile, "no_such_font.fnx");
  ASSERT_TRUE(saved.SaveFile(path.c_str(), error));
  EXPECT_FALSE(loaded.LoadFile(path.c_str(), error));
  EXPECT_EQ(loaded.slotMask, 0x1u);
  EXPECT_STREQ(error.c_str(),
               ("The text of label 5 of the label file " + path + " cannot be made").c_str());
}

TEST(LabelTextResource, VexoraTextIsAClosedSolid) {
  ASSERT_FALSE(label_fixtures::InstallGlyphFont().empty());
  MLabelFont label;
  ASSERT_TRUE(label.CreateTextStl("Vexora 3D"));
  MTriangleMesh mesh;
  StlReadReport report;
  ASSERT_TRUE(ReadStlFile(mesh, label.textStlFile.GetPath(), report)) << report.error.c_str();
  EXPECT_EQ(report.facetsDropped, 0);
  EXPECT_GT(mesh.TriangleCount(), 0);
  EXPECT_TRUE(label_fixtures::IsClosedSolid(mesh));
  EXPECT_EQ(mesh.Box().minX, 0);
  EXPECT_EQ(mesh.Box().minZ, 0);
  EXPECT_EQ(mesh.Box().maxZ, 10000);

  ASSERT_TRUE(label.BuildTextContours("Vexora 3D"));
  // V, e, x, o, r, a, 3, D: e, o, a and D have a hole each.
  EXPECT_EQ(label.textLayer.polylines.count, 12);
}
