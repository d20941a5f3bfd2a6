// The software rasteriser at 1024 x 768: frames of a sphere of 10 000 and of 1 000 000
// triangles (both sides drawn, about 280 000 pixels covered twice) in the 32-bit render buffer,
// plain, with the depth shading pass, with the clip plane, and into the layered fragment buffer
// at K = 3; beside Mesa's llvmpipe through OSMesa drawing the same triangles with the same
// colours, depth test, fog for the shading and a user clip plane, once on one thread
// (LP_NUM_THREADS=0) and once with its default threads, each in a process of its own. Then the
// plane section of a torus of 1 000 000 triangles beside VTK's cutter (and its cutter with the
// stripper, which chains the cut as the section does). Then the render engine's full frames of
// the same 1 000 000-triangle sphere as a scene object (both sides drawn), in pixel formats 1, 2
// and 8, put on a 1024 x 768 device context, beside llvmpipe's frame of the same triangles on
// one thread, and a repaint of the direct pass alone beside a full render. Then a rotation drag
// of the view on that sphere: each step the rotate mode turns the view point and the engine
// repaints (mouse move to repaint), at 1024 x 768 beside llvmpipe's frame and at 1024 x 1024
// (the goal is 33 ms per step on one core), and the pick of the depth under the pointer.
// Prints milliseconds per frame or cut, triangles per second, frames per second and our
// speed-up over each peer.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/MMouseModeManager.h"
#include "app/MMouseModeRotate.h"
#include "bench/MeshPeers.h"
#include "foundation/MDynClass.h"
#include "foundation/MObjectRef.h"
#include "foundation/Point3.h"
#include "objects/IVObject.h"
#include "objects/IVParParts.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/Raster.h"
#include "scene/raster/MSelectionBuffer.h"
#include "scene/raster/MZBuffer.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"
#include "surface/mesh/MTriangleMesh.h"
#include "surface/section/MPlaneSection.h"
#include "surface/tests/SectionFixtures.h"

#ifdef VX_HAVE_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#endif

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

// Triangles in frame coordinates with one colour each (blue, green, red, 0), shaded by the
// facing of the face as the engine shades them.
struct Scene {
  std::vector<Point3f> corners;  // three per triangle
  std::vector<uint32_t> colours;
  size_t Count() const { return colours.size(); }
};

Scene Sphere(int rings, int segments) {
  const double pi = 3.14159265358979323846;
  const double cx = 512.3, cy = 384.7, radius = 300;
  const auto at = [&](int ring, int segment) {
    const double theta = pi * ring / rings, phi = 2 * pi * segment / segments;
    return Point3f{float(cx + radius * std::sin(theta) * std::cos(phi)),
                   float(cy + radius * std::sin(theta) * std::sin(phi)),
                   float(radius * std::cos(theta))};
  };
  Scene scene;
  const auto add = [&](const Point3f& a, const Point3f& b, const Point3f& c) {
    const Point3f n = b.Subtract3(a).Cross(c.Subtract3(b));
    const double length = n.Length();
    const double facing = length > 0 ? std::fabs(n.z) / length : 0;
    const uint32_t shade = uint32_t(40 + 215 * facing);
    scene.corners.insert(scene.corners.end(), {a, b, c});
    scene.colours.push_back(shade | (uint32_t(shade * 3 / 4) << 8) | (uint32_t(shade / 2) << 16));
  };
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const Point3f p = at(r, s), q = at(r, s + 1), u = at(r + 1, s), v = at(r + 1, s + 1);
      if (r > 0) add(p, q, v);
      if (r < rings - 1) add(p, v, u);
    }
  }
  return scene;
}

// The clip plane of the frames: depth c + a·x + b·y, a little tilted, through the centre.
constexpr float kPlaneC = 40.0f - 0.1f * 512 - 0.05f * 384;
constexpr float kPlaneA = 0.1f;
constexpr float kPlaneB = 0.05f;
constexpr float kMinimumIntensity = 0.3f;

enum Mode { kPlain, kShaded, kClipped, kLayered, kModes };
const char* const kModeNames[kModes] = {"plain", "shaded", "clip plane", "layered K=3"};

using vx::bench::Time;

// Our frames of the scene in each mode → ms per frame.
std::vector<double> OurFrames(const Scene& scene) {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  std::vector<float> depths(size_t(kWidth) * kHeight);
  MZBuffer buffer;
  buffer.SetTarget(pixels.data(), depths.data(), kWidth, kHeight);
  MSelectionBuffer layered;
  layered.Reallocate(kWidth, kHeight, 3);
  const Point3f* v = scene.corners.data();
  std::vector<double> ms(kModes);
  for (int mode = 0; mode < kModes; ++mode) {
    ms[mode] = Time([&] {
      if (mode == kLayered) {
        layered.Clear(0x00404040);
        for (size_t i = 0; i < scene.Count(); ++i) {
          if (!layered.PrepareTriangle(v[3 * i], v[3 * i + 1], v[3 * i + 2])) continue;
          // The colour as a COLORREF at half opacity.
          const uint32_t c = scene.colours[i];
          const uint32_t value =
              ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16) | (16u << 27);
          layered.FillSpans(value, value);
        }
        layered.Resolve(pixels.data());
        return;
      }
      buffer.ClearRGB(0x00404040);
      for (size_t i = 0; i < scene.Count(); ++i) {
        if (!buffer.PrepareTriangle(v[3 * i], v[3 * i + 1], v[3 * i + 2])) continue;
        const uint32_t c = scene.colours[i];
        if (mode == kClipped) {
          buffer.FillSpansRGBClipped(c, c, kPlaneC, kPlaneA, kPlaneB);
        } else {
          buffer.FillSpansRGB(c, c);
        }
      }
      if (mode == kShaded) buffer.DepthToRGB(kMinimumIntensity);
    });
  }
  return ms;
}

#ifdef VX_HAVE_OSMESA
// llvmpipe's frames of the scene in each mode, in this process → ms per frame (0: none).
std::vector<double> MesaFrames(const Scene& scene) {
  std::vector<double> ms(kModes, 0.0);
  std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
  OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
  if (context == nullptr ||
      !OSMesaMakeCurrent(context, rgba.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
    return ms;
  }
  // The same samples as ours: pixel centres on our (x + 1, y).
  std::vector<float> positions;
  std::vector<uint8_t> colours;
  positions.reserve(scene.corners.size() * 3);
  colours.reserve(scene.corners.size() * 4);
  for (size_t i = 0; i < scene.corners.size(); ++i) {
    const Point3f& p = scene.corners[i];
    positions.insert(positions.end(), {p.x - 0.5f, p.y + 0.5f, p.z});
    const uint32_t c = scene.colours[i / 3];
    colours.insert(colours.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 128});
  }
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kWidth, 0, kHeight, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glShadeModel(GL_FLAT);
  glDisable(GL_CULL_FACE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positions.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_START, 0.0f);
  glFogf(GL_FOG_END, 1000.0f);
  // Kept where c + a·x + b·y − z > 0, as our clipped fills keep z < c + a·x + b·y.
  const GLdouble plane[4] = {kPlaneA, kPlaneB, -1.0, kPlaneC};
  glClipPlane(GL_CLIP_PLANE0, plane);
  glClearColor(0.25f, 0.25f, 0.25f, 0);
  for (int mode = 0; mode < kModes; ++mode) {
    const bool layered = mode == kLayered;
    // The layered frame's peer is one pass of blending in drawing order, without the sorting
    // the fragment lists give.
    if (layered) {
      glDisable(GL_DEPTH_TEST);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glEnable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
    }
    if (mode == kShaded)
      glEnable(GL_FOG);
    else
      glDisable(GL_FOG);
    if (mode == kClipped)
      glEnable(GL_CLIP_PLANE0);
    else
      glDisable(GL_CLIP_PLANE0);
    ms[mode] = Time([&] {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glDrawArrays(GL_TRIANGLES, 0, GLsizei(scene.corners.size()));
      glFinish();
    });
  }
  OSMesaDestroyContext(context);
  return ms;
}

// MesaFrames in a child process whose llvmpipe runs with `threads` ("0": on the drawing thread
// alone; null: its default), since llvmpipe reads its thread count once per process.
std::vector<double> MesaFramesIn(const Scene& scene, const char* threads) {
  std::vector<double> ms(kModes, 0.0);
  int pipe[2];
  if (::pipe(pipe) != 0) return ms;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    if (threads != nullptr) {
      ::setenv("LP_NUM_THREADS", threads, 1);
    } else {
      ::unsetenv("LP_NUM_THREADS");
    }
    const std::vector<double> result = MesaFrames(scene);
    const ssize_t written = ::write(pipe[1], result.data(), result.size() * sizeof(double));
    ::_exit(written == ssize_t(result.size() * sizeof(double)) ? 0 : 1);
  }
  ::close(pipe[1]);
  if (child > 0) {
    const ssize_t got = ::read(pipe[0], ms.data(), ms.size() * sizeof(double));
    if (got != ssize_t(ms.size() * sizeof(double))) ms.assign(kModes, 0.0);
    int status = 0;
    ::waitpid(child, &status, 0);
  }
  ::close(pipe[0]);
  return ms;
}
#endif

// A mesh object as the scene draws it: corners in object coordinates, one normal per face,
// carried through the engine's chain and drawn through its triangle routine.
class BenchMesh : public virtual IVObject {
 public:
  static MDynClass classBenchMesh;
  static MDynBase* Create() { return new BenchMesh; }
  BenchMesh() : IVObject(kPass3D) {}

  std::vector<Point3f> corners;
  std::vector<Point3f> normals;

  bool Draw3D(IVEngine& engine, IVPar* record) override {
    if (record != nullptr) engine.SetDrawParameters(*record, 1);
    const MTransform& toFrame = engine.GetViewTransform(IVEngine::kObjectToDevice);
    const MTransform& turn = engine.GetViewTransform(IVEngine::kNormalRotation);
    for (size_t i = 0; i < normals.size(); ++i) {
      Point3f p[3] = {corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]};
      for (Point3f& q : p) toFrame.Apply(q.x, q.y, q.z);
      Point3f n = normals[i];
      turn.RotateVector(n.x, n.y, n.z);
      engine.DrawTriangle(p[0], p[1], p[2], n);
    }
    return true;
  }
  bool ApplyTransform(const MTransform&) override { return true; }
  const MDynClass* GetDynClass() const override { return &classBenchMesh; }
  void* Cast(const MDynClass* d) override {
    return d == &classBenchMesh ? static_cast<BenchMesh*>(this) : IVObject::Cast(d);
  }
};
MDynClass BenchMesh::classBenchMesh =
    MDynClass::Register("BenchMesh", &BenchMesh::Create, "IVObject");

// A top-down 32-bit bitmap in a memory device context (1024 x 768 unless told): the window the
// engine paints.
class Window {
 public:
  explicit Window(int32_t width = kWidth, int32_t height = kHeight) {
    BITMAPINFO info{};
    info.bmiHeader = {40, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = vx::platform::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr);
    dc_.CreateCompatibleDC(nullptr);
    previous_ = dc_.SelectObject(bitmap_);
  }
  ~Window() {
    dc_.SelectObject(previous_);
    vx::platform::DeleteObject(bitmap_);
  }
  CDC* dc() { return &dc_; }

 private:
  HBITMAP bitmap_ = nullptr;
  HBITMAP previous_ = nullptr;
  CDC dc_;
};

struct EngineTimes {
  double full[3] = {0, 0, 0};  // formats 1, 2, 8
  double direct = 0;           // format 2, direct pass only
};

// The scene's triangles as a scene object with its record (both sides drawn, half opaque).
void MakeObject(const Scene& scene, MObjectRef& object, MObjectRef& record) {
  object = MObjectRef("BenchMesh");
  record = MObjectRef("IVParTriangle");
  auto* mesh = static_cast<BenchMesh*>(object.GetObject()->Cast(&BenchMesh::classBenchMesh));
  mesh->corners = scene.corners;
  for (size_t i = 0; i < scene.Count(); ++i) {
    const Point3f& a = scene.corners[3 * i];
    Point3f n = scene.corners[3 * i + 1].Subtract3(a).Cross(scene.corners[3 * i + 2].Subtract3(a));
    n.Normalize();
    mesh->normals.push_back(n);
  }
  IVParTriangle* part = IVParTriangle::From(record.GetObject());
  // Half opaque, for the layers (the other formats draw the colours alone).
  part->colors[1] = MColor(60, 40, 20, 16 << 3);
  part->colors[2] = MColor(255, 190, 120, 16 << 3);
  part->colors[3] = MColor(20, 40, 60, 16 << 3);
  part->colors[4] = MColor(120, 190, 255, 16 << 3);
  part->count = 5;  // both sides, as the peer draws them
}

// The engine in pixel format `format` with a frame of width x height, drawing `scene` into
// `window`.
void SetUpEngine(MRenderEngine& engine, uint32_t format, int32_t width, int32_t height,
                 MScene& scene, Window& window) {
  engine.SetSettings(IVParEngine(0, format, 15));
  engine.Resize(width, height);
  engine.SetScene(&scene);
  engine.SetDC(window.dc());
}

// The engine's frames of the scene's triangles, placed so that object coordinates are frame
// coordinates: the view window is the frame, mapped 1:1.
EngineTimes EngineFrames(const Scene& scene) {
  MObjectRef object, record;
  MakeObject(scene, object, record);
  MScene sceneOfPane;
  sceneOfPane.AddObject(object, record);
  sceneOfPane.SetWindow(0, 0, kWidth - 1, kHeight - 1);
  MHandle<MPalette> palette;
  palette.Get()->SetEntries(0, 128, MColor(60, 40, 20), MColor(255, 190, 120));
  palette.Get()->SetEntries(128, 128, MColor(20, 40, 60), MColor(120, 190, 255));
  Window window;
  EngineTimes times;
  const uint32_t formats[3] = {IVEngine::kPixelIndexed, IVEngine::kPixelTrueColour,
                               IVEngine::kPixelLayered};
  for (int f = 0; f < 3; ++f) {
    MRenderEngine engine;
    engine.SetPalette(palette);
    SetUpEngine(engine, formats[f], kWidth, kHeight, sceneOfPane, window);
    times.full[f] = Time([&] {
      engine.Invalidate(IVObject::kPass3D);
      engine.Render();
    });
    if (formats[f] == IVEngine::kPixelTrueColour) {
      times.direct = Time([&] {
        engine.Invalidate(IVObject::kPassDirect);
        engine.Render();
      });
    }
  }
  return times;
}

void Engine(const Scene& scene, const std::vector<double>& mesaOneThread) {
  const EngineTimes ours = EngineFrames(scene);
  const char* const names[3] = {"format 1 (8-bit)", "format 2 (32-bit)", "format 8 (layers)"};
  // llvmpipe's peers: the depth-tested frame for formats 1 and 2, the blended one for format 8.
  const int peerMode[3] = {kPlain, kPlain, kLayered};
  std::printf("engine full render: %zu triangles at %d x %d, both sides, onto a device context\n",
              scene.Count(), kWidth, kHeight);
  for (int f = 0; f < 3; ++f) {
    std::printf("  %-18s ours %8.2f ms  %7.1f Mtriangles/s", names[f], ours.full[f],
                double(scene.Count()) / ours.full[f] / 1000.0);
    const double peer = mesaOneThread.empty() ? 0 : mesaOneThread[peerMode[f]];
    if (peer > 0)
      std::printf(" | llvmpipe 1 thread %8.2f ms, ours %.2fx", peer, peer / ours.full[f]);
    std::printf("\n");
  }
  std::printf("  direct pass repaint (format 2) %8.3f ms, full render %8.2f ms: %.0fx faster\n",
              ours.direct, ours.full[1], ours.full[1] / ours.direct);
}

// Rotation drag steps on the scene's triangles in a true-colour pane of width x height: the
// trackball turn of the view about the sphere's centre and the repaint that shows it → ms per
// step; `pickUs` the depth pick under the pointer in microseconds.
double RotationSteps(const Scene& scene, int32_t width, int32_t height, double& pickUs) {
  MObjectRef object, record;
  MakeObject(scene, object, record);
  MScene pane;
  pane.AddObject(object, record);
  pane.SetWindow(0, 0, kWidth - 1, kHeight - 1);
  pane.SetCentre(512.3f, 384.7f, 0);
  Window window(width, height);
  MRenderEngine engine;
  SetUpEngine(engine, IVEngine::kPixelTrueColour, width, height, pane, window);
  engine.SetViewport(0, 0, width - 1, height - 1, 1.0f);
  engine.Render();
  MMouseModeRotate rotate(17, 0, 0);
  const int32_t x0 = width / 2 - 50, y0 = height / 2;
  rotate.LButtonDown(engine, 1, x0, y0, 0);
  int32_t step = 0;
  const double ms = Time([&] {
    ++step;
    rotate.LButtonDrag(engine, 1, x0 + step % 100, y0 + (step / 100) % 2, 0);
    engine.Render();
  });
  MMouseModeManager manager;
  manager.AddPane(&engine);
  manager.FindPane(x0, y0);
  float sink = 0;
  pickUs = Time([&] {
    for (int32_t k = 0; k < 1000; ++k) sink += manager.DepthAt(x0 + k % 100, y0);
  }) * 1000.0 / 1000;
  if (sink == 1.0f) std::printf(" ");
  return ms;
}

void RotationDrag(const Scene& scene, const std::vector<double>& mesaOneThread) {
  std::printf("rotation drag: %zu triangles, both sides, turn and repaint per mouse move\n",
              scene.Count());
  for (const auto& [width, height] : {std::pair{kWidth, kHeight}, std::pair{1024, 1024}}) {
    double pick = 0;
    const double ours = RotationSteps(scene, width, height, pick);
    std::printf("  %4d x %4d ours %8.2f ms per step (goal 33 ms), depth pick %.3f us", width,
                height, ours, pick);
    const double peer = mesaOneThread.empty() || height != kHeight ? 0 : mesaOneThread[kPlain];
    if (peer > 0) std::printf(" | llvmpipe 1 thread frame %8.2f ms, ours %.2fx", peer, peer / ours);
    std::printf("\n");
  }
}

// Our and the peers' frames of the scene → llvmpipe's times on one thread (empty without it).
std::vector<double> Frames(const char* name, const Scene& scene) {
  const std::vector<double> ours = OurFrames(scene);
  std::vector<std::vector<double>> peers;
  std::vector<const char*> peerNames;
#ifdef VX_HAVE_OSMESA
  peers.push_back(MesaFramesIn(scene, "0"));
  peerNames.push_back("llvmpipe 1 thread");
  peers.push_back(MesaFramesIn(scene, nullptr));
  peerNames.push_back("llvmpipe default threads");
#endif
  std::printf("%s: %zu triangles at %d x %d\n", name, scene.Count(), kWidth, kHeight);
  for (int mode = 0; mode < kModes; ++mode) {
    std::printf("  %-12s ours %8.2f ms  %7.1f Mtriangles/s  %7.1f frames/s", kModeNames[mode],
                ours[mode], double(scene.Count()) / ours[mode] / 1000.0, 1000.0 / ours[mode]);
    for (size_t k = 0; k < peers.size(); ++k) {
      if (peers[k][mode] > 0) {
        std::printf(" | %s %8.2f ms, ours %.2fx", peerNames[k], peers[k][mode],
                    peers[k][mode] / ours[mode]);
      }
    }
    std::printf("\n");
  }
  return peers.empty() ? std::vector<double>() : peers[0];
}

void Section() {
  MTriangleMesh torus;
  section_fixtures::BuildTorus(torus, 300000, 100000, 1000, 500);
  const double n[3] = {0.1, 1.0, 0.05}, p[3] = {0, 1234, 0};
  MPlaneSection section;
  section.SetMesh(&torus);
  const double ours = Time([&] {
    section.Run(float(n[0]), float(n[1]), float(n[2]), float(p[0]), float(p[1]), float(p[2]));
  });
  std::printf("plane section: %d triangles, %u loops, ours %.2f ms", torus.TriangleCount(),
              section.Polylines().Count(), ours);
#ifdef VX_HAVE_VTK
  size_t loops = 0;
  const auto [cut, stripped] = vx::bench::VtkCuts(torus, n, p, loops);
  std::printf(
      " | vtkCutter %.2f ms, ours %.2fx | vtkCutter + vtkStripper %.2f ms (%zu loops), "
      "ours %.2fx",
      cut, cut / ours, stripped, loops, stripped / ours);
#endif
  std::printf("\n");
}

}  // namespace

int main() {
  Frames("sphere 10k", Sphere(50, 100));
  const Scene million = Sphere(500, 1000);
  const std::vector<double> mesa = Frames("sphere 1M", million);
  Engine(million, mesa);
  RotationDrag(million, mesa);
  Section();
  return 0;
}
