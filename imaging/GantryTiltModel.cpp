#include "imaging/GantryTiltModel.h"

#include <cmath>

#include "objects/MUpdateInfo.h"

bool GantryTiltModel::OnHint(MUpdateBase& hint) {
  if (hint.IsSentBy(dialog_)) return false;
  auto* info = static_cast<MUpdateInfo*>(hint.Cast(&MUpdateInfo::classMUpdateInfo));
  if (info == nullptr) return false;
  if (info->GetCode() == MUpdateInfo::kDocumentClosing) {
    if (document_ == nullptr || hint.GetDocument() != document_) return false;
    document_ = nullptr;
    originalTilt_ = kNoTilt;
    return false;
  }
  if (info->GetCode() != MUpdateInfo::kGantryTilt) return false;
  const float tilt = info->GetFloat(0);
  if (!std::isfinite(tilt)) return false;
  document_ = hint.GetDocument();
  tilt_ = tilt;
  if (originalTilt_ == kNoTilt) originalTilt_ = tilt_;
  ShowTilt();
  return true;
}

void GantryTiltModel::ShowTilt() { text_ = MString("%.4f", double(tilt_)); }

void GantryTiltModel::Reverse() {
  if (document_ == nullptr || originalTilt_ == kNoTilt) return;
  tilt_ = -tilt_;
  ShowTilt();
  Send(1, tilt_);
}

void GantryTiltModel::Ok() {
  if (document_ == nullptr || originalTilt_ == kNoTilt) return;
  originalTilt_ = tilt_;
  Send(2, tilt_);
}

void GantryTiltModel::Cancel() {
  if (document_ == nullptr || originalTilt_ == kNoTilt) return;
  tilt_ = originalTilt_;
  ShowTilt();
  Send(2, originalTilt_);
}

void GantryTiltModel::Send(int32_t subCode, float tilt) const {
  MUpdateInfo hint(dialog_, document_);
  hint.SetCode(MUpdateInfo::kGantryTilt);
  hint.SetSubCode(subCode);
  hint.SetFloat(0, tilt);
  hint.Send();
}
