#pragma once
// Glyph font files for the targets whose readers look a font up beside the program (text
// labels): fonts of box glyphs written through the byte-order layer, and a font file beside
// the program under a name of the running process.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/MFileName.h"
#include "foundation/MMemFile.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "surface/files/GlyphFont.h"
#include "surface/files/StlFacet.h"

namespace vx::fuzz {

// A box in mm: [x0, x1] × [y0, y1] × [0, 1].
struct GlyphBox {
  float x0, y0, x1, y1;
};

// The 12 outward facets of each box.
inline std::vector<StlFacet> BoxFacets(const std::vector<GlyphBox>& boxes) {
  static const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                   {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                   {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  std::vector<StlFacet> facets;
  for (const GlyphBox& b : boxes) {
    const float c[8][3] = {{b.x0, b.y0, 0}, {b.x1, b.y0, 0}, {b.x0, b.y1, 0}, {b.x1, b.y1, 0},
                           {b.x0, b.y0, 1}, {b.x1, b.y0, 1}, {b.x0, b.y1, 1}, {b.x1, b.y1, 1}};
    for (const auto& face : faces) {
      StlFacet& facet = facets.emplace_back();
      for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a) facet.vertex[k][a] = c[face[k]][a];
    }
  }
  return facets;
}

// Appends the font entry of character c (its glyph name, skip, count and facets) to `font`.
inline bool PutGlyph(MMemFile& font, char c, const std::vector<GlyphBox>& boxes) {
  char name[kGlyphNameBytes + 1] = {};
  if (!GlyphNameOf(c, name)) return false;
  const std::vector<StlFacet> facets = BoxFacets(boxes);
  int32_t fields[2] = {int32_t(4 + kStlFacetBytes * facets.size()), int32_t(facets.size())};
  if (font.Write8(name, kGlyphNameBytes) != kGlyphNameBytes || font.Write32(fields, 2) != 2)
    return false;
  for (const StlFacet& facet : facets) {
    uint8_t bytes[kStlFacetBytes];
    facet.Encode(bytes, font.GetByteOrder());
    if (font.Write8(bytes, kStlFacetBytes) != kStlFacetBytes) return false;
  }
  return true;
}

// A font of box glyphs: 'a' one box, 'A' an arch of three, '1' a bar, '-' a flat bar and '%'
// two boxes apart → its bytes, empty when it cannot be built.
inline std::string BoxGlyphFont() {
  MMemFile font;
  if (!font.OpenWrite(0, nullptr)) return std::string();
  const bool built = PutGlyph(font, 'a', {{0, 0, 4, 5}}) &&
                     PutGlyph(font, 'A', {{0, 0, 1, 10}, {1, 9, 5, 10}, {5, 0, 6, 10}}) &&
                     PutGlyph(font, '1', {{0, 0, 1.5f, 10}}) &&
                     PutGlyph(font, '-', {{0, 4, 4, 5}}) &&
                     PutGlyph(font, '%', {{0, 0, 1, 1}, {3, 8, 4, 9}});
  if (!built) return std::string();
  return std::string(reinterpret_cast<const char*>(font.GetBuffer()), size_t(font.Tell()));
}

// The directory of the running program, with a trailing '/'; empty when it cannot be found.
inline std::string ProgramDirectory() {
  MFileName program;
  if (!program.SetFromProgramPath()) return std::string();
  std::string directory = program.GetDirectoryPath(true);
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory;
}

// The font file `name` beside the program, written (not synced) and removed with the object.
class FontBesideProgram {
 public:
  // A name of this process: "vx-fuzz-<pid>-<tag>.fnx".
  explicit FontBesideProgram(const char* tag)
      : name_("vx-fuzz-" + std::to_string(::getpid()) + "-" + tag + ".fnx") {
    const std::string directory = ProgramDirectory();
    if (!directory.empty()) path_ = directory + name_;
  }
  ~FontBesideProgram() {
    if (!path_.empty()) vx::platform::RemoveFile(path_.c_str());
  }
  FontBesideProgram(const FontBesideProgram&) = delete;
  FontBesideProgram& operator=(const FontBesideProgram&) = delete;

  // Makes the file hold `bytes` → false when it cannot be written.
  bool Write(const uint8_t* bytes, size_t size) const {
    if (path_.empty()) return false;
    std::FILE* stream = std::fopen(path_.c_str(), "wb");
    if (stream == nullptr) return false;
    const bool written = size == 0 || std::fwrite(bytes, 1, size, stream) == size;
    return std::fclose(stream) == 0 && written;
  }
  // The plain file name a label gives as its font file.
  const char* Name() const { return name_.c_str(); }

 private:
  std::string name_;
  std::string path_;
};

// The font file name of the labels that seeds write; the targets keep the box-glyph font
// under it beside the program (replaced in one step, so processes of a run never see a part).
inline constexpr char kLabelFontName[] = "vx-fuzz-labels.fnx";
inline bool InstallLabelFont() {
  const std::string directory = ProgramDirectory();
  const std::string font = BoxGlyphFont();
  return !directory.empty() && !font.empty() &&
         vx::platform::ReplaceFileContents((directory + kLabelFontName).c_str(), font, 0644);
}

}  // namespace vx::fuzz
