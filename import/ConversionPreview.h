#pragma once
// ConversionPreview: what the manual conversion's "Preview" window shows, without the window:
// the first image of the chosen file read with the form's current values, compressed like a
// converted image, windowed to 8-bit grey through the contrast range and painted scaled into a
// frame, or "No Preview Data" when the last update did not give an image.
//
// The has-data flag is the result of the last Load: a failed load never shows the previous
// picture as if it were the new one.
#include <cstdint>

#include "foundation/MHandle.h"
#include "imaging/MCompressedImage.h"
#include "objects/MPalette.h"
#include "platform/gdi/CDC.h"
#include "scene/MGreyWindow12.h"
#include "scene/image/MDibImage.h"

class MReaderTemplate;

class ConversionPreview {
 public:
  static constexpr const char* kPlaceholder = "No Preview Data";
  // Grey values above this show as it.
  static constexpr uint16_t kMaxShown = 4095;

  ConversionPreview();

  // Reads image 0 of the file at `path` with the template's values (data offset and table
  // position of image 0), compresses it with the template's value range and renders it → the
  // has-data flag: false, nothing shown, when the file cannot be opened or read, the template
  // describes no image, or the image cannot be allocated, compressed or pictured.
  bool Load(const MReaderTemplate& settings, const char* path);
  // Shows the placeholder until the next successful Load (values the form refused).
  void Clear() { hasData_ = false; }
  // The contrast range: the grey window and the picture follow.
  void SetWindow(uint16_t low, uint16_t high);
  // Fills the picture from the image through the grey window (rows bottom-up, 0 outside the
  // stored columns, values limited to kMaxShown).
  void Render();
  // Draws into `frame` (the frame control's rectangle shrunk by 4): the picture at its top-left
  // corner scaled by ScaleFor, or with no data the frame filled with `face` and the placeholder
  // centred on one line.
  void Paint(CDC& dc, const RECT& frame, COLORREF face);

  // The factor a picture of width x height is drawn with in a frame of frameWidth x
  // frameHeight: the smaller of (frameWidth − 4) / width and (frameHeight − 4) / height.
  static float ScaleFor(int32_t frameWidth, int32_t frameHeight, int32_t width, int32_t height);

  bool HasData() const { return hasData_; }
  uint16_t GetWindowLow() const { return windowLow_; }
  uint16_t GetWindowHigh() const { return windowHigh_; }
  const MCompressedImage& GetImage() const { return image_; }
  const MDibImage& GetPicture() const { return picture_; }
  const MGreyWindow12& GetGreyWindow() const { return greyWindow_; }

 private:
  bool hasData_ = false;
  uint16_t windowLow_ = 0;
  uint16_t windowHigh_ = kMaxShown;
  MCompressedImage image_;
  MHandle<MPalette> palette_;
  MDibImage picture_;
  MGreyWindow12 greyWindow_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};
