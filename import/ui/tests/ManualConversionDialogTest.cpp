// The manual conversion dialog from the program's layout 187 with its preview (272): a series of
// raw files made here is described by the default template of a program directory of the
// test's own, previewed (the picture compared with the grey window pixel by pixel), refused
// values shown, and imported through the readers the dialog fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/tests/ScratchDirectory.h"
#include "import/MDiskFileEntry.h"
#include "import/MRawReaders.h"
#include "import/MTemplateSettings.h"
#include "import/ui/CDlgManualConversion.h"
#include "import/ui/tests/ImportUiTest.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/tests/UiTestSupport.h"

namespace {

using vx::ui::ModalRun;
using vx::ui::testing::ItemText;

constexpr int kWidth = 100, kHeight = 50;

// Pixel (x, y) of image `image` of file `file`: ramps, with values above 4095 starting rows.
uint16_t Value(int file, int image, int x, int y) {
  if (x == 0 && y % 5 == 0) return uint16_t(5000 + y);
  return uint16_t((x * 40 + y * 7 + image * 500 + file * 1000) % 4096);
}

class ManualConversionDialogTest : public ImportUiTest {
 protected:
  void SetUp() override {
    ImportUiTest::SetUp();
    if (IsSkipped()) return;
    // Two files of two 100 x 50 "US" images, low byte first, behind a 16-byte header.
    for (int file = 0; file < 2; ++file) {
      std::string bytes(16, '\xEE');
      for (int image = 0; image < 2; ++image)
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth; ++x) {
            const uint16_t v = Value(file, image, x, y);
            bytes += char(v & 0xFF);
            bytes += char(v >> 8);
          }
      scratch_.WriteFile(Name(file), bytes);
    }
    // The series' template is the program directory's default.
    MReaderTemplate series;
    series.imageWidth = kWidth;
    series.imageHeight = kHeight;
    series.numImages = 2;
    series.headerSize = 16;
    series.sliceDistance = 1.5f;
    series.compression = 2;
    ASSERT_TRUE(series.WriteSettings(scratch_.Path("Default.tpl").c_str()));
  }
  static std::string Name(int file) { return "scan" + std::to_string(file) + ".raw"; }
  std::string File(int file) const { return scratch_.Path(Name(file)); }

  ScratchDirectory scratch_;
};

TEST_F(ManualConversionDialogTest, PreviewShowsImageZeroAndTheSeriesImports) {
  CDlgManualConversion dialog(nullptr, scratch_.Path().c_str());
  script_.Then([&](ModalRun& run) {
    EXPECT_EQ(run.text, "Manual Conversion Options");
    EXPECT_EQ(ItemText(&dialog, CDlgManualConversion::kTemplateName), "Default");
    EXPECT_EQ(ItemText(&dialog, CDlgManualConversion::kHorizontalSize), "100");
    // Several files: the count comes from the template, the sorting is chosen.
    EXPECT_FALSE(Enabled(&dialog, CDlgManualConversion::kImages));
    EXPECT_FALSE(Enabled(&dialog, CDlgManualConversion::kImagesSpin));
    EXPECT_TRUE(Enabled(&dialog, CDlgManualConversion::kAlphabetical));
    EXPECT_TRUE(Enabled(&dialog, CDlgManualConversion::kInterHeaderSize));
    EXPECT_FALSE(Enabled(&dialog, CDlgManualConversion::kScaleValue));
    vx::ui::testing::SavePicture(&dialog, "dialog_manual_conversion");

    Click(&dialog, CDlgManualConversion::kShowPreview);
    CDlgConversionPreview& preview = dialog.GetPreview();
    ASSERT_TRUE(preview.IsWindowVisible());
    ASSERT_TRUE(preview.GetPreview().HasData());
    preview.UpdateWindow();
    vx::ui::FlushEvents();
    const RECT frame = preview.GetFrame();
    const float scale = ConversionPreview::ScaleFor(frame.right - frame.left,
                                                    frame.bottom - frame.top, kWidth, kHeight);
    const MGreyWindow12& window = preview.GetPreview().GetGreyWindow();
    HDC painted = vx::ui::BackingDC(preview.m_hWnd);
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t grey = window.DisplayOf(std::min<uint16_t>(Value(0, 0, x, y), 4095));
        const COLORREF shown =
            vx::platform::GetPixel(painted, frame.left + int(scale * (float(x) + 0.5f)),
                                   frame.top + int(scale * (float(y) + 0.5f)));
        if (shown != RGB(grey, grey, grey) && differing++ < 5)
          ADD_FAILURE() << x << "," << y << " shows " << std::hex << shown << " for " << grey;
      }
    EXPECT_EQ(differing, 0) << "pixels unlike the grey window's";
    vx::ui::testing::SavePicture(&preview, "dialog_conversion_preview");

    // A refused value: its message, and the placeholder instead of the last picture.
    dialog.SetDlgItemText(CDlgManualConversion::kSliceDistance, "0");
    Click(&preview, CDlgConversionPreview::kUpdate);
    ASSERT_FALSE(boxes_.Boxes().empty());
    EXPECT_EQ(boxes_.Boxes().back().text,
              "Please specify a slice distance value other than 0(zero).");
    EXPECT_FALSE(preview.GetPreview().HasData());
    preview.UpdateWindow();
    vx::ui::FlushEvents();
    EXPECT_EQ(
        vx::platform::GetPixel(vx::ui::BackingDC(preview.m_hWnd), frame.left + 2, frame.top + 2),
        vx::platform::GetSysColor(COLOR_BTNFACE));
    vx::ui::testing::SavePicture(&preview, "dialog_conversion_preview_no_data");
    dialog.SetDlgItemText(CDlgManualConversion::kSliceDistance, "1.5");
    Click(&dialog, CDlgManualConversion::kShowPreview);
    EXPECT_FALSE(preview.IsWindowVisible());
    Click(&dialog, IDOK);
  });
  ASSERT_EQ(dialog.DoModal(File(0).c_str(), true), IDOK);
  EXPECT_NE(scratch_.ReadFile("quorvand.ini").find("DefTemplate=Default"), std::string::npos);

  // The import: one reader per file, each file after the images of the one before.
  float expected = 0.0f;
  for (int file = 0; file < 2; ++file) {
    auto reader = std::make_unique<MReaderMultiImage>();
    uint16_t compression = 9;
    ASSERT_TRUE(dialog.FillMultiImageReader(*reader, compression, File(file).c_str()));
    EXPECT_EQ(compression, 2);
    MDiskFileEntry entry(File(file).c_str());
    ASSERT_TRUE(entry.OpenWithReader(std::move(reader)));
    ASSERT_EQ(entry.GetChildCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      auto* image = static_cast<MDiskFileEntry*>(entry.GetChild(i));
      float position = -1;
      EXPECT_TRUE(image->header.GetFloat(MImageFile::kSlicePos, position));
      EXPECT_FLOAT_EQ(position, expected) << file << ", " << i;
      EXPECT_EQ(image->reader->GetDataOffset(), 16 + i * 2 * kWidth * kHeight);
      expected += 1.5f;
    }
    dialog.AdvanceTablePosition();
  }
  // A file too short for the values is refused, with its message, once per file.
  scratch_.WriteFile("short.raw", std::string(100, '\0'));
  MReaderMultiImage refused;
  uint16_t compression = 0;
  const size_t before = boxes_.Boxes().size();
  EXPECT_FALSE(
      dialog.FillMultiImageReader(refused, compression, scratch_.Path("short.raw").c_str()));
  ASSERT_EQ(boxes_.Boxes().size(), before + 1);
  EXPECT_EQ(boxes_.Boxes().back().icon, MB_ICONSTOP);
}

TEST_F(ManualConversionDialogTest, OneFileEnablesTheCountAndRefusedFormsWriteNothing) {
  CDlgManualConversion dialog(nullptr, scratch_.Path().c_str());
  const std::string original = scratch_.ReadFile("Default.tpl");
  script_.Then([&](ModalRun&) {
    EXPECT_TRUE(Enabled(&dialog, CDlgManualConversion::kImages));
    EXPECT_FALSE(Enabled(&dialog, CDlgManualConversion::kNumerical));
    // The inter-image header follows the typed count.
    for (const char* typed : {"3", "1"}) {
      dialog.SetDlgItemText(CDlgManualConversion::kImages, typed);
      EXPECT_EQ(Enabled(&dialog, CDlgManualConversion::kInterHeaderSize), typed[0] == '3');
    }
    // The scale value follows the pixel type.
    CComboBox* type = static_cast<CComboBox*>(dialog.GetDlgItem(CDlgManualConversion::kPixelType));
    for (int index : {6, 0}) {
      type->SetCurSel(index);
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgManualConversion::kPixelType, CBN_SELCHANGE),
                         LPARAM(type->m_hWnd));
      EXPECT_EQ(Enabled(&dialog, CDlgManualConversion::kScaleValue), index == 6);
    }
    // A count the form refuses: the range message, the dialog stays and nothing is written.
    dialog.SetDlgItemText(CDlgManualConversion::kImages, "65001");
    Click(&dialog, CDlgManualConversion::kSaveTemplate);
    Click(&dialog, IDOK);
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(boxes_.Boxes().size(), 2u);
    Click(&dialog, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(File(0).c_str(), false), IDCANCEL);
  EXPECT_EQ(scratch_.ReadFile("Default.tpl"), original);
  // Cancel still records the template as the next run's default.
  EXPECT_NE(scratch_.ReadFile("quorvand.ini").find("DefTemplate=Default"), std::string::npos);
}

}  // namespace
