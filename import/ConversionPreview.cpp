/*
 * Decodes one image of a file into a grey picture and paints it. Load converts the image into
 * image_, creates a palette picture of the same size and calls Render, which maps the stored
 * values to 8-bit pixels. SetWindow repeats only the Render step, so a contrast change needs no
 * file access.
 */
#include "import/ConversionPreview.h"

#include <algorithm>

#include "foundation/MBinaryFile.h"
#include "foundation/MFileName.h"
#include "foundation/NumericHelpers.h"
#include "import/MTemplateSettings.h"
#include "objects/MColor.h"

ConversionPreview::ConversionPreview() {
  palette_.Get()->SetEntries(0, MPalette::kEntryCount, MColor::Black, MColor::White);
  greyWindow_.SetRange(windowLow_, windowHigh_);
}

bool ConversionPreview::Load(const MReaderTemplate& settings, const char* path) {
  // Cleared first, so every early return below leaves the placeholder showing.
  hasData_ = false;
  // The copy takes the changed offsets and the pointer to the local file, so neither reaches the
  // caller's template.
  MReaderTemplate local = settings;
  local.dataOffset = local.GetImageOffset(0);
  local.tablePosition = local.GetSlicePosition(0);
  MBinaryFile file;
  if (path == nullptr || !file.OpenRead(MFileName(path))) return false;
  local.SetSource(&file);
  image_.Free();
  const bool ok = local.ConvertImage(image_, false) &&
                  picture_.CreateWithColorTable(local.imageWidth, local.imageHeight, palette_,
                                                MDibImage::kMemory, 0, nullptr);
  file.Close();
  if (!ok) return false;
  width_ = local.imageWidth;
  height_ = local.imageHeight;
  Render();
  hasData_ = true;
  return true;
}

void ConversionPreview::SetWindow(uint16_t low, uint16_t high) {
  windowLow_ = low;
  windowHigh_ = high;
  greyWindow_.SetRange(low, high);
  Render();
}

void ConversionPreview::Render() {
  // SetWindow may come before any Load or after a failed one, when the image and the picture need
  // not match; then nothing is drawn.
  if (picture_.GetHeight() == 0 || image_.GetRows() != uint32_t(height_) ||
      image_.GetColumns() != uint32_t(width_))
    return;
  for (int32_t y = 0; y < height_; ++y) {
    uint8_t* out = picture_.GetPixelAddress(0, uint32_t(y));
    std::fill(out, out + width_, uint8_t(0));
    // An empty range to start with.
    uint16_t first = 1, last = 0;
    // Rows are flipped: with a height of 4, picture row 0 takes image row 3.
    const uint16_t* values = image_.GetRowValues(uint16_t(height_ - 1 - y), first, last);
    if (values == nullptr) continue;
    for (uint32_t x = first; x <= last && x < uint32_t(width_); ++x)
      out[x] = greyWindow_.DisplayOf(std::min(values[x], kMaxShown));
  }
}

float ConversionPreview::ScaleFor(int32_t frameWidth, int32_t frameHeight, int32_t width,
                                  int32_t height) {
  if (width <= 0 || height <= 0) return 0.0f;
  // For a 204 x 104 frame and a 400 x 400 picture the factors are 0.5 and 0.25, and 0.25 is used.
  const float sx = float(frameWidth - 4) / float(width);
  const float sy = float(frameHeight - 4) / float(height);
  return std::max(0.0f, std::min(sx, sy));
}

void ConversionPreview::Paint(CDC& dc, const RECT& frame, COLORREF face) {
  const int32_t frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
  if (hasData_ && picture_.GetHeight() > 0) {
    const float scale = ScaleFor(frameWidth, frameHeight, width_, height_);
    picture_.BeginDraw(&dc, 0);
    picture_.Draw(&dc, frame.left, frame.top, TruncateToInt(double(width_) * scale),
                  TruncateToInt(double(height_) * scale), 0, 0, width_, height_, SRCCOPY);
    picture_.EndDraw(&dc);
    return;
  }
  dc.FillSolidRect(&frame, face);
  const int32_t mode = dc.SetBkMode(TRANSPARENT);
  RECT text = frame;
  dc.DrawText(kPlaceholder, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SetBkMode(mode);
}
