#pragma once
// What the wizards' input pages share: the output directory (started at the dialog directory
// with the folder tree opened there, shown shortened, chosen with the folder browser) and the
// output names the user edits in a conversion list.
#include <vector>

#include "app/ui/CEditList.h"
#include "app/ui/ShellControls.h"
#include "rapid/MOutputDirectory.h"

class CWnd;

// The directory last used in dialogs becomes the output directory; the tree (null: none)
// opens at it without moving it.
void StartOutputDirectory(MOutputDirectory& directory, CFolderTree* tree);
// The directory, shortened to `shown` characters, as the text of control `id` of `page`.
void ShowOutputDirectory(CWnd& page, int id, const MOutputDirectory& directory, int shown);
// "...": the folder browser at the directory; OK makes its path the chosen output directory
// → whether it did.
bool BrowseOutputDirectory(CWnd& page, MOutputDirectory& directory);

// The texts of column `column` of `list` into the `output` of the rows its items stand for
// (item data: the row's index).
template <class Row>
void TakeOutputNames(const CEditList& list, int column, std::vector<Row>& rows) {
  for (int item = 0; item < list.GetItemCount(); ++item) {
    const CEditListRow* row = list.GetRow(item);
    const CEditListCell* cell = list.GetCell(item, column);
    if (row != nullptr && cell != nullptr && row->GetData() < rows.size()) {
      rows[row->GetData()].output = cell->text_.c_str();
    }
  }
}
