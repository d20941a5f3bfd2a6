// The glyph font file: glyph names, the glyph reader against well-formed and damaged files,
// and the font kept in resources/.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/MFileName.h"
#include "surface/files/GlyphFont.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/tests/LabelFixtures.h"
#include "surface/tests/MeshFixtures.h"

using label_fixtures::BoxFacets;
using label_fixtures::GlyphEntry;
using label_fixtures::PutInt32;

namespace {

// A stream over the bytes (closed by the caller).
FILE* StreamOf(std::string& bytes) { return fmemopen(bytes.data(), bytes.size(), "rb"); }

// Takes the bytes by value because the stream reads straight from that buffer, which must outlive
// it. Each call searches from the start of the font; "test.fnx" is the file name that error
// messages are expected to mention.
GlyphReadResult ReadFrom(std::string bytes, MTriangleMesh& mesh, const char* name, MString& error) {
  FILE* stream = StreamOf(bytes);
  const GlyphReadResult result = ReadGlyph(mesh, stream, name, "test.fnx", error);
  std::fclose(stream);
  return result;
}

}  // namespace

// The font lookup ignores case, so the names of small and capital letters must differ by more than
// case: 'a' becomes "sa.stl" and 'A' becomes "A.stl".
TEST(GlyphName, MapsEveryCharacterThatHasAGlyph) {
  const struct {
    char c;
    const char* name;
  } cases[] = {
      {'a', "sa.stl"},     {'z', "sz.stl"},      {'A', "A.stl"},      {'Z', "Z.stl"},
      {'0', "c0.stl"},     {'9', "c9.stl"},      {'!', "exclam.stl"}, {'#', "cardinal.stl"},
      {'$', "dollar.stl"}, {'%', "percent.stl"}, {'&', "and.stl"},    {'(', "lbrack.stl"},
      {')', "rbrack.stl"}, {'*', "asterix.stl"}, {'+', "plus.stl"},   {'-', "hyphen.stl"},
      {'.', "point.stl"},  {'/', "slash.stl"},   {':', "dpoint.stl"}, {'<', "smaller.stl"},
      {'=', "equal.stl"},  {'>', "larger.stl"},  {'_', "under.stl"},
  };
  for (const auto& c : cases) {
    char name[kGlyphNameBytes + 1];
    EXPECT_TRUE(GlyphNameOf(c.c, name)) << c.c;
    EXPECT_STREQ(name, c.name) << c.c;
  }
}

// Includes control characters and bytes above 127, which are negative where char is signed.
TEST(GlyphName, EveryOtherCharacterCountsAsASpace) {
  const char spaces[] = {' ', '"', '\'', ',', ';', '?',  '@',    '[',    ']',    '\\',  '^',
                         '`', '{', '|',  '}', '~', '\t', '\x1f', '\x7f', '\x80', '\xe9'};
  for (const char c : spaces) {
    // Filled beforehand to show that the name is emptied and not just left alone.
    char name[kGlyphNameBytes + 1] = "x";
    EXPECT_FALSE(GlyphNameOf(c, name)) << int(c);
    EXPECT_STREQ(name, "") << int(c);
  }
}

// Two dots in a row are refused even inside a name such as "fnt..fnx", as are both kinds of slash,
// an empty name and null. Single dots and spaces are allowed.
TEST(GlyphFontFileName, OnlyPlainNamesInTheProgramDirectory) {
  const struct {
    const char* name;
    bool plain;
  } cases[] = {
      {"fnt_stl.fnx", true},   {"my font.fnx", true},
      {"a.b.fnx", true},       {"", false},
      {nullptr, false},        {"../fnt_stl.fnx", false},
      {"..", false},           {"fnt..fnx", false},
      {"/etc/passwd", false},  {"sub/fnt.fnx", false},
      {"sub\\fnt.fnx", false}, {"\\\\server\\x.fnx", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsPlainFontFileName(c.name), c.plain) << (c.name ? c.name : "(null)");
}

TEST(GlyphFontFileName, PathLiesInTheProgramDirectory) {
  MFileName path;
  ASSERT_TRUE(GlyphFontPath("fnt_stl.fnx", path));
  EXPECT_EQ(std::string(path.GetPath()), label_fixtures::ProgramDirectory() + "fnt_stl.fnx");
  EXPECT_FALSE(GlyphFontPath("../fnt_stl.fnx", path));
}

// The wanted entry stands second, so the search has to step over B.stl first. Facets are in
// millimetres and the mesh in 1/10000 mm: 0.5 becomes 5000 and −1 becomes −10000.
TEST(ReadGlyph, FindsTheEntryIgnoringCaseAndTakesItsBox) {
  const std::string font = GlyphEntry("B.stl", BoxFacets(0, 0, 0, 2, 3, 1)) +
                           GlyphEntry("SA.STL", BoxFacets(0.5f, -1, 0, 1.5f, 2, 1));
  MTriangleMesh mesh;
  MString error;
  ASSERT_EQ(ReadFrom(font, mesh, "sa.stl", error), GlyphReadResult::kRead) << error.c_str();
  EXPECT_EQ(mesh.TriangleCount(), 12);
  EXPECT_EQ(mesh.Box().minX, 5000);
  EXPECT_EQ(mesh.Box().maxX, 15000);
  EXPECT_EQ(mesh.Box().minY, -10000);
  EXPECT_EQ(mesh.Box().maxY, 20000);
  EXPECT_TRUE(label_fixtures::IsClosedSolid(mesh));

  ASSERT_EQ(ReadFrom(font, mesh, "b.stl", error), GlyphReadResult::kRead);
  EXPECT_EQ(mesh.Box().maxX, 20000);
  EXPECT_EQ(mesh.Box().maxY, 30000);
}

TEST(ReadGlyph, MissingGlyphLeavesTheMeshUnchanged) {
  MTriangleMesh mesh;
  mesh_fixtures::BuildCube(mesh, 0, 0, 0, 70000);
  MString error;
  EXPECT_EQ(ReadFrom(GlyphEntry("sa.stl", BoxFacets(0, 0, 0, 1, 1, 1)), mesh, "sb.stl", error),
            GlyphReadResult::kMissing);
  // A font without any bytes counts as lacking the glyph, not as damaged.
  EXPECT_EQ(ReadFrom(std::string(), mesh, "sb.stl", error), GlyphReadResult::kMissing);
  EXPECT_EQ(mesh.TriangleCount(), 12);
  // The glyph's box has 12 triangles as well, so it is the size that proves the cube is still
  // there: 70000 against 10000.
  EXPECT_EQ(mesh.Box().maxX, 70000);
}

TEST(ReadGlyph, DamagedFontFilesAreRefusedWithAMessage) {
  const std::string good = GlyphEntry("sa.stl", BoxFacets(0, 0, 0, 1, 1, 1));
  // An entry is a name padded to 15 bytes, a skip, a count and 50 bytes per facet. The skip is
  // counted from its own end and so covers the count field too: one facet needs 4 + 50 = 54. The
  // cases below break this relation, cut the bytes short or point the skip outside the file.
  auto entry = [](const std::string& name, int32_t skip, int32_t count, size_t facetBytes) {
    std::string out;
    label_fixtures::PutPadded(out, name, 15);
    PutInt32(out, skip);
    PutInt32(out, count);
    out += std::string(facetBytes, '\0');
    return out;
  };
  std::vector<StlFacet> nan = BoxFacets(0, 0, 0, 1, 1, 1);
  nan[3].vertex[1][0] = std::nanf("");
  std::vector<StlFacet> far = BoxFacets(0, 0, 0, 1, 1, 1);
  // 1.0e6 mm would be 10000000000 mesh units, far above the 2147483647 that a 32-bit coordinate
  // can hold.
  far[0].vertex[0][2] = 1.0e6f;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"entry cut inside its name", std::string("sa.st")},
      {"entry cut inside its skip", good.substr(0, 17)},
      {"skip below 4", entry("sb.stl", 3, 0, 0) + good},
      {"negative skip", entry("sb.stl", -50, 0, 0) + good},
      {"skip past the end", entry("sb.stl", 4 + 50 * 12, 12, 100) + good},
      {"huge skip", entry("sb.stl", INT32_MAX, 0, 0)},
      {"negative count", entry("sa.stl", 4, -1, 0)},
      {"count beyond skip", entry("sa.stl", 54, 2, 50)},
      {"count short of skip", entry("sa.stl", 104, 1, 100)},
      {"facets cut short", good.substr(0, good.size() - 10)},
      {"coordinate not a number", GlyphEntry("sa.stl", nan)},
      {"coordinate beyond the mesh range", GlyphEntry("sa.stl", far)},
      {"damage after the entries before it", good + std::string(7, 'x')},
  };
  for (const auto& c : cases) {
    MTriangleMesh mesh;
    MString error;
    // The first letter of the description selects the glyph. Only the last case starts with 'd':
    // it asks for a glyph that is not there, so the search passes the good entry and reaches the
    // stray bytes. With "sa.stl" it would stop at the good entry. A new description starting with
    // 'd' would also look for "sz.stl".
    EXPECT_EQ(ReadFrom(c.bytes, mesh, c.what[0] == 'd' ? "sz.stl" : "sa.stl", error),
              GlyphReadResult::kDamaged)
        << c.what;
    EXPECT_NE(std::string(error.c_str()).find("test.fnx"), std::string::npos) << c.what;
  }
}

TEST(GlyphFontResource, EveryGlyphIsAClosedSolidOnTheBaseline) {
  const std::string font = label_fixtures::InstallGlyphFont();
  ASSERT_FALSE(font.empty());
  int glyphs = 0;
  // Codes 33 to 126 are the printable ASCII characters without the space; those that count as a
  // space are passed over.
  for (int code = 33; code <= 126; ++code) {
    char name[kGlyphNameBytes + 1];
    if (!GlyphNameOf(char(code), name)) continue;
    ++glyphs;
    MTriangleMesh mesh;
    MString error;
    ASSERT_EQ(ReadFrom(font, mesh, name, error), GlyphReadResult::kRead) << name << error.c_str();
    EXPECT_TRUE(label_fixtures::IsClosedSolid(mesh)) << name;
    // The lower edge is not checked for every glyph, only for H below.
    EXPECT_EQ(mesh.Box().minX, 0) << name;
    EXPECT_EQ(mesh.Box().minZ, 0) << name;
    EXPECT_EQ(mesh.Box().maxZ, 10000) << name;
    EXPECT_GT(mesh.ComputeVolume(), 0.0) << name;
  }
  // 52 letters, 10 digits and the 17 signs listed in the name test. The count also keeps the loop
  // from passing by skipping characters.
  EXPECT_EQ(glyphs, 79);

  // Capitals are 10 mm high and stand on the baseline.
  MTriangleMesh h;
  MString error;
  ASSERT_EQ(ReadFrom(font, h, "H.stl", error), GlyphReadResult::kRead);
  EXPECT_EQ(h.Box().minY, 0);
  EXPECT_EQ(h.Box().maxY, 100000);
}
