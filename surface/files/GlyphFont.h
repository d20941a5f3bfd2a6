#pragma once
// The glyph font file: the per-character solids that text labels are assembled from.
//
// The file is a sequence of entries up to its end, all numbers little-endian:
//   name   15 bytes, NUL-padded, compared case-insensitively ("sa.stl" for the letter a)
//   skip   int32, bytes from after this field to the next entry: 4 + 50 × count
//   count  int32, number of facets
//   facets count binary STL facet records (see StlFacet.h), coordinates in mm
// Each glyph is a closed solid standing on z = 0, its left side at x = 0 and its baseline at
// y = 0.
#include <cstdint>
#include <cstdio>

#include "foundation/MString.h"

class MFileName;
class MTriangleMesh;

inline constexpr int32_t kGlyphNameBytes = 15;
// The font file a new label uses.
inline constexpr char kDefaultGlyphFontFile[] = "fnt_stl.fnx";

// The glyph name of character c, NUL-terminated, into `name` (kGlyphNameBytes + 1 bytes):
// a-z "s%c.stl", A-Z "%c.stl", 0-9 "c%c.stl" and the names of ! # $ % & ( ) * + - . / : < = > _
// → true. Every other character (space, the other punctuation, codes below 33 or above 126)
// has no glyph and counts as a space → false with `name` empty.
bool GlyphNameOf(char c, char name[kGlyphNameBytes + 1]);

// Whether a font file name from a label may be looked up: a plain file name, not empty, with
// no '/', no '\\' and no "..", so that the lookup never leaves the program's directory.
bool IsPlainFontFileName(const char* name);

// The path of the font file `name` in the directory of the running program → false when the
// name is not plain (IsPlainFontFileName) or the program's directory cannot be found.
bool GlyphFontPath(const char* name, MFileName& path);

enum class GlyphReadResult {
  kRead,     // the mesh holds the glyph
  kMissing,  // no entry has the name; the mesh is unchanged
  kDamaged,  // the file cannot be trusted; the mesh is unchanged or empty, `error` says why
};

// Replaces the mesh's triangles by the glyph named `glyphName` (case-insensitive), searching
// the font file from its start. The glyph's facets are merged like those of a binary STL
// (StlFile.h): coordinates × 10000 rounded halves away from zero, vertices merged, degenerate
// and repeated facets dropped, facet normals kept; the mesh box is the glyph's box. Every skip
// and count is checked against the bytes the file holds before anything is read or allocated:
// an entry cut short, a skip below 4 or past the end of the file, a count that disagrees with
// its skip, or a facet the mesh cannot take give kDamaged with `error` naming `fontName`.
GlyphReadResult ReadGlyph(MTriangleMesh& mesh, FILE* font, const char* glyphName,
                          const char* fontName, MString& error);
