// The drawing objects on meshes of 1 000 000 triangles (tori of 1000 × 500 quads, in mesh
// units): the section object cutting its mesh object with a plane beside VTK's cutter and its
// cutter with the stripper, which chains the cut into polylines as the section does; then the
// mesh object drawn by the render engine into a 1024 × 1024 frame in display modes 1 (shaded
// surface) and 2 (its sharp-edge lines only), put on a device context, beside Mesa's llvmpipe
// through OSMesa drawing the same triangles filled (mode 1) and the same sharp-edge segments as
// lines (mode 2), all on one thread. A smooth torus has no sharp edge at 30°, so the drawn
// torus is ribbed: its tube's radius alternates from ring to ring, and each of its 500 rings of
// 1000 edges is a crease, which the sharp-edge lines trace from both of its sides. Prints
// milliseconds per cut or frame, frames per second and our speed-up over each peer. VTK and
// OSMesa are the peers tools/bench installs; without them the benchmark measures ours alone.
//
//   bench_objects_DrawingObjectsBench
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "bench/BenchmarkMain.h"
#include "bench/MeshPeers.h"
#include "foundation/MObjectRef.h"
#include "objects/IVObject.h"
#include "objects/IVParParts.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"
#include "scene/tests/DibTestSupport.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/objects/IVParSTLData.h"
#include "surface/objects/IVSTLData.h"
#include "surface/objects/IVSection.h"
#include "surface/tests/SectionFixtures.h"

#ifdef VX_HAVE_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#endif

namespace {

constexpr int32_t kSize = 1024;
// The torus: radii 30 mm and 10 mm in mesh units of 1/10000 mm.
constexpr double kRadius = 300000, kTube = 100000;

using vx::bench::Time;

void Section(const MObjectRef& meshObject) {
  MObjectRef object("IVSection");
  IVSection& section = *IVSection::From(object);
  section.AddSource(meshObject);
  const float point[3] = {0, 1234, 0}, normal[3] = {0.1f, 1.0f, 0.05f};
  section.SetPlane(point, normal);
  const double ours = Time([&] { section.Cut(); });
  std::printf("section object: %d triangles, %u polylines, ours %.2f ms",
              IVSTLData::From(meshObject)->GetMesh().TriangleCount(),
              section.GetPolylines().Count(), ours);
#ifdef VX_HAVE_VTK
  const double n[3] = {normal[0], normal[1], normal[2]}, p[3] = {point[0], point[1], point[2]};
  size_t lines = 0;
  const auto [cut, stripped] =
      vx::bench::VtkCuts(IVSTLData::From(meshObject)->GetMesh(), n, p, lines);
  std::printf(
      " | vtkCutter %.2f ms, ours %.2fx | vtkCutter + vtkStripper %.2f ms (%zu lines), ours "
      "%.2fx",
      cut, cut / ours, stripped, lines, stripped / ours);
#endif
  std::printf("\n");
}

// The end points of the mesh's sharp-edge segments, two per segment, as x, y, z.
std::vector<float> SharpSegments(const MTriangleMesh& mesh) {
  std::vector<float> ends;
  const auto add = [&ends](const MNode* node) {
    const MVertex& v = *reinterpret_cast<const MVertex*>(node->value);
    ends.insert(ends.end(), {float(v.x), float(v.y), float(v.z)});
  };
  for (const MNodeList* line = mesh.SharpEdgeLines().Lines().first; line != nullptr;
       line = line->nextList) {
    const MNode* node = line->head;
    for (uint32_t k = 1; k < line->count; ++k, node = node->next) add(node), add(node->next);
    if (line->closed != 0 && line->count > 1) add(node), add(line->head);
  }
  return ends;
}

#ifdef VX_HAVE_OSMESA
// llvmpipe's frames of the mesh's triangles filled and of its sharp-edge segments as lines,
// orthographic over the same window, depth-tested, one thread → ms per frame (0 when no
// context could be made).
std::pair<double, double> MesaFrames(const MTriangleMesh& mesh, double half) {
  std::vector<float> corners;
  corners.reserve(size_t(mesh.TriangleCount()) * 9);
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next)
    for (const MVertex* v : t->vertex)
      corners.insert(corners.end(), {float(v->x), float(v->y), float(v->z)});
  const std::vector<float> segments = SharpSegments(mesh);
  std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
  OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
  if (context == nullptr ||
      !OSMesaMakeCurrent(context, rgba.data(), GL_UNSIGNED_BYTE, kSize, kSize))
    return {0.0, 0.0};
  glViewport(0, 0, kSize, kSize);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-half, half, -half, half, -4 * half, 4 * half);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(30.0f, 1.0f, 0.0f, 0.0f);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glShadeModel(GL_FLAT);
  glColor3ub(255, 190, 120);
  glEnableClientState(GL_VERTEX_ARRAY);
  double ms[2];
  for (int mode = 0; mode < 2; ++mode) {
    const std::vector<float>& points = mode == 0 ? corners : segments;
    glVertexPointer(3, GL_FLOAT, 0, points.data());
    const GLsizei count = GLsizei(points.size() / 3);
    ms[mode] = Time([&] {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glDrawArrays(mode == 0 ? GL_TRIANGLES : GL_LINES, 0, count);
      glFinish();
    });
  }
  OSMesaDestroyContext(context);
  return {ms[0], ms[1]};
}
#endif

void Drawing(const MObjectRef& meshObject) {
  const MTriangleMesh& mesh = IVSTLData::From(meshObject)->GetMesh();
  const double half = 1.1 * (kRadius + kTube);
  const int16_t modes[2] = {IVParSTLData::kModeSurface, IVParSTLData::kModeLines};
  double ours[2];
  Target target(kSize, kSize, RGB(0, 0, 0));
  for (int m = 0; m < 2; ++m) {
    MObjectRef record = IVSTLData::From(meshObject)->CreatePar();
    IVParSTLData::From(record.GetObject())->displayMode = modes[m];
    MScene scene;
    scene.AddObject(meshObject, record);
    scene.SetRotation(30, 0, 0);
    scene.SetWindow(float(-half), float(-half), float(half), float(half));
    MRenderEngine engine;
    engine.SetSettings(IVParEngine(0, IVEngine::kPixelTrueColour, 15));
    int32_t w = kSize, h = kSize;
    engine.Resize(w, h);
    engine.SetScene(&scene);
    engine.SetDC(target.dc());
    ours[m] = Time([&] {
      engine.Invalidate(IVObject::kPass3D);
      engine.Render();
    });
  }
  double peers[2] = {0.0, 0.0};
#ifdef VX_HAVE_OSMESA
  std::tie(peers[0], peers[1]) = MesaFrames(mesh, half);
#endif
  std::printf(
      "mesh object drawn: %d triangles, %u sharp-edge lines of %zu segments, into %d x "
      "%d\n",
      mesh.TriangleCount(), mesh.SharpEdgeLines().Count(), SharpSegments(mesh).size() / 6, kSize,
      kSize);
  const char* const names[2] = {"mode 1 (surface)", "mode 2 (lines)"};
  for (int m = 0; m < 2; ++m) {
    std::printf("  %-17s ours %8.2f ms  %6.1f frames/s", names[m], ours[m], 1000.0 / ours[m]);
    if (peers[m] > 0)
      std::printf(" | llvmpipe 1 thread %8.2f ms, ours %.2fx", peers[m], peers[m] / ours[m]);
    std::printf("\n");
  }
}

}  // namespace

int main() {
  // llvmpipe reads its thread count once, at its first context: one thread, as ours draws.
  setenv("LP_NUM_THREADS", "0", 1);
  // VTK's filters on one thread too, as ours cuts.
  vx::bench::UseOneVtkThread();
  MObjectRef meshObject("IVSTLData");
  MTriangleMesh& mesh = IVSTLData::From(meshObject)->GetMesh();
  section_fixtures::BuildTorus(mesh, kRadius, kTube, 1000, 500);
  mesh.UpdateTopology(30.0f);
  Section(meshObject);
  MObjectRef ribbedObject("IVSTLData");
  MTriangleMesh& ribbed = IVSTLData::From(ribbedObject)->GetMesh();
  constexpr double kPi = 3.14159265358979323846;
  section_fixtures::BuildGrid(ribbed, 1000, 500, true, true, [](int i, int j, int32_t p[3]) {
    const double u = 2 * kPi * i / 1000, v = 2 * kPi * j / 500;
    const double r = kTube * (j % 2 == 0 ? 1.0 : 1.08);
    p[0] = int32_t(std::lround((kRadius + r * std::cos(v)) * std::cos(u)));
    p[1] = int32_t(std::lround((kRadius + r * std::cos(v)) * std::sin(u)));
    p[2] = int32_t(std::lround(r * std::sin(v)));
  });
  ribbed.UpdateTopology(30.0f);
  Drawing(ribbedObject);
  return 0;
}
