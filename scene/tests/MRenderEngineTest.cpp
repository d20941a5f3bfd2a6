// The engine's frames, settings and placement in the window.
#include "scene/render/MRenderEngine.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "scene/render/MScene.h"
#include "scene/tests/DibTestSupport.h"
#include "scene/tests/SceneFixtures.h"

namespace {

// Right and bottom are the last pixel, not one past it, so a 12 x 7 frame reads {0, 0, 11, 6}.
std::vector<int32_t> FrameRect(const MRenderEngine& engine) {
  int32_t l, t, r, b;
  engine.GetFrameRect(l, t, r, b);
  return {l, t, r, b};
}

// The rectangle is filled in even when the engine reports it as unset; `set` receives that report
// for callers that need to tell the two apart.
std::vector<int32_t> DestRect(const MRenderEngine& engine, bool* set = nullptr) {
  int32_t l, t, r, b;
  const bool isSet = engine.GetDestRect(l, t, r, b);
  if (set != nullptr) *set = isSet;
  return {l, t, r, b};
}

// Passes on the result of SetSettings, which is false when the new format can have no frame.
bool UseSettings(MRenderEngine& engine, uint32_t flags, uint32_t format, uint8_t passes) {
  return engine.SetSettings(IVParEngine(flags, format, passes));
}

TEST(MRenderEngineTest, StartsWithoutFrameSceneOrTarget) {
  MRenderEngine engine;
  const IVParEngine settings = engine.GetSettings();
  EXPECT_EQ(settings.renderFlags, 8u);
  EXPECT_EQ(settings.pixelFormat, 1u);
  EXPECT_EQ(settings.drawPasses, 15);
  EXPECT_EQ(FrameRect(engine), std::vector<int32_t>({0, 0, 0, 0}));
  // Starts as true so that the false below must come from the call.
  bool set = true;
  EXPECT_EQ(DestRect(engine, &set), std::vector<int32_t>({0, 0, 0, 0}));
  EXPECT_FALSE(set);
  EXPECT_EQ(engine.GetScene(), nullptr);
  EXPECT_EQ(engine.GetDC(), nullptr);
}

TEST(MRenderEngineTest, IndexedFramesNeedAPaletteAndRoundTheirRows) {
  MRenderEngine engine;
  // Resize takes both by reference and writes back the size it really allocated: the width 10
  // comes back as 12, since the rows are rounded up to a multiple of four pixels.
  int32_t w = 10, h = 7;
  EXPECT_FALSE(engine.Resize(w, h));
  EXPECT_EQ(engine.GetIndexedImage().GetPixelArray().GetData(), nullptr);
  EXPECT_EQ(engine.GetRenderBuffer().Width(), 0);
  MHandle<MPalette> palette = GreyPalette();
  engine.SetPalette(palette);
  ASSERT_TRUE(engine.Resize(w, h));
  EXPECT_EQ(w, 12);
  EXPECT_EQ(h, 7);
  EXPECT_EQ(FrameRect(engine), std::vector<int32_t>({0, 0, 11, 6}));
  EXPECT_EQ(engine.GetRenderBuffer().Width(), 12);
  EXPECT_EQ(engine.GetRenderBuffer().Height(), 7);
  EXPECT_EQ(engine.GetFrameWidth(), 12);
  EXPECT_EQ(engine.GetIndexedImage().GetKind(), MDibImage::kDibSection);
}

TEST(MRenderEngineTest, ResizeRefusesSizesThePixelIndexCannotHold) {
  struct Case {
    int32_t w, h;
  };
  // 65536 x 32768 is 2^31 pixels, one more than an int32_t can hold; the largest width would
  // already overflow while being rounded up.
  for (const Case c : {Case{0, 5}, Case{5, 0}, Case{-4, 5}, Case{65536, 32768},
                       Case{std::numeric_limits<int32_t>::max(), 2}}) {
    MRenderEngine engine;
    MHandle<MPalette> palette = GreyPalette();
    engine.SetPalette(palette);
    int32_t w = 8, h = 8;
    // A valid frame has to exist first, since the checks below show that a refused size also gives
    // up the old frame and its render buffer.
    ASSERT_TRUE(engine.Resize(w, h));
    w = c.w, h = c.h;
    EXPECT_FALSE(engine.Resize(w, h)) << c.w << " x " << c.h;
    EXPECT_EQ(engine.GetRenderBuffer().Width(), 0);
    EXPECT_EQ(engine.GetIndexedImage().GetPixelArray().GetData(), nullptr);
  }
}

TEST(MRenderEngineTest, PixelFormatsAllocateTheirFrames) {
  MRenderEngine engine;
  int32_t w = 30, h = 20;
  // Format 4 has no frame at all.
  ASSERT_FALSE(UseSettings(engine, 8, IVEngine::kPixelNone, 15));
  EXPECT_FALSE(engine.Resize(w, h));
  // Format 2: a 32-bit frame with one depth per pixel.
  w = 30, h = 20;
  ASSERT_TRUE(UseSettings(engine, 8, IVEngine::kPixelTrueColour, 15));
  ASSERT_TRUE(engine.Resize(w, h));
  EXPECT_EQ(w, 32);
  EXPECT_EQ(engine.GetTrueColourFrame().GetBitsPerPixel(), 32);
  EXPECT_EQ(engine.GetRenderBuffer().Width(), 32);
  // Kept to compare addresses: an unchanged pointer shows that the next change of settings did not
  // allocate a new frame.
  const uint8_t* pixels = engine.GetTrueColourFrame().GetPixelArray().GetData();
  // Only the depth-shading bit: the frame stays.
  ASSERT_TRUE(UseSettings(engine, 9, IVEngine::kPixelTrueColour, 15));
  EXPECT_EQ(engine.GetTrueColourFrame().GetPixelArray().GetData(), pixels);
  // Without the 3D pass there are no depths: the render buffer points at nothing.
  ASSERT_TRUE(UseSettings(engine, 8, IVEngine::kPixelTrueColour, 14));
  EXPECT_EQ(engine.GetRenderBuffer().Width(), 0);
  EXPECT_NE(engine.GetTrueColourFrame().GetPixelArray().GetData(), nullptr);
  // Format 8: the layers instead of the render buffer.
  ASSERT_TRUE(UseSettings(engine, 8, IVEngine::kPixelLayered, 15));
  EXPECT_EQ(engine.GetRenderBuffer().Width(), 0);
  // No Resize came in between: SetSettings itself rebuilds the buffers of the new format at the
  // size the engine already has.
  EXPECT_EQ(engine.GetLayers().Width(), 32);
  EXPECT_EQ(engine.GetLayers().Layers(), 3);
  // Back to format 1 at the same size, now that a palette is there.
  MHandle<MPalette> palette = GreyPalette();
  // The palette must be set before the switch, because an indexed frame cannot be created without
  // one.
  engine.SetPalette(palette);
  ASSERT_TRUE(UseSettings(engine, 8, IVEngine::kPixelIndexed, 15));
  EXPECT_EQ(engine.GetTrueColourFrame().GetPixelArray().GetData(), nullptr);
  EXPECT_EQ(engine.GetLayers().Width(), 0);
  EXPECT_EQ(FrameRect(engine), std::vector<int32_t>({0, 0, 31, 19}));
  // Storage kinds: a device-dependent bitmap with flag 4; memory only without the overlay pass.
  ASSERT_TRUE(UseSettings(engine, 12, IVEngine::kPixelIndexed, 15));
  EXPECT_EQ(engine.GetIndexedImage().GetKind(), MDibImage::kMemoryBitmap);
  // The passes are bits: 13 is 15 without bit 2, as 14 above was 15 without bit 1. In the same way
  // flags 12 is 8 with bit 4 added.
  ASSERT_TRUE(UseSettings(engine, 8, IVEngine::kPixelIndexed, 13));
  EXPECT_EQ(engine.GetIndexedImage().GetKind(), MDibImage::kMemory);
}

TEST(MRenderEngineTest, EveryChangeOfSizeSettingsOrSceneRedrawsEverything) {
  MRenderEngine engine;
  MScene scene;
  int32_t w = 8, h = 8;
  UseSettings(engine, 8, IVEngine::kPixelTrueColour, 15);
  // Brings the engine back to a state with nothing pending, so that each mask read afterwards
  // comes from the one call made since.
  const auto cleared = [&] {
    engine.ResetSceneChanged();
    return engine.GetPendingMask() == 0;
  };
  ASSERT_TRUE(cleared());
  engine.Resize(w, h);
  EXPECT_EQ(engine.GetPendingMask(), 0xFF);
  ASSERT_TRUE(cleared());
  // The same values as before: setting them again still marks everything for redrawing.
  UseSettings(engine, 8, IVEngine::kPixelTrueColour, 15);
  EXPECT_EQ(engine.GetPendingMask(), 0xFF);
  ASSERT_TRUE(cleared());
  engine.SetScene(&scene);
  EXPECT_EQ(engine.GetPendingMask(), 0xFF);
  ASSERT_TRUE(cleared());
  // A new scene starts out changed, so the engine's reset must have cleared the scene's own flag
  // as well.
  EXPECT_FALSE(scene.IsChanged());
  // Single bits are collected, not replaced: 2 | 4 = 6.
  engine.Invalidate(2);
  engine.Invalidate(4);
  EXPECT_EQ(engine.GetPendingMask(), 6);
}

TEST(MRenderEngineTest, ViewportKeepsTheAspectAnchoredTopLeft) {
  MRenderEngine engine;
  UseSettings(engine, 8, IVEngine::kPixelTrueColour, 15);
  int32_t w = 200, h = 100;
  ASSERT_TRUE(engine.Resize(w, h));
  // The width limits: 400 device columns for 200 frame columns give a scale of 2, so the 100 rows
  // reach row 200. Below it 399 - 200 = 199 device rows stay free, which is 99 whole frame rows;
  // the letterbox values count in frame pixels.
  const int32_t* letterbox = engine.SetViewport(0, 0, 399, 399, 1.0f);
  EXPECT_EQ(DestRect(engine), std::vector<int32_t>({0, 0, 399, 200}));
  EXPECT_EQ(letterbox[0], 0);
  EXPECT_EQ(letterbox[1], 99);
  // The height limits: a 200 x 100 frame in 1000 x 100 leaves 800 device pixels, 800 frame ones.
  letterbox = engine.SetViewport(0, 0, 999, 99, 1.0f);
  EXPECT_EQ(DestRect(engine), std::vector<int32_t>({0, 0, 200, 99}));
  EXPECT_EQ(letterbox[0], 799);
  EXPECT_EQ(letterbox[1], 0);
  // Pixels twice as high as wide: the height 2 · 2 · 100 counted from the top row, as the
  // 200 rows of aspect 1 reach row 200.
  engine.SetViewport(0, 0, 399, 399, 2.0f);
  EXPECT_EQ(DestRect(engine), std::vector<int32_t>({0, 0, 399, 400}));
  // At scale 2 the height would be 2 * 4 * 100 = 800 rows. The height therefore limits the scale
  // to 400 / (4 * 100) = 1, and the 200 columns end at 200.
  engine.SetViewport(0, 0, 399, 399, 4.0f);
  EXPECT_EQ(DestRect(engine), std::vector<int32_t>({0, 0, 200, 399}));
  // Without keep-aspect the rectangle is taken as it is.
  UseSettings(engine, 0, IVEngine::kPixelTrueColour, 15);
  letterbox = engine.SetViewport(0, 0, 399, 399, 1.0f);
  bool set = false;
  EXPECT_EQ(DestRect(engine, &set), std::vector<int32_t>({0, 0, 399, 399}));
  EXPECT_TRUE(set);
  EXPECT_EQ(letterbox[0], 0);
  EXPECT_EQ(letterbox[1], 0);
  // The aspect again for the requested rectangle.
  UseSettings(engine, 8, IVEngine::kPixelTrueColour, 15);
  // Takes no rectangle: the fit starts from the one last passed to SetViewport, not from the
  // fitted result, otherwise repeated changes of aspect would shrink the picture step by step.
  engine.SetViewportAspect(1.0f);
  EXPECT_EQ(DestRect(engine), std::vector<int32_t>({0, 0, 399, 200}));
}

TEST(MRenderEngineTest, AnAspectFromAFileThatIsNoUsableNumberCountsAsOne) {
  MRenderEngine engine;
  UseSettings(engine, 8, IVEngine::kPixelTrueColour, 15);
  int32_t w = 200, h = 100;
  ASSERT_TRUE(engine.Resize(w, h));
  // 1e30 and 1e-30 are finite and positive but still out of the accepted range, whereas 1e-6
  // further down is taken as it is.
  for (float q : {NAN, INFINITY, -INFINITY, 0.0f, -2.0f, 1e30f, 1e-30f}) {
    const int32_t* letterbox = engine.SetViewport(0, 0, 399, 399, q);
    EXPECT_EQ(DestRect(engine), std::vector<int32_t>({0, 0, 399, 200})) << q;
    EXPECT_EQ(letterbox[1], 99) << q;
  }
  // The smallest usable aspect with a wide frame in a narrow rectangle: the letterbox value
  // saturates instead of overflowing.
  w = 10000, h = 1;
  ASSERT_TRUE(engine.Resize(w, h));
  // One device column for 10000 frame columns is a scale of 1e-4. The 399 free rows divided by
  // 1e-4 * 1e-6 are about 4e12 frame rows, far above the int32_t maximum of about 2.1e9.
  const int32_t* letterbox = engine.SetViewport(0, 0, 0, 399, 1e-6f);
  EXPECT_EQ(DestRect(engine), std::vector<int32_t>({0, 0, 0, 0}));
  EXPECT_EQ(letterbox[1], std::numeric_limits<int32_t>::max());
}

TEST(MRenderEngineTest, AnInvertedDestinationCountsAsUnset) {
  MRenderEngine engine;
  UseSettings(engine, 8, IVEngine::kPixelTrueColour, 15);
  int32_t w = 20, h = 10;
  ASSERT_TRUE(engine.Resize(w, h));
  // The first rectangle is inverted in x, the second in y. Four times -1 is not inverted, yet it
  // has to be treated as unset too.
  for (const std::vector<int32_t>& r :
       {std::vector<int32_t>{50, 0, 10, 9}, std::vector<int32_t>{0, 50, 9, 10},
        std::vector<int32_t>{-1, -1, -1, -1}}) {
    const int32_t* letterbox = engine.SetViewport(r[0], r[1], r[2], r[3], 1.0f);
    bool set = true;
    EXPECT_EQ(DestRect(engine, &set), FrameRect(engine));
    EXPECT_FALSE(set);
    EXPECT_EQ(letterbox[0], 0);
    EXPECT_EQ(letterbox[1], 0);
    engine.SetTransformMode(0);
    engine.BuildViewTransform(IVEngine::kModeDevice);
    const float* m = engine.GetViewTransform(IVEngine::kFrameToDevice).Matrix();
    // With no destination the frame maps onto the device pixel by pixel; the -1 turns the y
    // direction over.
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[4], -1.0f);
  }
}

TEST(MRenderEngineTest, ContainsPointIsInclusiveOnEveryEdge) {
  MRenderEngine engine;
  UseSettings(engine, 0, IVEngine::kPixelTrueColour, 15);
  // Before the first SetViewport the engine answers as if its rectangle were -1, -1, -1, -1: with
  // inclusive edges that holds exactly one point.
  EXPECT_TRUE(engine.ContainsPoint(-1, -1));
  EXPECT_FALSE(engine.ContainsPoint(0, 0));
  engine.SetViewport(10, 20, 30, 40, 1.0f);
  struct Case {
    int32_t x, y;
    bool inside;
  };
  for (const Case c :
       {Case{10, 20, true}, Case{30, 40, true}, Case{10, 40, true}, Case{9, 20, false},
        Case{31, 30, false}, Case{20, 19, false}, Case{20, 41, false}}) {
    EXPECT_EQ(engine.ContainsPoint(c.x, c.y), c.inside) << c.x << ", " << c.y;
  }
}

TEST(MRenderEngineTest, DepthComesFromTheBufferOfTheFormat) {
  MRenderEngine engine;
  int32_t w = 8, h = 4;
  UseSettings(engine, 8, IVEngine::kPixelTrueColour, 15);
  ASSERT_TRUE(engine.Resize(w, h));
  engine.ClearDepth(5.0f);
  EXPECT_EQ(engine.GetDepthAt(3, 2), 5.0f);
  EXPECT_EQ(engine.GetDepthAt(-1, 2), 5.0f);  // the background depth outside
  IVParClip plane;
  // A plane facing along z has the same depth at each pixel, so 7 is expected wherever it is read
  // and the x and y of its point do not matter.
  plane.normal[0] = 0, plane.normal[1] = 0, plane.normal[2] = 1;
  plane.point[2] = 7;
  engine.PutPlane(plane);
  EXPECT_EQ(engine.GetDepthAt(3, 2), 7.0f);
  UseSettings(engine, 8, IVEngine::kPixelLayered, 15);
  engine.ClearDepth(3.0f);
  EXPECT_EQ(engine.GetDepthAt(3, 2), 3.0f);
  // Column 8 is the first one outside the 8 pixels. The layers answer -FLT_MAX there, unlike the
  // render buffer, which gave its background depth.
  EXPECT_EQ(engine.GetDepthAt(8, 2), -FLT_MAX);
  // Planes go into the render buffer, which the layered format does not have, so the depth stays
  // at 3.
  engine.PutPlane(plane);
  EXPECT_EQ(engine.GetDepthAt(3, 2), 3.0f);
}

}  // namespace
