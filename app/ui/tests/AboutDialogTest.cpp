// The About dialog, from the program's own layout and pictures: the banner and the pictures
// centred in their frames, paging through the pictures both ways, and the system information.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ui/CDlgAbout.h"
#include "platform/gdi/PngFile.h"
#include "platform/ui/ResourceFolder.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"
#include "TestPaths.h"

namespace {

using vx::ui::ModalRun;

// Pixel (x, y) of the program's picture `id` as the PNG file gives it.
COLORREF PictureAt(uint16_t id, int x, int y) {
  std::ifstream in(std::string(VX_RESOURCES) + "/bitmaps/" + std::to_string(id) + ".png",
                   std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  if (!vx::platform::ReadPngRgba(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                 width, height, rgba))
    return CLR_INVALID;
  const uint8_t* p = rgba.data() + (size_t(y) * width + size_t(x)) * 4;
  return RGB(p[0], p[1], p[2]);
}

class AboutDialogTest : public vx::ui::testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (IsSkipped()) return;
    previous_ = vx::platform::SetProgramResources(&folder_);
  }
  void TearDown() override {
    if (!IsSkipped()) vx::platform::SetProgramResources(previous_);
    UiTest::TearDown();
  }
  // The dialog's pixel at (x, y) of the picture shown (or of the banner) once it painted.
  static COLORREF Shown(CDlgAbout& dialog, CPoint origin, int x, int y) {
    dialog.UpdateWindow();
    vx::ui::FlushEvents();
    return vx::platform::GetPixel(vx::ui::BackingDC(dialog.m_hWnd), origin.x + x, origin.y + y);
  }

  vx::ui::ResourceFolder folder_{VX_RESOURCES, &vx::ui::testing::Resources()};
  HMODULE previous_ = nullptr;
};

TEST_F(AboutDialogTest, PagesThroughThePicturesBothWays) {
  CDlgAbout dialog;
  // Spots where the three pictures differ: the slices, the sphere, the layers.
  const CPoint spots[] = {{172, 96}, {120, 80}, {120, 100}};
  const auto showsPicture = [&](uint16_t index) {
    EXPECT_EQ(dialog.GetCurrentPicture(), index);
    for (const CPoint& spot : spots) {
      EXPECT_EQ(Shown(dialog, dialog.GetPicturePosition(), spot.x, spot.y),
                PictureAt(CDlgAbout::kPictures[index], spot.x, spot.y))
          << "picture " << index << " at " << spot.x << "," << spot.y;
    }
  };
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "");
    // Banner and pictures fill their frames, so each sits at its frame's corner.
    CRect frame;
    dialog.GetDlgItem(int(CDlgAbout::kPictureFrame))->GetWindowRect(&frame);
    dialog.ScreenToClient(&frame);
    EXPECT_EQ(dialog.GetPicturePosition(), frame.TopLeft());
    dialog.GetDlgItem(int(CDlgAbout::kBannerFrame))->GetWindowRect(&frame);
    dialog.ScreenToClient(&frame);
    EXPECT_EQ(dialog.GetBannerPosition(), frame.TopLeft());
    EXPECT_EQ(Shown(dialog, dialog.GetBannerPosition(), 200, 4),
              PictureAt(CDlgAbout::kBanner, 200, 4));
    showsPicture(0);
    // The layout has no caption, so neither has the window nor its picture.
    EXPECT_EQ(dialog.GetStyle() & WS_CAPTION, 0u);
    vx::ui::testing::SavePicture(&dialog, "dialog_about");
    struct Click {
      UINT button;
      uint16_t shown;
    };
    // Three times ">>" round to the first, then "<<" from the first to the last.
    const Click clicks[] = {{CDlgAbout::kNext, 1},     {CDlgAbout::kNext, 2},
                            {CDlgAbout::kNext, 0},     {CDlgAbout::kPrevious, 2},
                            {CDlgAbout::kPrevious, 1}, {CDlgAbout::kPrevious, 0}};
    for (const Click& click : clicks) {
      dialog.GetDlgItem(int(click.button))->SendMessage(BM_CLICK);
      showsPicture(click.shown);
    }
    dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(AboutDialogTest, SystemInformationOpensOverIt) {
  CDlgAbout dialog;
  script_.Then([&](ModalRun&) {
    dialog.GetDlgItem(int(CDlgAbout::kSystemInformation))->SendMessage(BM_CLICK);
    // The system information was answered and closed; the About dialog stays.
    EXPECT_TRUE(dialog.IsWindowVisible());
    dialog.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
  });
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "About Vexora");
    static_cast<CDialog*>(run.window)->EndDialog(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

}  // namespace
