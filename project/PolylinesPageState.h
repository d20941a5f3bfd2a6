#pragma once
// PolylinesPageState: the rules of the Polylines page of the project management panel, without
// its window. The page lists the used polyline sets of the project's polyline database (row
// data: the set index) with name and colour, the shown flag and the name of the mask a set of
// index below 16 was made from.
//
// The document and the segmentation come from hint 7, the database from hint 31 (either may
// come first); hint 8 for the document drops all three. The page takes its own hints back:
// every change sends hint 16 with the database, which refills the list.
#include <cstdint>
#include <vector>

#include "foundation/MHandle.h"
#include "foundation/MObjectRef.h"
#include "objects/HintRouting.h"
#include "project/ProjectPageRow.h"

class MLayerdBaseGlobal;
class MSegmentation;
class MUpdateBase;

class PolylinesPageState {
 public:
  enum Column { kName = 0, kShown = 1, kBasedOn = 2 };

  explicit PolylinesPageState(const void* page) : page_(page) {}

  // → true when the list is to be refilled.
  bool OnHint(MUpdateBase& hint);
  std::vector<ProjectPageRow> Rows() const;

  // After the list changed a cell: the set's name or its shown flag; hint 16 either way.
  void Changed(uint32_t set, int column, const char* text, bool checked);
  // The one selected set → false after the selection boxes.
  bool SelectSet(const std::vector<uint32_t>& selected, uint32_t& set) const;
  uint32_t GetColour(uint32_t set) const;
  // Stores the colour chosen and sends hint 16.
  void SetColour(uint32_t set, uint32_t colour);
  // The colours of masks 0 to 15 (COLORREF), black without a segmentation.
  void MaskColours(uint32_t colours[16]) const;
  // Deletes every selected set, then one hint 16 → false after the box when none is selected.
  bool Delete(const std::vector<uint32_t>& selected);
  // Makes the one selected set the current set for a fit → false after the selection boxes
  // (the current set unchanged).
  bool MakeCurrent(const std::vector<uint32_t>& selected);

  MLayerdBaseGlobal* GetDatabase() const;
  MHintDocument* GetDocument() const { return document_; }

 private:
  MSegmentation* GetSegmentation() const;
  void SendChanged();

  const void* page_;
  MObjectRef database_;
  MHandle<MSegmentation> segmentation_;
  MHintDocument* document_ = nullptr;
};
