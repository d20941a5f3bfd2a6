// The axis triad: its record's colours and the lines it draws in the corner of an overlay
// (y up from the bottom row, as the engine maps the frame image).
#include <gtest/gtest.h>

#include "foundation/MObjectRef.h"
#include "objects/IVCoordSystem.h"
#include "objects/IVParCoordSystem.h"
#include "objects/tests/RecordingEngine.h"
#include "platform/gdi/tests/GdiTestSupport.h"

namespace {

using vx::platform::testing::Canvas;

// An overlay of width x height, logical y up from the bottom row.
void MapAsOverlay(Canvas& canvas) {
  CDC& dc = canvas.dc();
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(canvas.width(), canvas.height());
  dc.SetViewportExt(canvas.width(), -canvas.height());
  dc.SetViewportOrg(0, canvas.height() - 1);
}

TEST(IVCoordSystemTest, RecordsAndRegistry) {
  MObjectRef object("IVCoordSystem");
  IVCoordSystem* triad = IVCoordSystem::From(object.GetObject());
  ASSERT_NE(triad, nullptr);
  EXPECT_EQ(triad->GetPassMask(), 2);
  MObjectRef record = triad->CreatePar();
  IVParCoordSystem* par = IVParCoordSystem::From(record.GetObject());
  ASSERT_NE(par, nullptr);
  EXPECT_EQ(par->xColor, MColor(0, 255, 0));
  EXPECT_EQ(par->yColor, MColor(255, 0, 0));
  EXPECT_EQ(par->zColor, MColor(255, 255, 0));
  MObjectRef plain("IVParCoordSystem");
  EXPECT_EQ(IVParCoordSystem::From(plain.GetObject())->xColor, MColor());
  par->overrideFlag = 1;
  MObjectRef copy;
  copy.AssignObject(par->CreateNew());
  EXPECT_EQ(IVParCoordSystem::From(copy.GetObject())->zColor, MColor(255, 255, 0));
  EXPECT_EQ(IVParCoordSystem::From(copy.GetObject())->overrideFlag, 1);
}

TEST(IVCoordSystemTest, TheTriadInTheCorner) {
  // 80 × 400: s = 10, the centre (70, 10) from the bottom left, L = 6.
  IVCoordSystem triad;
  MObjectRef record = triad.CreatePar();
  RecordingEngine engine;
  Canvas canvas(80, 400);
  MapAsOverlay(canvas);
  ASSERT_TRUE(triad.Draw2D(engine, IVParCoordSystem::From(record.GetObject()), canvas.dc(), 2));
  vx::platform::testing::SavePicture(canvas.hdc(), "triad.png");
  const uint32_t green = 0x00FF00, red = 0xFF0000, white = 0xFFFFFF;
  const int32_t bottom = 399;
  // x to the right, y up; the centre drawn last by x (y before x at equal depth).
  EXPECT_EQ(canvas.At(73, bottom - 10), green);
  EXPECT_EQ(canvas.At(75, bottom - 10), green);
  EXPECT_EQ(canvas.At(70, bottom - 13), red);
  EXPECT_EQ(canvas.At(70, bottom - 15), red);
  EXPECT_EQ(canvas.At(70, bottom - 10), green);
  EXPECT_EQ(canvas.At(70, bottom - 17), white);
  EXPECT_EQ(canvas.At(69, bottom - 10), white);
  // The labels stand beside the ends; nothing is drawn far from the corner.
  int inked = 0;
  for (int32_t y = 0; y < 400; ++y)
    for (int32_t x = 0; x < 80; ++x)
      if (canvas.At(x, y) != white) {
        ++inked;
        EXPECT_GT(y, 300) << x << "," << y;
      }
  EXPECT_GT(inked, 11);
  // Without a triad record nothing is drawn.
  Canvas none(80, 400);
  MapAsOverlay(none);
  ASSERT_TRUE(triad.Draw2D(engine, nullptr, none.dc(), 2));
  EXPECT_EQ(none.At(73, bottom - 10), white);
}

}  // namespace
