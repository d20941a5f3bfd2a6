/*
 * Turns characters into glyph names, finds the font file beside the running program and reads one
 * glyph from it into a mesh. The font is walked entry by entry from its start, each skip leading
 * to the next entry, until a name matches; no index is kept between calls. The matching entry is
 * rebuilt in memory as a binary STL and handed to LoadBinaryStl.
 */
#include "surface/files/GlyphFont.h"

#include <strings.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/MBinaryFile.h"
#include "foundation/MFileName.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/files/StlFacet.h"
#include "surface/files/StlFile.h"

namespace {

struct SymbolGlyph {
  char character;
  const char* name;
};

// Searched by GlyphNameOf after letters and digits. The longest name has 12 characters; one above
// kGlyphNameBytes would be cut by snprintf and no longer match.
constexpr SymbolGlyph kSymbolGlyphs[] = {
    {'!', "exclam.stl"}, {'#', "cardinal.stl"}, {'$', "dollar.stl"}, {'%', "percent.stl"},
    {'&', "and.stl"},    {'(', "lbrack.stl"},   {')', "rbrack.stl"}, {'*', "asterix.stl"},
    {'+', "plus.stl"},   {'-', "hyphen.stl"},   {'.', "point.stl"},  {'/', "slash.stl"},
    {':', "dpoint.stl"}, {'<', "smaller.stl"},  {'=', "equal.stl"},  {'>', "larger.stl"},
    {'_', "under.stl"},
};

// Bytes of an entry up to the end of its skip field: the name and the skip.
constexpr int32_t kEntryHeadBytes = kGlyphNameBytes + 4;

}  // namespace

// The prefixes keep the cases apart, because ReadGlyph compares names without regard to case: 'a'
// gives sa.stl and 'A' gives A.stl. The digit 7 gives c7.stl.
bool GlyphNameOf(char c, char name[kGlyphNameBytes + 1]) {
  name[0] = '\0';
  if (c >= 'a' && c <= 'z') {
    std::snprintf(name, kGlyphNameBytes + 1, "s%c.stl", c);
    return true;
  }
  if (c >= 'A' && c <= 'Z') {
    std::snprintf(name, kGlyphNameBytes + 1, "%c.stl", c);
    return true;
  }
  if (c >= '0' && c <= '9') {
    std::snprintf(name, kGlyphNameBytes + 1, "c%c.stl", c);
    return true;
  }
  for (const SymbolGlyph& symbol : kSymbolGlyphs) {
    if (symbol.character == c) {
      std::snprintf(name, kGlyphNameBytes + 1, "%s", symbol.name);
      return true;
    }
  }
  return false;
}

// Two dots are refused anywhere in the name, so a..b.fnx fails as well, and so does a null
// pointer.
bool IsPlainFontFileName(const char* name) {
  return name != nullptr && name[0] != '\0' && std::strchr(name, '/') == nullptr &&
         std::strchr(name, '\\') == nullptr && std::strstr(name, "..") == nullptr;
}

bool GlyphFontPath(const char* name, MFileName& path) {
  if (!IsPlainFontFileName(name)) return false;
  MFileName program;
  if (!program.SetFromProgramPath()) return false;
  std::string full = program.GetDirectoryPath(true);
  // Adds the separator only where the directory does not already end in one.
  if (full.empty() || full.back() != '/') full += '/';
  full += name;
  return path.SetPath(full.c_str(), false);
}

// At the top of each round `position` and the stream both stand at the start of an entry. The
// first entry with the name wins, and entries behind it are not looked at. An empty file gives
// kMissing.
GlyphReadResult ReadGlyph(MTriangleMesh& mesh, FILE* font, const char* glyphName,
                          const char* fontName, MString& error) {
  MBinaryFile file;
  file.Attach(font);
  const int32_t length = file.GetLength();
  if (length < 0 || !file.Seek(0, 0)) {
    error.Format("The font file %s cannot be read", fontName);
    return GlyphReadResult::kDamaged;
  }
  int32_t position = 0;
  while (position < length) {
    if (length - position < kEntryHeadBytes) {
      error.Format("The font file %s is damaged: its entry at byte %d is cut short", fontName,
                   position);
      return GlyphReadResult::kDamaged;
    }
    // One byte longer than what is read and zeroed, so that a name filling all 15 bytes is still
    // terminated for strcasecmp.
    char name[kGlyphNameBytes + 1] = {};
    int32_t skip = 0;
    if (file.Read8(name, kGlyphNameBytes) != kGlyphNameBytes || file.Read32(&skip, 1) != 1) {
      error.Format("The font file %s cannot be read at byte %d", fontName, position);
      return GlyphReadResult::kDamaged;
    }
    const int32_t body = position + kEntryHeadBytes;
    // Comparing with the bytes left, instead of adding skip to body, cannot overflow. As skip is
    // at least 4, each round advances by at least 23 bytes and the walk comes to an end.
    if (skip < 4 || skip > length - body) {
      error.Format(
          "The font file %s is damaged: the entry at byte %d announces %d bytes, %d "
          "are left",
          fontName, position, skip, length - body);
      return GlyphReadResult::kDamaged;
    }
    if (strcasecmp(name, glyphName) == 0) {
      int32_t count = 0;
      if (file.Read32(&count, 1) != 1) {
        error.Format("The font file %s cannot be read at byte %d", fontName, body);
        return GlyphReadResult::kDamaged;
      }
      // The count and the skip must tell the same story: 12 facets of 50 bytes need a skip of 604.
      // The product is taken in 64 bits because a damaged count times 50 can exceed int32.
      if (count < 0 || int64_t(count) * kStlFacetBytes != int64_t(skip) - 4) {
        error.Format("The font file %s is damaged: glyph %s has %d facets in %d bytes", fontName,
                     glyphName, count, skip - 4);
        return GlyphReadResult::kDamaged;
      }
      // The facets are read as the binary STL they are, so that glyphs and STL files are
      // merged by one set of rules.
      std::vector<uint8_t> stl(size_t(kStlFirstFacetOffset) + size_t(skip) - 4, uint8_t(' '));
      const uint32_t facets = static_cast<uint32_t>(count);
      std::memcpy(stl.data() + kStlCountOffset, &facets, sizeof facets);
      // Read32 took the count through the file's byte order, so it goes through it once more
      // before it joins the facet bytes, which Read8 delivers as they stand in the file.
      file.GetByteOrder().Swap32(stl.data() + kStlCountOffset, 1);
      if (file.Read8(stl.data() + kStlFirstFacetOffset, skip - 4) != skip - 4) {
        error.Format("The font file %s cannot be read in glyph %s", fontName, glyphName);
        return GlyphReadResult::kDamaged;
      }
      // The memory stream reads from stl itself, so the vector must neither be resized nor go away
      // before LoadBinaryStl is done.
      FILE* glyph = fmemopen(stl.data(), stl.size(), "rb");
      if (!glyph) {
        error.Format("Glyph %s of the font file %s cannot be read: memory ran out", glyphName,
                     fontName);
        return GlyphReadResult::kDamaged;
      }
      StlReadReport report;
      if (!LoadBinaryStl(mesh, glyph, glyphName, report)) {
        error.Format("The font file %s is damaged: %s", fontName, report.error.c_str());
        return GlyphReadResult::kDamaged;
      }
      return GlyphReadResult::kRead;
    }
    // Only the name and the skip have been read at this point, so the stream stands at body and a
    // relative move by skip reaches the next entry.
    if (!file.Seek(skip, 1)) {
      error.Format("The font file %s cannot be read at byte %d", fontName, body);
      return GlyphReadResult::kDamaged;
    }
    position = body + skip;
  }
  return GlyphReadResult::kMissing;
}
