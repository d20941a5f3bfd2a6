#pragma once
// MeshPageState: the rules of the two pages of the project management panel that list mesh
// objects whose mesh is data, without their windows: the 3D page (the surfaces calculated from
// masks, "IVSrf": name, shown, transparency, quality) and the STL page (the loaded STL files,
// "IVSTLLink": name, shown, transparency; and the interaction mode of the object
// manipulation). An object counts as shown while its mesh is loaded; a visibility change asks
// the document, through the hint's load field, to load or free the mesh, and the row is then
// redrawn from what the object holds (a load that failed leaves the row hidden).
//
// The state holds the document and the model of hint 31 until hint 8 names that document, and
// a reference to every listed object (a row's data is the object's index in that list), so a
// row's object stays alive while a hint about it is delivered. Hints the page sent itself are
// ignored. Refusals are message boxes with nothing changed.
#include <cstdint>
#include <vector>

#include "foundation/MObjectRef.h"
#include "foundation/MString.h"
#include "project/ProjectPageRow.h"
#include "project/ProjectPageSource.h"

class IVSTLBased;

class MeshPageState {
 public:
  enum class Kind { kSurfaces, kStlLinks };
  enum Column { kName = 0, kVisible = 1, kTransparency = 2, kQuality = 3 };
  // The modes of the object manipulation in the 3D views.
  static constexpr uint32_t kRotateMode = 29;
  static constexpr uint32_t kMoveMode = 30;

  // What a hint asks of the page.
  enum class Reaction { kNone, kRefill, kUpdateRow, kMode };

  MeshPageState(const void* page, Kind kind) : page_(page), kind_(kind) {}

  // Takes one hint → what the page does: hint 31 (document and model taken), 13 and 18 for an
  // object of the page's exact class, 27, and 8 for the document (all dropped) refill; the
  // page's mesh hint (MUpdateSurface / MUpdateSTLLink) of kind 1 or 3 updates the row of its
  // object (`row` set; kNone when the object is not listed); a mouse hint (STL page) stores
  // the mode → kMode.
  Reaction OnHint(MUpdateBase& hint, int32_t& row);

  // Rebuilds the list of objects → the rows. On the STL page a running move or rotation is
  // ended first (a mouse hint with mode 0).
  std::vector<ProjectPageRow> Refill();
  // The row of listed object `row` as it stands now.
  ProjectPageRow Row(uint32_t row) const;
  uint32_t GetRowCount() const { return uint32_t(objects_.size()); }

  // A rename may start only on a shown surface (else a box) → whether it is refused.
  bool VetoEdit(uint32_t row) const;
  // A click on the transparency cell whose text is `text`: a shown object takes the next
  // level (false, the click passes); a hidden one is refused with a box (true).
  bool VetoTransparency(uint32_t row, const char* text);
  // After the list changed a cell: the name (3D page: stored, then hint kind 4), the shown
  // cell (hint kind 1 asking for the opposite of what the object holds) or the transparency
  // (hint kind 3).
  void Changed(uint32_t row, int column, const char* text);

  // The surface colour of one selected row → false after the selection boxes.
  bool ColourOfSelection(const std::vector<uint32_t>& selected, uint32_t& row,
                         uint32_t& colour) const;
  // Stores the colour chosen (RGB; the transparency byte stays) and sends hint kind 3.
  void SetColour(uint32_t row, uint32_t colour);
  // Hint 18 for every selected object (in row order), after ending a running move or rotation
  // → false after the box when nothing is selected.
  bool Delete(const std::vector<uint32_t>& selected);
  // Writes the mesh of a row to `path` → false after the stop box naming the path.
  bool SaveMesh(uint32_t row, const char* path);
  // The one selected surface for the IGES export → false after the selection boxes, or after
  // the box that the model must be loaded for a hidden surface (its mesh is not there).
  bool SelectForIges(const std::vector<uint32_t>& selected, uint32_t& row) const;
  // The surface's mesh as finite-element nodes and triangles in a new IGES file → false after
  // a box naming the file and the reason.
  bool ExportIges(uint32_t row, const char* path);

  // The mode of the STL page's buttons: a press of Move or Rotate while a manipulation runs
  // switches or ends it with a mouse hint → true; false when none runs (the caller starts
  // one).
  bool ToggleManipulation(bool move);
  // Starts a move (Move) or a rotation (Rotate) of the selected objects: the start hint of kind
  // 2 or 1 with the objects in row order and the mean of their box centres as the pivot, from
  // the page to its document → true. Without a selection the box "Please select one or more
  // STL objects to Move." (or "... to Rotate.") → false, nothing sent.
  bool StartManipulation(bool move, const std::vector<uint32_t>& selected);
  // Ends a running move or rotation (a mouse hint with mode 0) → false when none runs.
  bool EndManipulation();
  uint32_t GetMode() const { return mode_; }

  IVSTLBased* GetObject(uint32_t row) const;
  const MObjectRef* GetRef(uint32_t row) const;
  MHintDocument* GetDocument() const { return source_.document; }
  MCadModel* GetModel() const;

 private:
  const char* NoneText() const;
  const char* SeveralText() const;
  bool IsListed(const MDynBase* object) const;
  void SendMesh(uint32_t row, int32_t kind, uint8_t load);
  void SendMode(uint32_t mode);

  const void* page_;
  Kind kind_;
  uint32_t mode_ = 0;
  ProjectPageSource source_;
  std::vector<MObjectRef> objects_;
};
