#pragma once
// MMouseModeLabel: the label tool of the slice views (mode 14, extra 7: a one-shot mode). The
// view's Label command presets the "Label Properties" state from the mode's values
// (PresetProperties), runs the dialog, takes the answers back (TakeProperties) and makes the
// pending label (CreateLabel). The pending label follows the mouse over an axial view: the
// first move puts its text box at the depth under the pointer and centres it there, later
// moves drag it (IVLabel's drag of copies, with its inverted outline, kept in the volume). A
// left press over a drawn pixel of an axial view drops it: the text is placed again and hint
// 13 (object created, slot 0 the label, slot 1 its record) goes out from the engine, so the
// document files it. The press is kept, so the release that follows ends the one-shot mode.
//
// "Axial view" is the label's part kKeepZ for the engine's view (IVLabel::PartForView); the
// pointer's depth is valid when something was drawn there (not −3.4028235e38). Elsewhere the
// mode declines: no cursor, the press goes nowhere, moves do nothing.
//
// The pending label is no part of the document until it is dropped: a new CreateLabel or the
// mode's end discards it.
#include <cstdint>

#include "app/MMouseMode.h"
#include "foundation/MObjectRef.h"
#include "foundation/MString.h"

class IVAxisOrient;
class IVLabel;
class IVParSTLData;
class LabelProperties;
class MMaskTable;

class MMouseModeLabel : public MMouseMode {
 public:
  // The line colour, second and third triangle colours without a slice palette.
  static constexpr uint8_t kLineColour[3] = {255, 64, 0};
  static constexpr uint8_t kFaceColour[3] = {255, 0, 0};

  MMouseModeLabel(uint32_t id, uint8_t objectsFirst, uint32_t extra)
      : MMouseMode(id, objectsFirst, extra) {}

  // The values the next label is made with (the dialog's presets).
  float size = 3.0f;
  float depth = 3.0f;
  uint8_t viewFromTop = 1;
  uint8_t vertical = 0;
  uint32_t maskIndex = 0;

  // The dialog's fields from the mode's values: an empty text, size and depth + 0.01 as
  // "%3.1f", the direction and side, the mask list over `table` (null: none).
  void PresetProperties(LabelProperties& properties, const MMaskTable* table) const;
  // The dialog's answers into the mode's values (size and depth in half-millimetre steps) →
  // false, the values unchanged and `error` saying why, for a text longer than
  // IVLabel::kMaxTextLength, a mask above IVLabel::kMaxMask or a size or depth without a
  // positive step.
  bool TakeProperties(const LabelProperties& properties, MString* error = nullptr);

  // A new pending label with `text` (at most IVLabel::kMaxTextLength characters) in a copy of
  // `axis` (the document's label axis): baseline from the origin along +x (+y when vertical),
  // the mode's mask, size, depth and side, placed with the class-wide font; its record an
  // "IVParSTLData" in surface mode coloured from the engine's slice palette (the entry of the
  // palette's mask colours for the mask: line and third triangle colour, the second black) or
  // else kLineColour and kFaceColour. Replaces a pending label. → false, with `error` saying
  // why and no label pending, when the text is refused, the objects cannot be made or the text
  // cannot be built.
  bool CreateLabel(const char* text, IVEngine& engine, IVAxisOrient& axis,
                   MString* error = nullptr);
  // The pending label and its record; null when none is pending.
  IVLabel* GetPending() const { return pending_; }
  const MObjectRef& GetPendingRecord() const { return record_; }
  // Forgets the pending label (its outline is left to the next repaint).
  void DiscardPending();

  // The cross cursor while a label is pending over a drawn pixel of an axial view.
  bool SetCursor(IVEngine& engine, int32_t x, int32_t y, float depth) override;
  // Drops the pending label (see above) → true; false (declined) without one or elsewhere.
  bool LButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void MouseMove(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;

 private:
  // Whether the pending label follows the mouse at this point: the engine's transform is set
  // for the label and the view is axial with a valid depth.
  bool Follows(IVEngine& engine, float depth) const;
  // The record's colours from the engine's slice palette, else the fixed ones.
  void ColourRecord(IVEngine& engine, IVParSTLData& record) const;

  MObjectRef label_;
  IVLabel* pending_ = nullptr;
  MObjectRef record_;
};
