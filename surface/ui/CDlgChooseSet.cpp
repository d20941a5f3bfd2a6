#include "surface/ui/CDlgChooseSet.h"

#include "foundation/MString.h"
#include "platform/ui/DataExchange.h"
#include "surface/polylines/MLayerdBaseGlobal.h"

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
  MLayerdBaseGlobal* base = MLayerdBaseGlobal::From(database_.GetObject());
  if (base == nullptr) return;
  const uint32_t current = base->ResolveCurrent();
  int currentItem = -1;
  for (uint32_t i = 0; i < base->GetSetCount(); ++i) {
    if (base->IsSetUsed(i) == 0) continue;
    MString name;
    base->GetSetName(i, name);
    const int item = sets_.AddItem(name.c_str());
    if (item < 0) continue;
    sets_.SetItemColor(item, base->GetSetColour(i));
    sets_.SetItemHasColor(item, true);
    sets_.SetItemImage(item, kSetPicture);
    sets_.SetItemValue(item, i);
    if (i == current) currentItem = item;
  }
  if (sets_.GetCount() > 0) sets_.SetCurSel(currentItem >= 0 ? currentItem : 0);
}

void CDlgChooseSet::OnOK() {
  const int item = sets_.GetCurSel();
  if (item >= 0) chosen_ = int32_t(sets_.GetItemValue(item));
  CDialog::OnOK();
}
