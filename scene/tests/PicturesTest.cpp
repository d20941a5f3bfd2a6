// A contrast strip painted the way the grey-window controls paint theirs, written as PNG
// beside the test binary ("pictures/") for a person to look at: a sunken frame, black below
// the window and white above it, the 256 x 8 ramp image stretched into the window, raised
// grips, the strip across the window, the bound lines and the focus rectangle.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gdi/PngFile.h"
#include "scene/image/MDibImage.h"
#include "scene/tests/DibTestSupport.h"

namespace {

TEST(Pictures, ContrastStrip) {
  const int32_t width = 300, height = 24;
  Target target(width, height);
  CDC memory;
  memory.CreateCompatibleDC(target.dc());
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(target.dc(), width, height));
  HBITMAP previous = memory.SelectObject(&bitmap);
  const CRect client(0, 0, width, height);
  memory.FillSolidRect(&client, vx::platform::GetSysColor(COLOR_BTNFACE));
  memory.Draw3dRect(&client, vx::platform::GetSysColor(COLOR_BTNSHADOW),
                    vx::platform::GetSysColor(COLOR_BTNHIGHLIGHT));
  const int32_t low = 90, high = 210;
  const CRect window(low + 1, 1, high + 1, height - 1);
  memory.FillSolidRect(CRect(1, 1, window.left - 1, height - 1), RGB(0, 0, 0));
  memory.FillSolidRect(CRect(window.right + 1, 1, width - 1, height - 1), RGB(255, 255, 255));
  MDibImage ramp;
  ASSERT_TRUE(ramp.CreateWithColorTable(256, 8, GreyPalette(), 3, 0, nullptr));
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 256; ++x) *ramp.GetPixelAddress(x, y) = uint8_t(x);
  }
  ramp.BeginDraw(&memory, 0);
  ramp.Draw(&memory, window.left, window.top, window.Width(), window.Height(), 0, 0, 256, 8,
            SRCCOPY);
  ramp.EndDraw(&memory);
  for (const CRect grip :
       {CRect(low - 9, 1, low, height - 1), CRect(high + 1, 1, high + 10, height - 1)}) {
    memory.FillSolidRect(&grip, vx::platform::GetSysColor(COLOR_BTNFACE));
    for (int32_t k = 0; k < 9; k += 3) {
      memory.Draw3dRect(grip.left + k, grip.top, 3, grip.Height(),
                        vx::platform::GetSysColor(COLOR_BTNHIGHLIGHT),
                        vx::platform::GetSysColor(COLOR_BTNSHADOW));
    }
  }
  const int32_t centre = height / 2;
  memory.FillSolidRect(CRect(window.left, centre - 2, window.right, centre + 3),
                       vx::platform::GetSysColor(COLOR_BTNFACE));
  CPen white(PS_SOLID, 1, RGB(255, 255, 255)), black(PS_SOLID, 1, RGB(0, 0, 0));
  memory.SelectObject(&white);
  memory.MoveTo(high, 1);
  memory.LineTo(high, height - 1);
  memory.SelectObject(&black);
  for (int32_t x : {low, low - 10, high + 10}) {
    memory.MoveTo(x, 1);
    memory.LineTo(x, height - 1);
  }
  memory.SelectStockObject(BLACK_PEN);
  memory.DrawFocusRect(&client);
  target.dc()->BitBlt(0, 0, width, height, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(previous);

  std::error_code error;
  const std::filesystem::path folder =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "pictures";
  std::filesystem::create_directories(folder, error);
  std::string message;
  EXPECT_TRUE(vx::platform::SaveDCAsPng(target.dc()->m_hDC, (folder / "contrast_strip.png").c_str(),
                                        &message))
      << message;
  EXPECT_EQ(target.At(50, 4), 0u);                // black below the window
  EXPECT_EQ(target.At(260, 4), 0xFFFFFFu);        // white above it
  EXPECT_EQ(target.At(window.left, 4), Grey(1));  // the ramp starts dark
}

}  // namespace
