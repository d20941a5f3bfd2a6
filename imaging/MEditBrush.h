#pragma once
// MEditBrush: the brush of the Edit tool. It reduces its shape (a square or a circle of odd
// width and height in slice pixels) to a list of pixel offsets for the row length of the raster
// it stamps into (MBrushRaster::Stamp), so that every mouse step stamps by plain indexed
// stores, and it draws its outline on the view with inversion, so that moving the outline needs
// no repaint.
//
// Sizes. A brush is 1 to kMaxSize pixels wide and high, both odd. Rebuild and SetSize take the
// width and height the user chose (the Drawing bar's values, or the image slice's clamped
// ones); the height is divided by the aspect (the ratio of the vertical to the horizontal pixel
// size of the slice), so a brush looks as high as wide on the screen. Sizes below 1 count as
// 1, sizes above kMaxSize as kMaxSize, an even size loses one pixel. An aspect that is 0,
// negative or not finite counts as 1.
//
// The offsets are dy × rowStride + dx relative to the centre pixel. A circle lists the centre
// four times and builds no spans; a square lists each of its width × height pixels once and
// one span per row. The offsets always belong to the stored row length, width, height and
// shape, except after SetSize changed the size: MBrushRaster::Stamp then rebuilds them first.
//
// Not thread-safe: the user-interface thread owns a brush.
#include <cstdint>

#include "foundation/MArray.h"
#include "platform/GdiColor.h"
#include "platform/gdi/GdiTypes.h"

class CDC;

// One row of a square brush: its first and last offsets and where the row's first offset
// stands in the brush's offset list.
struct BrushSpan {
  int32_t first = 0;
  int32_t last = 0;
  uint32_t position = 0;
};

class MEditBrush {
 public:
  static constexpr uint16_t kSquare = 0;
  static constexpr uint16_t kCircle = 1;
  static constexpr uint16_t kNoShape = 0xFFFF;
  static constexpr int32_t kMaxSize = 1024;
  // The default row length of a new brush.
  static constexpr int32_t kDefaultRowStride = 512;

  // A 3 × 3 circle for a row length of 512; same-size on, aspect 1, no outline shown.
  MEditBrush();
  MEditBrush(const MEditBrush&) = delete;
  MEditBrush& operator=(const MEditBrush&) = delete;

  // Stores row length, shape and the pixel size of (width, sameSize ? width : height) and
  // builds the offsets: the height divided by the aspect and truncated toward zero, then both
  // brought into 1 .. kMaxSize and made odd. A shape other than kSquare and kCircle is stored
  // and gets no offsets. False, with no offsets (nothing is stamped), when the lists cannot be
  // allocated or an offset would not fit 32 bits (a row length beyond any raster).
  bool Rebuild(int32_t width, int32_t height, int32_t rowStride, uint16_t shape);

  // Limits a new size and stores it without rebuilding the offsets: w = width, h = sameSize ?
  // width : height; with sameSize both are limited to the smaller of the maxima, else w to
  // maxWidth and h to maxHeight; the pixel height is h / aspect, truncated; both are then
  // brought into 1 .. kMaxSize and made odd. True when the stored pixel size changed.
  bool SetSize(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight);

  // Draws the outline centred at the logical point (x, y) of dc with inversion and the hollow
  // brush: the rectangle (x − width / 2, y − height / 2) of width × height, taken to device
  // coordinates, normalised and widened by one pixel on each side; a rectangle for the square,
  // an ellipse otherwise. With eraseOld and an outline shown, the shown one is drawn again
  // first (which removes it). A fill colour other than 0 first fills the new shape with that
  // colour (copy, no pen). The outline then counts as shown at that rectangle. The device
  // context's state is as before afterwards.
  void DrawOutline(CDC& dc, int32_t x, int32_t y, bool eraseOld, COLORREF fillColour);
  // With an outline shown: fills the shown rectangle with the colour when it is not 0 and
  // draws the inverted outline of the current shape there again (after the view repainted).
  // The shown state does not change.
  void Redraw(CDC& dc, COLORREF fillColour);
  // The union of the shown rectangle and the brush rectangle at (x, y) widened by 10 pixels on
  // every side: what to repaint when the brush moves there.
  CRect RedrawArea(int32_t x, int32_t y) const;

  // An aspect of 0, below 0 or not finite is stored as 1.
  void SetAspect(float aspect);
  float GetAspect() const { return aspect_; }
  void SetSameSize(bool sameSize) { sameSize_ = sameSize; }
  bool IsSameSize() const { return sameSize_; }

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  uint16_t GetShape() const { return shape_; }
  int32_t GetRowStride() const { return rowStride_; }
  uint32_t GetOffsetCount() const { return offsets_.GetCount(); }
  const int32_t* GetOffsets() const { return offsets_.GetData(); }
  uint32_t GetSpanCount() const { return spans_.GetCount(); }
  const BrushSpan* GetSpans() const { return spans_.GetData(); }

  bool IsOutlineShown() const { return outlineShown_; }
  const CRect& GetLastRect() const { return lastRect_; }
  uint16_t GetLastShape() const { return lastShape_; }

  // Whether the offsets belong to the stored size and shape for rows of rowStride bytes.
  bool IsBuiltFor(int32_t rowStride) const { return built_ && rowStride == rowStride_; }
  // Builds the offsets for the stored pixel size and shape and a new row length: what
  // MBrushRaster::Stamp calls when the brush was built for another raster. False as Rebuild.
  bool BuildFor(int32_t rowStride);

 private:
  // The offsets and spans of the stored width, height and shape for the stored row length.
  bool Build();
  // Divides h by the aspect and truncates toward zero; the result in 1 .. kMaxSize.
  int32_t PixelHeight(int32_t h) const;
  // The outline of `shape` at `rect` in the current raster operation.
  static void DrawShape(CDC& dc, uint16_t shape, const RECT& rect);
  // `shape` at `rect` filled with a solid brush of `colour`, without a pen, copying; the
  // device context's brush, pen and raster operation are as before afterwards.
  static void FillShape(CDC& dc, uint16_t shape, const RECT& rect, COLORREF colour);

  MArray<BrushSpan> spans_;
  MArray<int32_t> offsets_;
  uint16_t shape_ = kCircle;
  int32_t rowStride_ = kDefaultRowStride;
  int32_t width_ = 3;
  int32_t height_ = 3;
  bool built_ = false;
  uint16_t lastShape_ = kNoShape;
  CRect lastRect_;
  bool outlineShown_ = false;
  bool sameSize_ = true;
  float aspect_ = 1.0f;
};
