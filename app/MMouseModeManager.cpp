#include "app/MMouseModeManager.h"

#include <cfloat>

#include "objects/IVEngine.h"
#include "objects/IVObjectMouse.h"
#include "objects/IVScene.h"
#include "objects/MUpdateMouse.h"

namespace {
constexpr uint32_t kLeftButton = 1;
constexpr uint32_t kRightButton = 2;
}  // namespace

void MMouseModeManager::Reset() {
  modes_.clear();
  pane_ = nullptr;
  CancelDrag();
  popupTarget_ = Hit();
}

bool MMouseModeManager::Register(MMouseMode* mode) {
  if (mode == nullptr || IsRegistered(mode->GetId())) return false;
  modes_.push_back(mode);
  return true;
}

int32_t MMouseModeManager::Find(uint32_t id) const {
  for (size_t i = 0; i < modes_.size(); ++i)
    if (modes_[i]->GetId() == id) return int32_t(i);
  return -1;
}

uint32_t MMouseModeManager::GetActiveId() const {
  const MMouseMode* mode = GetActiveMode();
  return mode != nullptr ? mode->GetId() : 0;
}

bool MMouseModeManager::MakeActive(uint32_t id) {
  const int32_t at = Find(id);
  if (at < 0) return false;
  MMouseMode* mode = modes_[size_t(at)];
  modes_.erase(modes_.begin() + at);
  modes_.insert(modes_.begin(), mode);
  return true;
}

bool MMouseModeManager::Activate(uint32_t id, MUpdateMouse* hint, uint8_t flag) {
  if (!MakeActive(id)) return false;
  if (flag != 1) return true;
  MUpdateMouse own;
  MUpdateMouse& sent = hint != nullptr ? *hint : own;
  sent.SetSource(sender_, document_);
  sent.modeId = id;
  sent.senderFlag = flag;
  sent.temporaryFlag = GetActiveMode()->GetExtra() != 0 ? 1 : 0;
  sent.Send();
  return true;
}

bool MMouseModeManager::ActivatePrevious(uint8_t flag) {
  if (modes_.size() < 2) return false;
  return Activate(modes_[1]->GetId(), nullptr, flag);
}

float MMouseModeManager::DepthAt(int32_t x, int32_t y) const {
  if (pane_ == nullptr) return -FLT_MAX;
  int32_t l, t, r, b, fl, ft, fr, fb;
  pane_->GetDestRect(l, t, r, b);
  pane_->GetFrameRect(fl, ft, fr, fb);
  if (x < l || x > r || y < t || y > b || r <= l || b <= t || fr < fl || fb < ft) return -FLT_MAX;
  const int64_t fx = fl + int64_t(x - l) * (fr - fl + 1) / (r - l + 1);
  const int64_t fy = fb - int64_t(y - t) * (fb - ft + 1) / (b - t + 1);
  if (fx < fl || fx > fr || fy < ft || fy > fb) return -FLT_MAX;
  return pane_->GetDepthAt(int32_t(fx), int32_t(fy));
}

MMouseModeManager::Hit MMouseModeManager::HitAt(int32_t x, int32_t y) {
  Hit hit;
  const MMouseMode* mode = GetActiveMode();
  IVScene* scene = pane_ != nullptr ? pane_->GetScene() : nullptr;
  if (mode == nullptr || !mode->IsObjectsFirst() || scene == nullptr) return hit;
  const float z = DepthAt(x, y);
  // The entries are drawn in index order: the last one lies on top.
  for (uint32_t i = scene->GetObjectCount(); i-- > 0;) {
    IVObjectMouse* object = IVObjectMouse::From(scene->GetEntryObject(i));
    if (object == nullptr || !scene->IsEntryVisible(i)) continue;
    IVPar* record = scene->GetEntryPar(i);
    pane_->SetTransformForObject(*object, IVEngine::kModeDevice);
    const uint32_t part = object->HitTest(record, *pane_, float(x), float(y), z, mode->GetId());
    if (part != 0) {
      hit.object = object, hit.record = record, hit.part = part;
      return hit;
    }
  }
  return hit;
}

bool MMouseModeManager::SetCursorAt(int32_t x, int32_t y) {
  const Hit hit = HitAt(x, y);
  if (hit.object == nullptr) return false;
  hit.object->SetCursor(hit.record, *pane_, float(x), float(y), DepthAt(x, y), hit.part);
  return true;
}

void MMouseModeManager::EndOneShot(uint8_t button) {
  const MMouseMode* mode = GetActiveMode();
  if (mode != nullptr && (mode->GetExtra() & button) != 0) ActivatePrevious(1);
}

void MMouseModeManager::ButtonDown(uint8_t button, uint32_t keyFlags, int32_t x, int32_t y) {
  if (dragButton_ != 0) return;
  const Hit hit = HitAt(x, y);
  if (hit.object == nullptr) return;
  const float z = DepthAt(x, y);
  const bool kept =
      button == kLeftButton
          ? hit.object->LButtonDown(hit.record, *pane_, keyFlags, float(x), float(y), z, hit.part)
          : hit.object->RButtonDown(hit.record, *pane_, keyFlags, float(x), float(y), z, hit.part);
  if (kept) drag_ = hit, dragButton_ = button;
}

void MMouseModeManager::ButtonUp(uint8_t button, uint32_t keyFlags, int32_t x, int32_t y) {
  if (dragButton_ == button) {
    const Hit hit = drag_;
    CancelDrag();
    pane_->SetTransformForObject(*hit.object, IVEngine::kModeDevice);
    const float z = DepthAt(x, y);
    if (button == kLeftButton)
      hit.object->LButtonUp(hit.record, *pane_, keyFlags, float(x), float(y), z, hit.part);
    else
      hit.object->RButtonUp(hit.record, *pane_, keyFlags, float(x), float(y), z, hit.part);
  }
  EndOneShot(button);
}

void MMouseModeManager::LButtonDown(uint32_t keyFlags, int32_t x, int32_t y) {
  ButtonDown(kLeftButton, keyFlags, x, y);
}

void MMouseModeManager::LButtonUp(uint32_t keyFlags, int32_t x, int32_t y) {
  ButtonUp(kLeftButton, keyFlags, x, y);
}

void MMouseModeManager::LButtonDblClk(uint32_t keyFlags, int32_t x, int32_t y) {
  const Hit hit = HitAt(x, y);
  if (hit.object != nullptr)
    hit.object->LButtonDblClk(hit.record, *pane_, keyFlags, float(x), float(y), DepthAt(x, y),
                              hit.part);
}

void MMouseModeManager::RButtonDown(uint32_t keyFlags, int32_t x, int32_t y) {
  ButtonDown(kRightButton, keyFlags, x, y);
}

void MMouseModeManager::RButtonUp(uint32_t keyFlags, int32_t x, int32_t y) {
  ButtonUp(kRightButton, keyFlags, x, y);
}

void MMouseModeManager::MouseMove(uint32_t keyFlags, int32_t x, int32_t y) {
  if (dragButton_ == 0) return;
  pane_->SetTransformForObject(*drag_.object, IVEngine::kModeDevice);
  const float z = DepthAt(x, y);
  if (dragButton_ == kLeftButton)
    drag_.object->LDragMove(drag_.record, *pane_, keyFlags, float(x), float(y), z, drag_.part);
  else
    drag_.object->RDragMove(drag_.record, *pane_, keyFlags, float(x), float(y), z, drag_.part);
}
