// The transform chain, the placement helpers, the device mapping and the zoom fitting.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "objects/IVAxis.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"
#include "scene/tests/DibTestSupport.h"
#include "scene/tests/SceneFixtures.h"

namespace {

// An engine with a true-colour frame of w x h, a scene and a target.
struct Rig {
  Rig(int32_t w, int32_t h, uint32_t flags = 0) : target(400, 300) {
    engine.SetSettings(IVParEngine(flags, IVEngine::kPixelTrueColour, 15));
    engine.Resize(w, h);
    engine.SetDC(target.dc());
    engine.SetScene(&scene);
  }
  Point3f Map(IVEngine::Transform which, Point3f p) const {
    engine.GetViewTransform(which).Apply(p.x, p.y, p.z);
    return p;
  }
  MRenderEngine engine;
  MScene scene;
  Target target;
};

void ExpectPoint(const Point3f& p, float x, float y, float z) {
  EXPECT_FLOAT_EQ(p.x, x);
  EXPECT_FLOAT_EQ(p.y, y);
  EXPECT_FLOAT_EQ(p.z, z);
}

TEST(TransformChainTest, DeviceModeFlipsTheRowsOfTheFrame) {
  Rig rig(100, 50);
  rig.engine.BuildViewTransform(IVEngine::kModeDevice);
  ExpectPoint(rig.Map(IVEngine::kFrameToDevice, {10, 0, 3}), 10, 49, 3);
  ExpectPoint(rig.Map(IVEngine::kFrameToDevice, {10, 49, 3}), 10, 0, 3);
  EXPECT_EQ(rig.target.dc()->GetMapMode(), MM_TEXT);
}

TEST(TransformChainTest, DeviceModeScalesIntoTheDestination) {
  Rig rig(100, 50);
  rig.engine.SetViewport(100, 50, 299, 149, 1.0f);
  rig.engine.SetTransformMode(0);
  rig.engine.BuildViewTransform(IVEngine::kModeDevice);
  ExpectPoint(rig.Map(IVEngine::kFrameToDevice, {0, 0, 0}), 101, 148, 0);
  ExpectPoint(rig.Map(IVEngine::kFrameToDevice, {99, 49, 0}), 299, 50, 0);
  const float* inverse = rig.engine.GetViewTransform(IVEngine::kFrameToDevice).Inverse();
  EXPECT_FLOAT_EQ(inverse[0], 0.5f);
  EXPECT_FLOAT_EQ(inverse[4], -0.5f);
}

TEST(TransformChainTest, ASecondBuildOfTheSameModeChangesNothing) {
  Rig rig(100, 50);
  rig.engine.BuildViewTransform(IVEngine::kModeFrame);
  MTransform moved;
  moved.SetTranslation(0, 0, 0);
  moved.SetTranslationFor(0, 0, 0, 5, 6, 7);
  // Setting the placement through the helper rebuilds; setting the mode byte aside does not.
  ASSERT_TRUE(rig.engine.SetObjectTransform(moved, 0));
  EXPECT_EQ(rig.engine.GetTransformMode(), IVEngine::kModeFrame);
  const Point3f before = rig.Map(IVEngine::kObjectToDevice, {0, 0, 0});
  rig.engine.BuildViewTransform(IVEngine::kModeFrame);
  const Point3f again = rig.Map(IVEngine::kObjectToDevice, {0, 0, 0});
  EXPECT_EQ(before.x, again.x);
  EXPECT_EQ(before.y, again.y);
  // The same placement as the identity, mode byte cleared: rebuilt.
  rig.engine.SetObjectTransform(MTransform(), IVEngine::kModeDevice);
  EXPECT_EQ(rig.engine.GetTransformMode(), IVEngine::kModeDevice);
  const Point3f device = rig.Map(IVEngine::kObjectToDevice, {0, 0, 0});
  const Point3f scene = rig.Map(IVEngine::kSceneToDevice, {0, 0, 0});
  EXPECT_EQ(device.x, scene.x);
  EXPECT_EQ(device.y, scene.y);
}

TEST(TransformChainTest, FrameModeSetsAnUpwardMappingOnTheTarget) {
  Rig rig(100, 50);
  rig.engine.SetViewport(100, 50, 299, 149, 1.0f);
  rig.engine.BuildViewTransform(IVEngine::kModeFrame);
  CDC* dc = rig.target.dc();
  EXPECT_EQ(dc->GetMapMode(), MM_ANISOTROPIC);
  EXPECT_EQ(dc->GetWindowExt().cx, 100);
  EXPECT_EQ(dc->GetWindowExt().cy, 50);
  EXPECT_EQ(dc->GetViewportExt().cx, 200);
  EXPECT_EQ(dc->GetViewportExt().cy, -100);
  EXPECT_EQ(dc->GetViewportOrg().y, 149);
  // Every frame pixel's logical corner lands on the device block whose inside the device
  // transform of mode 2 maps the pixel to.
  std::vector<POINT> corners;
  for (int32_t y = 0; y < 50; y += 7) {
    for (int32_t x = 0; x < 100; x += 9) {
      corners.push_back({x, y});
      corners.push_back({x + 1, y + 1});
    }
  }
  std::vector<POINT> device = corners;
  dc->LPtoDP(device.data(), int32_t(device.size()));
  rig.engine.BuildViewTransform(IVEngine::kModeDevice);
  EXPECT_EQ(dc->GetMapMode(), MM_TEXT);
  EXPECT_EQ(dc->GetViewportOrg().x, 0);
  EXPECT_EQ(dc->GetWindowOrg().x, 0);
  for (size_t i = 0; i < corners.size(); i += 2) {
    const Point3f p =
        rig.Map(IVEngine::kFrameToDevice, {float(corners[i].x), float(corners[i].y), 0});
    const int32_t px = int32_t(std::floor(p.x)), py = int32_t(std::floor(p.y));
    EXPECT_GE(px, device[i].x);
    EXPECT_LT(px, device[i + 1].x);
    // Rows grow upwards in the frame: the block lies between the far corner and the near one.
    EXPECT_LE(py, device[i].y);
    EXPECT_GT(py, device[i + 1].y);
  }
  // Unscaled, the two mappings agree pixel for pixel.
  rig.engine.SetViewport(-1, -1, -1, -1, 1.0f);
  rig.engine.SetTransformMode(0);
  rig.engine.BuildViewTransform(IVEngine::kModeFrame);
  std::vector<POINT> plain = corners;
  dc->LPtoDP(plain.data(), int32_t(plain.size()));
  rig.engine.BuildViewTransform(IVEngine::kModeDevice);
  for (size_t i = 0; i < corners.size(); i += 2) {
    const Point3f p =
        rig.Map(IVEngine::kFrameToDevice, {float(corners[i].x), float(corners[i].y), 0});
    EXPECT_EQ(int32_t(p.x), plain[i].x);
    EXPECT_EQ(int32_t(p.y), plain[i].y);
  }
}

TEST(TransformChainTest, DeviceToObjectUndoesObjectToDevice) {
  Rig rig(120, 80);
  rig.scene.SetRotation(20, -35, 110);
  rig.scene.SetWindow(-30, -20, 50, 40);
  rig.engine.SetViewport(10, 10, 250, 200, 1.0f);
  rig.engine.SetScene(&rig.scene);
  MTransform placement;
  placement.SetRotationTranslation(5, 60, -15, 1, 2, 3);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> any(-100, 100);
  for (uint8_t mode : {IVEngine::kModeFrame, IVEngine::kModeDevice}) {
    rig.engine.SetObjectTransform(placement, mode);
    for (int i = 0; i < 200; ++i) {
      const Point3f p(any(random), any(random), any(random));
      Point3f q = rig.Map(IVEngine::kObjectToDevice, p);
      rig.engine.DeviceToObject(q.x, q.y, q.z);
      EXPECT_NEAR(q.x, p.x, 2e-3);
      EXPECT_NEAR(q.y, p.y, 2e-3);
      EXPECT_NEAR(q.z, p.z, 2e-3);
    }
  }
}

TEST(TransformChainTest, TheNormalRotationHasUnitRowsAndNoTranslation) {
  Rig rig(100, 100);
  rig.scene.SetRotation(30, 10, 0);
  rig.scene.SetWindow(0, 0, 10, 10);  // a scale of 10
  rig.engine.SetScene(&rig.scene);
  MTransform placement;
  placement.SetScaling(1, 3, 0.5f, 0, 0, 0);
  rig.engine.SetObjectTransform(placement, IVEngine::kModeDevice);
  const MTransform& n = rig.engine.GetViewTransform(IVEngine::kNormalRotation);
  for (int r = 0; r < 3; ++r) {
    const float* row = n.Matrix() + 3 * r;
    EXPECT_NEAR(std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]), 1.0, 1e-6);
    EXPECT_EQ(n.Translation()[r], 0.0f);
  }
}

TEST(TransformChainTest, PlacementHelpersUseTheSceneAxis) {
  Rig rig(100, 100);
  rig.scene.Set("RBP", 1, 1, 1, 10, 20, 30);
  MObjectRef object("FakeObject"), record("IVParTriangle");
  IVObject* fake = IVObject::From(object);
  ASSERT_TRUE(fake->CreateAxis(&IVAxisOrient::classIVAxisOrient));
  fake->GetAxisOrient()->SetOrigin(1, 2, 3);
  const auto placed = [&] {
    Point3f p = rig.Map(IVEngine::kObjectPlacement, {0, 0, 0});
    return std::vector<float>({p.x, p.y, p.z});
  };
  // Not in the scene: its own axis relative to the scene's.
  rig.engine.SetTransformForObject(*fake, IVEngine::kModeDevice);
  EXPECT_EQ(placed(), std::vector<float>({-9, -18, -27}));
  IVAxisOrient axis;
  axis.SetOrigin(100, 100, 100);
  rig.engine.SetObjectTransformFrom(axis, 0);
  EXPECT_EQ(placed(), std::vector<float>({90, 80, 70}));
  EXPECT_EQ(rig.engine.GetTransformMode(), IVEngine::kModeDevice);
  // In the scene: the entry's placement, whatever the object's axis says now.
  rig.scene.AddObject(object, record);
  fake->GetAxisOrient()->SetOrigin(0, 0, 0);
  rig.engine.SetTransformForObject(*fake, IVEngine::kModeFrame);
  EXPECT_EQ(placed(), std::vector<float>({-9, -18, -27}));
  // The scene's axis is undone before scene-to-device.
  MTransform sceneToDevice;
  rig.engine.GetSceneToDevice(sceneToDevice);
  Point3f world(10, 20, 30);
  sceneToDevice.Apply(world.x, world.y, world.z);
  const Point3f origin = rig.Map(IVEngine::kSceneToDevice, {0, 0, 0});
  EXPECT_FLOAT_EQ(world.x, origin.x);
  EXPECT_FLOAT_EQ(world.y, origin.y);
  // The view window's mapping onto the frame, then onto the device: the window's centre lands
  // on the frame's.
  MTransform viewToDevice;
  rig.scene.SetWindow(0, 0, 10, 10);
  rig.engine.GetViewToDevice(viewToDevice);
  Point3f centre(5, 5, 0);
  viewToDevice.Apply(centre.x, centre.y, centre.z);
  const Point3f frameCentre = rig.Map(IVEngine::kFrameToDevice, {49.5f, 49.5f, 0});
  EXPECT_FLOAT_EQ(centre.x, frameCentre.x);
  EXPECT_FLOAT_EQ(centre.y, frameCentre.y);
}

std::vector<float> Window(const IVViewPoint& view) {
  float x0, y0, x1, y1;
  view.GetWindow(x0, y0, x1, y1);
  return {x0, y0, x1, y1};
}

TEST(TransformChainTest, ZoomWindowsMoveInsideTheImage) {
  struct Case {
    std::vector<float> window, fitted;
  };
  for (const Case& c :
       {Case{{-10, 0, 99, 99}, {0, 0, 109, 99}}, Case{{200, 0, 299, 99}, {156, 0, 255, 99}},
        Case{{-10, -20, 300, 310}, {0, 0, 255, 255}}, Case{{10, 100, 20, 300}, {10, 55, 20, 255}},
        Case{{NAN, 0, 5, 5}, {0, 0, 255, 255}}, Case{{0, INFINITY, 5, 5}, {0, 0, 255, 255}}}) {
    Rig rig(256, 256);  // keep-aspect off: no letterbox
    IVViewPoint view;
    view.SetWindow(c.window[0], c.window[1], c.window[2], c.window[3]);
    rig.engine.FitZoomRect(view, 256, 256, 1.0f);
    EXPECT_EQ(Window(view), c.fitted) << c.window[0] << " " << c.window[1];
    int32_t l, t, r, b;
    rig.engine.GetFrameRect(l, t, r, b);
    EXPECT_EQ(std::vector<float>({float(l), float(t), float(r), float(b)}), c.fitted);
  }
}

TEST(TransformChainTest, ZoomFittingFillsTheLetterboxInsideTheImage) {
  Rig rig(256, 256, IVParEngine::kKeepAspect);
  rig.engine.SetViewport(0, 0, 199, 99, 1.0f);
  IVViewPoint view;
  // A 50 x 50 window shown 100 device pixels wide in a 200 x 100 rectangle leaves 99 device
  // columns, 49 frame columns: 24 more on either side.
  view.SetWindow(100, 100, 149, 149);
  rig.engine.FitZoomRect(view, 256, 256, 1.0f);
  EXPECT_EQ(Window(view), std::vector<float>({76, 100, 173, 149}));
  // At the right border the widened window is shifted back inside.
  view.SetWindow(200, 100, 249, 149);
  rig.engine.FitZoomRect(view, 256, 256, 1.0f);
  EXPECT_EQ(Window(view), std::vector<float>({158, 100, 255, 149}));
  // A letterbox that saturates (pixels a millionth as high as wide) cannot overflow the rows.
  view.SetWindow(0, 100, 255, 149);
  rig.engine.FitZoomRect(view, 256, 256, 1e-6f);
  for (float v : Window(view)) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 255.0f);
  }
}

}  // namespace
