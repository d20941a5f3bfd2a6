// make_glyph_font: builds the glyph font file that text labels are assembled from
// (surface/GlyphFont.h) from an outline font read through FreeType.
//
//   make_glyph_font <font.ttf> <output.fnx>
//
// Every character that has a glyph name gets one closed solid: the outline, flattened and
// snapped to mesh units, is triangulated (holes bridged into their outer contour, then ears
// clipped) and extruded from z = 0 to z = 1 mm. Capital letters are 10 mm high, the baseline
// lies at y = 0 and each glyph's leftmost point at x = 0, because the label layout puts glyphs
// side by side by their boxes. Every solid is checked before it is written: each edge is used
// once in each direction. Any outline the tool cannot turn into a clean solid (crossing
// contours, an ear that cannot be found) ends the run with a message and no output file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "foundation/MBinaryFile.h"
#include "foundation/MFileName.h"
#include "platform/ReplacingFile.h"
#include "surface/files/GlyphFont.h"
#include "surface/files/StlFacet.h"

namespace {

constexpr double kCapHeightMm = 10.0;
constexpr int64_t kDepthUnits = 10000;  // 1 mm
constexpr double kFlatnessMm = 0.03;    // largest distance of a chord from its curve
constexpr double kUnitsPerMm = 10000.0;

struct Point {
  int64_t x = 0;
  int64_t y = 0;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

using Contour = std::vector<Point>;

int64_t Cross(const Point& o, const Point& a, const Point& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

int Sign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Twice the signed area; positive for a counter-clockwise contour.
int64_t DoubleArea(const Contour& c) {
  int64_t sum = 0;
  for (size_t i = 0, n = c.size(); i < n; ++i) {
    const Point& a = c[i];
    const Point& b = c[(i + 1) % n];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

bool OnSegment(const Point& a, const Point& b, const Point& p) {
  return Cross(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
         std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

// Whether the closed segments ab and cd have any point in common.
bool SegmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d) {
  const int d1 = Sign(Cross(a, b, c));
  const int d2 = Sign(Cross(a, b, d));
  const int d3 = Sign(Cross(c, d, a));
  const int d4 = Sign(Cross(c, d, b));
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  return (d1 == 0 && OnSegment(a, b, c)) || (d2 == 0 && OnSegment(a, b, d)) ||
         (d3 == 0 && OnSegment(c, d, a)) || (d4 == 0 && OnSegment(c, d, b));
}

// Strictly inside the contour (p lies on no edge of it).
bool Inside(const Contour& c, const Point& p) {
  bool inside = false;
  for (size_t i = 0, n = c.size(); i < n; ++i) {
    const Point& a = c[i];
    const Point& b = c[(i + 1) % n];
    if ((a.y > p.y) != (b.y > p.y)) {
      // The crossing's x compared with p.x, in integers: sign of (x_cross − p.x).
      const int64_t side = Cross(a, b, p);
      if ((b.y > a.y) ? side > 0 : side < 0) inside = !inside;
    }
  }
  return inside;
}

// Whether direction w from vertex p leaves into the region on the left of the ring
// prev → p → next, strictly between the two edges.
bool InWedge(const Point& prev, const Point& p, const Point& next, const Point& target) {
  const Point u{next.x - p.x, next.y - p.y};
  const Point v{prev.x - p.x, prev.y - p.y};
  const Point w{target.x - p.x, target.y - p.y};
  const Point origin{0, 0};
  if (Cross(origin, u, v) > 0) return Cross(origin, u, w) > 0 && Cross(origin, w, v) > 0;
  return !(Cross(origin, v, w) >= 0 && Cross(origin, w, u) >= 0);
}

// --- Outlines --------------------------------------------------------------------------------

struct OutlineSink {
  double tolerance = 0.0;  // flatness in font units
  std::vector<std::vector<std::pair<double, double>>> contours;
  double lastX = 0.0;
  double lastY = 0.0;

  void Add(double x, double y) {
    contours.back().emplace_back(x, y);
    lastX = x;
    lastY = y;
  }
  int Segments(double dx, double dy) const {
    const double bend = std::sqrt(dx * dx + dy * dy);
    return std::max(1, static_cast<int>(std::ceil(std::sqrt(bend / (4.0 * tolerance)))));
  }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  sink->contours.emplace_back();
  sink->Add(double(to->x), double(to->y));
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  static_cast<OutlineSink*>(user)->Add(double(to->x), double(to->y));
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  const double x0 = sink->lastX, y0 = sink->lastY;
  const double x1 = double(control->x), y1 = double(control->y);
  const double x2 = double(to->x), y2 = double(to->y);
  const int n = sink->Segments(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2);
  for (int i = 1; i <= n; ++i) {
    const double t = double(i) / n, s = 1.0 - t;
    sink->Add(s * s * x0 + 2 * s * t * x1 + t * t * x2, s * s * y0 + 2 * s * t * y1 + t * t * y2);
  }
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  const double x0 = sink->lastX, y0 = sink->lastY;
  const double x1 = double(c1->x), y1 = double(c1->y);
  const double x2 = double(c2->x), y2 = double(c2->y);
  const double x3 = double(to->x), y3 = double(to->y);
  // The larger second difference bounds the bend of the whole curve.
  const double bx = std::max(std::fabs(x0 - 2 * x1 + x2), std::fabs(x1 - 2 * x2 + x3));
  const double by = std::max(std::fabs(y0 - 2 * y1 + y2), std::fabs(y1 - 2 * y2 + y3));
  const int n = sink->Segments(1.5 * bx, 1.5 * by);
  for (int i = 1; i <= n; ++i) {
    const double t = double(i) / n, s = 1.0 - t;
    const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
    sink->Add(a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3);
  }
  return 0;
}

// Removes repeated points and points on the straight line through their neighbours, one at
// a time, until none is left; a contour that collapses comes back empty.
Contour Simplify(Contour c) {
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; c.size() >= 3 && i < c.size();) {
      const size_t n = c.size();
      const Point& prev = c[(i + n - 1) % n];
      const Point& next = c[(i + 1) % n];
      if (c[i] == prev || Cross(prev, c[i], next) == 0) {
        c.erase(c.begin() + long(i));
        changed = true;
      } else {
        ++i;
      }
    }
  }
  if (c.size() < 3 || DoubleArea(c) == 0) c.clear();
  return c;
}

// --- Triangulation ---------------------------------------------------------------------------

struct Triangle {
  Point a, b, c;  // counter-clockwise
};

// Whether the segment from ring vertex ring[j] to hole vertex hole[m] can serve as a bridge: it
// leaves both vertices into the filled region and meets no edge of the ring or of any hole
// still to be merged, other than at its own ends.
bool IsBridge(const Contour& ring, size_t j, const Contour& hole, size_t m,
              const std::vector<const Contour*>& obstacles) {
  const Point& p = ring[j];
  const Point& q = hole[m];
  const size_t rn = ring.size(), hn = hole.size();
  if (!InWedge(ring[(j + rn - 1) % rn], p, ring[(j + 1) % rn], q) ||
      !InWedge(hole[(m + hn - 1) % hn], q, hole[(m + 1) % hn], p))
    return false;
  for (const Contour* contour : obstacles) {
    for (size_t i = 0, n = contour->size(); i < n; ++i) {
      const Point& a = (*contour)[i];
      const Point& b = (*contour)[(i + 1) % n];
      if (a == p || b == p || a == q || b == q) continue;
      if (SegmentsMeet(p, q, a, b)) return false;
    }
  }
  return true;
}

// Merges the holes (clockwise) into the outer ring (counter-clockwise) through bridges, each
// the shortest one possible; the ring then runs along both sides of every bridge.
bool MergeHoles(Contour& ring, std::vector<Contour> holes) {
  while (!holes.empty()) {
    std::vector<const Contour*> obstacles{&ring};
    for (const Contour& h : holes) obstacles.push_back(&h);
    int64_t best = -1;
    size_t bestHole = 0, bestJ = 0, bestM = 0;
    for (size_t h = 0; h < holes.size(); ++h) {
      for (size_t j = 0; j < ring.size(); ++j) {
        for (size_t m = 0; m < holes[h].size(); ++m) {
          const int64_t dx = ring[j].x - holes[h][m].x, dy = ring[j].y - holes[h][m].y;
          const int64_t d = dx * dx + dy * dy;
          if ((best < 0 || d < best) && IsBridge(ring, j, holes[h], m, obstacles)) {
            best = d;
            bestHole = h;
            bestJ = j;
            bestM = m;
          }
        }
      }
    }
    if (best < 0) return false;
    const Contour& hole = holes[bestHole];
    Contour merged(ring.begin(), ring.begin() + long(bestJ) + 1);
    for (size_t k = 0; k <= hole.size(); ++k) merged.push_back(hole[(bestM + k) % hole.size()]);
    merged.insert(merged.end(), ring.begin() + long(bestJ), ring.end());
    ring = std::move(merged);
    holes.erase(holes.begin() + long(bestHole));
  }
  return true;
}

// The smallest angle of the triangle, as its sine-like measure: twice the area over the
// product of the two longest sides (larger is better shaped).
double Shape(const Point& a, const Point& b, const Point& c) {
  auto length = [](const Point& p, const Point& q) {
    return std::hypot(double(p.x - q.x), double(p.y - q.y));
  };
  double s[3] = {length(a, b), length(b, c), length(c, a)};
  std::sort(s, s + 3);
  return double(Cross(a, b, c)) / (s[1] * s[2]);
}

// Clips ears off the weakly simple counter-clockwise ring, always the best-shaped ear first.
bool ClipEars(Contour ring, std::vector<Triangle>& out) {
  while (ring.size() > 3) {
    const size_t n = ring.size();
    double bestShape = -1.0;
    size_t best = n;
    for (size_t i = 0; i < n; ++i) {
      const Point& a = ring[(i + n - 1) % n];
      const Point& b = ring[i];
      const Point& c = ring[(i + 1) % n];
      if (Cross(a, b, c) <= 0) continue;
      bool empty = true;
      for (size_t k = 0; k < n && empty; ++k) {
        const Point& p = ring[k];
        if (p == a || p == b || p == c) continue;
        empty = !(Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0);
      }
      if (!empty) continue;
      const double shape = Shape(a, b, c);
      if (shape > bestShape) {
        bestShape = shape;
        best = i;
      }
    }
    if (best == n) return false;
    out.push_back({ring[(best + n - 1) % n], ring[best], ring[(best + 1) % n]});
    ring.erase(ring.begin() + long(best));
  }
  if (Cross(ring[0], ring[1], ring[2]) <= 0) return false;
  out.push_back({ring[0], ring[1], ring[2]});
  return true;
}

// --- Solids ----------------------------------------------------------------------------------

struct Point3 {
  int64_t x, y, z;
  bool operator<(const Point3& o) const {
    return x != o.x ? x < o.x : (y != o.y ? y < o.y : z < o.z);
  }
};

struct Facet {
  Point3 v[3];
};

bool IsClosed(const std::vector<Facet>& facets) {
  std::map<std::pair<Point3, Point3>, int> edges;
  for (const Facet& f : facets)
    for (int k = 0; k < 3; ++k) ++edges[{f.v[k], f.v[(k + 1) % 3]}];
  for (const auto& [edge, count] : edges) {
    const auto reverse = edges.find({edge.second, edge.first});
    if (count != 1 || reverse == edges.end() || reverse->second != 1) return false;
  }
  return true;
}

StlFacet ToStl(const Facet& f) {
  StlFacet out;
  double p[3][3];
  for (int k = 0; k < 3; ++k) {
    const int64_t c[3] = {f.v[k].x, f.v[k].y, f.v[k].z};
    for (int axis = 0; axis < 3; ++axis) {
      out.vertex[k][axis] = MeshUnitsToStl(static_cast<int32_t>(c[axis]));
      p[k][axis] = double(c[axis]);
    }
  }
  const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
  const double w[3] = {p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]};
  const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                       u[0] * w[1] - u[1] * w[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int axis = 0; axis < 3; ++axis) out.normal[axis] = static_cast<float>(n[axis] / length);
  return out;
}

// The solid of one glyph from its contours (in mesh units) → false with `why` set.
bool BuildSolid(std::vector<Contour> contours, std::vector<Facet>& facets, std::string& why) {
  for (size_t i = 0; i < contours.size(); ++i)
    for (size_t j = i; j < contours.size(); ++j)
      for (size_t a = 0; a < contours[i].size(); ++a)
        for (size_t b = 0; b < contours[j].size(); ++b) {
          const size_t na = contours[i].size(), nb = contours[j].size();
          if (i == j && (b == a || b == (a + 1) % na || (b + 1) % nb == a)) continue;
          if (SegmentsMeet(contours[i][a], contours[i][(a + 1) % na], contours[j][b],
                           contours[j][(b + 1) % nb])) {
            why = "its contours touch or cross";
            return false;
          }
        }
  // Nesting depth decides what is filled: even depth outer, odd depth hole.
  std::vector<int> depth(contours.size(), 0);
  for (size_t i = 0; i < contours.size(); ++i)
    for (size_t j = 0; j < contours.size(); ++j)
      if (i != j && Inside(contours[j], contours[i][0])) ++depth[i];
  for (size_t i = 0; i < contours.size(); ++i) {
    const bool wantCounterClockwise = depth[i] % 2 == 0;
    if ((DoubleArea(contours[i]) > 0) != wantCounterClockwise)
      std::reverse(contours[i].begin(), contours[i].end());
  }
  std::vector<Triangle> caps;
  for (size_t i = 0; i < contours.size(); ++i) {
    if (depth[i] % 2 != 0) continue;
    std::vector<Contour> holes;
    for (size_t j = 0; j < contours.size(); ++j)
      if (depth[j] == depth[i] + 1 && Inside(contours[i], contours[j][0]))
        holes.push_back(contours[j]);
    Contour ring = contours[i];
    if (!MergeHoles(ring, holes)) {
      why = "a hole cannot be bridged to its outline";
      return false;
    }
    if (!ClipEars(ring, caps)) {
      why = "no ear is left to clip";
      return false;
    }
  }
  for (const Triangle& t : caps) {
    const Point3 a0{t.a.x, t.a.y, 0}, b0{t.b.x, t.b.y, 0}, c0{t.c.x, t.c.y, 0};
    const Point3 a1{t.a.x, t.a.y, kDepthUnits}, b1{t.b.x, t.b.y, kDepthUnits};
    const Point3 c1{t.c.x, t.c.y, kDepthUnits};
    facets.push_back({{a1, b1, c1}});
    facets.push_back({{a0, c0, b0}});
  }
  // The filled region lies left of every contour edge, so the wall faces right of it.
  for (const Contour& c : contours) {
    for (size_t i = 0, n = c.size(); i < n; ++i) {
      const Point& a = c[i];
      const Point& b = c[(i + 1) % n];
      const Point3 a0{a.x, a.y, 0}, b0{b.x, b.y, 0};
      const Point3 a1{a.x, a.y, kDepthUnits}, b1{b.x, b.y, kDepthUnits};
      facets.push_back({{a0, b0, b1}});
      facets.push_back({{a0, b1, a1}});
    }
  }
  if (!IsClosed(facets)) {
    why = "its solid is not closed";
    return false;
  }
  return true;
}

// The contours of the glyph of `character` in mesh units, its leftmost point at x = 0.
bool GlyphContours(FT_Face face, char character, double unitsPerFontUnit,
                   std::vector<Contour>& contours) {
  const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(character));
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return false;
  OutlineSink sink;
  sink.tolerance = kFlatnessMm * kUnitsPerMm / unitsPerFontUnit;
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink) != 0) return false;
  contours.clear();
  for (const auto& raw : sink.contours) {
    Contour c;
    for (const auto& [x, y] : raw)
      c.push_back({std::llround(x * unitsPerFontUnit), std::llround(y * unitsPerFontUnit)});
    c = Simplify(std::move(c));
    if (!c.empty()) contours.push_back(std::move(c));
  }
  if (contours.empty()) return false;
  int64_t minX = contours[0][0].x;
  for (const Contour& c : contours)
    for (const Point& p : c) minX = std::min(minX, p.x);
  for (Contour& c : contours)
    for (Point& p : c) p.x -= minX;
  return true;
}

bool WriteGlyph(MBinaryFile& out, const char* name, const std::vector<Facet>& facets) {
  char field[kGlyphNameBytes] = {};
  std::memcpy(field, name, std::min(std::strlen(name), sizeof field - 1));
  int32_t count = static_cast<int32_t>(facets.size());
  int32_t skip = 4 + kStlFacetBytes * count;
  std::vector<uint8_t> records(size_t(kStlFacetBytes) * facets.size());
  for (size_t i = 0; i < facets.size(); ++i)
    ToStl(facets[i]).Encode(records.data() + i * kStlFacetBytes, out.GetByteOrder());
  return out.Write8(field, kGlyphNameBytes) == kGlyphNameBytes && out.Write32(&skip, 1) == 1 &&
         out.Write32(&count, 1) == 1 &&
         out.Write8(records.data(), int32_t(records.size())) == int32_t(records.size());
}

// Releases the FreeType library and its face on every way out of main.
struct FreeTypeSession {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FreeTypeSession() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_glyph_font <font.ttf> <output.fnx>\n");
    return 2;
  }
  FreeTypeSession session;
  if (FT_Init_FreeType(&session.library) != 0 ||
      FT_New_Face(session.library, argv[1], 0, &session.face) != 0) {
    std::fprintf(stderr, "make_glyph_font: cannot open the font %s\n", argv[1]);
    return 1;
  }
  // Capital letters are kCapHeightMm high: the top of H sets the scale.
  double unitsPerFontUnit = 0.0;
  if (FT_Load_Char(session.face, 'H', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
    FT_BBox box;
    FT_Outline_Get_CBox(&session.face->glyph->outline, &box);
    if (box.yMax > 0) unitsPerFontUnit = kCapHeightMm * kUnitsPerMm / double(box.yMax);
  }
  if (unitsPerFontUnit <= 0.0) {
    std::fprintf(stderr, "make_glyph_font: the font %s has no capital H\n", argv[1]);
    return 1;
  }

  vx::platform::ReplacingFile output;
  if (!output.Open(argv[2], true)) {
    std::fprintf(stderr, "make_glyph_font: cannot create %s: %s\n", argv[2], output.SystemError());
    return 1;
  }
  MBinaryFile out;
  out.Attach(output.Stream());
  int glyphs = 0;
  size_t facetTotal = 0;
  for (int code = 33; code <= 126; ++code) {
    const char character = static_cast<char>(code);
    char name[kGlyphNameBytes + 1];
    if (!GlyphNameOf(character, name)) continue;
    std::vector<Contour> contours;
    std::vector<Facet> facets;
    std::string why = "the font has no outline for it";
    if (!GlyphContours(session.face, character, unitsPerFontUnit, contours) ||
        !BuildSolid(std::move(contours), facets, why)) {
      std::fprintf(stderr, "make_glyph_font: glyph %s ('%c'): %s\n", name, character, why.c_str());
      output.Abandon();
      return 1;
    }
    if (!WriteGlyph(out, name, facets)) {
      std::fprintf(stderr, "make_glyph_font: cannot write %s\n", argv[2]);
      output.Abandon();
      return 1;
    }
    ++glyphs;
    facetTotal += facets.size();
  }
  out.Close();
  if (!output.Commit()) {
    std::fprintf(stderr, "make_glyph_font: cannot write %s: %s\n", argv[2], output.SystemError());
    return 1;
  }
  std::printf("%s: %d glyphs, %zu facets\n", argv[2], glyphs, facetTotal);
  return 0;
}
