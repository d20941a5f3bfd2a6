#pragma once
// LabelProperties: the state and rules of the "Label Properties" dialog (template 174), without
// the toolkit. The dialog moves these fields into its controls and back; the label tool and the
// label's Properties command preset them, run the dialog and apply them.
//
// Fields as the dialog shows them: the text (at most IVLabel::kMaxTextLength characters), the
// size and depth as texts with one decimal ("%3.1f", which selects the matching entry of the
// size and depth lists), the view side (0 "View from Top", 1 "View from Bottom") and the
// direction (0 "Horizontal", 1 "Vertical").
//
// Masks: with a mask table the mask list holds the names of the masks in use in index order
// (positionToMask their indices), and the given mask is selected by its place in that list (two
// masks may share a name). Without a table the list is empty and GetMask answers the index
// given.
#include <cstdint>
#include <vector>

#include "foundation/MString.h"

class IVLabel;
class MMaskTable;
class MUpdateBase;

class LabelProperties {
 public:
  static constexpr int kSizeEntries = 19;   // "1.0" … "10.0" in steps of 0.5
  static constexpr int kDepthEntries = 15;  // "1.0" … "15.0" in steps of 1
  // The texts of the size and depth lists.
  static MString SizeEntry(int index);
  static MString DepthEntry(int index);

  MString text;
  MString size;
  MString depth;
  int view = 0;
  int direction = 0;

  // The mask list from `table` (null: none) with `maskIndex` selected when it is listed.
  void SetMask(const MMaskTable* table, uint16_t maskIndex);
  const std::vector<MString>& GetMaskNames() const { return maskNames_; }
  // The selected position of the mask list, −1 for none.
  int GetMaskSelection() const { return maskSelection_; }
  // Selects a listed position; −1 or a position not listed selects none.
  void SelectMask(int position);
  // The chosen mask: the index of the selected entry, else the index given to SetMask.
  uint16_t GetMask() const;

  // The fields of `label` (its text, size + 0.01 and depth + 0.01 as "%3.1f", vertical when
  // end.y differs from start.y, the view side) and its mask list over `table`.
  void Preset(const IVLabel& label, const MMaskTable* table);

  // The entry of a size or depth list that a text selects: the one nearest to the text's
  // value, the first on a tie; a text without a value selects the entry equal to
  // it, else none (−1), so that an empty text keeps the label's value.
  static int NearestEntry(const std::vector<MString>& entries, const MString& value);

  // The value of a size or depth text in half-millimetre steps (trunc((value + 0.1) · 2) / 2);
  // false when the text is no finite number or gives no positive step.
  static bool StepValue(const char* text, float& value);

  // Confirmed: the label takes the mask, the size and depth (a text without a positive value
  // keeps the label's), the layout for the direction and side about its centre
  // (IVLabel::Relayout), the text, and is placed again with the class-wide font; then hint 16
  // (object changed, slot 0 the label) goes out from `source` (its sender and document).
  // → false, with `error` saying why, when the text is refused (the label unchanged) or the
  // placement could not build the text (the label laid out, its previous text mesh kept); the
  // hint is sent whenever the label changed.
  bool ApplyTo(IVLabel& label, const MUpdateBase& source, MString* error = nullptr) const;

 private:
  std::vector<MString> maskNames_;
  std::vector<uint16_t> positionToMask_;
  int maskSelection_ = -1;
  uint16_t maskIndex_ = 0;
};
