#pragma once
// PolylineSelectorModel: the state and rules of the Polyline Selector bar (the tool bar of the
// polyline selection mode), without its window. The bar holds no selection state of its own:
// its source set, target set, correlation and auto multi-select live in the polyline database
// (MLayerdBaseGlobal), and every change goes there at once.
//
// Lists (Refresh): the select-from list holds the mask sets 0 .. 15 in use, then the selection
// sets from 16 on in use; the to list holds those selection sets and "New set", whose value is
// the index after the last set examined (the set count when there are selection sets to
// examine, else 16), which makes the database use the first empty selection set or append one.
// Each item shows the set's colour with picture 11 and carries the set's index.
//
// Correlation: c = 100 − √t percent of the database's growth distance t; the edit's text is
// parsed in the C locale, a text that is not a finite number counts as 0, values are clamped
// to 0 .. 100, and a text that was empty, not a number or outside the range is replaced by the
// value and selected so that the next keystroke replaces it (a text in range stays as typed,
// so "12." can be typed on the way to "12.5"). The spin's position is the value × 10 rounded
// (0 .. 1000); a spin step of d from position p sets (p + d) / 10.
//
// Hints (OnHint): the bar's own are dropped; 8 for the remembered document forgets it and drops
// the database (the lists keep their items until a later refresh with a database); 16 whose
// slot 0 is the held database asks for a refresh. The project's database of hint 31 arrives
// through OpenProject (the object store that carries it lives above this folder).
#include <cstdint>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/MString.h"

class MHintDocument;
class MLayerdBaseGlobal;
class MUpdateBase;
class MUpdateMouse;

class PolylineSelectorModel {
 public:
  static constexpr int32_t kSpinMaximum = 1000;
  static constexpr int32_t kSetPicture = 11;
  static constexpr const char* kNewSet = "New set";
  static constexpr const char* kRefused = "Impossible to select set";

  struct Item {
    MString name;
    uint32_t colour;  // COLORREF of the set's colour; 0 for "New set" (no swatch)
    bool hasColour;
    uint32_t value;   // the set's index
  };
  // What Refresh gives the controls.
  struct Shown {
    std::vector<Item> sources;
    int32_t sourceItem = -1;  // the item to select, -1 when the list is empty
    std::vector<Item> targets;
    int32_t targetItem = -1;
    MString correlationText;  // "%f" of the correlation
    bool autoMultiSelect = false;
  };
  // What a typed correlation text asks of the edit and the spin.
  struct Typed {
    float value = 0;          // the correlation now held (also in the database)
    int32_t spinPosition = 0;
    bool replace = false;     // the edit's text becomes `text`, wholly selected
    MString text;
  };

  // `bar` is the address by which the bar names itself as a sender (never null). No database,
  // no document.
  explicit PolylineSelectorModel(const void* bar) : bar_(bar) {}

  // Hint 31: the project's document and its database (an empty handle or another object: none).
  void OpenProject(MHintDocument* document, const MObjectRef& database);
  // The hints above → true when the bar refreshes.
  bool OnHint(MUpdateBase& hint);

  // Fills `shown` from the database and writes back what it shows (source, target and
  // correlation) → false, `shown` untouched, without a database. `refused` is set when the
  // database refused the shown source (the bar warns kRefused).
  bool Refresh(Shown& shown, bool& refused);
  // The select-from list chose the set `value` → false when the database took another (the bar
  // warns kRefused; the database keeps what it resolved). True without a database.
  bool ChooseSource(uint32_t value);
  // The to list chose the set `value` (the value of "New set" opens a new selection set).
  void ChooseTarget(uint32_t value);
  // The edit's text changed to `text` → what the controls show; the database takes the value.
  Typed TypeCorrelation(const char* text);
  // The spin asks to move from `position` by `delta` → false (refused, nothing changed) at 0
  // downwards or at 1000 upwards; else true with the database set and `text` the new value for
  // the edit.
  bool StepSpin(int32_t position, int32_t delta, MString& text);
  void SetAutoMultiSelect(bool on);
  // The close button: `hint` switches every view to mode 0 (not temporary) from the bar, for
  // the bar's document.
  void MakeCloseHint(MUpdateMouse& hint) const;

  MHintDocument* GetDocument() const { return document_; }
  const MObjectRef& GetDatabase() const { return database_; }

 private:
  MLayerdBaseGlobal* Database() const;
  static MString Format(float correlation);

  const void* bar_;
  MObjectRef database_;
  MHintDocument* document_ = nullptr;
};
