// The render of a pane: the background, 3D, overlay and direct passes.
#include "objects/IVObject.h"
#include "platform/gdi/CDC.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"

void MRenderEngine::SetScene(MScene* scene) {
  scene_ = scene;
  // Needs scene_ to be set already; with a null scene it leaves the chain untouched.
  SceneStep();
  // Marks every pass as outstanding, so the next Render draws the new scene completely.
  pending_ = 0xFF;
}

IVScene* MRenderEngine::GetScene() const { return scene_; }

// Needs a scene, and a DC for passes other than 3D, since dc is dereferenced there. A failing
// entry makes the result false but does not stop the others.
bool MRenderEngine::DrawEntries(uint8_t pass, CDC* dc) {
  bool result = true;
  for (uint32_t i = 0; i < scene_->GetObjectCount(); ++i) {
    if (!scene_->IsEntryVisible(i)) continue;
    IVObject* object = scene_->GetObject(i);
    if (object == nullptr) continue;
    if (pass != IVObject::kPass3D && (object->GetPassMask() & pass) == 0) continue;
    if (pass == IVObject::kPassDirect) BuildViewTransform(kModeDevice);
    chain_[kObjectPlacement] = scene_->GetElement(i);
    // Each entry has its own placement; without this reset an unchanged mode would keep the chain
    // of the previous entry.
    transformMode_ = 0;
    BuildViewTransform(pass == IVObject::kPassDirect ? kModeDevice : kModeFrame);
    IVPar* record = scene_->GetObjectPar(i);
    const bool drawn = pass == IVObject::kPass3D ? object->Draw3D(*this, record)
                                                 : object->Draw2D(*this, record, *dc, pass);
    if (!drawn) result = false;
  }
  return result;
}

bool MRenderEngine::Render() {
  if (scene_ == nullptr || target_ == nullptr) return false;
  uint8_t mask = pending_;
  if (scene_->IsChanged()) mask = 0xFF;
  // The background, 3D and overlay passes build up the same frame, so a request for one of them
  // redraws everything. A request for the direct pass can stay partial.
  if (mask & (IVObject::kPass3D | IVObject::kPassOverlay | IVObject::kPassBackground)) mask = 0xFF;
  if ((settings_.renderFlags & IVParEngine::kDeviceBitmap) && (mask & IVObject::kPassDirect)) {
    mask |= IVObject::kPassOverlay;
  }
  // Cleared before the drawing, so a change reported while objects draw is kept for the next call.
  scene_->ClearChanged();
  pending_ = 0;
  if (mask == 0) return true;

  const uint8_t passes = settings_.drawPasses & mask;
  bool result = true;
  bool needsClear = true;
  transformMode_ = 0;
  BuildViewTransform(kModeDevice);
  if (scene_->GetObjectCount() == 0) {
    RECT clip{};
    target_->GetClipBox(&clip);
    target_->FillSolidRect(&clip, background_.GetColorRef());
    return true;
  }

  IVObject* current = scene_->GetCurrentObject();
  IVPar* currentRecord = scene_->GetCurrentPar();
  const MTransform* currentPlacement = scene_->GetCurrentPlacement();
  if ((passes & IVObject::kPassBackground) && current != nullptr && currentRecord != nullptr &&
      currentPlacement != nullptr && (current->GetPassMask() & IVObject::kPassBackground)) {
    const uint8_t mode = transformMode_;
    chain_[kObjectPlacement] = *currentPlacement;
    transformMode_ = 0;
    BuildViewTransform(mode);
    DrawBackgroundObject(*current, currentRecord, *scene_);
    // The background pass replaces the clearing; ClearFrame after it would wipe out what it drew.
    needsClear = false;
  }

  BuildViewTransform(kModeDevice);
  FillMargins();
  // Returns the chain to the scene itself after the current object's placement was used for the
  // background.
  SceneStep();

  if (passes & IVObject::kPass3D) {
    if (needsClear) ClearFrame();
    if (!DrawEntries(IVObject::kPass3D, nullptr)) result = false;
    DepthPostPass();
  }

  CDC* frameDC = BeginFrameDraw(0);
  if ((passes & IVObject::kPassOverlay) && frameDC != nullptr) {
    const int32_t saved = frameDC->SaveDC();
    frameDC->SetMapMode(MM_ANISOTROPIC);
    frameDC->SetWindowExt(frameWidth_, frameHeight_);
    frameDC->SetViewportExt(frameWidth_, -frameHeight_);
    // Together with the negative extent this turns y over: with a height of 100, y = 0 falls on
    // row 99 and y = 99 on row 0.
    frameDC->SetViewportOrg(0, frameHeight_ - 1);
    if (!DrawEntries(IVObject::kPassOverlay, frameDC)) result = false;
    frameDC->RestoreDC(saved);
  }

  // The overlay entries leave the target in the scaled frame mapping; the frame is output in plain
  // device pixels.
  BuildViewTransform(kModeDevice);
  OutputFrame();
  EndFrameDraw();

  if (passes & IVObject::kPassDirect) {
    const int32_t saved = target_->SaveDC();
    if (!DrawEntries(IVObject::kPassDirect, target_)) result = false;
    target_->RestoreDC(saved);
  }
  return result;
}
