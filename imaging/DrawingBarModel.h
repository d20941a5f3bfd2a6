#pragma once
// DrawingBarModel: the state and rules of the Drawing bar (the Edit tool's bar) without its
// window: the brush shape (0 Square, 1 Circle), width and height (1 .. kMaxSize each), the
// same-size flag, the operation (0 Draw, 1 Erase, 2 Threshold) and the three threshold pairs
// of the current mask as the rows of the threshold list (row 0 pair 1, row 1 the default pair
// 0, row 2 pair 2; GetRows). The list's top visible row chooses the pair of a Threshold stroke;
// the bar passes its pair (−1: no row) where a rule needs it.
//
// Hints in (OnHint; the bar's own are dropped):
//  - MUpdateMouseEdit: the rows from the hint's mask, its operation (0 .. 2), its document;
//    the bar then fills its list and calls SendStart with the list's top row;
//  - code 11: the geometry (sub-code bit 0: slots 0 shape, 1 width, 2 height, 3 same size) and
//    the operation (bit 1: slot 4) as another component set them; nothing is sent back;
//  - code 7: the table of slot 0 (the document's MSegmentation); the rows from its current mask;
//  - code 15 (Ctrl+Space) while the bar is shown: the bar calls Toggle with the list's top row,
//    so the views learn the new operation as from the button;
//  - code 8 naming the bar's document: document, table and rows dropped.
// Hints out (the bar as sender, its document): code 11 sub-code 1 (geometry), 2 (operation and
// pair), 3 (all, on the tool hint); code 7 sub-code 2 after an edit of pair 1 or 2 (slot 0 the
// table, slot 1 the current mask, slot 2 −1); Close a plain mode hint of mode 0.
//
// Typed numbers: sizes are unsigned whole numbers (a bad text is refused with kBadNumber;
// 0 becomes 1, a size above kMaxSize becomes kMaxSize); thresholds are whole numbers of
// 0 .. 4095 (a text beyond, "65600" included, is refused, never wrapped to 16 bits).
#include <cstdint>

#include "foundation/MString.h"

class MHintDocument;
class MMask;
class MSegmentation;
class MUpdateBase;

class DrawingBarModel {
 public:
  static constexpr const char* kBadNumber = "Please enter an unsigned number.";
  static constexpr uint32_t kMaxSize = 1024;
  static constexpr int kRows = 3;

  struct Row {
    uint32_t pair = 0;  // the row's data: the threshold pair it shows
    MString low;
    MString high;
  };
  struct Reaction {
    bool refresh = false;   // the controls from the model
    bool fillList = false;  // the list from GetRows, scrolled to show the default row
    bool start = false;     // after filling: SendStart with the top row's pair
    bool toggle = false;    // Ctrl+Space: Toggle with the top row's pair, then refresh
  };

  // `bar` is the address by which the bar names itself as a sender (never null).
  explicit DrawingBarModel(const void* bar) : bar_(bar) {}

  // `visible`: the bar is shown (Ctrl+Space acts only then).
  Reaction OnHint(MUpdateBase& hint, bool visible);
  // After a tool hint: with a top row (pair ≥ 0), code 11 sub-code 3 → true (refresh the
  // controls); without one nothing is sent → false.
  bool SendStart(int32_t topPair);

  // The size edits' texts → false, `error` kBadNumber and nothing sent, for a bad number. A 0
  // becomes 1 and a size above kMaxSize kMaxSize (`corrected` tells the bar to show them);
  // code 11 sub-code 1 goes out unless width, height and shape equal those last sent.
  bool SendGeometry(const char* widthText, const char* heightText, bool& corrected,
                    MString* error);
  // The shape list's choice (0 or 1; another value leaves the shape), then SendGeometry with
  // the sizes as they are.
  void SetShape(int32_t shape);
  // The same-size check box: when checked the height becomes the width; then SendGeometry of
  // the texts.
  bool SetSameSize(bool checked, const char* widthText, const char* heightText, bool& corrected,
                   MString* error);
  // An operation button (0 .. 2): with a top row, code 11 sub-code 2 (slot 4 the operation,
  // slot 5 the pair).
  void SetOperation(int32_t operation, int32_t topPair);
  // Ctrl+Space: Draw becomes Erase and Erase Draw (as SetOperation); Threshold stays → whether
  // it changed.
  bool Toggle(int32_t topPair);
  // A cell edit of `row` about to be kept: refused for the default row, for a text that is no
  // whole number of 0 .. 4095, and for a low above its high.
  bool AcceptsEdit(int row, const char* lowText, const char* highText) const;
  // The kept edit of row 0 or 2: the texts become the current mask's pair 1 or 2 and code 7
  // sub-code 2 goes out → false, nothing changed, when AcceptsEdit refuses or there is no
  // current mask.
  bool TakeEdit(int row, const char* lowText, const char* highText);
  // The list lost the focus: with a top row, code 11 sub-code 2 with Threshold and its pair.
  void ListLostFocus(int32_t topPair);
  // Close: a plain mode hint of mode 0 (Selection).
  void Close();

  // A whole number of digits (spaces around allowed) → false for anything else; beyond
  // uint32 it saturates.
  static bool ParseUnsigned(const char* text, uint32_t& value);

  uint32_t GetWidth() const { return width_; }
  uint32_t GetHeight() const { return height_; }
  int32_t GetShape() const { return shapeIndex_; }
  bool GetSameSize() const { return sameSize_ != 0; }
  int32_t GetOperation() const { return operation_; }
  const Row* GetRows() const { return rows_; }
  bool HasRows() const { return hasRows_; }
  MHintDocument* GetDocument() const { return document_; }
  MSegmentation* GetSegmentation() const { return segmentation_; }

 private:
  void FillRows(const MMask* mask);
  void SendGeometryHint();
  void SendOperation(int32_t operation, int32_t pair);
  bool ReadSizes(const char* widthText, const char* heightText, bool& corrected, MString* error);

  const void* bar_;
  MHintDocument* document_ = nullptr;
  MSegmentation* segmentation_ = nullptr;
  uint32_t sentHeight_ = 3;
  uint32_t sentWidth_ = 3;
  uint32_t width_ = 3;
  uint32_t height_ = 3;
  int32_t sentShape_ = 1;
  uint8_t sameSize_ = 1;
  int32_t shapeIndex_ = 1;
  int32_t operation_ = 0;
  bool hasRows_ = false;
  Row rows_[kRows];
};
