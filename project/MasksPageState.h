#pragma once
// MasksPageState: the rules of the Masks page of the project management panel, without its
// window. The page lists the used masks of the project's mask table (row data: the mask index)
// with their name and colour, whether each is the current mask, whether it is shown and its
// threshold range; every change goes to the document and the other windows as hint 7 (mask).
//
// The state takes its document and segmentation from hint 7 (whoever sends it), keeps the set
// of shown masks that the hints with sub-code 8 announce, and forgets all of it on hint 8 for
// its document. Hints it sent itself (sender `page`) are ignored when they come back. Refusals
// are message boxes (through the message-box service) with nothing changed.
#include <cstdint>
#include <vector>

#include "foundation/MHandle.h"
#include "objects/HintRouting.h"
#include "project/ProjectPageRow.h"

class MDocument;
class MSegmentation;
class MUpdateBase;

class MasksPageState {
 public:
  // The columns of the list.
  enum Column { kName = 0, kActive = 1, kVisible = 2, kLow = 3, kHigh = 4 };
  // The mode id of the Thresholding tool.
  static constexpr uint32_t kThresholdingMode = 2;

  // `page` names the page as the sender of its hints (never null).
  explicit MasksPageState(const void* page) : page_(page) {}

  // Takes one hint → true when the list is to be refilled: hint 7 (the document and the
  // segmentation become the state's, sub-code with 8 takes slot 2 as the shown set), and while
  // a document is held hint 4 sub-code 1 (the current mask's range from slots 0 and 1, marked
  // thresholded), hint 8 for the document (everything dropped), 18 and 24. A mouse hint sets
  // the thresholding-tool flag and gives false.
  bool OnHint(MUpdateBase& hint);

  // The rows: one per used mask in index order, empty without a document.
  std::vector<ProjectPageRow> Rows() const;

  // Whether a click on the check cell of `column` of mask `mask`, now `on`, is refused: the
  // current mask's Active cell never goes off, another one goes on only outside the
  // Thresholding tool; the current mask cannot be hidden.
  bool VetoCheck(uint32_t mask, int column, bool on) const;

  // After the list changed a cell: the name edited, the mask made current (it is also shown),
  // or shown / hidden. Each sends hint 7 with the matching sub-code (4, 16, 8).
  void Rename(uint32_t mask, const char* name);
  void Activate(uint32_t mask);
  void SetVisible(uint32_t mask, bool visible);

  // The buttons, on the selected masks (row data in row order) → true when the list is to be
  // refilled. New needs a free slot and the image data; Delete asks first and keeps the
  // current mask (with a warning); Duplicate copies one mask's record and voxels into a new
  // mask that keeps its own name and colour.
  bool New();
  bool Delete(const std::vector<uint32_t>& selected);
  bool Duplicate(const std::vector<uint32_t>& selected);
  // Marks the masks of the selection (the others cleared) for the command that runs next, and
  // clears every mark after it → false (nothing marked) without a segmentation.
  bool Preselect(const std::vector<uint32_t>& selected);
  void ClearPreselection();

  MHintDocument* GetDocument() const { return document_; }
  MSegmentation* GetSegmentation() const;
  uint32_t GetVisibleSet() const { return visible_; }
  bool IsThresholdingTool() const { return thresholding_; }

 private:
  void SendMask(int32_t subCode, int32_t mask);
  void Drop();

  const void* page_;
  bool thresholding_ = false;
  uint32_t visible_ = 0;
  MHandle<MSegmentation> segmentation_;
  MHintDocument* document_ = nullptr;
};
