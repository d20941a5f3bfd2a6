#pragma once
// MaskToolBarModel: the state and rules of the Region Growing and Cavity Fill bars without their
// windows (the two bars are twins; Tool says which one). Each chooses the source and target mask
// of its tool, stored in the document's mask table, and the tool's multiple-layer switch.
//
// Lists: the source list names the masks in use in index order; the target list the same and,
// when a slot is free, "New Mask" last, standing for the first free slot. GetIndexList gives
// the mask index of each position (shared by both lists). A selection is a position, −1 none.
//
// Hints in (OnHint; the bar's own are dropped):
//  - code 7 (the mask table changed): the hint's document and the table of slot 0 (the
//    document's MSegmentation) are taken, the lists refilled (the table's source and target
//    repaired first, then selected);
//  - the tool's settings hint (code 9 or 25) from another sender: the table of slot 0, refill;
//  - the tool hint (MUpdateMouseRegGrow or MUpdateMouseCavity): the lists select the hint's
//    source and target (none when not listed); no refill;
//  - code 15 (Ctrl+Space), Region Growing only and only while the bar is visible: Exchange;
//  - code 8 naming the bar's document: document and table dropped, lists emptied.
// Hints out (the bar as sender, its document): the settings hint (code 9 or 25, sub-code 0,
// slot 0 the table) after every change of the table; Close sends a plain mode hint of mode 0.
// Without a document nothing changes and nothing is sent.
//
// The multiple-layer state is the bar's own (1 at the start of the program): a click writes it
// into the table's switch of the tool; a new table never changes it.
#include <cstdint>
#include <vector>

#include "foundation/MString.h"

class MHintDocument;
class MSegmentation;
class MUpdateBase;

class MaskToolBarModel {
 public:
  enum class Tool { kRegionGrowing, kCavityFill };
  static constexpr const char* kNewMask = "New Mask";

  // What a hint asks of the bar's window.
  struct Reaction {
    bool refill = false;  // the lists, their selections and the check box from the model
    bool select = false;  // the selections only
  };

  // `bar` is the address by which the bar names itself as a sender (never null).
  MaskToolBarModel(const void* bar, Tool tool) : bar_(bar), tool_(tool) {}

  // `visible`: the bar is shown (Ctrl+Space acts only then).
  Reaction OnHint(MUpdateBase& hint, bool visible);

  const std::vector<MString>& GetSourceNames() const { return sourceNames_; }
  const std::vector<MString>& GetTargetNames() const { return targetNames_; }
  const std::vector<uint16_t>& GetIndexList() const { return indexList_; }
  int GetSourceSelection() const { return sourceSelection_; }
  int GetTargetSelection() const { return targetSelection_; }
  bool GetMultiLayer() const { return multiLayer_ != 0; }

  // A choice in the source or target list: the table's source (target) becomes the position's
  // index and the settings hint goes out → false, nothing changed, without a document or for a
  // position not listed.
  bool SelectSource(int position);
  bool SelectTarget(int position);
  // The Multiple Layer check box was clicked: the state is inverted, written into the table's
  // switch of the tool and announced.
  void ToggleMultiLayer();
  // The exchange is possible: Region Growing, a document, and the table's target slot in use
  // (never while the target is a new mask).
  bool CanExchange() const;
  // Swaps the selections and the table's source and target and announces it → false, nothing
  // changed, when CanExchange is false.
  bool Exchange();
  // Close: a plain mode hint of mode 0 (Selection) goes out, so the views return to Selection
  // and the frame hides the bar.
  void Close();

  MHintDocument* GetDocument() const { return document_; }
  MSegmentation* GetSegmentation() const { return segmentation_; }

 private:
  void Refill();
  int PositionOf(uint16_t index, size_t count) const;
  void SelectFromTable();
  void SendSettings();
  int32_t SettingsCode() const;

  const void* bar_;
  Tool tool_;
  MHintDocument* document_ = nullptr;
  MSegmentation* segmentation_ = nullptr;
  std::vector<uint16_t> indexList_;
  std::vector<MString> sourceNames_;
  std::vector<MString> targetNames_;
  int sourceSelection_ = -1;
  int targetSelection_ = -1;
  uint8_t multiLayer_ = 1;
};
