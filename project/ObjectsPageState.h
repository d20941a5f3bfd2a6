#pragma once
// ObjectsPageState: the rules of the Objects page of the project management panel, without its
// window. The page lists the CAD objects of the project's model, list by list (points, lines,
// planes, circles, cylinders, cones, spheres, freeform curves, freeform surfaces), with their
// name and display flag; a row's data is the object's index in the state's own list, which
// holds a reference to every listed object.
//
// The page takes its own hints back (it does not test the sender): hint 31 takes the document
// and the model, 13 refills, 18 refills at its last hint (sub-code 0), 8 for the document
// drops both (and refills in any case).
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/MObjectRef.h"
#include "project/ProjectPageRow.h"
#include "project/ProjectPageSource.h"

class ObjectsPageState {
 public:
  enum Column { kName = 0, kShown = 1 };

  explicit ObjectsPageState(const void* page) : page_(page) {}

  // → true when the list is to be refilled.
  bool OnHint(MUpdateBase& hint);
  std::vector<ProjectPageRow> Refill();

  // After the list changed a cell: the name (stored, then hint 16) or the display cell (hint 32
  // with slot 1 = the new state; the views change the object).
  void Changed(uint32_t row, int column, const char* text, bool checked);
  // The colour of the one selected object, when its class has one (a mesh, a curve, a point)
  // → false after the selection boxes, or for a class without a colour.
  bool ColourOfSelection(const std::vector<uint32_t>& selected, uint32_t& row,
                         uint32_t& colour) const;
  // Stores the chosen colour (a mesh's second colour too) and sends hint 16.
  void SetColour(uint32_t row, uint32_t colour);
  // The property dialog of the window layer for an object (the objects' registry): runs it with
  // hints from `source` (the page and its document) → false when the object's class has none.
  using PropertiesDialog = std::function<bool(MDynBase& object, const MUpdateBase& source)>;
  // The one selected object's properties: the dialog of `dialog` when its class has one (the
  // dialog announces a change itself), else the object's own (a mesh's or a curve's) → hint 16
  // when it reports a change; any other class gets "No properties available for this
  // object.".
  void Properties(const std::vector<uint32_t>& selected, const PropertiesDialog& dialog = {});
  // Hint 18 for each selected object in row order, sub-code 1 but for the last → false after
  // the box when nothing is selected.
  bool Delete(const std::vector<uint32_t>& selected);
  // The file name the IGES export proposes: the object's name for one, else "IgesFile".
  MString ExportName(const std::vector<uint32_t>& selected) const;
  // Writes the selected objects, in row order, into a new IGES file → false after the stop box
  // when the file cannot be opened or written.
  bool ExportIges(const std::vector<uint32_t>& selected, const char* path);

  MDynBase* GetObject(uint32_t row) const;
  MHintDocument* GetDocument() const { return source_.document; }
  uint32_t GetRowCount() const { return uint32_t(objects_.size()); }

 private:
  void SendChanged(uint32_t row);

  const void* page_;
  ProjectPageSource source_;
  std::vector<MObjectRef> objects_;
};
