#pragma once
// CImageCombo: an owner-drawn drop-down list (CBS_OWNERDRAWFIXED with CBS_HASSTRINGS) whose
// items show a picture of the combo's image list, optionally on a colour swatch (seen through
// the picture's mask colour), then their text; each item carries a value of the owner's. The
// combo owns the items' records (freed with their items). The setters do not repaint.
#include <cstdint>

#include "platform/ui/CComboBox.h"
#include "platform/ui/CImageList.h"

struct ImageComboItem {
  COLORREF colour = 0;
  bool hasColour = false;
  int32_t image = -1;
  uint32_t value = 0;
};

class CImageCombo : public CComboBox {
  DECLARE_DYNAMIC(CImageCombo)

 public:
  CImageCombo() = default;
  ~CImageCombo() override;

  // The pictures of the bitmap resource, `width` pixels each → false when it is missing.
  BOOL CreateImageList(UINT bitmapId, int width, COLORREF mask);
  CImageList& GetImageList() { return images_; }
  // Adds the text with a new record (no colour, no picture, value 0) → its index.
  int AddItem(const char* text);
  // → 0, or -1 for an index without a record.
  int SetItemValue(int item, uint32_t value);
  // → the value, 0 for an index without a record.
  uint32_t GetItemValue(int item) const;
  void SetItemColor(int item, COLORREF colour);
  void SetItemHasColor(int item, bool hasColour);
  void SetItemImage(int item, int32_t image);
  ImageComboItem* GetItemRecord(int item) const;
  void SetItemRecord(int item, ImageComboItem* record);

  void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
  void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;
  void DeleteItem(LPDELETEITEMSTRUCT deleteItem) override;

 private:
  CImageList images_;
};
