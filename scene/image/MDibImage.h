#pragma once
// MDibImage: an 8-bit palette image whose 256-entry colour table mirrors a shared MPalette, and
// that is put on a device context with GDI stretching. The renderer renders colour indices into
// it, the contrast and threshold controls draw their grey ramps with it, image previews show
// slices with it, and the About dialog loads its pictures from bitmap resources into it.
//
// Storage kinds: 1, a DIB section (the raster owns the pixels; the pixel array refers to them;
// an owned memory device context exists and holds the section while drawing); 2, memory only
// (the pixel array owns the pixels; drawing uses StretchDIBits); 3, memory and a device-
// dependent bitmap made from the pixels between BeginDraw and EndDraw. Rows are the width
// rounded up to a multiple of 4 bytes (the row length), stored bottom row first unless
// top-down.
//
// Calling order: Create (or LoadFromResource, ReadBmp); write pixels through the pixel array
// (or draw into the memory device context between BeginDraw and EndDraw); to show them,
// BeginDraw with the target, Draw calls, EndDraw with the same target.
//
// Source rectangles of Draw are in the picture's own coordinates, row 0 at its top, for every
// storage kind; StretchDIBits' bottom-up origin is taken care of here.
//
// Single-threaded, like every user of the drawing layer.
#include <cstdint>
#include <memory>

#include "foundation/MHandle.h"
#include "foundation/MNdArray.h"
#include "foundation/MString.h"
#include "objects/MPalette.h"
#include "platform/DibFormat.h"
#include "platform/ResourceModule.h"
#include "platform/gdi/CDC.h"

class MBinaryFile;

class MDibImage {
 public:
  enum Kind : uint16_t { kDibSection = 1, kMemory = 2, kMemoryBitmap = 3 };

  // Empty pixel array and palette handle, no device context or bitmap, both flags 0; the
  // storage kind is set by Create.
  MDibImage();
  // Releases the pixel array and the palette handle, deletes the memory device context and
  // the bitmap.
  virtual ~MDibImage();
  MDibImage(const MDibImage&) = delete;
  MDibImage& operator=(const MDibImage&) = delete;

  // Frees what the image held, then makes it width x height (both positive, their bytes within
  // 32 bits) of the storage kind, the rows in the top-down order given; an empty palette handle
  // first gets a new black palette, whose colours the colour table takes. A printing reference
  // device context turns kind 3 into kind 1. → false with empty pixels for a bad size or kind
  // or when the pixels, the device context or the DIB section cannot be made.
  bool Create(int32_t width, int32_t height, uint16_t kind, uint8_t topDown, CDC* referenceDC);
  // Shares the palette (counted), then Create.
  bool CreateWithColorTable(int32_t width, int32_t height, const MHandle<MPalette>& palette,
                            uint16_t kind, uint8_t topDown, CDC* referenceDC);
  // Builds the image from an 8-bit bitmap resource of the module (null: the program's):
  // a new palette of its colours, Create with its size, and its pixels (run-length ones
  // decoded, skipped pixels 0) upright in the image's row order. False, the palette as it
  // was, when the resource is missing or refused or Create fails.
  bool LoadFromResource(uint16_t id, HMODULE module, uint16_t kind, uint8_t topDown,
                        CDC* referenceDC);

  // Shares the palette, then UpdateColorTable.
  void SetPalette(const MHandle<MPalette>& palette);
  // Copies the palette's 256 colours into the colour table, and for kind 1 into the DIB
  // section's own table through the memory device context as well.
  void UpdateColorTable();

  // Prepares drawing on `target`: the palette selected into both device contexts (in the
  // background when forceBackground is set) and realised on the target, the bitmap selected
  // into the memory device context (for kind 3 made from the pixels first) → the memory device
  // context; null for kind 2 and for a null target.
  CDC* BeginDraw(CDC* target, uint8_t forceBackground);
  // Undoes BeginDraw on the same target: the previous palettes and bitmap selected back, the
  // device-dependent bitmap of kind 3 deleted.
  void EndDraw(CDC* target);

  // Stretches the source rectangle of the picture into the destination rectangle with
  // COLORONCOLOR (left set on the target), or, with the smooth-zoom flag set, kind 1 or 2 and
  // a destination larger than a source of at least 2 x 2 in both directions, through the
  // smooth zoom of the colour indices. → false when nothing could be drawn.
  bool Draw(CDC* dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
            int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop);
  // Draw of the whole image (row length x rows) at (x, y), the size times the scales,
  // truncated.
  bool DrawAt(CDC* dc, int32_t x, int32_t y, float scaleX, float scaleY, uint32_t rop);
  bool DrawScaled(CDC* dc, float scaleX, float scaleY, uint32_t rop) {
    return DrawAt(dc, 0, 0, scaleX, scaleY, rop);
  }

  // Releases the pixel array, deletes the memory device context and the bitmap, clears the
  // top-down flag and the saved handles. The palette stays.
  void Free();

  MNdArray<uint8_t>& GetPixelArray() { return pixels_; }
  const MNdArray<uint8_t>& GetPixelArray() const { return pixels_; }
  // The row length (the width rounded up to 4) and the rows.
  uint32_t GetWidth() const { return pixels_.GetSize(0); }
  uint32_t GetHeight() const { return pixels_.GetSize(1); }
  // The address of byte (x, y) of the pixel array, rows in memory order; null outside it.
  uint8_t* GetPixelAddress(uint32_t x, uint32_t y) { return GetPixelAddress(pixels_, x, y); }
  // The same for any byte array of two dimensions.
  static uint8_t* GetPixelAddress(MNdArray<uint8_t>& array, uint32_t x, uint32_t y);

  // Writes the image as a bitmap file (raw or BI_RLE8) → false with a message.
  bool WriteBmp(MBinaryFile& file, bool rle8, MString& message) const;
  // Reads an 8-bit bitmap file: its colours into the palette, then Create of kind 2 in the
  // file's row order and its pixels. → false with a message, the image then empty.
  bool ReadBmp(MBinaryFile& file, MString& message);

  uint16_t GetKind() const { return kind_; }
  uint8_t IsTopDown() const { return topDown_; }
  const BITMAPINFO& GetBitmapInfo() const { return info_; }
  MHandle<MPalette>& GetPalette() { return palette_; }
  uint8_t GetSmoothZoom() const { return smoothZoom_; }
  void SetSmoothZoom(uint8_t on) { smoothZoom_ = on; }
  CDC* GetMemoryDC() const { return memoryDC_.get(); }

 private:
  void CopyPaletteColors();
  bool SmoothDraw(CDC* dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
                  int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, uint32_t rop);

  BITMAPINFO info_;
  uint8_t topDown_ = 0;
  uint16_t kind_ = 0;
  MNdArray<uint8_t> pixels_;
  MHandle<MPalette> palette_;
  uint8_t smoothZoom_ = 0;
  std::unique_ptr<CDC> memoryDC_;
  HBITMAP bitmap_ = nullptr;
  HBITMAP previousBitmap_ = nullptr;
  HPALETTE previousMemoryPalette_ = nullptr;
  HPALETTE previousTargetPalette_ = nullptr;
};
