// The manual conversion's preview: image 0 read with the form's values, windowed to grey and
// painted scaled into its frame, or the placeholder when the values gave no image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ReaderTestSupport.h"
#include "import/ConversionPreview.h"
#include "import/MTemplateSettings.h"
#include "platform/gdi/GdiConstants.h"
#include "scene/tests/DibTestSupport.h"

namespace {

using import_test::Bytes;
using import_test::ScratchDirectory;

constexpr int32_t kWidth = 100, kHeight = 50;

// The value of pixel (x, y) of image 0: a ramp with values above 4095 at the start of rows.
uint16_t Value(int32_t x, int32_t y) {
  return x == 0 && y % 5 == 0 ? uint16_t(5000 + y) : uint16_t((x * 40 + y * 7) % 4096);
}

// Two images of kWidth x kHeight "US", low byte first, behind a 16-byte header: image 1 is all
// 4000, so reading the wrong image shows.
std::string WriteSeries(const ScratchDirectory& dir) {
  Bytes bytes(16, 0xEE);
  for (int image = 0; image < 2; ++image)
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const uint16_t v = image == 0 ? Value(x, y) : 4000;
        bytes.push_back(uint8_t(v & 0xFF));
        bytes.push_back(uint8_t(v >> 8));
      }
  return dir.Write("series.raw", bytes);
}

MReaderTemplate SeriesTemplate() {
  MReaderTemplate settings;
  settings.imageWidth = kWidth;
  settings.imageHeight = kHeight;
  settings.numImages = 2;
  settings.headerSize = 16;
  settings.pixelType = "US";
  settings.swapType = 7;
  settings.compression = 2;  // Minimal: every pixel is stored
  return settings;
}

TEST(ConversionPreview, PictureIsImageZeroThroughTheGreyWindow) {
  ScratchDirectory dir;
  const std::string path = WriteSeries(dir);
  ConversionPreview preview;
  preview.SetWindow(1000, 3000);
  ASSERT_TRUE(preview.Load(SeriesTemplate(), path.c_str()));
  EXPECT_TRUE(preview.HasData());
  // The window survives the load; the picture is stored bottom row first.
  EXPECT_EQ(preview.GetWindowLow(), 1000);
  MDibImage& picture = const_cast<MDibImage&>(preview.GetPicture());
  const MGreyWindow12& window = preview.GetGreyWindow();
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint8_t expected = window.DisplayOf(std::min<uint16_t>(Value(x, y), 4095));
      ASSERT_EQ(*picture.GetPixelAddress(uint32_t(x), uint32_t(kHeight - 1 - y)), expected)
          << x << ", " << y;
    }
  // Values above 4095 show as 4095 whatever the window.
  preview.SetWindow(0, 4095);
  EXPECT_EQ(*picture.GetPixelAddress(0, kHeight - 1), window.DisplayOf(4095));
  EXPECT_EQ(window.DisplayOf(4095), 255);
}

TEST(ConversionPreview, ScalesIntoTheFrameAndShowsThePlaceholderWithoutData) {
  EXPECT_FLOAT_EQ(ConversionPreview::ScaleFor(300, 300, 100, 50), 2.96f);
  EXPECT_FLOAT_EQ(ConversionPreview::ScaleFor(300, 300, 0, 50), 0.0f);
  ScratchDirectory dir;
  const std::string path = WriteSeries(dir);
  ConversionPreview preview;
  ASSERT_TRUE(preview.Load(SeriesTemplate(), path.c_str()));
  const COLORREF face = RGB(212, 208, 200);
  const RECT frame{4, 4, 304, 304};
  {
    Target target(320, 320, RGB(9, 9, 9));
    preview.Paint(*target.dc(), frame, face);
    const MGreyWindow12& window = preview.GetGreyWindow();
    // 296 x 148 pixels from the frame's corner: image pixel (x, y) at 4 + 2.96 x.
    for (int32_t y : {0, 17, 49})
      for (int32_t x : {1, 50, 99}) {
        const uint32_t grey = window.DisplayOf(std::min<uint16_t>(Value(x, y), 4095));
        EXPECT_EQ(target.At(4 + int32_t(2.96f * x + 1.5f), 4 + int32_t(2.96f * y + 1.5f)),
                  Grey(grey))
            << x << ", " << y;
      }
    EXPECT_EQ(target.At(4 + 296, 10), RGB(9, 9, 9));
    EXPECT_EQ(target.At(10, 4 + 148), RGB(9, 9, 9));
  }
  // A failed load (here: a header past the file's end) shows no earlier picture.
  MReaderTemplate beyond = SeriesTemplate();
  beyond.headerSize = 1 << 20;
  EXPECT_FALSE(preview.Load(beyond, path.c_str()));
  EXPECT_FALSE(preview.HasData());
  EXPECT_FALSE(preview.Load(SeriesTemplate(), dir.File("missing.raw").c_str()));
  Target target(320, 320, RGB(9, 9, 9));
  preview.Paint(*target.dc(), frame, face);
  EXPECT_EQ(target.At(5, 5), uint32_t(212 << 16 | 208 << 8 | 200));  // the face colour
  int text = 0;
  for (int32_t y = 140; y < 170; ++y)
    for (int32_t x = 60; x < 250; ++x) text += target.At(x, y) != target.At(5, 5);
  EXPECT_GT(text, 50) << "the placeholder text is drawn in the frame's middle";
  EXPECT_EQ(target.At(2, 2), RGB(9, 9, 9));
}

}  // namespace
