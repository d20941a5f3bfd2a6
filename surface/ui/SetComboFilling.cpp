#include "surface/ui/SetComboFilling.h"

#include "app/ui/CImageCombo.h"

namespace set_combo {

void CreatePictures(CImageCombo& combo) {
  combo.CreateImageList(kPictures, kPictureWidth, RGB(255, 0, 255));
}

void Fill(CImageCombo& combo, SetChoiceModel& model, const MObjectRef& database) {
  combo.ResetContent();
  model.Load(database.GetObject());
  const int32_t selected = model.SelectedRow();
  int selectedItem = -1;
  for (size_t r = 0; r < model.Rows().size(); ++r) {
    const SetChoiceModel::Row& row = model.Rows()[r];
    const int item = combo.AddItem(row.name.c_str());
    if (item < 0) continue;
    combo.SetItemColor(item, row.colour);
    combo.SetItemHasColor(item, true);
    combo.SetItemImage(item, kSetPicture);
    combo.SetItemValue(item, row.set);
    if (int32_t(r) == selected) selectedItem = item;
  }
  if (combo.GetCount() > 0) combo.SetCurSel(selectedItem >= 0 ? selectedItem : 0);
}

int32_t SelectedSet(const CImageCombo& combo) {
  const int item = combo.GetCurSel();
  return item >= 0 ? int32_t(combo.GetItemValue(item)) : SetChoiceModel::kNoSet;
}

}  // namespace set_combo
