#include "project/DentalPageState.h"

#include "objects/IVDependency.h"
#include "objects/MUpdateInfo.h"

bool DentalPageState::OnHint(MUpdateBase& hint) {
  if (hint.IsSentBy(page_)) return false;
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  if (info == nullptr) return false;
  switch (info->GetCode()) {
    case MUpdateInfo::kProjectOpened:
      source_.Open(*info);
      return true;
    case MUpdateInfo::kDocumentClosing:
      return source_.Close(hint);
    case MUpdateInfo::kObjectCreated:
    case MUpdateInfo::kObjectChanged:
    case MUpdateInfo::kObjectDeleted:
      return true;
    default:
      return false;
  }
}

std::vector<ProjectPageRow> DentalPageState::Refill() {
  objects_.clear();
  std::vector<ProjectPageRow> rows;
  const MCadModel* model = source_.GetModel();
  if (model == nullptr || source_.document == nullptr) return rows;
  const MObjectList& list = kind_ == Kind::kImplants   ? model->GetImplants()
                            : kind_ == Kind::kReslices ? model->GetReslices()
                                                       : model->GetDentalPolylines();
  for (uint32_t k = 0; k < list.GetCount(); ++k) objects_.push_back(*list.GetAt(k));
  for (uint32_t k = 0; k < objects_.size(); ++k) {
    ProjectPageRow& row = rows.emplace_back();
    row.data = k;
    MDynBase* object = objects_[k].GetObject();
    auto* named = object != nullptr
                      ? static_cast<IVDependency*>(object->Cast(&IVDependency::classIVDependency))
                      : nullptr;
    for (Cell cell : columns_) {
      if (cell == Cell::kName) {
        row.Add(named != nullptr ? named->GetName().c_str() : "");
      } else if (cell == Cell::kCheck) {
        row.AddCheck(false);
      } else {
        row.Add("-");
      }
    }
  }
  return rows;
}
