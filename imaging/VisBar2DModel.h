#pragma once
// VisBar2DModel: the state and rules of the "2D Visualization Properties" bar, without its
// window. The bar shows the grey-value window of the 2D views, the shades and masks modes
// (indices 0 to 2 of their combos), the active mask and one "V" button per mask in use (at most
// 16) that shows or hides the mask. It changes no data but the mask table's current mask: every
// change goes out as an update hint to the document it last heard from, and the document and the
// views act on it.
//
// Hints taken (OnHint): the bar's own are dropped. MUpdateInfo codes 3 (contrast: slots 1 and 2
// the window), 7 (masks: slot 0 the mask table; sub-code bit 8 also slot 2 the shown set),
// 21 (display modes: sub-code bit 1 slot 0 the shades mode, bit 2 slot 1 the masks mode; values
// other than 0 to 2 leave a mode) and 29 (grey range: slot 1 the range's maximum) remember the
// hint's document; code 8 for the remembered document forgets it and the mask table, and empties
// the list. A tool hint (MUpdateMouse, not temporary) remembers its document; the thresholding
// tool's disables the combos, any other enables them and asks for the modes hint.
//
// The list: record k (k = 0 up to 15) shows the k-th mask in use of the table, in index order,
// with picture 6 (shown) or 5 (hidden) by the mask's bit of the shown set; the combo's items are
// the same masks, the table's current one selected (the first when it is not in use).
//
// The segmentation (the mask table with the masks' volume) comes from slot 0 of the document's
// mask hints and goes back in slot 0 of the bar's; it is held only until its document closes,
// and the document keeps it alive while it is open.
#include <cstdint>
#include <vector>

#include "foundation/MString.h"

class MHintDocument;
class MSegmentation;
class MUpdateBase;
class MUpdateInfo;

class VisBar2DModel {
 public:
  static constexpr int kButtons = 16;
  static constexpr int32_t kShownPicture = 6;
  static constexpr int32_t kHiddenPicture = 5;
  static constexpr int32_t kModeCount = 3;

  // One mask of the list: record k, the k-th "V" button and the k-th combo item.
  struct Row {
    uint16_t mask;    // its index in the table
    MString name;     // for the combo item
    uint32_t colour;  // COLORREF of the mask's colour: the button's swatch and the item's
    int32_t picture;  // kShownPicture or kHiddenPicture
  };

  // What a hint asks of the bar's controls.
  struct Change {
    bool list = false;     // refill the buttons and the combo from Rows() and SelectedRow()
    bool clear = false;    // empty the combo and hide every button (the document closed)
    bool range = false;    // the contrast control's range becomes 0 .. RangeMaximum()
    bool window = false;   // the contrast control's window becomes Low() .. High()
    bool data = false;     // the modes and the two edits go to the controls
    bool enableCombos = false;
    bool disableCombos = false;
    bool sendModes = false;  // the bar sends MakeModesHint (a tool other than thresholding)
  };

  // `bar` is the address by which the bar names itself as a sender (never null). No document,
  // no table, shown set 0, modes 0, window 0 .. 0, range maximum 4095.
  explicit VisBar2DModel(const void* bar) : bar_(bar) {}

  // Takes one hint as above → what the controls must show.
  Change OnHint(MUpdateBase& hint);

  // "V" button k: the mask of record k is toggled in the shown set and `hint` becomes the masks
  // hint (code 7, sub-code 8) → true (send it; the list is rebuilt). False, nothing changed, for
  // the active mask, a record without a mask, or without a table.
  bool PressShow(int k, MUpdateInfo& hint);
  // Selection of the combo item of mask `mask`: it becomes the table's current mask and is added
  // to the shown set; `hint` becomes the masks hint with sub-code 16 → true (send it; the list
  // is rebuilt). False, nothing changed, without a table or for a mask that is not listed.
  bool SelectActive(uint16_t mask, MUpdateInfo& hint);
  // The shades (sub-code 1, slot 0) or masks (sub-code 2, slot 1) combo chose `mode` → the
  // code 21 hint in `hint`; a mode outside 0 .. 2 (no selection) keeps the old one.
  void ChooseShades(int32_t mode, MUpdateInfo& hint);
  void ChooseMasks(int32_t mode, MUpdateInfo& hint);
  // The contrast control moved its window to low .. high: the edits show them and `hint`
  // becomes the contrast hint (code 3, slots 0 = 1, 1 = low, 2 = high) → true only while a
  // document is known (the hint goes to it).
  bool MoveWindow(int16_t low, int16_t high, MUpdateInfo& hint);
  // Code 21, sub-code 3, slots 0 and 1 the two modes: sent when a tool other than thresholding
  // becomes active.
  void MakeModesHint(MUpdateInfo& hint) const;

  const std::vector<Row>& Rows() const { return rows_; }
  // The row of the table's current mask; 0 when it is not listed; -1 without rows.
  int32_t SelectedRow() const;
  MHintDocument* GetDocument() const { return document_; }
  const MSegmentation* GetSegmentation() const { return segmentation_; }
  uint32_t GetShownSet() const { return shown_; }
  int32_t GetShadesMode() const { return shadesMode_; }
  int32_t GetMasksMode() const { return masksMode_; }
  int16_t Low() const { return low_; }
  int16_t High() const { return high_; }
  int32_t RangeMaximum() const { return rangeMaximum_; }

 private:
  void Rebuild();
  void Source(MUpdateInfo& hint) const;
  void MakeMasksHint(int32_t subCode, uint16_t mask, MUpdateInfo& hint) const;

  const void* bar_;
  std::vector<Row> rows_;
  int32_t selectedRow_ = -1;
  MHintDocument* document_ = nullptr;
  MSegmentation* segmentation_ = nullptr;
  uint32_t shown_ = 0;
  int32_t masksMode_ = 0;
  int32_t shadesMode_ = 0;
  int16_t low_ = 0;
  int16_t high_ = 0;
  int32_t rangeMaximum_ = 4095;
};
