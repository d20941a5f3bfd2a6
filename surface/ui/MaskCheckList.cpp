#include "surface/ui/MaskCheckList.h"

#include "platform/ui/CCheckListBox.h"
#include "surface/calculation/MaskChoiceModel.h"

void FillMaskList(CCheckListBox& list, const MaskChoiceModel& model) {
  list.ResetContent();
  for (const MaskChoiceModel::Row& row : model.Rows()) {
    const int item = list.AddString(row.name.c_str());
    if (item < 0) continue;
    list.SetItemData(item, row.mask);
    list.SetCheck(item, row.checked ? 1 : 0);
  }
}

std::vector<uint16_t> CheckedMasks(const CCheckListBox& list) {
  std::vector<uint16_t> masks;
  for (int item = 0; item < list.GetCount(); ++item)
    if (list.GetCheck(item) == 1) masks.push_back(uint16_t(list.GetItemData(item)));
  return masks;
}
