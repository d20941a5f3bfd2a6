#pragma once
// CImageButton: an owner-drawn push button (BS_OWNERDRAW) that shows a picture of its image
// list with its caption in one of six layouts, a second picture while disabled, and optionally
// a colour swatch behind the picture (seen through the picture's mask colour).
//
// Layouts: 0 caption only, centred; 1 picture only, centred; 2 picture left, caption right of
// it; 3 picture right, caption left of it; 4 picture on top, caption at the bottom; 5 picture
// at the bottom, caption on top. A pushed button draws both one pixel lower and further right.
#include <cstdint>

#include "platform/ui/CButton.h"
#include "platform/ui/CImageList.h"

class CImageButton : public CButton {
  DECLARE_DYNAMIC(CImageButton)

 public:
  CImageButton() = default;

  // The pictures of the bitmap resource, `width` pixels each → false when it is missing.
  virtual BOOL CreateImageList(UINT bitmapId, int width, COLORREF mask);
  CImageList& GetImageList() { return images_; }
  // The normal and disabled pictures (-1 as disabled: the normal one; -1 as normal: none);
  // repaints when asked and something changed.
  void SetImages(int32_t normal, int32_t disabled = -1, BOOL redraw = TRUE);
  void SetColor(COLORREF colour, BOOL redraw = TRUE);
  void SetHasColor(bool hasColour, BOOL redraw = TRUE);
  void SetLayout(int32_t layout) { layout_ = layout; }

  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

 private:
  void Redraw(BOOL redraw);

  CImageList images_;
  COLORREF colour_ = 0;
  bool hasColour_ = false;
  int32_t normal_ = 0;
  int32_t disabled_ = 0;
  int32_t layout_ = 0;
};
