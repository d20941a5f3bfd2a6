#pragma once
// MDiskDirectoryEntry: the disk root of the import, which gathers the image files the user adds,
// and, after grouping, the project groups: one per image set, named after the patient, each
// holding the set's images with their output names.
#include "import/MMediumEntry.h"

class MDiskDirectoryEntry final : public MMediumDirectory {
 public:
  // The name becomes the source name (the import dialog's root has an empty one).
  explicit MDiskDirectoryEntry(const char* name);

  // Its children come from the dialog → true.
  bool Expand() override;
  // Moves every checked image file (also those of split files, whose directories go) into the
  // project group of its image set, making groups for new sets; unchecked files leave the tree.
  // Groups of earlier calls stay and go on numbering. → false when there is nothing to group;
  // true at once for a project group.
  bool GroupIntoImageSets() override;
};
