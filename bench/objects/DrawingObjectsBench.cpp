// The drawing objects on a mesh of 1 000 000 triangles (a torus, 1000 × 500 quads, in mesh
// units): the section object cutting its mesh object with a plane beside VTK's cutter and its
// cutter with the stripper, which chains the cut into polylines as the section does; then the
// mesh object drawn by the render engine into a 1024 × 1024 frame in display modes 1 (shaded
// surface) and 2 (the triangles' edges), put on a device context, beside Mesa's llvmpipe through
// OSMesa drawing the same triangles filled (mode 1) and as lines (mode 2) on one thread. Prints
// milliseconds per cut or frame, frames per second and our speed-up over each peer. VTK and
// OSMesa are the peers tools/bench installs; without them the benchmark measures ours alone.
//
//   bench_objects_DrawingObjectsBench
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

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

#ifdef VX_HAVE_OSMESA
// llvmpipe's frames of the mesh's triangles filled and as lines, orthographic over the same
// window, depth-tested, one thread → ms per frame (0 when no context could be made).
std::pair<double, double> MesaFrames(const MTriangleMesh& mesh, double half) {
  std::vector<float> corners;
  corners.reserve(size_t(mesh.TriangleCount()) * 9);
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next)
    for (const MVertex* v : t->vertex)
      corners.insert(corners.end(), {float(v->x), float(v->y), float(v->z)});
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
  glVertexPointer(3, GL_FLOAT, 0, corners.data());
  const GLsizei count = GLsizei(corners.size() / 3);
  double ms[2];
  for (int mode = 0; mode < 2; ++mode) {
    glPolygonMode(GL_FRONT_AND_BACK, mode == 0 ? GL_FILL : GL_LINE);
    ms[mode] = Time([&] {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glDrawArrays(GL_TRIANGLES, 0, count);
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
  std::printf("mesh object drawn: %d triangles into %d x %d\n", mesh.TriangleCount(), kSize, kSize);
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
  MObjectRef meshObject("IVSTLData");
  MTriangleMesh& mesh = IVSTLData::From(meshObject)->GetMesh();
  section_fixtures::BuildTorus(mesh, kRadius, kTube, 1000, 500);
  mesh.UpdateTopology(30.0f);
  Section(meshObject);
  Drawing(meshObject);
  return 0;
}
