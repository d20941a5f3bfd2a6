// An independent check of the covered pixels: Mesa's software renderer draws the same triangles,
// shifted by (−0.5, +0.5) pixel so that its pixel centres fall on the samples of the scan
// conversion here (row y is sampled at y, column x at x + 1), and both count per pixel how many
// triangles cover it. They may differ only where a sample lies within the fixed-point steps of
// an edge, which here start truncated and step by a truncated 256th of a pixel per row, while
// Mesa snaps the vertices: on a closed mesh, whose shared edges both renderers step alike, a few
// dozen silhouette pixels; on scattered triangles about one covered pixel in a hundred and
// twenty, more where triangles are taller.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "foundation/Point3.h"
#include "scene/raster/MDepthRange.h"
#include "scene/raster/MTriangleSpans.h"

#if defined(VX_HAVE_OSMESA)
#include <GL/gl.h>
#include <GL/osmesa.h>

// Mesa keeps a few blocks of its context state until the process ends, which the leak checker
// of the sanitizer builds would report as ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libOSMesa.so\nleak:libLLVM\nleak:libgallium\n";
}
#endif

namespace {

#if defined(VX_HAVE_OSMESA)

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

struct Triangle {
  Point3f a, b, c;
};

// A sphere of `radius` pixels about (cx, cy) in rings and segments, turned so that no vertex
// lies on a round coordinate.
std::vector<Triangle> Sphere(double cx, double cy, double radius, int rings, int segments) {
  const double pi = 3.14159265358979323846;
  const auto at = [&](int ring, int segment) {
    const double theta = pi * ring / rings, phi = 2 * pi * segment / segments + 0.1234;
    double x = std::sin(theta) * std::cos(phi), y = std::sin(theta) * std::sin(phi);
    double z = std::cos(theta);
    const double tilt = 0.37;  // about x
    const double y2 = y * std::cos(tilt) - z * std::sin(tilt);
    const double z2 = y * std::sin(tilt) + z * std::cos(tilt);
    return Point3f{float(cx + radius * x), float(cy + radius * y2), float(radius * z2)};
  };
  std::vector<Triangle> triangles;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const Point3f p = at(r, s), q = at(r, s + 1), u = at(r + 1, s), v = at(r + 1, s + 1);
      if (r > 0) triangles.push_back({p, q, v});
      if (r < rings - 1) triangles.push_back({p, v, u});
    }
  }
  return triangles;
}

// Small triangles scattered over the frame and beyond its borders.
std::vector<Triangle> Scatter(int count, float size) {
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> x(-20, kWidth + 20), y(-20, kHeight + 20),
      offset(-size, size), depth(-100, 100);
  std::vector<Triangle> triangles;
  for (int i = 0; i < count; ++i) {
    const Point3f a{x(random), y(random), depth(random)};
    triangles.push_back({a,
                         {a.x + offset(random), a.y + offset(random), depth(random)},
                         {a.x + offset(random), a.y + offset(random), depth(random)}});
  }
  return triangles;
}

std::vector<uint8_t> CountOurs(const std::vector<Triangle>& triangles) {
  std::vector<uint8_t> counts(size_t(kWidth) * kHeight, 0);
  MTriangleSpans spans;
  MDepthRange range;
  for (const Triangle& t : triangles) {
    if (!spans.Prepare(t.a, t.b, t.c, kWidth, kHeight, range)) continue;
    spans.ForEachSpan([&](int32_t y, int32_t x, int32_t n, double) {
      for (int32_t k = 0; k < n; ++k) ++counts[size_t(y) * kWidth + size_t(x + k)];
    });
  }
  return counts;
}

// The same counts from Mesa: additive blending of 1 into the red channel, no depth test.
std::vector<uint8_t> CountMesa(const std::vector<Triangle>& triangles) {
  std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4, 0);
  OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
  if (context == nullptr) return {};
  if (!OSMesaMakeCurrent(context, rgba.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
    OSMesaDestroyContext(context);
    return {};
  }
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, 0, kHeight, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DITHER);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor4ub(1, 0, 0, 0);
  glBegin(GL_TRIANGLES);
  for (const Triangle& t : triangles) {
    for (const Point3f* p : {&t.a, &t.b, &t.c}) glVertex2f(p->x - 0.5f, p->y + 0.5f);
  }
  glEnd();
  glFinish();
  OSMesaDestroyContext(context);
  // Mesa's rows run from the bottom of the window, which is row 0 here as well.
  std::vector<uint8_t> counts(size_t(kWidth) * kHeight);
  for (size_t i = 0; i < counts.size(); ++i) counts[i] = rgba[4 * i];
  return counts;
}

struct Comparison {
  int64_t covered = 0;
  int64_t differing = 0;
};

Comparison Compare(const std::vector<Triangle>& triangles) {
  const std::vector<uint8_t> ours = CountOurs(triangles);
  const std::vector<uint8_t> mesa = CountMesa(triangles);
  Comparison c;
  if (mesa.size() != ours.size()) return c;
  for (size_t i = 0; i < ours.size(); ++i) {
    c.covered += ours[i] != 0;
    c.differing += ours[i] != mesa[i];
  }
  return c;
}

TEST(OsMesaCoverage, ASphereMeshCoversTheSamePixels) {
  const Comparison c = Compare(Sphere(512.3, 384.7, 300, 48, 96));
  ASSERT_GT(c.covered, 270000) << "Mesa drew nothing";
  EXPECT_LT(c.differing, 100) << "of " << c.covered << " covered pixels";
  std::printf("sphere: %lld of %lld covered pixels differ\n", (long long)c.differing,
              (long long)c.covered);
}

TEST(OsMesaCoverage, ScatteredSmallTrianglesCoverTheSamePixels) {
  const Comparison c = Compare(Scatter(20000, 6));
  ASSERT_GT(c.covered, 100000) << "Mesa drew nothing";
  EXPECT_LT(c.differing, c.covered / 64) << "of " << c.covered << " covered pixels";
  std::printf("scatter: %lld of %lld covered pixels differ\n", (long long)c.differing,
              (long long)c.covered);
}
#else
TEST(OsMesaCoverage, NeedsMesa) {
  GTEST_SKIP() << "OSMesa was not found when the build was configured (tools/bench installs "
                  "libosmesa6-dev); the coverage check against Mesa is left out";
}
#endif

}  // namespace
