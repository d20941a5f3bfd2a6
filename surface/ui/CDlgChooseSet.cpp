#include "surface/ui/CDlgChooseSet.h"

#include "platform/ui/DataExchange.h"

CDlgChooseSet::CDlgChooseSet(CWnd* parent) : CDialog(kTemplate, parent) {}

void CDlgChooseSet::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, int(kSets), sets_);
}

BOOL CDlgChooseSet::OnInitDialog() {
  CDialog::OnInitDialog();
  sets_.CreateImageList(kPictures, kPictureWidth, RGB(255, 0, 255));
  FillSets();
  return TRUE;
}

void CDlgChooseSet::FillSets() {
  model_.Load(database_.GetObject());
  const int32_t selected = model_.SelectedRow();
  int selectedItem = -1;
  for (size_t r = 0; r < model_.Rows().size(); ++r) {
    const SetChoiceModel::Row& row = model_.Rows()[r];
    const int item = sets_.AddItem(row.name.c_str());
    if (item < 0) continue;
    sets_.SetItemColor(item, row.colour);
    sets_.SetItemHasColor(item, true);
    sets_.SetItemImage(item, kSetPicture);
    sets_.SetItemValue(item, row.set);
    if (int32_t(r) == selected) selectedItem = item;
  }
  if (sets_.GetCount() > 0) sets_.SetCurSel(selectedItem >= 0 ? selectedItem : 0);
}

void CDlgChooseSet::OnOK() {
  const int item = sets_.GetCurSel();
  if (item >= 0) chosen_ = int32_t(sets_.GetItemValue(item));
  CDialog::OnOK();
}
