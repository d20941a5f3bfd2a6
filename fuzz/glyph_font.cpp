// The glyph font file of text labels: glyphs read from it as a stream, and a label's text STL,
// text contours and text mesh assembled from it where labels look their fonts up (beside the
// program, here under a name of this process).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/GlyphFonts.h"
#include "fuzz/LayerWalk.h"
#include "fuzz/MeshWalk.h"
#include "surface/files/GlyphFont.h"
#include "surface/labels/MLabelFont.h"
#include "surface/mesh/MTriangleMesh.h"

namespace {

// The text of the label: glyphs the seeds hold, one they lack, and a space.
constexpr char kText[] = "aA1 -b%";

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  const std::string font = vx::fuzz::BoxGlyphFont();
  seeds.Add("boxes.fnx", font);
  MMemFile one;
  if (one.OpenWrite(0, nullptr) && vx::fuzz::PutGlyph(one, 'a', {{0, 0, 2, 3}, {3, 0, 5, 3}}))
    seeds.Add("one.fnx",
              std::string(reinterpret_cast<const char*>(one.GetBuffer()), size_t(one.Tell())));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vx::fuzz::FontBesideProgram font("glyphs");
  int64_t sum = 0;
  if (std::FILE* stream = vx::fuzz::StreamOf(data, size)) {
    MTriangleMesh glyph;
    MString error;
    if (ReadGlyph(glyph, stream, "A.stl", "input.fnx", error) == GlyphReadResult::kRead)
      vx::fuzz::WalkMesh(glyph);
    std::fclose(stream);
  }
  if (!font.Write(data, size)) return 0;
  MLabelFont label;
  std::snprintf(label.fontFile, sizeof label.fontFile, "%s", font.Name());
  label.SetText(kText);
  label.endX = 2400;
  label.endY = 1200;
  label.angle = 30;
  label.zTop = 2.0f;
  label.pixelSize = 0.5f;
  if (label.BuildTextContours(kText)) {
    sum += vx::fuzz::WalkLayer(label.textLayer) + vx::fuzz::WalkLayer(label.frameLayer);
    if (label.PlaceTextContours()) sum += vx::fuzz::WalkLayer(label.frameLayer);
  }
  if (label.LoadTextMesh(kText)) {
    if (label.textMesh == nullptr) std::abort();
    vx::fuzz::WalkMesh(*label.textMesh);
  }
  volatile int64_t keep = sum;
  (void)keep;
  return 0;
}
