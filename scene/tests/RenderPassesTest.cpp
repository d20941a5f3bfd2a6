// The render passes with objects that record their calls.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"
#include "scene/tests/DibTestSupport.h"
#include "scene/tests/SceneFixtures.h"

namespace {

constexpr uint8_t kAll = 15;

// An engine with a true-colour frame of 40 x 30 shown at (10, 10) on a 64 x 48 target, and a
// scene of fakes.
struct Rig {
  explicit Rig(uint32_t flags = 0, uint8_t passes = kAll) : target(64, 48) {
    engine.SetSettings(IVParEngine(flags, IVEngine::kPixelTrueColour, passes));
    int32_t w = 40, h = 30;
    engine.Resize(w, h);
    engine.SetScene(&scene);
    engine.SetBackground(MColor(0, 0, 200));
  }
  FakeObject& Add(const std::string& name, uint8_t mask) {
    objects.emplace_back("FakeObject");
    records.emplace_back("IVParTriangle");
    FakeObject& object = *FakeObject::From(objects.back());
    object.name = name;
    object.SetPassMask(mask);
    object.log = &log;
    scene.AddObject(objects.back(), records.back());
    return object;
  }
  // "name:call" of every call since the last look, with the chain mode.
  std::vector<std::string> Calls() {
    std::vector<std::string> out;
    for (const FakeCall& c : log)
      out.push_back(c.object + ":" + c.what + "@" + std::to_string(c.chainMode));
    log.clear();
    return out;
  }
  bool Render() {
    engine.SetDC(target.dc());
    return engine.Render();
  }
  MRenderEngine engine;
  MScene scene;
  Target target;
  std::vector<MObjectRef> objects, records;
  std::vector<FakeCall> log;
};

using Calls = std::vector<std::string>;

TEST(RenderPassesTest, WithoutSceneOrTargetNothingIsDrawn) {
  MRenderEngine engine;
  EXPECT_FALSE(engine.Render());
  Target target(8, 8);
  engine.SetDC(target.dc());
  EXPECT_FALSE(engine.Render());
  Rig rig;
  rig.Add("a", 1);
  EXPECT_FALSE(rig.engine.Render());  // no target yet
  EXPECT_TRUE(rig.Calls().empty());
}

TEST(RenderPassesTest, AFullRenderRunsEveryPassInOrder) {
  Rig rig;
  rig.Add("plain", IVObject::kPass3D);
  rig.Add("overlay", IVObject::kPassOverlay);
  rig.Add("direct", IVObject::kPassDirect | IVObject::kPass3D);
  FakeObject& hidden = rig.Add("hidden", 15);
  rig.scene.SetObjectFlag(3, 0);
  ASSERT_TRUE(rig.Render());
  EXPECT_EQ(rig.Calls(), Calls({"plain:Draw3D@1", "overlay:Draw3D@1", "direct:Draw3D@1",
                                "overlay:Draw2D/2@1", "direct:Draw2D/4@2"}));
  (void)hidden;
  // Afterwards the pending mask and the changed flag are clear and the target is in MM_TEXT.
  EXPECT_EQ(rig.engine.GetPendingMask(), 0);
  EXPECT_FALSE(rig.scene.IsChanged());
  EXPECT_EQ(rig.target.dc()->GetMapMode(), MM_TEXT);
  EXPECT_EQ(rig.target.dc()->GetViewportOrg().y, 0);
  EXPECT_EQ(rig.engine.GetTransformMode(), IVEngine::kModeDevice);
  // Nothing pending: nothing is drawn.
  ASSERT_TRUE(rig.Render());
  EXPECT_TRUE(rig.Calls().empty());
}

TEST(RenderPassesTest, EveryObjectIsDrawnWithItsPlacementAndRecord) {
  Rig rig;
  FakeObject& a = rig.Add("a", 1);
  rig.Add("b", 1);
  MTransform shifted;
  shifted.SetTranslationFor(0, 0, 0, 3, 4, 5);
  rig.scene.GetElement(1) = shifted;
  ASSERT_TRUE(rig.Render());
  ASSERT_EQ(rig.log.size(), 2u);
  EXPECT_EQ(rig.log[0].record, IVPar::From(rig.records[0].GetObject()));
  EXPECT_EQ(rig.log[1].record, IVPar::From(rig.records[1].GetObject()));
  EXPECT_EQ(rig.log[1].placement.Translation()[0], 3.0f);
  EXPECT_EQ(rig.log[0].placement.Translation()[0], 0.0f);
  (void)a;
}

TEST(RenderPassesTest, ADirectRequestOutputsTheFrameAgainAndRedrawsOnlyThatPass) {
  Rig rig;
  rig.Add("plain", IVObject::kPass3D);
  rig.Add("overlay", IVObject::kPassOverlay);
  rig.Add("direct", IVObject::kPassDirect);
  ASSERT_TRUE(rig.Render());
  rig.Calls();
  rig.engine.Invalidate(IVObject::kPassDirect);
  ASSERT_TRUE(rig.Render());
  EXPECT_EQ(rig.Calls(), Calls({"direct:Draw2D/4@2"}));
  // With the frame as a device-dependent bitmap the overlay pass comes along.
  Rig bitmap(IVParEngine::kDeviceBitmap);
  bitmap.Add("plain", IVObject::kPass3D);
  bitmap.Add("overlay", IVObject::kPassOverlay);
  bitmap.Add("direct", IVObject::kPassDirect);
  ASSERT_TRUE(bitmap.Render());
  bitmap.Calls();
  bitmap.engine.Invalidate(IVObject::kPassDirect);
  ASSERT_TRUE(bitmap.Render());
  EXPECT_EQ(bitmap.Calls(), Calls({"overlay:Draw2D/2@1", "direct:Draw2D/4@2"}));
}

TEST(RenderPassesTest, RequestsOfTheOtherPassesOrAChangedSceneRedrawEverything) {
  for (uint8_t request : {1, 2, 8}) {
    Rig rig;
    rig.Add("a", 15);
    ASSERT_TRUE(rig.Render());
    rig.Calls();
    rig.engine.Invalidate(request);
    ASSERT_TRUE(rig.Render());
    EXPECT_EQ(rig.Calls(), Calls({"a:Draw3D@1", "a:Draw2D/2@1", "a:Draw2D/4@2"})) << int(request);
  }
  Rig rig;
  rig.Add("a", 1);
  ASSERT_TRUE(rig.Render());
  rig.Calls();
  rig.scene.SetChanged();
  ASSERT_TRUE(rig.Render());
  EXPECT_EQ(rig.Calls(), Calls({"a:Draw3D@1"}));
}

TEST(RenderPassesTest, AnObjectThatFailsDoesNotStopTheOthers) {
  Rig rig;
  rig.Add("a", 1).result = false;
  rig.Add("b", 1);
  EXPECT_FALSE(rig.Render());
  EXPECT_EQ(rig.Calls(), Calls({"a:Draw3D@1", "b:Draw3D@1"}));
}

TEST(RenderPassesTest, TheCurrentObjectPaintsTheBackgroundAndTheFrameIsNotCleared) {
  Rig rig;
  FakeObject& slice = rig.Add("slice", IVObject::kPassBackground | IVObject::kPass3D);
  rig.Add("mark", IVObject::kPass3D);
  rig.scene.SetCurrentEntry(0);
  // Paint the frame red beforehand: without a clear it stays.
  uint8_t* pixels = rig.engine.GetTrueColourFrame().GetPixelArray().GetData();
  for (int i = 0; i < 40 * 30; ++i) pixels[4 * i + 2] = 255;
  ASSERT_TRUE(rig.Render());
  EXPECT_EQ(rig.Calls(), Calls({"slice:DrawExtra@2", "mark:Draw3D@1", "slice:Draw3D@1"}));
  EXPECT_EQ(slice.lastFrame.pixels, pixels);
  EXPECT_EQ(slice.lastFrame.rowLength, 40);
  EXPECT_EQ(slice.lastFrame.rows, 30);
  EXPECT_EQ(slice.lastFrame.bytesPerPixel, 4);
  EXPECT_EQ(rig.target.At(5, 5), 0xFF0000u);  // unscaled at (0, 0)
  // Without the background pass the frame is cleared to the background colour.
  ASSERT_TRUE(rig.engine.SetSettings(IVParEngine(0, IVEngine::kPixelTrueColour, 7)));
  ASSERT_TRUE(rig.Render());
  EXPECT_EQ(rig.Calls(), Calls({"mark:Draw3D@1", "slice:Draw3D@1"}));
  EXPECT_EQ(rig.target.At(5, 5), 0x0000C8u);
}

TEST(RenderPassesTest, AnEmptySceneFillsTheWholeClipBox) {
  Rig rig;
  rig.engine.SetViewport(10, 10, 49, 39, 1.0f);
  ASSERT_TRUE(rig.Render());
  for (uint32_t pixel : rig.target.Pixels()) EXPECT_EQ(pixel, 0x0000C8u);
}

TEST(RenderPassesTest, MarginsAroundTheDestinationTakeTheBackground) {
  Rig rig;
  rig.Add("a", 1);
  rig.engine.SetViewport(10, 10, 49, 39, 1.0f);
  ASSERT_TRUE(rig.engine.SetSettings(IVParEngine(0, IVEngine::kPixelTrueColour, 0)));
  ASSERT_TRUE(rig.Render());
  EXPECT_TRUE(rig.Calls().empty());  // no pass with draw passes 0
  EXPECT_EQ(rig.target.At(5, 5), 0x0000C8u);
  EXPECT_EQ(rig.target.At(60, 45), 0x0000C8u);
  EXPECT_EQ(rig.target.At(20, 20), 0u);  // the frame, black as allocated
  EXPECT_EQ(rig.target.At(49, 39), 0u);
  EXPECT_EQ(rig.target.At(50, 39), 0x0000C8u);
}

}  // namespace

namespace {

// A narrowed frame rectangle is shown the same way in every format: its top row in storage
// (the top of the picture) at the top of the destination, its left column at the left.
TEST(RenderPassesTest, OutputShowsTheFrameRectangleInEveryFormat) {
  std::vector<std::vector<uint32_t>> shown;
  for (uint32_t format : {IVEngine::kPixelIndexed, IVEngine::kPixelTrueColour}) {
    MRenderEngine engine;
    MHandle<MPalette> palette = GreyPalette();
    engine.SetPalette(palette);
    engine.SetSettings(IVParEngine(0, format, 15));
    int32_t w = 16, h = 16;
    ASSERT_TRUE(engine.Resize(w, h));
    const auto grey = [](int32_t x, int32_t y) { return uint8_t(x * 16 + y); };
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        if (format == IVEngine::kPixelIndexed) {
          engine.GetIndexedImage().GetPixelAddress(uint32_t(x), uint32_t(y))[0] = grey(x, y);
        } else {
          uint8_t* p = engine.GetTrueColourFrame().GetPixelArray().GetData() + (y * 16 + x) * 4;
          p[0] = p[1] = p[2] = grey(x, y);
        }
      }
    }
    engine.SetFrameRect(4, 2, 11, 9);
    engine.SetViewport(0, 0, 15, 15, 1.0f);
    Target target(16, 16);
    engine.SetDC(target.dc());
    engine.BeginFrameDraw(0);
    engine.OutputFrame();
    engine.EndFrameDraw();
    // Scale 2: frame pixel (x, y) covers the device block from (2 (x - 4), 2 (9 - y)).
    for (int32_t dy = 0; dy < 16; ++dy) {
      for (int32_t dx = 0; dx < 16; ++dx) {
        EXPECT_EQ(target.At(dx, dy), Grey(grey(4 + dx / 2, 9 - dy / 2)))
            << "format " << format << " at " << dx << ", " << dy;
      }
    }
    shown.push_back(target.Pixels());
  }
  EXPECT_EQ(shown[0], shown[1]);
}

}  // namespace

namespace {

// The overlay pass draws on the frame in frame coordinates, row 0 at the bottom; the direct
// pass on the target in device pixels.
TEST(RenderPassesTest, OverlayAndDirectPassesDrawInTheirCoordinates) {
  Rig rig;
  rig.Add("overlay", IVObject::kPassOverlay).mark = RGB(255, 0, 0);
  rig.Add("direct", IVObject::kPassDirect).mark = RGB(0, 255, 0);
  ASSERT_TRUE(rig.Render());
  const uint8_t* frame = rig.engine.GetTrueColourFrame().GetPixelArray().GetData();
  EXPECT_EQ(frame[4 * 1 + 2], 255);            // storage row 0, column 1
  EXPECT_EQ(rig.target.At(1, 29), 0xFF0000u);  // the bottom row of the frame on the target
  EXPECT_EQ(rig.target.At(1, 0), 0x00FF00u);
}

}  // namespace
