// Golden frames of tiny scenes rendered through the whole engine into a memory device context:
// a cut closed cube in all 16 triangle routines of formats 1 and 2, a transparent sphere over
// an opaque one, and points and lines over surfaces. The target's bytes are compared with the
// frames in tests/data ("<name>.frame", 32-bit pixels row by row from the top); each picture is
// also written as PNG beside the test binary ("pictures/") for a person to look at.
// VX_UPDATE_GOLDEN=1 writes the frames anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/PngFile.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"
#include "scene/tests/DibTestSupport.h"
#include "scene/tests/SceneFixtures.h"
#include "TestPaths.h"

namespace {

constexpr int32_t kWidth = 48;
constexpr int32_t kHeight = 40;

// Palette entries: 0 black, front ramp 32-63, back ramp 64-95, 250 white.
MHandle<MPalette> RampPalette() {
  MHandle<MPalette> palette;
  MPalette* p = palette.Get();
  p->SetEntries(32, 32, MColor(60, 30, 0), MColor(255, 170, 60));
  p->SetEntries(64, 32, MColor(0, 30, 70), MColor(90, 170, 255));
  p->SetEntries(250, 1, MColor(255, 255, 255), MColor(255, 255, 255));
  return palette;
}

struct Scene {
  Scene(uint32_t format, uint32_t flags) : target(kWidth, kHeight, RGB(0, 0, 0)) {
    palette = RampPalette();
    engine.SetPalette(palette);
    engine.SetSettings(IVParEngine(flags, format, 15));
    int32_t w = kWidth, h = kHeight;
    engine.Resize(w, h);
    engine.SetBackground(MColor(0, 0, 0));
    engine.SetScene(&scene);
    scene.SetRotation(25, -35, 10);
  }
  FakeObject& Add(const std::vector<Point3f>& triangles, FakeRecord** recordOut = nullptr) {
    objects.emplace_back("FakeObject");
    records.emplace_back("FakeRecord");
    FakeObject& object = *FakeObject::From(objects.back());
    object.triangles = triangles;
    FakeRecord& record = *FakeRecord::From(records.back());
    IVParTriangle& part = record;
    part.colors[0] = MColor(255, 255, 255);
    part.colors[1] = MColor(60, 30, 0);
    part.colors[2] = MColor(255, 170, 60);
    part.colors[3] = MColor(0, 30, 70);
    part.colors[4] = MColor(90, 170, 255);
    IVParClip& clip = record;
    clip.normal[0] = 0.4f, clip.normal[1] = 0.3f, clip.normal[2] = 1.0f;
    clip.point[0] = clip.point[1] = clip.point[2] = 0;
    if (recordOut != nullptr) *recordOut = &record;
    scene.AddObject(objects.back(), records.back());
    return object;
  }
  std::vector<uint8_t> Render() {
    scene.SetWindow(-14, -14, 14, 14);
    engine.SetDC(target.dc());
    EXPECT_TRUE(engine.Render());
    std::vector<uint8_t> bytes;
    for (uint32_t pixel : target.Pixels()) {
      for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(pixel >> (8 * k)));
    }
    return bytes;
  }
  MHandle<MPalette> palette;
  MRenderEngine engine;
  MScene scene;
  Target target;
  std::vector<MObjectRef> objects, records;
};

void CompareWithGolden(Scene& scene, const std::string& name) {
  const std::vector<uint8_t> bytes = scene.Render();
  std::error_code error;
  const std::filesystem::path pictures =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "pictures";
  std::filesystem::create_directories(pictures, error);
  std::string message;
  EXPECT_TRUE(vx::platform::SaveDCAsPng(scene.target.dc()->m_hDC,
                                        (pictures / (name + ".png")).c_str(), &message))
      << message;
  const std::filesystem::path golden = std::filesystem::path(VX_TEST_DATA) / (name + ".frame");
  const char* update = std::getenv("VX_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(golden.parent_path(), error);
    std::ofstream out(golden, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return;
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << "no golden frame " << golden;
  const std::vector<uint8_t> expected((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
  ASSERT_EQ(expected.size(), bytes.size()) << name;
  size_t differing = 0;
  for (size_t i = 0; i < bytes.size(); ++i) differing += bytes[i] != expected[i];
  EXPECT_EQ(differing, 0u) << name << ": see " << (pictures / (name + ".png"));
}

// The number of pixels of the target with the colour.
int Count(Scene& scene, uint32_t colour) {
  int n = 0;
  for (uint32_t pixel : scene.target.Pixels()) n += pixel == colour;
  return n;
}

TEST(GoldenFramesTest, ACutClosedCubeInEveryTriangleRoutine) {
  for (uint32_t format : {IVEngine::kPixelIndexed, IVEngine::kPixelTrueColour}) {
    for (bool clip : {false, true}) {
      for (int32_t mode : {1, 3, 5, 7}) {
        Scene scene(format, clip ? IVParEngine::kClipPlane : 0);
        FakeRecord* record = nullptr;
        scene.Add(Cube({0, 0, 0}, 8), &record);
        static_cast<IVParTriangle&>(*record).count = mode;
        const std::string name = "cube_f" + std::to_string(format) + (clip ? "_clip" : "") +
                                 "_mode" + std::to_string(mode);
        CompareWithGolden(scene, name);
        // Edge marks show in the white of the edge colour; the cut opens the cube, and unless
        // back faces are drawn in their own ramp the inside shows one flat cap colour.
        EXPECT_EQ(Count(scene, 0xFFFFFF) > 0, (mode & 2) != 0) << name;
        if (clip && (mode & 4) == 0) {
          std::vector<uint32_t> pixels = scene.target.Pixels();
          const uint32_t centre = pixels[size_t(kHeight / 2) * kWidth + kWidth / 2];
          EXPECT_GT(Count(scene, centre), 100) << name;
        }
      }
    }
  }
}

TEST(GoldenFramesTest, ATransparentSphereOverAnOpaqueOne) {
  Scene scene(IVEngine::kPixelLayered, IVParEngine::kDepthShading);
  FakeRecord* opaque = nullptr;
  FakeRecord* glass = nullptr;
  scene.Add(Sphere({-3, -3, -4}, 7, 12, 24), &opaque);
  scene.Add(Sphere({3, 3, 4}, 6, 12, 24), &glass);
  IVParTriangle& o = *opaque;
  o.colors[1] = MColor(40, 0, 0, 0xF8);
  o.colors[2] = MColor(255, 60, 60, 0xF8);
  IVParTriangle& g = *glass;
  g.colors[1] = MColor(0, 40, 0, 0x60);
  g.colors[2] = MColor(120, 255, 120, 0x60);
  g.count = 5;  // both sides of the glass
  static_cast<IVParClip&>(*opaque).enabled = 0;
  static_cast<IVParClip&>(*glass).enabled = 0;
  CompareWithGolden(scene, "spheres_layered");
  // Where the glass covers the red sphere both show: the blend has red and green.
  int mixed = 0;
  for (uint32_t pixel : scene.target.Pixels()) {
    const uint32_t r = pixel >> 16 & 0xFF, gg = pixel >> 8 & 0xFF;
    mixed += r > 40 && gg > 40;
  }
  EXPECT_GT(mixed, 20);
}

TEST(GoldenFramesTest, PointsAndLinesOverSurfaces) {
  for (uint32_t format : {IVEngine::kPixelTrueColour, IVEngine::kPixelLayered}) {
    Scene scene(format, 0);
    FakeRecord* record = nullptr;
    FakeObject& plate = scene.Add(
        {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, -10, 0}, {10, 10, 0}, {-10, 10, 0}},
        &record);
    IVParTriangle& part = *record;
    part.colors[4] = part.colors[2] = MColor(255, 170, 60, 0xF8);
    static_cast<IVParClip&>(*record).enabled = 0;
    static_cast<IVParBasePoint&>(*record).color = MColor(0, 255, 255, 0xF8);
    static_cast<IVParBasePoint&>(*record).markerSize = 4;
    static_cast<IVParBaseLine&>(*record).color = MColor(255, 0, 255, 0xF8);
    // Lines lying on the plate, one point on it, one in front and one behind it.
    plate.segments = {{-10, 0, 0}, {10, 0, 0}, {0, -10, 0}, {0, 10, 0}, {-9, -9, 0}, {9, 9, 0}};
    plate.points = {{5, -5, 0}, {-5, 5, 3}, {5, 5, -3}};
    CompareWithGolden(scene, "points_lines_f" + std::to_string(format));
    EXPECT_GT(Count(scene, 0xFF00FF), 20);
    EXPECT_GT(Count(scene, 0x00FFFF), 4);
  }
}

}  // namespace
