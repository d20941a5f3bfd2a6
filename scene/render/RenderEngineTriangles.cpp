// The triangle routines of the render engine: one skeleton (back-face test, rejection, scan,
// one flat colour per face, one span fill) instantiated for the pixel formats 1, 2 and 8, the
// clip plane off and on, and the triangle modes 1, 3, 5 and 7.
#include <cmath>

#include "scene/render/MRenderEngine.h"

namespace {

// Bits of the triangle mode: mode 3 is 1 + 2 with edge marks, mode 5 is 1 + 4 with back faces,
// mode 7 has both.
constexpr int kEdgeMarks = 2;
constexpr int kBackFaces = 4;

// |n.z| held in [0, 1].
double Facing(const Point3f& normal) {
  const double h = std::fabs(double(normal.z));
  if (!(h <= 1.0)) return h > 1.0 ? 1.0 : 0.0;  // NaN (a clip normal from a file) as edge-on
  return h;
}

uint32_t FragmentOf(const MColor& c) {
  return (uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16 |
          uint32_t(c.kind) << 24) &
         0xF8FFFFFFu;
}

bool IsFinite(const Point3f& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

MColor MRenderEngine::ShadeIndexed(const MColor& grazing, const MColor& facing,
                                   const Point3f& normal) {
  const double h = Facing(normal);
  // Interpolates between two palette positions, so the entries between them have to form the ramp.
  // Grazing 16 and facing 31 at h = 0.5 give 23.5, cut to 23.
  const double index = double(facing.red) * h + (1.0 - h) * double(grazing.red);
  return MColor(uint8_t(index), 0, 0, MColor::kPaletteIndex);
}

MColor MRenderEngine::ShadeRGB(const MColor& grazing, const MColor& facing, const Point3f& normal) {
  const double h = Facing(normal);
  const auto channel = [h](uint8_t f, uint8_t g) {
    // Equals g + h * (f - g): f = 200, g = 100 and h = 0.25 give 125. Facing is held in [0, 1], so
    // the result stays between the two and fits a byte.
    return uint8_t(double(f) * h + double(g) - h * double(g));
  };
  return MColor(channel(facing.red, grazing.red), channel(facing.green, grazing.green),
                channel(facing.blue, grazing.blue), facing.kind);
}

void MRenderEngine::DrawTriangle(const Point3f& a, const Point3f& b, const Point3f& c,
                                 const Point3f& normal) {
  // The rejection only compares: a coordinate that is not a number would pass into the scan.
  if (!IsFinite(a) || !IsFinite(b) || !IsFinite(c) || !IsFinite(normal)) return;
  (this->*triangleRoutine_)(a, b, c, normal);
}

// Stands in for unknown formats and modes, so DrawTriangle can call through the pointer without a
// test.
void MRenderEngine::NoTriangle(const Point3f&, const Point3f&, const Point3f&, const Point3f&) {}

// Format, clipping and mode are template arguments, so their branches are settled at compile time;
// colours, clip normal and plane values are read from the engine at each call.
template <uint32_t kFormat, bool kClipped, int kMode>
void MRenderEngine::Triangle(const Point3f& a, const Point3f& b, const Point3f& c,
                             const Point3f& normal) {
  constexpr bool kLayered = kFormat == kPixelLayered;
  const MColor* colours = triangle_.colors;
  const MColor* ramp = colours + 1;  // the front ramp: grazing, facing
  Point3f facing = normal;
  bool edgeMarks = (kMode & kEdgeMarks) != 0;
  // A normal with z = 0, seen exactly edge-on, is treated as a back face too.
  if (!(normal.z > 0)) {
    if constexpr ((kMode & kBackFaces) != 0) {
      // Entries 3 and 4 are the back ramp, in the same order as the front one: grazing, then
      // facing. Entry 0 is the edge colour.
      ramp = colours + 3;
    } else if constexpr (kClipped) {
      // The inside of a cut surface: one colour, the front ramp at the plane's own facing.
      facing = Point3f(clip_.normal[0], clip_.normal[1], clip_.normal[2]);
      // Turns the clip normal into the same orientation as the triangle normals, so that its z can
      // be shaded by the same rule.
      chain_[kNormalRotation].RotateVector(facing.x, facing.y, facing.z);
      edgeMarks = false;
    } else {
      // Without back faces or clipping the triangle is dropped before the costlier scan.
      return;
    }
  }
  // The scan result stays inside the raster object and is used by the fill below, so both calls
  // must go to the same object. False means there is nothing to fill.
  const bool scanned =
      kLayered ? layers_.PrepareTriangle(a, b, c) : buffer_.PrepareTriangle(a, b, c);
  if (!scanned) return;
  if constexpr (kFormat == kPixelIndexed) {
    const uint8_t face = ShadeIndexed(ramp[0], ramp[1], facing).red;
    // Without edge marks the first colour equals the face colour, so one fill routine covers both
    // cases.
    const uint8_t first = edgeMarks ? colours[0].red : face;
    if constexpr (kClipped) {
      buffer_.FillSpansClipped(first, face, planeC_, planeA_, planeB_);
    } else {
      buffer_.FillSpans(first, face);
    }
  } else if constexpr (kFormat == kPixelTrueColour) {
    const uint32_t face = ShadeRGB(ramp[0], ramp[1], facing).ToRGBQuad();
    const uint32_t first = edgeMarks ? colours[0].ToRGBQuad() : face;
    if constexpr (kClipped) {
      buffer_.FillSpansRGBClipped(first, face, planeC_, planeA_, planeB_);
    } else {
      buffer_.FillSpansRGB(first, face);
    }
  } else {
    const uint32_t face = FragmentOf(ShadeRGB(ramp[0], ramp[1], facing));
    const uint32_t first = edgeMarks ? FragmentOf(colours[0]) : face;
    if constexpr (kClipped) {
      layers_.FillSpansClipped(first, face, planeC_, planeA_, planeB_);
    } else {
      layers_.FillSpans(first, face);
    }
  }
}

namespace {

template <uint32_t kFormat, bool kClipped>
MRenderEngine::TriangleRoutine RoutineOfMode(int32_t mode) {
  // Turns the run-time mode into one of the compiled variants. A new mode needs its own case here,
  // because taking the address is what instantiates the template.
  switch (mode) {
    case 1:
      return &MRenderEngine::Triangle<kFormat, kClipped, 1>;
    case 3:
      return &MRenderEngine::Triangle<kFormat, kClipped, 3>;
    case 5:
      return &MRenderEngine::Triangle<kFormat, kClipped, 5>;
    case 7:
      return &MRenderEngine::Triangle<kFormat, kClipped, 7>;
    default:
      return &MRenderEngine::NoTriangle;
  }
}

template <uint32_t kFormat>
MRenderEngine::TriangleRoutine RoutineOf(bool clipped, int32_t mode) {
  return clipped ? RoutineOfMode<kFormat, true>(mode) : RoutineOfMode<kFormat, false>(mode);
}

}  // namespace

// Chooses in three steps, format, clipping and mode, among 3 * 2 * 4 = 24 variants; other values
// give NoTriangle.
MRenderEngine::TriangleRoutine MRenderEngine::TriangleRoutineFor(uint32_t format, bool clipped,
                                                                 int32_t mode) {
  switch (format) {
    case kPixelIndexed:
      return RoutineOf<kPixelIndexed>(clipped, mode);
    case kPixelTrueColour:
      return RoutineOf<kPixelTrueColour>(clipped, mode);
    case kPixelLayered:
      return RoutineOf<kPixelLayered>(clipped, mode);
    default:
      return &MRenderEngine::NoTriangle;
  }
}
