#pragma once
// VisBar3DModel: the state and rules of the "3D Visualization Properties" bar, without its
// window. The bar lists the project's surfaces (the surface list of the object store, at most
// 16), each in a row with a "V" button that shows or hides it and a "T" button that steps its
// transparency; it switches transparency and depth shading of the 3D views, picks their
// background colour and turns them to six standard directions. It changes nothing itself: every
// change goes out as a hint to the document it last heard from (null: the active document), and
// the document and the views act on it.
//
// Hints taken (OnHint), the bar's own dropped:
//  - MUpdateInfo 31 (project opened): the document is remembered, the object store of slot 0
//    held, the rows rebuilt; 13 and 18 (object created, deleted) rebuild the rows; 8 for the
//    remembered document forgets it, releases the store and empties every row;
//  - MUpdateInfo 27 (3D view settings): slot 0 non-zero enables both check boxes and takes the
//    slots that are set (1 the transparency flag, 2 the depth shading flag, 3 a pointer to the
//    background MColor); 0 disables them;
//  - MUpdateSurface of kind 1 (show or hide) or 3 (colour) while a document and a store are
//    known: the row that shows the hint's object is refreshed.
//
// Rows: the store's surface list is walked in order; each entry that holds an object takes the
// next row until 16 are used; the other rows are empty (both buttons hidden). A filled row's
// "V" shows the surface's colour with picture 6 when its mesh is loaded (shown), else 5; its
// "T" is shown only while transparency is enabled (and never on an empty row), with the picture
// of the transparency level of the colour's flag byte (MUpdateSTLBased::TransparencyImage).
#include <array>
#include <cstdint>

#include "cad/MCadModel.h"
#include "foundation/MHandle.h"
#include "foundation/MObjectRef.h"
#include "objects/MColor.h"

class MHintDocument;
class MUpdateBase;
class MUpdateInfo;
class MUpdateSurface;

class VisBar3DModel {
 public:
  static constexpr int kRows = 16;
  static constexpr int32_t kShownPicture = 6;
  static constexpr int32_t kHiddenPicture = 5;
  static constexpr int32_t kDirections = 6;

  // What a row's two buttons show.
  struct Row {
    bool filled = false;
    uint32_t colour = 0;        // COLORREF of the surface's colour ("V" swatch)
    int32_t showPicture = 0;    // kShownPicture or kHiddenPicture
    bool transparencyShown = false;  // the "T" button is visible
    int32_t transparencyPicture = 0;  // 1 to 4
  };

  // What a hint asks of the bar's controls.
  struct Change {
    bool rows = false;         // every row from GetRow
    int32_t row = -1;          // only this row from GetRow
    bool enableChecks = false;
    bool disableChecks = false;
    bool data = false;         // the two flags go to the check boxes; the "T" buttons follow
  };

  // `bar` is the address by which the bar names itself as a sender (never null). Empty rows,
  // no document, no store, both flags 0, black background.
  explicit VisBar3DModel(const void* bar) : bar_(bar) {}

  Change OnHint(MUpdateBase& hint);

  // Direction button `direction` (1 to 6: left, right, top, bottom, front, back) → code 30.
  // False for another direction.
  bool PressDirection(int32_t direction, MUpdateInfo& hint) const;
  // The check boxes: the flag toggles and `hint` becomes code 27 (slot 0 = 1, 1 = transparency,
  // 2 = depth shading).
  void ToggleTransparency(MUpdateInfo& hint);
  void ToggleDepthShading(MUpdateInfo& hint);
  // The colour chosen in the colour dialog: code 27 as above with slot 3 pointing to the
  // background colour (valid while the model lives).
  void ChooseBackground(uint32_t colorRef, MUpdateInfo& hint);
  // "V" of row k: the picture shows the new state at once and `hint` becomes the show/hide
  // request (load 1 when the surface was hidden) → false, nothing changed, for an empty row.
  bool PressShow(int k, MUpdateSurface& hint);
  // "T" of row k: the flag byte of the surface's colour becomes the next level of the cycle
  // 0, 31, 23, 15, 0 (MUpdateSTLBased::NextTransparency), the picture follows and `hint` becomes
  // the colour hint (kind 3) → false, nothing changed, for an empty row or one whose object is
  // no surface.
  bool PressTransparency(int k, MUpdateSurface& hint);

  const Row& GetRow(int k) const { return rows_[size_t(k)].view; }
  const MObjectRef& GetRowObject(int k) const { return rows_[size_t(k)].object; }
  MHintDocument* GetDocument() const { return document_; }
  bool HasStore() const { return model_.GetPtr() != nullptr; }
  bool GetTransparency() const { return transparency_ != 0; }
  bool GetDepthShading() const { return depthShading_ != 0; }
  const MColor& GetBackground() const { return background_; }

 private:
  struct RowState {
    MObjectRef object;
    Row view;
  };
  void Rebuild();
  void Refresh(int k);
  void ShowTransparencyButtons();
  void MakeSettingsHint(MUpdateInfo& hint, bool withBackground) const;

  const void* bar_;
  std::array<RowState, kRows> rows_;
  MHintDocument* document_ = nullptr;
  MHandle<MCadModel> model_;
  MColor background_;
  int32_t transparency_ = 0;
  int32_t depthShading_ = 0;
};
