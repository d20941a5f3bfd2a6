#pragma once
// The rows of a wizard's list that the user selected.
#include <algorithm>
#include <vector>

// Erases the elements at `selected` (indices in any order; repeated or outside ones ignored).
template <class Row>
void EraseSelectedRows(std::vector<Row>& rows, std::vector<int> selected) {
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  for (auto at = selected.rbegin(); at != selected.rend(); ++at) {
    if (*at >= 0 && size_t(*at) < rows.size()) rows.erase(rows.begin() + *at);
  }
}
