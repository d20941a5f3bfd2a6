// The navigation modes of the views on a real render engine and scene: the zoom rectangle and
// step, the move drag, the trackball and spin of the rotation and the measurement; and the mode
// manager's routing to objects and modes, with its records checked against a rebuilt scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "app/MMouseModeGeneric.h"
#include "app/MMouseModeManager.h"
#include "app/MMouseModeMeasure.h"
#include "app/MMouseModeMove.h"
#include "app/MMouseModeObjectMove.h"
#include "app/MMouseModeObjectRotate.h"
#include "app/MMouseModeRotate.h"
#include "app/MMouseModeZoom.h"
#include "app/tests/ModePane.h"
#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "objects/IVBasePoint.h"
#include "objects/IVObjectMouse.h"
#include "objects/MUpdateObjectManipulate.h"
#include "objects/MUpdateObjectManipulateInit.h"
#include "objects/MUpdateInfo.h"
#include "objects/tests/RecordingEngine.h"
#include "objects/tests/RecordingHints.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"
#include "scene/tests/DibTestSupport.h"
#include "scene/tests/SceneFixtures.h"

namespace {

constexpr float kBackground = -FLT_MAX;
constexpr uint32_t kLeft = 1;  // MK_LBUTTON

using Pane = ModePane;

std::vector<float> Window(const IVViewPoint& view) {
  float w[4];
  view.GetWindow(w[0], w[1], w[2], w[3]);
  return {w[0], w[1], w[2], w[3]};
}

TEST(MouseModeArithmeticTest, ZoomRectangleOrStep) {
  MTransform identity;
  const struct {
    int32_t l, t, r, b;
    std::vector<float> expected;
  } cases[] = {
      {10, 20, 15, 25, {10, 20, 15, 25}},     // 5 × 5: the rectangle
      {10, 20, 14, 80, {63.5f, 63.5f, 447.5f, 447.5f}},  // 4 wide: a step
      {10, 20, 90, 24, {63.5f, 63.5f, 447.5f, 447.5f}},  // 4 high: a step
      {7, 7, 7, 7, {63.5f, 63.5f, 447.5f, 447.5f}},      // a click
  };
  for (const auto& c : cases) {
    float window[4] = {0, 0, 511, 511};
    MMouseModeZoom::ZoomedWindow(identity, c.l, c.t, c.r, c.b, window);
    EXPECT_EQ(std::vector<float>(window, window + 4), c.expected) << c.l << " " << c.r;
  }
  // Each axis through the inverse on its own: x = 2·v + 10, y = −v + 300.
  MTransform scaled;
  const float m[9] = {2, 0, 0, 0, -1, 0, 0, 0, 1}, inverse[9] = {0.5f, 0, 0, 0, -1, 0, 0, 0, 1};
  scaled.SetMatrixPair(m, inverse);
  scaled.SetTranslationFor(0, 0, 0, 10, 300, 0);
  float vx, vy;
  MMouseModeMove::DeviceToView(scaled, 30, 250, vx, vy);
  EXPECT_FLOAT_EQ(vx, 10);
  EXPECT_FLOAT_EQ(vy, 50);
  float window[4] = {0, 0, 511, 511};
  MMouseModeZoom::ZoomedWindow(scaled, 30, 250, 50, 290, window);
  EXPECT_EQ(std::vector<float>(window, window + 4), (std::vector<float>{10, 10, 20, 50}));
}

TEST(MouseModeArithmeticTest, TrackballRadiusAndPolarAngle) {
  int32_t cx, cy;
  MMouseModeRotate::Centre(0, 0, 399, 299, cx, cy);
  EXPECT_EQ(cx, 200);
  EXPECT_EQ(cy, 150);
  const float r = MMouseModeRotate::Radius(cx, cy);
  EXPECT_EQ(r, 100.0f);
  const struct {
    int32_t dx, dy;
    MMouseModeRotate::Kind kind;
  } kinds[] = {{100, 0, MMouseModeRotate::kTrackball}, {101, 0, MMouseModeRotate::kSpin},
               {0, -100, MMouseModeRotate::kTrackball}, {60, 80, MMouseModeRotate::kTrackball},
               {61, 80, MMouseModeRotate::kSpin},       {0, 0, MMouseModeRotate::kTrackball}};
  for (const auto& k : kinds)
    EXPECT_EQ(MMouseModeRotate::KindAt(k.dx, k.dy, r), k.kind) << k.dx << " " << k.dy;
  const double pi = 3.14159265359;
  const struct {
    int32_t dx, dy;
    double angle;
  } angles[] = {{5, 0, 0},          {-5, 0, pi},          {0, 0, pi},
                {0, 7, pi / 2},     {0, -7, 1.5 * pi},    {3, 3, pi / 4},
                {3, -3, 1.75 * pi}, {-3, -3, 1.25 * pi}};
  for (const auto& a : angles)
    EXPECT_NEAR(MMouseModeRotate::PolarAngle(a.dx, a.dy), a.angle, 1e-9) << a.dx << " " << a.dy;
  EXPECT_EQ(MMouseModeRotate::Radius(0, 7), 0.0f);
}

TEST(MouseModeArithmeticTest, LengthText) {
  EXPECT_EQ(MMouseModeMeasure::FormatLength(std::hypot(3.0f, 4.0f)), "  5.00 mm");
  EXPECT_EQ(MMouseModeMeasure::FormatLength(1234.567f), "1234.57 mm");
  EXPECT_EQ(MMouseModeMeasure::FormatLength(0.004f), "  0.00 mm");
}

TEST(MouseModesTest, ZoomDrawsItsRubberBandAndZoomsToItOnRelease) {
  Pane pane(64, 48);
  MMouseModeZoom zoom(1, 0, 7);
  const std::vector<uint32_t> before = pane.Pixels();
  ASSERT_TRUE(zoom.LButtonDown(pane.engine, kLeft, 10, 8, kBackground));
  zoom.LButtonDrag(pane.engine, kLeft, 30, 20, kBackground);
  const std::vector<uint32_t> first = pane.Pixels();
  EXPECT_NE(first, before);
  // The band's corner is drawn inverted (not the fill), the inside is not touched.
  EXPECT_NE(pane.target.At(10, 8), before[8 * 64 + 10]);
  EXPECT_EQ(pane.target.At(20, 14), before[14 * 64 + 20]);
  // Another corner and back: the first band again, byte for byte.
  zoom.LButtonDrag(pane.engine, kLeft, 40, 30, kBackground);
  EXPECT_NE(pane.Pixels(), first);
  zoom.LButtonDrag(pane.engine, kLeft, 30, 20, kBackground);
  EXPECT_EQ(pane.Pixels(), first);
  // Released with the corners reversed: the normalised rectangle becomes the window, in view
  // coordinates (pixel centres, y upwards: rows 2..8 of 48 are y 44.5 down to 38.5).
  zoom.LButtonUp(pane.engine, 0, 4, 2, kBackground);
  EXPECT_EQ(Window(pane.scene), (std::vector<float>{3.5f, 38.5f, 9.5f, 44.5f}));
  // A click steps about the middle of that window.
  ASSERT_TRUE(zoom.LButtonDown(pane.engine, kLeft, 30, 30, kBackground));
  zoom.LButtonUp(pane.engine, 0, 31, 33, kBackground);
  EXPECT_EQ(Window(pane.scene), (std::vector<float>{3.875f, 38.875f, 9.125f, 44.125f}));
  // A cancelled drag zooms nothing.
  ASSERT_TRUE(zoom.LButtonDown(pane.engine, kLeft, 0, 0, kBackground));
  zoom.CancelDrag();
  zoom.LButtonUp(pane.engine, 0, 40, 40, kBackground);
  EXPECT_EQ(Window(pane.scene), (std::vector<float>{3.875f, 38.875f, 9.125f, 44.125f}));
}

TEST(MouseModesTest, TheGrabbedPointFollowsTheCursorAndADragBackRestoresTheWindow) {
  Pane pane(64, 48);
  pane.scene.SetWindow(100, 200, 163, 247);
  pane.engine.SetObject(pane.scene);
  MMouseModeMove move(13, 0, 0);
  const std::vector<float> before = Window(pane.scene);
  MTransform toDevice;
  pane.engine.GetViewToDevice(toDevice);
  float gx, gy;
  MMouseModeMove::DeviceToView(toDevice, 20, 10, gx, gy);
  ASSERT_TRUE(move.LButtonDown(pane.engine, kLeft, 20, 10, kBackground));
  move.LButtonDrag(pane.engine, kLeft, 27, 4, kBackground);
  pane.engine.GetViewToDevice(toDevice);
  float fx, fy;
  MMouseModeMove::DeviceToView(toDevice, 27, 4, fx, fy);
  EXPECT_FLOAT_EQ(fx, gx);
  EXPECT_FLOAT_EQ(fy, gy);
  const std::vector<float> moved = Window(pane.scene);
  EXPECT_FLOAT_EQ(moved[2] - moved[0], before[2] - before[0]);
  EXPECT_NE(moved, before);
  move.LButtonDrag(pane.engine, kLeft, 20, 10, kBackground);
  EXPECT_EQ(Window(pane.scene), before);
}

TEST(MouseModesTest, TrackballAndSpinTurnTheViewPoint) {
  hint_testing::RecordingDocument document;
  const int view = 0;
  Pane pane(400, 300);
  pane.engine.SetSource(&view, &document);
  pane.scene.SetCentre(10, 20, 30);
  MMouseModeRotate rotate(17, 0, 0);
  float a[3];
  // A horizontal trackball drag of 100 pixels with r = 100 turns 90° about y.
  ASSERT_TRUE(rotate.LButtonDown(pane.engine, kLeft, 200, 150, kBackground));
  for (int32_t x = 210; x <= 300; x += 10) rotate.LButtonDrag(pane.engine, kLeft, x, 150, 0);
  pane.scene.GetRotation(a[0], a[1], a[2]);
  EXPECT_NEAR(std::remainder(a[0], 360.0f), 0, 1e-3);
  EXPECT_NEAR(std::remainder(a[1], 360.0f), 90, 1e-3);
  EXPECT_NEAR(std::remainder(a[2], 360.0f), 0, 1e-3);
  // Every step announced the view point to its view (code 23) with the view point's values.
  const std::vector<hint_testing::Recorded> steps = document.OfCode(MUpdateInfo::kCreationFeedback);
  ASSERT_EQ(steps.size(), 10u);
  EXPECT_EQ(steps.back().sender, &view);
  float centre[3];
  pane.scene.GetCentre(centre[0], centre[1], centre[2]);
  EXPECT_EQ(centre[0], 10);
  // Spin: one full turn of the cursor about the centre, through the wrap of the polar angle,
  // brings the orientation back.
  pane.scene.SetRotation(0, 0, 0);
  ASSERT_TRUE(rotate.LButtonDown(pane.engine, kLeft, 200 + 140, 150 + 10, kBackground));
  const double pi = 3.14159265359;
  for (int k = 1; k <= 36; ++k) {
    const double t = std::atan2(10.0, 140.0) + 2 * pi * k / 36;
    rotate.LButtonDrag(pane.engine, kLeft, 200 + int32_t(std::lround(141 * std::cos(t))),
                       150 + int32_t(std::lround(141 * std::sin(t))), 0);
    if (k == 9) {
      pane.scene.GetRotation(a[0], a[1], a[2]);
      EXPECT_NEAR(std::fabs(a[2]), 90, 1.0);  // a quarter turn about z
    }
  }
  pane.scene.GetRotation(a[0], a[1], a[2]);
  for (float v : a) EXPECT_NEAR(std::remainder(v, 360.0f), 0, 0.05f);
}

TEST(MouseModesTest, APaneWithoutRadiusTakesNoRotationStep) {
  hint_testing::RecordingDocument document;
  Pane pane(2, 2);
  pane.engine.SetSource(nullptr, &document);
  pane.scene.SetRotation(5, 6, 7);
  MMouseModeRotate rotate(17, 0, 0);
  ASSERT_TRUE(rotate.LButtonDown(pane.engine, kLeft, 0, 0, kBackground));
  rotate.LButtonDrag(pane.engine, kLeft, 1, 1, kBackground);
  float a[3];
  pane.scene.GetRotation(a[0], a[1], a[2]);
  EXPECT_EQ(std::vector<float>(a, a + 3), (std::vector<float>{5, 6, 7}));
  EXPECT_TRUE(document.hints.empty());
}

// The texts and states of the measure mode's tip.
class RecordingTip : public MMouseModeMeasure::Tip {
 public:
  explicit RecordingTip(std::vector<std::string>& log) : log_(log) {}
  bool Exists() const override { return exists_; }
  void Create() override { exists_ = true, log_.push_back("create"); }
  void Destroy() override { exists_ = false, log_.push_back("destroy"); }
  void Show(bool show) override { log_.push_back(show ? "show" : "hide"); }
  void ShowAt(int32_t x, int32_t y, const char* text) override {
    log_.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
  }

 private:
  std::vector<std::string>& log_;
  bool exists_ = false;
};

TEST(MouseModesTest, MeasureShowsTheLengthBetweenTheSurfacePoints) {
  // The scene-to-device transform of the engine is the identity: device points are scene
  // points; the scene's axis scales x by 0.5.
  RecordingEngine engine;
  MScene scene;
  scene.SetScale(0.5f, 1, 1);
  engine.scene = &scene;
  std::vector<std::string> log;
  MMouseModeMeasure measure(18, 0, 0, std::make_unique<RecordingTip>(log));
  // Over the background nothing starts.
  EXPECT_FALSE(measure.LButtonDown(engine, kLeft, 10, 10, kBackground));
  EXPECT_FALSE(measure.IsMeasuring());
  ASSERT_TRUE(measure.LButtonDown(engine, kLeft, 10, 10, 2));
  EXPECT_EQ(std::vector<float>(measure.GetStart(), measure.GetStart() + 3),
            (std::vector<float>{5, 10, 2}));
  EXPECT_EQ(measure.GetEnd()[0], kBackground);
  measure.LButtonDrag(engine, kLeft, 16, 14, 2);  // 3 mm in x, 4 in y
  measure.LButtonDrag(engine, kLeft, 16, 14, 2);  // the same point again: skipped
  measure.LButtonDrag(engine, kLeft, 30, 40, kBackground);
  EXPECT_EQ(log, (std::vector<std::string>{"create", "13,12   5.00 mm", "20,25 XXX"}));
  // Over the background the end point stays.
  EXPECT_EQ(std::vector<float>(measure.GetEnd(), measure.GetEnd() + 3),
            (std::vector<float>{8, 14, 2}));
  // While it runs the tip stays at paints; after the release the next paint closes it.
  EXPECT_FALSE(measure.CloseTip());
  measure.LButtonUp(engine, 0, 30, 40, kBackground);
  EXPECT_FALSE(measure.IsMeasuring());
  // The next press repaints the frame over the last line and makes a new tip.
  engine.calls.clear();
  log.clear();
  ASSERT_TRUE(measure.LButtonDown(engine, kLeft, 2, 2, 0));
  EXPECT_EQ(engine.calls, (std::vector<std::string>{"Invalidate", "Render"}));
  EXPECT_EQ(log, (std::vector<std::string>{"destroy", "create"}));
  measure.LButtonUp(engine, 0, 2, 2, 0);
  EXPECT_TRUE(measure.CloseTip());
  EXPECT_FALSE(measure.CloseTip());
  // A lost capture ends the measurement.
  ASSERT_TRUE(measure.LButtonDown(engine, kLeft, 1, 1, 0));
  measure.CancelDrag();
  EXPECT_FALSE(measure.IsMeasuring());
}

// --- The manager ----------------------------------------------------------------------------

// An object that takes the mouse between two columns and records what it gets.
class MouseObject : public IVObjectMouse {
 public:
  static MDynClass classMouseObject;
  static MDynBase* Create() { return new MouseObject; }
  MouseObject() : IVObject(kPass3D) {}

  int32_t from = 0, to = -1;
  uint32_t part = 5;
  std::vector<std::string>* log = nullptr;

  bool ApplyTransform(const MTransform&) override { return true; }
  uint32_t HitTest(IVPar*, IVEngine&, float x, float, float, uint32_t) override {
    return x >= float(from) && x <= float(to) ? part : 0;
  }
  bool LButtonDown(IVPar*, IVEngine&, uint32_t, float, float, float, uint32_t p) override {
    Note("down " + std::to_string(p));
    return true;
  }
  void LButtonUp(IVPar*, IVEngine&, uint32_t, float, float, float, uint32_t) override {
    Note("up");
  }
  void LButtonDblClk(IVPar*, IVEngine&, uint32_t, float, float, float, uint32_t) override {
    Note("double");
  }
  void LDragMove(IVPar*, IVEngine&, uint32_t, float, float, float, uint32_t) override {
    Note("drag");
  }
  const MDynClass* GetDynClass() const override { return &classMouseObject; }
  void* Cast(const MDynClass* d) override {
    return d == &classMouseObject ? static_cast<MouseObject*>(this) : IVObjectMouse::Cast(d);
  }

 private:
  void Note(const std::string& what) {
    if (log != nullptr) log->push_back(std::to_string(from) + " " + what);
  }
};
MDynClass MouseObject::classMouseObject =
    MDynClass::Register("MouseObject", &MouseObject::Create, "IVObjectMouse");

// A mode that records what it gets.
class RecordingMode : public MMouseMode {
 public:
  RecordingMode(uint32_t id, uint8_t objectsFirst, uint32_t extra, std::vector<std::string>& log)
      : MMouseMode(id, objectsFirst, extra), log_(log) {}
  bool take = true;
  bool LButtonDown(IVEngine&, uint32_t, int32_t x, int32_t, float) override {
    return Note("down " + std::to_string(x)), take;
  }
  void LButtonUp(IVEngine&, uint32_t, int32_t, int32_t, float) override { Note("up"); }
  void LButtonDblClk(IVEngine&, uint32_t, int32_t, int32_t, float) override { Note("double"); }
  void MouseMove(IVEngine&, uint32_t, int32_t, int32_t, float) override { Note("move"); }
  void LButtonDrag(IVEngine&, uint32_t, int32_t, int32_t, float depth) override {
    Note(depth == kBackground ? "drag background" : "drag");
  }
  void CancelDrag() override { Note("cancel"); }

 private:
  void Note(const std::string& what) { log_.push_back("mode " + what); }
  std::vector<std::string>& log_;
};

struct Routing : ::testing::Test {
  Routing() : pane(64, 48), mode(0, 1, 0, log), other(20, 0, 0, log) {
    for (int k = 0; k < 2; ++k) {
      MObjectRef object("MouseObject"), record("IVParBasePoint");
      auto* mouse = static_cast<MouseObject*>(object.GetObject()->Cast(&MouseObject::classMouseObject));
      mouse->from = k * 20, mouse->to = k * 20 + 9, mouse->log = &log;
      objects.push_back(object);
      records.push_back(record);
    }
    Rebuild({0, 1});
    manager.AddPane(&pane.engine);
    manager.AddMode(&mode);
    manager.AddMode(&other);
  }
  // The scene again with the objects in the given order.
  void Rebuild(std::vector<int> order) {
    pane.scene.RemoveAll();
    for (int k : order) pane.scene.AddObject(objects[size_t(k)], records[size_t(k)]);
  }
  std::vector<std::string> Take() { return std::exchange(log, {}); }

  std::vector<std::string> log;
  Pane pane;
  RecordingMode mode, other;
  std::vector<MObjectRef> objects, records;
  MMouseModeManager manager;
};

TEST_F(Routing, ObjectsTakeTheirPressesAndTheModeTheRest) {
  manager.OnLButtonDown(kLeft, 25, 5);
  EXPECT_EQ(manager.GetRecord().index, 1u);
  manager.OnMouseMove(kLeft, 26, 5);
  manager.OnLButtonUp(0, 26, 5);
  manager.OnLButtonDblClk(kLeft, 26, 5);
  EXPECT_EQ(Take(), (std::vector<std::string>{"20 down 5", "20 drag", "20 up", "20 double"}));
  // Beside the objects: the mode; a move without the button ends the drag without a release.
  manager.OnLButtonDown(kLeft, 15, 5);
  EXPECT_TRUE(manager.IsLeftCaptured());
  manager.OnMouseMove(kLeft, -100000, 5);  // far outside: the background depth
  manager.OnMouseMove(0, 16, 5);
  manager.OnLButtonUp(0, 16, 5);
  EXPECT_FALSE(manager.IsDragging());
  EXPECT_EQ(Take(), (std::vector<std::string>{"mode down 15", "mode drag background",
                                              "mode cancel", "mode move"}));
  EXPECT_EQ(manager.DepthAt(-100000, 5), kBackground);
  // A press the mode declines captures nothing; the release is not routed.
  mode.take = false;
  manager.OnLButtonDown(kLeft, 15, 5);
  manager.OnLButtonUp(0, 15, 5);
  EXPECT_EQ(Take(), (std::vector<std::string>{"mode down 15"}));
  // In a mode without objects first the objects are never asked.
  manager.SetActiveMode(20);
  other.take = false;
  manager.OnLButtonDown(kLeft, 5, 5);
  EXPECT_EQ(Take(), (std::vector<std::string>{"mode down 5"}));
}

TEST_F(Routing, RecordsThatTheRebuiltSceneNoLongerHoldsAreCleared) {
  const struct {
    const char* name;
    std::vector<int> order;
    bool kept;
  } cases[] = {
      {"the same scene", {0, 1}, true},
      {"another object at the index", {1, 0}, false},
      {"the index beyond the count", {0}, false},
      {"an empty scene", {}, false},
  };
  for (const auto& c : cases) {
    Rebuild({0, 1});
    Take();
    // The press records object 1; the release goes to it only when its entry still holds it.
    manager.OnLButtonDown(kLeft, 25, 5);
    Rebuild(c.order);
    manager.OnMouseMove(kLeft, 26, 5);
    manager.OnLButtonUp(0, 26, 5);
    const std::vector<std::string> pressed =
        c.kept ? std::vector<std::string>{"20 down 5", "20 drag", "20 up"}
               : std::vector<std::string>{"20 down 5", "mode drag", "mode up"};
    EXPECT_EQ(Take(), pressed) << c.name;
    // The double click after a press and release on the object, then the scene rebuilt.
    Rebuild({0, 1});
    manager.OnLButtonDown(kLeft, 25, 5);
    manager.OnLButtonUp(0, 25, 5);
    Take();
    Rebuild(c.order);
    manager.OnLButtonDblClk(kLeft, 25, 5);
    EXPECT_EQ(Take(), c.kept ? std::vector<std::string>{"20 double"}
                             : std::vector<std::string>{"mode double"})
        << c.name;
    // A popup target the scene no longer holds gets no command.
    Rebuild({0, 1});
    manager.SetPopupTarget(manager.HitAt(25, 5));
    Rebuild(c.order);
    EXPECT_EQ(manager.GetPopupTarget().object != nullptr, c.kept) << c.name;
  }
}

TEST_F(Routing, ResetAndNoPanes) {
  manager.OnLButtonDown(kLeft, 25, 5);
  manager.OnLButtonUp(0, 25, 5);
  manager.OnLButtonDown(kLeft, 5, 5);
  ASSERT_NE(manager.GetRecord().object, nullptr);
  manager.Reset();
  EXPECT_EQ(manager.GetRecord().object, nullptr);
  EXPECT_EQ(manager.GetReleased().object, nullptr);
  EXPECT_FALSE(manager.IsDragging());
  Take();
  // Without panes every event is ignored; with fewer than two modes nothing is sent.
  hint_testing::RecordingMainWindow main;
  EXPECT_FALSE(manager.FindPane(0, 0));
  manager.AddMode(&mode);
  manager.OnLButtonDown(kLeft, 5, 5);
  manager.OnMouseMove(kLeft, 6, 5);
  manager.OnLButtonDblClk(kLeft, 5, 5);
  EXPECT_FALSE(manager.SetCursorAt(5, 5));
  EXPECT_FALSE(manager.ActivatePrevious(1));
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(main.hints.empty());
}

// --- Object manipulation --------------------------------------------------------------------------

TEST(MouseModeArithmeticTest, ObjectRotationDiscAndPivot) {
  // A 600 × 400 pane: centre (300, 200), disc radius 133.33, 0.675 degrees per pixel.
  int32_t cx, cy;
  MMouseModeRotate::Centre(0, 0, 599, 399, cx, cy);
  EXPECT_EQ(cx, 300);
  EXPECT_EQ(cy, 200);
  const float radius = MMouseModeRotate::Radius(cx, cy);
  EXPECT_NEAR(radius, 133.333f, 1e-3);
  EXPECT_NEAR(MMouseModeObjectRotate::DegreesPerPixel(radius), 0.675, 1e-6);
  EXPECT_EQ(MMouseModeObjectRotate::DegreesPerPixel(0.0f), 0.0);
  using State = MMouseModeObjectRotate::State;
  const struct {
    int32_t x, y;
    float px, py;
    State state;
  } cases[] = {
      {450, 200, 0, 0, State::kRoll},    {400, 200, 0, 0, State::kFree},
      {433, 200, 0, 0, State::kFree},    {434, 200, 0, 0, State::kRoll},
      {103, 103, 100, 100, State::kPivot}, {104, 103, 100, 100, State::kRoll},
      {97, 97, 100, 100, State::kPivot},  {450, 197, 450.5f, 200, State::kPivot},
  };
  for (const auto& k : cases)
    EXPECT_EQ(MMouseModeObjectRotate::Classify(k.x, k.y, k.px, k.py, cx, cy, radius), k.state)
        << k.x << " " << k.y;
}

// A document of one pane that records the step hints and lets the pane's scene take them, as a
// view does.
class ManipulationDocument : public MHintDocument {
 public:
  explicit ManipulationDocument(MScene& scene) : scene_(scene) {}
  void SendUpdate(MUpdateBase& hint) override {
    if (MUpdateObjectManipulate* step = MUpdateObjectManipulate::From(&hint)) {
      finals.push_back(step->finalStep);
      scene_.StepManipulation(*step);
    }
  }
  std::vector<int> finals;

 private:
  MScene& scene_;
};

// A pane looking at an object from an oblique direction with a zoom, the object manipulated
// with the start hint's record and marker.
struct ManipulatedPane : Pane {
  ManipulatedPane(int32_t w, int32_t h, uint32_t kind) : Pane(w, h), document(scene) {
    engine.SetSource(this, &document);
    FakeObject* fake = FakeObject::From(object);
    fake->points = {Point3f(10, 0, 0), Point3f(0, 20, 5), Point3f(-4, 3, 30)};
    fake->box[0] = -4, fake->box[1] = 10, fake->box[2] = 0, fake->box[3] = 20;
    fake->box[4] = 0, fake->box[5] = 30;
    scene.AddObject(object, MObjectRef("IVParTriangle"));
    scene.SetRotation(30, -20, 10);
    scene.SetCentre(3, 10, 15);
    scene.SetWindow(-40, -30, 50, 40);
    engine.SetObject(scene);
    start.kind = kind;
    start.objects = {object};
    start.ComputePivot();
    scene.AddManipulated(start);
  }
  template <class Mode>
  void Give(Mode& mode) {
    mode.TakeManipulation(start.manipulation, start.feedbackObject);
  }
  // The device images of the object's points through the scene entry, and of the pivot.
  std::vector<Point3f> Images() {
    std::vector<Point3f> images;
    for (Point3f p : FakeObject::From(object)->points) {
      scene.GetElement(0).Apply(p.x, p.y, p.z);
      engine.GetViewTransform(IVEngine::kSceneToDevice).Apply(p.x, p.y, p.z);
      images.push_back(p);
    }
    return images;
  }
  Point3f PivotImage() {
    Point3f p = start.GetMarker()->point;
    MTransform worldToDevice;
    engine.GetSceneToDevice(worldToDevice);
    worldToDevice.Apply(p.x, p.y, p.z);
    return p;
  }
  bool SharedIsIdentity() const {
    const float* m = start.manipulation.GetPtr()->transform.Matrix();
    const float* t = start.manipulation.GetPtr()->transform.Translation();
    for (int i = 0; i < 9; ++i)
      if (std::fabs(m[i] - (i % 4 == 0 ? 1.0f : 0.0f)) > 1e-6f) return false;
    return t[0] == 0 && t[1] == 0 && t[2] == 0;
  }
  ManipulationDocument document;
  MObjectRef object{"FakeObject"};
  MUpdateObjectManipulateInit start;
};

void ExpectShifted(const std::vector<Point3f>& before, const std::vector<Point3f>& after, float dx,
                   float dy) {
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(after[i].x - before[i].x, dx, 1e-3) << i;
    EXPECT_NEAR(after[i].y - before[i].y, dy, 1e-3) << i;
  }
}

TEST(MouseModesTest, ObjectModesDeclineBeforeAStartHint) {
  Pane pane(600, 400);
  hint_testing::RecordingDocument document;
  pane.engine.SetSource(nullptr, &document);
  MMouseModeObjectRotate rotate(29, 0, 0);
  MMouseModeObjectMove move(30, 0, 0);
  for (MMouseModeObjectManipulate* mode : {static_cast<MMouseModeObjectManipulate*>(&rotate),
                                           static_cast<MMouseModeObjectManipulate*>(&move)}) {
    EXPECT_FALSE(mode->SetCursor(pane.engine, 400, 200, kBackground));
    EXPECT_FALSE(mode->LButtonDown(pane.engine, kLeft, 400, 200, kBackground));
    mode->LButtonDrag(pane.engine, kLeft, 410, 200, kBackground);
    mode->LButtonUp(pane.engine, 0, 410, 200, kBackground);
    mode->CancelDrag();
  }
  EXPECT_TRUE(document.hints.empty());
}

TEST(MouseModesTest, AnObjectMoveDragMovesTheImagesByExactlyTheDrag) {
  ManipulatedPane pane(600, 400, MUpdateObjectManipulateInit::kMove);
  MMouseModeObjectMove move(30, 0, 0);
  pane.Give(move);
  EXPECT_TRUE(move.SetCursor(pane.engine, 10, 10, kBackground));
  // A press and release without a move sends nothing.
  ASSERT_TRUE(move.LButtonDown(pane.engine, kLeft, 200, 100, kBackground));
  move.LButtonUp(pane.engine, 0, 200, 100, kBackground);
  EXPECT_TRUE(pane.document.finals.empty());

  const std::vector<Point3f> before = pane.Images();
  const Point3f pivot = pane.PivotImage();
  ASSERT_TRUE(move.LButtonDown(pane.engine, kLeft, 200, 100, kBackground));
  move.LButtonDrag(pane.engine, kLeft, 203, 99, kBackground);
  move.LButtonDrag(pane.engine, kLeft, 205, 97, kBackground);
  ExpectShifted(before, pane.Images(), 5, -3);
  move.LButtonUp(pane.engine, 0, 205, 97, kBackground);
  EXPECT_EQ(pane.document.finals, (std::vector<int>{0, 0, 1}));
  // Committed: the geometry holds the move, the record is the identity again.
  EXPECT_TRUE(pane.SharedIsIdentity());
  ExpectShifted(before, pane.Images(), 5, -3);
  ExpectShifted({pivot}, {pane.PivotImage()}, 5, -3);
  // A second drag starts from the identity.
  ASSERT_TRUE(move.LButtonDown(pane.engine, kLeft, 0, 0, kBackground));
  move.LButtonDrag(pane.engine, kLeft, -2, 4, kBackground);
  move.LButtonUp(pane.engine, 0, -2, 4, kBackground);
  ExpectShifted(before, pane.Images(), 3, 1);
}

TEST(MouseModesTest, ALostCaptureCancelsTheObjectDrag) {
  ManipulatedPane pane(600, 400, MUpdateObjectManipulateInit::kMove);
  MMouseModeObjectMove move(30, 0, 0);
  pane.Give(move);
  const std::vector<Point3f> points = FakeObject::From(pane.object)->points;
  const std::vector<Point3f> before = pane.Images();
  const Point3f pivot = pane.start.GetMarker()->point;
  ASSERT_TRUE(move.LButtonDown(pane.engine, kLeft, 200, 100, kBackground));
  move.LButtonDrag(pane.engine, kLeft, 230, 140, kBackground);
  move.CancelDrag();
  move.LButtonUp(pane.engine, 0, 230, 140, kBackground);
  EXPECT_EQ(pane.document.finals, (std::vector<int>{0, 0}));
  EXPECT_TRUE(pane.SharedIsIdentity());
  ExpectShifted(before, pane.Images(), 0, 0);
  EXPECT_EQ(pane.start.GetMarker()->point.x, pivot.x);
  EXPECT_EQ(FakeObject::From(pane.object)->points[2].z, points[2].z);
}

// The angle and the world axis of the rotation part of a transform.
void RotationOf(const MTransform& t, double& degrees, Point3f& axis) {
  const float* m = t.Matrix();
  const double trace = double(m[0]) + m[4] + m[8];
  degrees = std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) * 180 / 3.14159265359;
  Point3f a(m[7] - m[5], m[2] - m[6], m[3] - m[1]);
  a.Normalize();
  axis = a;
}

TEST(MouseModesTest, AnObjectRotationTurnsAboutTheScreenAxesThroughThePivot) {
  const struct {
    const char* name;
    int32_t x0, y0, x1, y1;
    double degrees;
    int viewRow;  // the device axis of the turn
  } cases[] = {
      {"10 px right in the disc", 350, 200, 360, 200, 6.75, 1},
      {"10 px down in the disc", 350, 200, 350, 210, 6.75, 0},
      {"from right of the centre to below it in the ring", 450, 200, 300, 350, 90, 2},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    ManipulatedPane pane(600, 400, MUpdateObjectManipulateInit::kRotate);
    MMouseModeObjectRotate rotate(29, 0, 0);
    pane.Give(rotate);
    const Point3f pivot = pane.PivotImage();
    const std::vector<Point3f> before = pane.Images();
    ASSERT_TRUE(rotate.SetCursor(pane.engine, k.x0, k.y0, kBackground));
    ASSERT_TRUE(rotate.LButtonDown(pane.engine, kLeft, k.x0, k.y0, kBackground));
    rotate.LButtonDrag(pane.engine, kLeft, k.x1, k.y1, kBackground);
    double degrees;
    Point3f axis;
    RotationOf(pane.start.manipulation.GetPtr()->transform, degrees, axis);
    EXPECT_NEAR(degrees, k.degrees, 1e-3);
    MTransform worldToDevice;
    pane.engine.GetSceneToDevice(worldToDevice);
    const MTransform view(worldToDevice, MTransformMode::Orthonormalised);
    const float* row = view.Matrix() + 3 * k.viewRow;
    EXPECT_NEAR(std::fabs(axis.x * row[0] + axis.y * row[1] + axis.z * row[2]), 1.0, 1e-4);
    rotate.LButtonUp(pane.engine, 0, k.x1, k.y1, kBackground);
    EXPECT_EQ(pane.document.finals, (std::vector<int>{0, 1}));
    EXPECT_TRUE(pane.SharedIsIdentity());
    // The committed objects keep the pivot's image in place; the points moved.
    ExpectShifted({pivot}, {pane.PivotImage()}, 0, 0);
    const std::vector<Point3f> after = pane.Images();
    EXPECT_GT(std::fabs(after[0].x - before[0].x) + std::fabs(after[0].y - before[0].y), 0.5f);
  }
}

TEST(MouseModesTest, APressAtThePivotDragsOnlyThePivot) {
  ManipulatedPane pane(600, 400, MUpdateObjectManipulateInit::kRotate);
  MMouseModeObjectRotate rotate(29, 0, 0);
  pane.Give(rotate);
  const Point3f pivot = pane.PivotImage();
  const std::vector<Point3f> before = pane.Images();
  const int32_t x = int32_t(pivot.x) + 3, y = int32_t(pivot.y) - 2;
  ASSERT_TRUE(rotate.SetCursor(pane.engine, x, y, kBackground));
  EXPECT_EQ(rotate.GetState(), MMouseModeObjectRotate::kPivot);
  ASSERT_TRUE(rotate.LButtonDown(pane.engine, kLeft, x, y, kBackground));
  rotate.LButtonDrag(pane.engine, kLeft, x + 20, y + 7, kBackground);
  rotate.LButtonUp(pane.engine, 0, x + 20, y + 7, kBackground);
  // The marker followed the mouse; no final step, the objects stayed.
  EXPECT_EQ(pane.document.finals, (std::vector<int>{0}));
  ExpectShifted({pivot}, {pane.PivotImage()}, 20, 7);
  ExpectShifted(before, pane.Images(), 0, 0);
}

TEST(MouseModesTest, APaneUnderTwoPixelsTakesNoObjectRotationStep) {
  ManipulatedPane pane(1, 400, MUpdateObjectManipulateInit::kRotate);
  MMouseModeObjectRotate rotate(29, 0, 0);
  pane.Give(rotate);
  ASSERT_TRUE(rotate.LButtonDown(pane.engine, kLeft, 0, 10, kBackground));
  rotate.LButtonDrag(pane.engine, kLeft, 0, 20, kBackground);
  rotate.LButtonUp(pane.engine, 0, 0, 20, kBackground);
  EXPECT_TRUE(pane.document.finals.empty());
  EXPECT_TRUE(pane.SharedIsIdentity());
}

}  // namespace
