#pragma once
// ProjectPageRow: one row of a list of the project management panel as the pages' rules build
// it, without the list: the row's data word (what the row stands for: a mask index, a set index
// or the index of an object in the page's own list of the listed objects) and one cell per
// column. The window side copies the cells into its report list as they are.
#include <cstdint>
#include <vector>

#include "foundation/MString.h"

struct ProjectPageCell {
  MString text;
  int32_t image = -1;      // image of the list's image list, -1 for none
  bool hasColour = false;  // a swatch of `colour` drawn behind the image
  uint32_t colour = 0;     // COLORREF
  bool checked = false;    // the state of a check cell
};

struct ProjectPageRow {
  uint32_t data = 0;
  std::vector<ProjectPageCell> cells;

  ProjectPageCell& Add(const char* text, int32_t image = -1) {
    ProjectPageCell& cell = cells.emplace_back();
    cell.text = text != nullptr ? text : "";  // text from data, never a format
    cell.image = image;
    return cell;
  }
  ProjectPageCell& AddCheck(bool checked) {
    ProjectPageCell& cell = Add("");
    cell.checked = checked;
    return cell;
  }
};
