/*
 * Keeps one text label: stores and loads its slot, computes its box in the image, and derives its
 * geometry. For the geometry, glyphs are joined into a temporary STL, which is then either cut
 * into 2D contours or loaded as the 3D mesh. The name in textStlFile links these steps: while it
 * is set, both paths reuse that file and ignore the text passed to them, so a changed text needs
 * RemoveTextFile or Clear first. PlaceTextContours works on what BuildTextContours left in the
 * text layer.
 */
#include "surface/labels/MLabelFont.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/MBinaryFile.h"
#include "foundation/MTransform.h"
#include "foundation/MessageBoxes.h"
#include "foundation/NumericHelpers.h"
#include "platform/FileSystem.h"
#include "slices/LayerTransforms.h"
#include "surface/files/GlyphFont.h"
#include "surface/files/StlFacet.h"
#include "surface/files/StlFile.h"
#include "surface/section/MeshSlicing.h"

namespace {

// Placement points are stored in 1/120 of an image unit.
constexpr int32_t kPlacementPerImageUnit = 120;

// Clamps where a plain cast would wrap: 70000 gives 65535, not 4464, and -5 gives 0.
uint16_t ClampToU16(int64_t v) {
  return static_cast<uint16_t>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
}

// The fields of a used slot that follow its text, as stored.
struct SlotFields {
  float heights[2];      // zBottom, zTop
  int32_t placement[6];  // startX, startY, endX, endY, angle, maskNumber
  uint8_t mirrored;
  float font[2];  // height, widthFactor
  char fontFile[kLabelFontFileSize];
  float pixelSize;
  int32_t reserved;

  // The order of the reads is the stored layout and must match MLabelFont::Write. The fields take
  // 8 + 24 + 1 + 8 + 128 + 4 + 4 = 177 bytes, which with the text's NUL make the 178 of
  // kLabelSlotFieldBytes.
  bool Read(MBinaryFile& file) {
    return file.Read32(heights, 2) == 2 && file.Read32(placement, 6) == 6 &&
           file.Read8(&mirrored, 1) == 1 && file.Read32(font, 2) == 2 &&
           file.Read8(fontFile, kLabelFontFileSize) == kLabelFontFileSize &&
           file.Read32(&pixelSize, 1) == 1 && file.Read32(&reserved, 1) == 1;
  }
  // Kept apart from Read so that the label takes the values only after the font file name has been
  // checked. The reserved value is not carried over.
  void CopyTo(MLabelFont& label) const {
    label.zBottom = heights[0];
    label.zTop = heights[1];
    label.startX = placement[0];
    label.startY = placement[1];
    label.endX = placement[2];
    label.endY = placement[3];
    label.angle = placement[4];
    label.maskNumber = placement[5];
    label.mirrored = mirrored;
    label.height = font[0];
    label.widthFactor = font[1];
    std::memcpy(label.fontFile, fontFile, sizeof fontFile);
    label.pixelSize = pixelSize;
  }
};

}  // namespace

MLabelFont::MLabelFont() {
  // Zeroed in full because Write stores all 128 bytes, including those behind the name.
  std::memset(fontFile, 0, sizeof fontFile);
  std::memcpy(fontFile, kDefaultGlyphFontFile, sizeof kDefaultGlyphFontFile);
  std::memset(text, 0, sizeof text);
}

MLabelFont::~MLabelFont() { RemoveTextFile(); }

void MLabelFont::SetText(const char* value) {
  // strncpy adds no NUL when the value fills its limit. The zeroed last byte, which the copy never
  // reaches, ends the text then.
  std::memset(text, 0, sizeof text);
  if (value) std::strncpy(text, value, kLabelTextSize - 1);
}

void MLabelFont::Clear() {
  startX = startY = endX = endY = 0;
  zBottom = zTop = 0.0f;
  angle = 0;
  maskNumber = 0;
  mirrored = 0;
  pixelSize = 0.0f;
  std::memset(text, 0, sizeof text);
  textLayer.Init();
  frameLayer.Init();
  textMesh.reset();
  RemoveTextFile();
}

void MLabelFont::RemoveTextFile() {
  if (textStlFile.IsEmpty()) return;
  // The file is deleted while its name is still known. The emptied name then makes the next build
  // create a new STL.
  textStlFile.Remove();
  textStlFile.Free();
}

int32_t MLabelFont::TextLength() const {
  return static_cast<int32_t>(strnlen(text, kLabelTextSize - 1));
}

// Must agree with what Write puts out: a text of 4 characters takes 4 + 4 + 178 = 186 bytes.
uint32_t MLabelFont::GetSlotSize() const {
  const int32_t length = TextLength();
  return length == 0 ? 4u : 4u + uint32_t(length) + uint32_t(kLabelSlotFieldBytes);
}

bool MLabelFont::Write(MBinaryFile& file) const {
  int32_t length = TextLength();
  if (file.Write32(&length, 1) != 1) return false;
  if (length == 0) return true;
  float heights[2] = {zBottom, zTop};
  int32_t placement[6] = {startX, startY, endX, endY, angle, maskNumber};
  float font[2] = {height, widthFactor};
  float pixel = pixelSize;
  int32_t reserved = 0;
  const char terminator = '\0';
  return file.Write8(text, length) == length && file.Write8(&terminator, 1) == 1 &&
         file.Write32(heights, 2) == 2 && file.Write32(placement, 6) == 6 &&
         file.Write8(&mirrored, 1) == 1 && file.Write32(font, 2) == 2 &&
         file.Write8(fontFile, kLabelFontFileSize) == kLabelFontFileSize &&
         file.Write32(&pixel, 1) == 1 && file.Write32(&reserved, 1) == 1;
}

bool MLabelFont::Read(MBinaryFile& file, MString& error) {
  Clear();
  int32_t length = 0;
  if (file.Read32(&length, 1) != 1) {
    error = "the label section ends before the label";
    return false;
  }
  if (length == 0) return true;
  bool ok = true;
  // Checked before the text is read, because length + 1 bytes go into the buffer. The longest
  // accepted length, 255, fills its 256 bytes exactly.
  if (length < 0 || length >= kLabelTextSize) {
    error.Format("its text length %d is outside 0 to %d", length, kLabelTextSize - 1);
    ok = false;
  } else if (file.Read8(text, length + 1) != length + 1) {
    error = "the label section ends inside the label's text";
    // Both tests are needed: the first finds the NUL at the announced place and so bounds strlen,
    // the second rejects an earlier one. A length of 5 with a NUL after two characters fails,
    // since strlen gives 2.
    ok = false;
  } else if (text[length] != '\0' || std::strlen(text) != size_t(length)) {
    error.Format("its text does not end after the %d characters announced", length);
    ok = false;
  } else {
    SlotFields fields;
    if (!fields.Read(file)) {
      error = "the label section ends inside the label";
      // The name must be known to end within its 128 bytes before it is handled as a C string
      // below.
      ok = false;
    } else if (std::memchr(fields.fontFile, '\0', sizeof fields.fontFile) == nullptr) {
      error = "its font file name is not terminated";
      ok = false;
    } else if (!IsPlainFontFileName(fields.fontFile)) {
      error = "its font file name is not a plain file name in the program's directory";
      ok = false;
    } else {
      fields.CopyTo(*this);
    }
  }
  // The text may already be in the record when a later field fails, so the record is emptied
  // again.
  if (!ok) Clear();
  return ok;
}

void MLabelFont::GetLabelBox(uint16_t& minX, uint16_t& minY, uint16_t& maxX, uint16_t& maxY,
                             float scale) const {
  // Held in 64 bits so that widening can pass 0 or 65535 before the final clamp. A startX of 1200
  // and an endX of 600 become 10 and 5, and are then swapped.
  int64_t x0 = ClampToU16(startX / kPlacementPerImageUnit);
  int64_t y0 = ClampToU16(startY / kPlacementPerImageUnit);
  int64_t x1 = ClampToU16(endX / kPlacementPerImageUnit);
  int64_t y1 = ClampToU16(endY / kPlacementPerImageUnit);
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  int64_t h = 0;
  if (scale > 0.0f && std::isfinite(scale)) {
    // A height of 10 with a scale of 0.5 widens by 20. The bound keeps the conversion to an
    // integer defined; a result of 65536 or more counts as no widening.
    const double grow = double(height) / double(scale);
    h = std::isfinite(grow) && std::fabs(grow) < 65536.0 ? int64_t(grow) : 0;
  }
  switch (angle) {
    case 0:
      y1 += h;
      break;
    case 90:
      x0 -= h;
      break;
    case 180:
      y0 -= h;
      break;
    case 270:
      x1 += h;
      break;
    default:
      x0 -= h;
      y0 -= h;
      x1 += h;
      y1 += h;
      break;
  }
  minX = ClampToU16(x0);
  minY = ClampToU16(y0);
  maxX = ClampToU16(x1);
  maxY = ClampToU16(y1);
}

// Changes the mesh itself and leaves the mirrored flag alone, so a second call with the same
// arguments mirrors the mesh back.
void MLabelFont::Mirror(bool toggle) {
  const bool effective = toggle ? mirrored == 0 : mirrored != 0;
  if (!effective || !textMesh) return;
  // The edges are added in 64 bits, since the sum of two int32 values can overflow. Edges at 1000
  // and 4001 give the centre 2500.
  const MMeshBox& box = textMesh->Box();
  if (angle == 90 || angle == 270)
    textMesh->Mirror(true, static_cast<int32_t>((int64_t(box.minY) + box.maxY) / 2));
  else
    textMesh->Mirror(false, static_cast<int32_t>((int64_t(box.minX) + box.maxX) / 2));
}

// --- Text geometry -------------------------------------------------------------------------------

// The text geometry of MLabelFont: the text STL assembled from the glyph font, the text
// contours cut from it and the placed 3D text mesh.

namespace {

// The height at which the text STL is cut into contours: one unit above its base.
constexpr int32_t kContourHeight = 1;
// Values SliceMeshAtHeight may write per crossing triangle.
constexpr int64_t kSliceValuesPerTriangle = 12;

int32_t SaturatedSum(int64_t a, int64_t b) {
  const int64_t sum = a + b;
  return static_cast<int32_t>(sum < INT32_MIN ? INT32_MIN : (sum > INT32_MAX ? INT32_MAX : sum));
}

// Puts a closed polyline of n points at the head of `list`.
bool AddClosedPolyline(MPolylineList& list, const int32_t* xy, int32_t n) {
  auto* polyline = new (std::nothrow) MPolyline;
  if (!polyline) return false;
  // On failure the polyline is not in the list yet, so it has to be deleted here.
  if (!polyline->SetPoints(xy, n)) {
    delete polyline;
    return false;
  }
  polyline->kind = kPolylineClosed;
  list.AddHead(polyline);
  return true;
}

// Splits the segments (x1, y1, x2, y2) into loops: a loop runs from its first segment to the
// first segment that ends where the loop began (or to the last segment); each loop becomes a
// closed polyline of its segments' first points, in loop order. Segments of zero length (a
// thin wall triangle cut next to its corner) are left out: they add no point and would end a
// loop at its first point before it is closed.
bool BuildLoops(const int32_t* values, int32_t valueCount, MPolylineList& loops) {
  std::vector<int32_t> segments;
  for (int32_t i = 0; i + 3 < valueCount; i += 4)
    if (values[i] != values[i + 2] || values[i + 1] != values[i + 3])
      segments.insert(segments.end(), values + i, values + i + 4);
  const int32_t count = static_cast<int32_t>(segments.size() / 4);
  std::vector<int32_t> points;
  for (int32_t first = 0; first < count;) {
    // The pointer stays valid because the segment vector no longer changes once the loops are
    // being formed.
    const int32_t* start = segments.data() + 4 * first;
    int32_t last = first;
    auto endsAtStart = [&](int32_t s) {
      return segments[size_t(4 * s + 2)] == start[0] && segments[size_t(4 * s + 3)] == start[1];
    };
    while (last < count - 1 && !endsAtStart(last)) ++last;
    // Only first points are collected, because each segment's end is taken to be the next one's
    // start. The segments (0,0)-(4,0), (4,0)-(0,4), (0,4)-(0,0) close at the third and give the
    // points (0,0), (4,0), (0,4).
    points.clear();
    for (int32_t s = first; s <= last; ++s) {
      points.push_back(segments[size_t(4 * s)]);
      points.push_back(segments[size_t(4 * s + 1)]);
    }
    if (!AddClosedPolyline(loops, points.data(), last - first + 1)) return false;
    first = last + 1;
  }
  // Each loop was added at the head, so the list runs backwards until this call.
  loops.Reverse();
  return true;
}

}  // namespace

bool MLabelFont::SetFrame(const MSliceBox& box, int32_t m) {
  const int32_t x0 = SaturatedSum(box.minX, -int64_t(m));
  const int32_t y0 = SaturatedSum(box.minY, -int64_t(m));
  const int32_t x1 = SaturatedSum(box.maxX, m);
  const int32_t y1 = SaturatedSum(box.maxY, m);
  const int32_t corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
  // Built aside, so the old frame is dropped only when the new outline exists.
  MPolylineList outline;
  if (!AddClosedPolyline(outline, corners, 4)) return false;
  frameLayer.Init();
  frameLayer.polylines = std::move(outline);
  frameLayer.UpdateBox();
  return true;
}

// Meant to run once per BuildTextContours: the move adds the placement point each time, so a
// second call would shift the text again.
bool MLabelFont::PlaceTextContours() {
  textLayer.UpdateBox();
  if (textLayer.polylines.count > 0) {
    const double dx = double(endX) - double(startX);
    const double dy = double(endY) - double(startY);
    const double length = std::trunc(std::sqrt(dx * dx + dy * dy));
    const double width = double(textLayer.box.maxX) - double(textLayer.box.minX);
    // Guards the division. Placement points (100, 100) and (400, 500) lie 500 apart, so a text
    // 2000 wide gets the scale 0.25.
    if (width > 0.0) {
      const float s = static_cast<float>(length / width);
      // The move comes first, because it brings the text's origin onto the placement point, which
      // scaling and turning then leave fixed.
      Translate(textLayer, startX, startY);
      Scale(textLayer, s, s, startX, startY);
      Rotate(textLayer, double(angle), startX, startY);
      textLayer.UpdateBox();
    }
  }
  return SetFrame(textLayer.box, 0);
}

bool MLabelFont::CreateTextStl(const char* value) {
  MFileName fontPath;
  const bool located = GlyphFontPath(fontFile, fontPath);
  FILE* font = located ? vx::platform::OpenFile(fontPath.GetPath(), "rb") : nullptr;
  if (!font) {
    InfoBox("No font file found : %s, No labels available !",
            located ? fontPath.GetPath() : fontFile);
    return false;
  }
  const MString fontName("%s", fontPath.GetPath());

  // A private copy, since characters without a glyph name are overwritten with spaces below.
  char working[kLabelTextSize] = {};
  if (value) std::strncpy(working, value, kLabelTextSize - 1);
  if (working[0] == '\0') {
    std::fclose(font);
    return false;
  }

  // The previous file goes before its name is replaced; otherwise nothing would be left to delete
  // it by.
  RemoveTextFile();
  textStlFile.MakeTempName(nullptr, "~lbl", ".stl", MFileName::kSharedCounter);
  MBinaryFile stl;
  if (textStlFile.IsEmpty() || !stl.OpenWrite(textStlFile)) {
    WarningBox("Cannot Create STL Text file : %s", textStlFile.GetPath());
    RemoveTextFile();
    std::fclose(font);
    return false;
  }
  const MString stlName("%s", textStlFile.GetPath());

  char header[kStlHeaderBytes];
  std::memset(header, ' ', sizeof header);
  // Written as zero to hold the place of the facet count, which is known only after the last
  // glyph.
  uint32_t total = 0;
  bool written =
      stl.Write8(header, kStlHeaderBytes) == kStlHeaderBytes && stl.Write32(&total, 1) == 1;
  bool damaged = false;
  MString fontError;

  MTriangleMesh glyph;
  // With the default height of 10 and factor of 0.2 this is 20000 units, or 2 mm.
  const double gap = double(kLabelUnitsPerMm) * double(height) * double(widthFactor);
  int64_t x = 0;
  // Keeps its value over spaces and missing glyphs, so they advance as far as the glyph before
  // them. With a gap of 20000, a first letter 50000 wide moves x to 70000, and a space after it to
  // 140000. A leading space advances by the gap alone.
  int64_t lastWidth = 0;
  for (int i = 0; written && !damaged && working[i] != '\0'; ++i) {
    char name[kGlyphNameBytes + 1];
    if (!GlyphNameOf(working[i], name)) working[i] = ' ';
    if (working[i] != ' ') {
      switch (ReadGlyph(glyph, font, name, fontName.c_str(), fontError)) {
        case GlyphReadResult::kRead: {
          const MMeshBox& box = glyph.Box();
          lastWidth = int64_t(box.maxX) - box.minX;
          // Tested in 64 bits before the move, because mesh coordinates are int32. The break
          // leaves only the switch; the damaged flag ends the loop.
          if (int64_t(box.minX) + x < INT32_MIN || int64_t(box.maxX) + x > INT32_MAX) {
            fontError.Format("The text \"%s\" is too long for its label", working);
            damaged = true;
            break;
          }
          // The glyph's own offset is kept: with minX at 500 and x at 70000 it starts at 70500.
          glyph.Translate(static_cast<int32_t>(x), 0, 0);
          const int32_t facets = WriteBinaryStl(glyph, stl.GetFile(), 0);
          written = facets >= 0;
          total += written ? static_cast<uint32_t>(facets) : 0u;
          glyph.Clear();
          break;
        }
        case GlyphReadResult::kMissing:
          break;
        case GlyphReadResult::kDamaged:
          damaged = true;
          break;
      }
    }
    const double advance = gap + double(lastWidth);
    // Rejects NaN, infinity and huge advances before the cast, which would be undefined for them.
    // At most 255 such steps cannot overflow x.
    if (std::isfinite(advance) && std::fabs(advance) < 2147483648.0)
      x += static_cast<int64_t>(advance);
  }
  std::fclose(font);

  written = written && stl.Seek(kStlCountOffset, 0) && stl.Write32(&total, 1) == 1;
  // Close stands first so that it runs even after a failed write, and its own failure counts too.
  written = stl.Close() && written;
  if (damaged || !written) {
    if (damaged)
      WarningBox("%s", fontError.c_str());
    else
      WarningBox("Cannot Create STL Text file : %s", stlName.c_str());
    RemoveTextFile();
    return false;
  }
  return true;
}

// Everything that can fail comes before the text layer's polylines change, so a false result
// leaves them as they were.
bool MLabelFont::BuildTextContours(const char* value) {
  if (textStlFile.IsEmpty() && !CreateTextStl(value)) return false;
  MTriangleMesh mesh;
  StlReadReport report;
  if (!ReadStlFile(mesh, textStlFile.GetPath(), report)) {
    WarningBox("Cannot Open STL Text : %s", textStlFile.GetPath());
    return false;
  }
  const int32_t crossing = CountCrossingTrianglesZ(mesh, kContourHeight);
  // Room for 12 values per crossing triangle, which is three segments of four values. The product
  // is formed in 64 bits and checked before it is narrowed.
  const int64_t capacity = kSliceValuesPerTriangle * crossing;
  std::vector<int32_t> values;
  if (capacity > INT32_MAX) return false;
  values.resize(static_cast<size_t>(capacity));
  int32_t written = 0;
  SliceMeshAtHeight(mesh, values.data(), static_cast<int32_t>(capacity), written, kContourHeight);

  MPolylineList contours;
  if (!BuildLoops(values.data(), written, contours)) return false;
  textLayer.UpdateBox();
  // The frame must enclose earlier contours as well as the new ones, so both boxes are united
  // before the contours are moved into the layer.
  MSliceBox box = textLayer.box;
  box.Unite(contours.box);
  if (!SetFrame(box, kLabelFrameMargin)) return false;
  textLayer.polylines.TakeAll(contours);
  textLayer.UpdateBox();
  return true;
}

bool MLabelFont::LoadTextMesh(const char* value) {
  // Dropped first, so that each failure below leaves no mesh of an earlier text.
  textMesh.reset();
  if (textStlFile.IsEmpty() && !CreateTextStl(value)) return false;
  auto mesh = std::make_unique<MTriangleMesh>();
  StlReadReport report;
  if (!ReadStlFile(*mesh, textStlFile.GetPath(), report)) {
    WarningBox("Cannot Open STL Text : %s", textStlFile.GetPath());
    return false;
  }
  // A copy, holding the box as read, from which both the scale and the translation are worked out.
  const MMeshBox box = mesh->Box();
  const double width = double(box.maxX) - box.minX;
  const double depth = double(box.maxZ) - box.minZ;
  if (mesh->TriangleCount() > 0 && width > 0.0 && depth > 0.0) {
    // Converts millimetres to mesh units: pixel 100 at 0.05 mm per pixel lies at 5 mm, or 50000
    // units.
    const float s = float(kLabelUnitsPerMm);
    const float x0 = float(startX) * s * pixelSize;
    const float y0 = float(startY) * s * pixelSize;
    const float x1 = float(endX) * s * pixelSize;
    const float y1 = float(endY) * s * pixelSize;
    const double length = std::trunc(std::sqrt(SquareF(x1 - x0) + SquareF(y1 - y0)));
    // The same factor serves x and y, so letters keep their proportions. Only z is fitted
    // separately: a slab from 1 to 3 mm is 20000 units, which a text 10000 deep fills with a
    // factor of 2.
    const float sxy = float(length / width);
    const float sz = float(double((zTop - zBottom) * s) / depth);
    MTransform transform;
    transform.SetScaling(sxy, sxy, sz, 0.0f, 0.0f, 0.0f);
    transform.RotateAboutAxis(2, float(angle));
    // Set last, because the shift that brings the box's lowest corner to the placement point
    // depends on the scaling and rotation already in the transform.
    transform.SetTranslationFor(float(box.minX), float(box.minY), float(box.minZ), x0, y0,
                                zBottom * s);
    mesh->Transform(transform);
  }
  textMesh = std::move(mesh);
  return true;
}
