#include "scene/image/MDibImage.h"

#include <cstring>
#include <vector>

#include "foundation/NumericHelpers.h"
#include "scene/DibFile.h"
#include "scene/image/DibDrawing.h"

MDibImage::MDibImage() : info_{} {}

MDibImage::~MDibImage() { Free(); }

void MDibImage::Free() {
  // Sharers of the pixel array lose a DIB section's memory with it, so none reads freed rows.
  if (kind_ == kDibSection) pixels_.SetSize(0, 0, 0);
  pixels_.ClearSizes();
  if (memoryDC_ != nullptr && memoryDC_->m_hDC != nullptr) {
    if (previousBitmap_ != nullptr) memoryDC_->SelectObject(previousBitmap_);
    if (previousMemoryPalette_ != nullptr) memoryDC_->SelectPalette(previousMemoryPalette_, true);
  }
  memoryDC_.reset();
  if (bitmap_ != nullptr) vx::platform::DeleteObject(bitmap_);
  bitmap_ = nullptr;
  previousBitmap_ = nullptr;
  previousMemoryPalette_ = nullptr;
  previousTargetPalette_ = nullptr;
  topDown_ = 0;
}

void MDibImage::CopyPaletteColors() {
  const MPalette* palette = palette_.Get();
  if (palette == nullptr) return;
  const uint32_t* table = palette->FillColorTable();
  for (uint32_t k = 0; k < 256; ++k) {
    info_.bmiColors[k] = {uint8_t(table[k]), uint8_t(table[k] >> 8), uint8_t(table[k] >> 16), 0};
  }
}

bool MDibImage::Create(int32_t width, int32_t height, uint16_t kind, uint8_t topDown,
                       CDC* referenceDC) {
  Free();
  const uint32_t rowLength = RoundedWidth(width);
  uint32_t bytes = 0;
  if (rowLength == 0 || height <= 0 ||
      !vx::platform::DibImageBytes(int32_t(rowLength), height, 8, bytes) ||
      (kind != kDibSection && kind != kMemory && kind != kMemoryBitmap)) {
    return false;
  }
  topDown_ = topDown != 0;
  info_ = BITMAPINFO{};
  BITMAPINFOHEADER& h = info_.bmiHeader;
  h.biSize = vx::platform::kBitmapInfoHeaderSize;
  h.biWidth = int32_t(rowLength);
  h.biHeight = topDown_ ? -height : height;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biCompression = BI_RGB;
  if (palette_.Get() == nullptr) return false;
  CopyPaletteColors();
  if (referenceDC != nullptr && referenceDC->IsPrinting() && kind == kMemoryBitmap) {
    kind = kDibSection;
  }
  kind_ = kind;
  bool made = false;
  if (kind == kDibSection || kind == kMemoryBitmap) {
    memoryDC_ = std::make_unique<CDC>();
    made = memoryDC_->CreateCompatibleDC(referenceDC);
  }
  if (kind == kDibSection) {
    void* bits = nullptr;
    bitmap_ =
        made ? vx::platform::CreateDIBSection(referenceDC != nullptr ? referenceDC->m_hDC : nullptr,
                                              &info_, DIB_RGB_COLORS, &bits)
             : nullptr;
    made = bitmap_ != nullptr &&
           pixels_.Attach(static_cast<uint8_t*>(bits), rowLength, uint32_t(height), 0);
  } else {
    made = (kind == kMemory || made) && pixels_.SetSize(rowLength, uint32_t(height), 0);
  }
  if (!made) {
    Free();
    return false;
  }
  return true;
}

bool MDibImage::CreateWithColorTable(int32_t width, int32_t height,
                                     const MHandle<MPalette>& palette, uint16_t kind,
                                     uint8_t topDown, CDC* referenceDC) {
  palette_ = palette;
  return Create(width, height, kind, topDown, referenceDC);
}

bool MDibImage::LoadFromResource(uint16_t id, HMODULE module, uint16_t kind, uint8_t topDown,
                                 CDC* referenceDC) {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  if (!vx::platform::FindResource(module, id, RT_BITMAP, data, size)) return false;
  DibPicture picture;
  MString message;
  if (!ReadPackedDib(data, size, picture, message)) return false;
  uint32_t colours[256];
  for (uint32_t k = 0; k < 256; ++k) colours[k] = vx::platform::RgbQuadValue(picture.colors[k]);
  MHandle<MPalette> fresh;
  if (!fresh.Create() || !fresh.Get()->SetFromColors(0, 256, colours)) return false;
  const MHandle<MPalette> previous = palette_;
  palette_ = fresh;
  if (!Create(picture.header.biWidth, int32_t(picture.rows), kind, topDown, referenceDC)) {
    palette_ = previous;
    return false;
  }
  // The resource's rows in the picture's order, whatever order either keeps them in.
  const bool sourceTopDown = picture.header.biHeight < 0;
  for (uint32_t row = 0; row < picture.rows; ++row) {
    const uint32_t from = sourceTopDown ? row : picture.rows - 1 - row;
    uint8_t* to = GetPixelAddress(0, topDown_ ? row : picture.rows - 1 - row);
    std::memcpy(to, picture.pixels.data() + size_t(from) * picture.rowLength, picture.rowLength);
  }
  return true;
}

void MDibImage::SetPalette(const MHandle<MPalette>& palette) {
  palette_ = palette;
  UpdateColorTable();
}

void MDibImage::UpdateColorTable() {
  CopyPaletteColors();
  if (kind_ != kDibSection || memoryDC_ == nullptr || bitmap_ == nullptr) return;
  // The section takes its colours through the memory device context, selected for the call
  // when no BeginDraw holds it there.
  const bool selected = vx::platform::GetCurrentObject(memoryDC_->m_hDC, OBJ_BITMAP) == bitmap_;
  HBITMAP previous = selected ? nullptr : memoryDC_->SelectObject(bitmap_);
  vx::platform::SetDIBColorTable(memoryDC_->m_hDC, 0, 256, info_.bmiColors);
  if (!selected && previous != nullptr) memoryDC_->SelectObject(previous);
}

CDC* MDibImage::BeginDraw(CDC* target, uint8_t forceBackground) {
  if (target == nullptr || kind_ == 0) return nullptr;
  MPalette* palette = palette_.Get();
  HPALETTE handle = palette != nullptr ? palette->GetHandle() : nullptr;
  const bool background = forceBackground != 0;
  if (kind_ != kMemory && memoryDC_ != nullptr) {
    HPALETTE old = memoryDC_->SelectPalette(handle, background);
    if (previousMemoryPalette_ == nullptr) previousMemoryPalette_ = old;
  }
  HPALETTE oldTarget = target->SelectPalette(handle, background);
  if (previousTargetPalette_ == nullptr) previousTargetPalette_ = oldTarget;
  target->RealizePalette();
  if (kind_ == kMemory || memoryDC_ == nullptr) return nullptr;
  if (kind_ == kMemoryBitmap) {
    HBITMAP made = vx::platform::CreateDIBitmap(target->m_hDC, &info_.bmiHeader, CBM_INIT,
                                                pixels_.GetData(), &info_, DIB_RGB_COLORS);
    if (made == nullptr) return nullptr;
    HBITMAP old = memoryDC_->SelectObject(made);
    if (previousBitmap_ == nullptr) previousBitmap_ = old;
    if (bitmap_ != nullptr) vx::platform::DeleteObject(bitmap_);
    bitmap_ = made;
    target->RealizePalette();
    return memoryDC_.get();
  }
  HBITMAP old = memoryDC_->SelectObject(bitmap_);
  if (previousBitmap_ == nullptr && old != bitmap_) previousBitmap_ = old;
  return memoryDC_.get();
}

void MDibImage::EndDraw(CDC* target) {
  if (memoryDC_ != nullptr && kind_ != kMemory) {
    if (previousMemoryPalette_ != nullptr) memoryDC_->SelectPalette(previousMemoryPalette_, true);
    if (previousBitmap_ != nullptr) memoryDC_->SelectObject(previousBitmap_);
  }
  if (target != nullptr && previousTargetPalette_ != nullptr) {
    target->SelectPalette(previousTargetPalette_, true);
  }
  if (kind_ == kMemoryBitmap && bitmap_ != nullptr) {
    vx::platform::DeleteObject(bitmap_);
    bitmap_ = nullptr;
  }
  previousBitmap_ = nullptr;
  previousMemoryPalette_ = nullptr;
  previousTargetPalette_ = nullptr;
}

bool MDibImage::SmoothDraw(CDC* dc, int32_t x, int32_t y, int32_t width, int32_t height,
                           int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                           int32_t sourceHeight, uint32_t rop) {
  const uint32_t zoomWidth = RoundedWidth(width);
  if (zoomWidth == 0 || height <= 0) return false;
  std::vector<uint8_t> picture;
  try {
    picture.assign(size_t(zoomWidth) * size_t(height), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!ZoomPicture(pixels_, GetWidth(), GetHeight(), topDown_ != 0, 1, sourceX, sourceY,
                   sourceWidth, sourceHeight, picture.data(), zoomWidth, zoomWidth,
                   uint32_t(height))) {
    return false;
  }
  BITMAPINFO info = info_;
  info.bmiHeader.biWidth = int32_t(zoomWidth);
  info.bmiHeader.biHeight = -height;  // the zoomed picture is built top row first
  return StretchPicture(dc, x, y, width, height, 0, 0, width, height, picture.data(), info, rop);
}

bool MDibImage::Draw(CDC* dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                     int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop) {
  if (dc == nullptr || kind_ == 0 || !pixels_.HoldsAllElements()) return false;
  dc->SetStretchBltMode(COLORONCOLOR);
  const int64_t absSourceHeight = sourceHeight < 0 ? -int64_t(sourceHeight) : sourceHeight;
  if (smoothZoom_ && kind_ != kMemoryBitmap && width > sourceWidth && height > absSourceHeight &&
      SmoothDraw(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, rop)) {
    return true;
  }
  const bool printing = dc->IsPrinting();
  const uint16_t kind = printing && kind_ == kDibSection ? uint16_t(kMemory) : kind_;
  if (kind == kMemory) {
    return StretchPicture(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight,
                          pixels_.GetData(), info_, rop);
  }
  if (!printing) {
    return memoryDC_ != nullptr && dc->StretchBlt(x, y, width, height, memoryDC_.get(), sourceX,
                                                  sourceY, sourceWidth, sourceHeight, rop);
  }
  // A printer gets the device-dependent bitmap read back as a DIB.
  if (bitmap_ == nullptr) return false;
  BITMAPINFO info = info_;
  info.bmiHeader.biHeight = int32_t(GetHeight());
  std::vector<uint8_t> rows(size_t(GetWidth()) * GetHeight());
  if (vx::platform::GetDIBits(dc->m_hDC, bitmap_, 0, GetHeight(), rows.data(), &info,
                              DIB_RGB_COLORS) == 0) {
    return false;
  }
  return StretchPicture(dc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight,
                        rows.data(), info, rop);
}

bool MDibImage::DrawAt(CDC* dc, int32_t x, int32_t y, float scaleX, float scaleY, uint32_t rop) {
  const int32_t width = int32_t(GetWidth()), height = int32_t(GetHeight());
  return Draw(dc, x, y, TruncateToInt(double(width) * scaleX),
              TruncateToInt(double(height) * scaleY), 0, 0, width, height, rop);
}

uint8_t* MDibImage::GetPixelAddress(MNdArray<uint8_t>& array, uint32_t x, uint32_t y) {
  const uint32_t rowLength = array.GetSize(0);
  if (x >= rowLength || y >= array.GetSize(1) || !array.HoldsAllElements()) return nullptr;
  return array.GetData() + size_t(rowLength) * y + x;
}

bool MDibImage::WriteBmp(MBinaryFile& file, bool rle8, MString& message) const {
  if (!pixels_.HoldsAllElements() || GetWidth() == 0) {
    message = "The image holds no pixels to write.";
    return false;
  }
  DibPicture picture;
  picture.header = info_.bmiHeader;
  std::memcpy(picture.colors, info_.bmiColors, sizeof picture.colors);
  picture.rowLength = GetWidth();
  picture.rows = GetHeight();
  picture.pixels.assign(pixels_.GetData(), pixels_.GetData() + pixels_.GetElementCount());
  return WriteBmpFile(file, picture, rle8, message);
}

bool MDibImage::ReadBmp(MBinaryFile& file, MString& message) {
  DibPicture picture;
  if (!ReadBmpFile(file, picture, message)) {
    Free();
    return false;
  }
  MPalette* palette = palette_.Get();
  uint32_t colours[256];
  for (uint32_t k = 0; k < 256; ++k) colours[k] = vx::platform::RgbQuadValue(picture.colors[k]);
  if (palette == nullptr || !palette->SetFromColors(0, 256, colours)) {
    message = "No memory for the bitmap's palette.";
    return false;
  }
  const bool topDown = picture.header.biHeight < 0;
  if (!Create(picture.header.biWidth, int32_t(picture.rows), kMemory, topDown, nullptr)) {
    message = "No memory for the bitmap's pixels.";
    return false;
  }
  std::memcpy(pixels_.GetData(), picture.pixels.data(), picture.pixels.size());
  return true;
}
