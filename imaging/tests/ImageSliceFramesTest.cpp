// Frames of the image slice drawn through the render engine into a memory device context: a
// synthetic volume of 64 × 48 × 32 voxels (1 mm pixels, slices 2 mm apart, grey rising with the
// column) with two masks, shown in the three orientations in an 8-bit and in a true-colour
// frame, with the section lines of the other two slices; an oblique slice; and a 3D view, where
// the slice draws nothing. Each picture is saved as PNG beside the test binary ("pictures/")
// for a person to look at, and checked at chosen pixels.
#include <gtest/gtest.h>

#include <string>

#include "foundation/MObjectRef.h"
#include "imaging/MMaskTable.h"
#include "imaging/objects/IVImageSeg3D.h"
#include "imaging/tests/ImageSliceFixture.h"
#include "platform/gdi/tests/GdiTestSupport.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"
#include "scene/tests/DibTestSupport.h"

using namespace slicefixture;

namespace {

constexpr int32_t kWidth = 256, kHeight = 192;


uint32_t Rgb(const MColor& c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; }

struct View {
  explicit View(uint32_t format) {
    FillProject(*slice, TwoMaskShape());
    engine.SetSettings(IVParEngine(IVParEngine::kKeepAspect, format, 15));
    engine.SetBackground(MColor(0, 0, 64));
    engine.SetScene(&scene);
    engine.SetSliceState(true);
    engine.SetViewport(0, 0, kWidth - 1, kHeight - 1, 1.0f);
    // The document's three records, each at the middle of its axis.
    const float middle[4] = {0, 16, 32, 24};
    for (uint32_t type : {1u, 3u, 2u}) {
      records[type] = Record(type, middle[type]);
      Par(records[type]).UpdatePalette(*slice->GetSegmentation(), *slice->GetGreyTable());
      scene.AddObject(object, records[type]);
    }
  }
  // Shows the record and saves the picture.
  void Show(IVParImageSeg3D& record, const std::string& name) {
    engine.SetDC(target.dc());
    ASSERT_TRUE(slice->ShowInView(record, engine));
    vx::platform::testing::SavePicture(target.dc()->m_hDC, (name + ".png").c_str());
  }
  // The device pixel of the centre of frame pixel (column, row of the slice image).
  uint32_t At(float column, float row) {
    int32_t l, t, r, b;
    EXPECT_TRUE(engine.GetDestRect(l, t, r, b));
    int32_t fl, ft, fr, fb;
    engine.GetFrameRect(fl, ft, fr, fb);
    const float sx = float(r - l + 1) / float(fr - fl + 1), sy = float(b - t + 1) / float(fb - ft + 1);
    const int32_t x = l + int32_t((column - float(fl) + 0.5f) * sx);
    const int32_t y = t + int32_t((float(fb) - row + 0.5f) * sy);
    return target.At(x, y);
  }
  // Whether a section line (white) passes within 3 device pixels of that pixel centre: lines
  // fall on the edges between scaled frame pixels.
  bool LineNear(float column, float row) {
    int32_t l, t, r, b, fl, ft, fr, fb;
    engine.GetDestRect(l, t, r, b);
    engine.GetFrameRect(fl, ft, fr, fb);
    const float sx = float(r - l + 1) / float(fr - fl + 1), sy = float(b - t + 1) / float(fb - ft + 1);
    const int32_t x = l + int32_t((column - float(fl) + 0.5f) * sx);
    const int32_t y = t + int32_t((float(fb) - row + 0.5f) * sy);
    for (int32_t dy = -3; dy <= 3; ++dy)
      for (int32_t dx = -3; dx <= 3; ++dx)
        if (x + dx >= 0 && x + dx < kWidth && y + dy >= 0 && y + dy < kHeight &&
            target.At(x + dx, y + dy) == 0xFFFFFF)
          return true;
    return false;
  }
  MObjectRef object{"IVImageSeg3D"};
  IVImageSeg3D* slice = IVImageSeg3D::From(object);
  MObjectRef records[4];
  MRenderEngine engine;
  MScene scene;
  Target target{kWidth, kHeight, RGB(0, 0, 0)};
};

// Text is drawn smoothed: a yellow pixel is bright in red and green and dark in blue.
bool IsYellowish(uint32_t pixel) {
  return (pixel >> 16 & 0xFF) > 160 && (pixel >> 8 & 0xFF) > 160 && (pixel & 0xFF) < 100;
}

bool IsGrey(uint32_t pixel) {
  return (pixel >> 16 & 0xFF) == (pixel >> 8 & 0xFF) && (pixel & 0xFF) == (pixel >> 8 & 0xFF);
}

}  // namespace

TEST(ImageSliceFramesTest, TheThreeOrientationsWithTheirSectionLines) {
  for (uint32_t format : {IVEngine::kPixelIndexed, IVEngine::kPixelTrueColour}) {
    View view(format);
    const std::string suffix = format == IVEngine::kPixelIndexed ? "_8bit" : "_rgb";
    const MMaskTable& masks = *view.slice->GetSegmentation();
    const uint32_t yellow = Rgb(masks.GetMask(1)->GetColor());
    const auto green = [](uint32_t pixel) {
      return (pixel >> 8 & 0xFF) > (pixel >> 16 & 0xFF) && (pixel >> 8 & 0xFF) > (pixel & 0xFF);
    };
    struct Probe {
      float column, row;
      char kind;  // 'g' grey, 'c' current mask (green), 'y' mask 1's colour, 'w' section line
    };
    struct Case {
      uint32_t type;
      const char* name;
      std::vector<Probe> probes;
    };
    // Axial z = 16: columns x, rows y; the sagittal line at x = 32, the coronal at y = 24.
    // Sagittal x = 32: columns y, rows z; the axial line at z = 16, the coronal at y = 24.
    // Coronal y = 24: columns x, rows z; the axial line at z = 16, the sagittal at x = 32.
    const Case cases[] = {
        {1, "slice_axial", {{3, 3, 'g'}, {10, 10, 'c'}, {45, 35, 'y'}, {31, 25, 'c'},
                            {32, 40, 'w'}, {50, 24, 'w'}, {60, 3, 'g'}}},
        {2, "slice_sagittal", {{3, 2, 'g'}, {10, 6, 'c'}, {35, 10, 'y'}, {24, 28, 'w'},
                               {40, 16, 'w'}, {44, 28, 'g'}}},
        {3, "slice_coronal", {{3, 2, 'g'}, {10, 6, 'c'}, {45, 10, 'y'}, {32, 28, 'w'},
                              {50, 16, 'w'}, {60, 28, 'g'}}},
    };
    // The letters of the left, top, right and bottom markers for the code "RPB".
    const char* letters[4] = {"", "RPLA", "ATPB", "RTLB"};
    for (const Case& c : cases) {
      view.target.dc()->FillSolidRect(0, 0, kWidth, kHeight, RGB(0, 0, 0));
      view.Show(Par(view.records[c.type]), c.name + suffix);
      for (const Probe& p : c.probes) {
        const uint32_t pixel = view.At(p.column, p.row);
        const std::string where = std::string(c.name) + suffix + " at " +
                                  std::to_string(int(p.column)) + "," + std::to_string(int(p.row));
        switch (p.kind) {
          case 'g':
            EXPECT_TRUE(IsGrey(pixel) && pixel != 0) << where << " " << std::hex << pixel;
            break;
          case 'c':
            EXPECT_TRUE(green(pixel)) << where << " " << std::hex << pixel;
            break;
          case 'y':
            EXPECT_EQ(pixel, yellow) << where;
            break;
          default:
            EXPECT_TRUE(view.LineNear(p.column, p.row)) << where;
        }
      }
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Par(view.records[c.type]).markers[i].text.c_str()[0], letters[c.type][i])
            << c.name << " marker " << i;
      // The position text in yellow near the top left corner.
      int yellowText = 0;
      for (int32_t y = 5; y < 20; ++y)
        for (int32_t x = 5; x < 50; ++x) yellowText += IsYellowish(view.target.At(x, y));
      EXPECT_GT(yellowText, 10) << c.name << suffix;
      // Grey rises with the column in the axial and coronal slices.
      if (c.type != 2) {
        EXPECT_LT(view.At(2, 2) & 0xFF, view.At(60, 2) & 0xFF) << c.name << suffix;
      }
    }
  }
}

TEST(ImageSliceFramesTest, TurningSectionLinesOffAndThePreviewShadeChoice) {
  View view(IVEngine::kPixelTrueColour);
  IVParImageSeg3D& axial = Par(view.records[1]);
  axial.displayFlags &= ~IVParImageSeg3D::kShowSectionLines;
  axial.shadeChoice = IVParImageSeg2D::kThresholdPreview;
  ASSERT_TRUE(view.slice->GetSegmentation()->GetMask(0)->SetThreshold(4095, 4095, 0, 1));
  axial.UpdatePalette(*view.slice->GetSegmentation(), *view.slice->GetGreyTable());
  view.Show(axial, "slice_axial_preview_no_lines");
  // No lines, and no mask overlay: the mask regions show grey.
  EXPECT_FALSE(view.LineNear(32, 40));
  EXPECT_FALSE(view.LineNear(50, 24));
  EXPECT_TRUE(IsGrey(view.At(10, 10)));
  EXPECT_TRUE(IsGrey(view.At(45, 35)));
  // Mask display choice 1: only the current mask; mask 1 shows grey.
  axial.shadeChoice = 0;
  axial.maskDisplayChoice = 1;
  axial.UpdatePalette(*view.slice->GetSegmentation(), *view.slice->GetGreyTable());
  view.Show(axial, "slice_axial_current_mask_only");
  EXPECT_TRUE(IsGrey(view.At(45, 35)));
  EXPECT_FALSE(IsGrey(view.At(10, 10)));
  // The sagittal view still shows the axial line.
  view.Show(Par(view.records[2]), "slice_sagittal_beside_preview");
  EXPECT_TRUE(view.LineNear(40, 16));
}

TEST(ImageSliceFramesTest, AnObliqueSliceAndThe3DView) {
  View view(IVEngine::kPixelTrueColour);
  // The plane through (0, 0) and (63, 47) containing z, as the reslice tool makes it.
  MObjectRef oblique("IVParImageSeg3D");
  IVParImageSeg3D& o = Par(oblique);
  o.orientationType = IVParImageSeg3D::kOblique;
  const float plane[12] = {0, 0, 0, 0.6f, -0.8f, 0, 63, 47, 0, 0, 0, 32};
  for (int k = 0; k < 12; ++k) o.plane[k] = plane[k];
  o.UpdatePalette(*view.slice->GetSegmentation(), *view.slice->GetGreyTable());
  view.scene.AddObject(view.object, oblique);
  view.Show(o, "slice_oblique");
  int32_t w = 0, h = 0;
  ASSERT_TRUE(view.slice->GetSliceSize(o, w, h));
  EXPECT_EQ(w, 63);
  EXPECT_EQ(h, 32);
  // Mask 0 near the start of the line (x, y about 10, 7.5) in slices 4..27; mask 1 further on
  // (x 40, y 30) in slices 8..19.
  // The axial slice's line at z = 16; no position text or markers: no yellow outside mask 1.
  EXPECT_TRUE(view.LineNear(30, 16));
  int yellow = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 60; ++x) yellow += IsYellowish(view.target.At(x, y));
  EXPECT_EQ(yellow, 0);
  EXPECT_TRUE(IsGrey(view.At(10, 2)));
  const uint32_t masked = view.At(12, 16);
  EXPECT_FALSE(IsGrey(masked)) << std::hex << masked;
  EXPECT_EQ(view.At(40, 12), Rgb(view.slice->GetSegmentation()->GetMask(1)->GetColor()));

  // A 3D view: no current entry, the slice draws nothing; the frame keeps the background.
  MRenderEngine engine3d;
  MScene scene3d;
  engine3d.SetSettings(IVParEngine(0, IVEngine::kPixelTrueColour, 15));
  int32_t fw = 64, fh = 64;
  ASSERT_TRUE(engine3d.Resize(fw, fh));
  engine3d.SetBackground(MColor(0, 0, 64));
  engine3d.SetScene(&scene3d);
  scene3d.AddObject(view.object, view.records[1]);
  scene3d.AddObject(view.object, view.records[2]);
  Target target(64, 64, RGB(0, 0, 0));
  engine3d.SetDC(target.dc());
  EXPECT_TRUE(engine3d.Render());
  vx::platform::testing::SavePicture(target.dc()->m_hDC, "slice_3d_view.png");
  for (uint32_t pixel : target.Pixels()) EXPECT_EQ(pixel, 0x000040u);
}
