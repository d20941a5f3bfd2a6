// The transform chain of the render engine, the placement helpers and the zoom fitting.
#include <algorithm>
#include <cmath>

#include "objects/IVAxis.h"
#include "objects/IVObject.h"
#include "objects/IVViewPoint.h"
#include "platform/gdi/CDC.h"
#include "scene/render/MRenderEngine.h"
#include "scene/render/MScene.h"

namespace {

// The row-normalised matrix of a transform, without translation: turns normals.
MTransform NormalRotationOf(const MTransform& t) {
  return MTransform(t, MTransformMode::Orthonormalised);
}

}  // namespace

void MRenderEngine::BuildViewTransform(uint8_t mode) {
  // Only the mode is compared, so a caller that has changed a placement or a rectangle sets
  // transformMode_ to 0 first; otherwise the old chain stays in force.
  if (mode == transformMode_) return;
  const int32_t* f = frameRect_;
  // Both corners belong to the rectangle, hence the + 1: corners (0, 0) and (99, 49) give 100 by
  // 50.
  const int32_t w = f[2] - f[0] + 1, h = f[3] - f[1] + 1;
  const int32_t* d = destRect_;
  MTransform& frameToDevice = chain_[kFrameToDevice];
  frameToDevice.SetIdentity();
  // In this mode frameToDevice stays the identity and the mapping of the target DC does the
  // scaling, so what the chain calls device coordinates are frame coordinates here.
  if (mode == kModeFrame) {
    if (target_ != nullptr) {
      target_->SetMapMode(MM_ANISOTROPIC);
      target_->SetWindowExt(w, h);
      target_->SetWindowOrg(f[0], f[1]);
      if (IsDestSet()) {
        // The negative extent turns y over: the window origin f[1] lands on the bottom device row
        // d[3], and larger frame y moves up.
        target_->SetViewportExt(d[2] - d[0] + 1, -(d[3] - d[1] + 1));
        target_->SetViewportOrg(d[0], d[3]);
      } else {
        target_->SetViewportExt(w, -h);
        target_->SetViewportOrg(f[0], f[3]);
      }
    }
  } else {
    // A frame rectangle without pixels maps like an unset destination.
    if (IsDestSet() && w > 0 && h > 0) {
      // A destination 200 pixels wide over a frame 100 wide gives sx = 2; the y scale enters the
      // matrix negated because device rows count downwards.
      const float sx = float(d[2] - d[0] + 1) / float(w);
      const float sy = float(d[3] - d[1] + 1) / float(h);
      const float m[9] = {sx, 0, 0, 0, -sy, 0, 0, 0, 1};
      const float inverse[9] = {1 / sx, 0, 0, 0, -1 / sy, 0, 0, 0, 1};
      frameToDevice.SetMatrixPair(m, inverse);
      // The offset of 0.5 pairs the outer edge of the first frame pixel, not its centre, with the
      // destination corner.
      frameToDevice.SetTranslationFor(float(f[0]) - 0.5f, float(f[1]) - 0.5f, 0.0f, float(d[0]),
                                      float(d[3]), 0.0f);
    } else {
      // Mirroring y is its own inverse, so one array serves as both matrix and inverse.
      const float m[9] = {1, 0, 0, 0, -1, 0, 0, 0, 1};
      frameToDevice.SetMatrixPair(m, m);
      frameToDevice.SetTranslationFor(float(f[0]), float(f[1]), 0.0f, float(f[0]), float(f[3]),
                                      0.0f);
    }
    if (target_ != nullptr) {
      // The chain now yields device coordinates itself; a scaling left on the DC from the frame
      // mode would be applied a second time.
      target_->SetViewportOrg(0, 0);
      target_->SetWindowOrg(0, 0);
      target_->SetMapMode(MM_TEXT);
    }
  }
  frameToDevice.SetValid(1);
  // The order matters: kObjectToDevice is composed from kObjectToFrame, and kNormalRotation is
  // taken from kObjectToDevice.
  chain_[kObjectToFrame].Compose(chain_[kSceneToFrame], chain_[kObjectPlacement]);
  chain_[kSceneToDevice].Compose(frameToDevice, chain_[kSceneToFrame]);
  chain_[kObjectToDevice].Compose(frameToDevice, chain_[kObjectToFrame]);
  chain_[kNormalRotation] = NormalRotationOf(chain_[kObjectToDevice]);
  transformMode_ = mode;
}

// Sets the chain as if the object placement were the identity; kObjectPlacement and kObjectToFrame
// keep their values until the next rebuild.
void MRenderEngine::DeriveFromSceneToFrame() {
  chain_[kSceneToDevice].Compose(chain_[kFrameToDevice], chain_[kSceneToFrame]);
  chain_[kObjectToDevice] = chain_[kSceneToDevice];
  chain_[kNormalRotation] = NormalRotationOf(chain_[kObjectToDevice]);
  // The screen form of the clip plane depends on kObjectToDevice, so the engine's own clip record
  // is applied again after the change.
  SetDrawParameters(clip_, 0);
}

// The transform is computed for the present frameRect_, so a change of that rectangle needs
// another call.
void MRenderEngine::SetObject(IVViewPoint& viewPoint) {
  viewPoint.GetWindowTransform(chain_[kSceneToFrame], frameRect_[0], frameRect_[1], frameRect_[2],
                               frameRect_[3]);
  DeriveFromSceneToFrame();
}

void MRenderEngine::SceneStep() {
  if (scene_ != nullptr) SetObject(*scene_);
}

void MRenderEngine::SetViewTransform(const MTransform& sceneToFrame) {
  chain_[kSceneToFrame] = sceneToFrame;
  DeriveFromSceneToFrame();
}

// Mode 0 keeps the current mode. If that is 0 as well, the placement is stored and
// BuildViewTransform returns at once.
void MRenderEngine::Rebuild(const MTransform& placement, uint8_t mode) {
  if (mode == 0) mode = transformMode_;
  chain_[kObjectPlacement] = placement;
  transformMode_ = 0;
  BuildViewTransform(mode);
}

MTransform MRenderEngine::SceneAxisInverse() const {
  MTransform axis;
  if (scene_ != nullptr) {
    scene_->IVAxisOrient::GetTransform(axis);
    axis.Invert();
  }
  return axis;
}

bool MRenderEngine::SetObjectTransform(const MTransform& placement, uint8_t mode) {
  Rebuild(placement, mode);
  return true;
}

// Multiplying by the inverse of the scene's axis takes the scene's own orientation out of the
// object's placement.
bool MRenderEngine::SetObjectTransformFrom(const IVAxisOrient& axis, uint8_t mode) {
  MTransform own;
  axis.GetTransform(own);
  Rebuild(MTransform(SceneAxisInverse(), own), mode);
  return true;
}

bool MRenderEngine::SetTransformForObject(IVObject& object, uint8_t mode) {
  if (scene_ != nullptr) {
    // An index at or past the object count means the object is not in the scene; its own axis then
    // supplies the placement.
    const uint32_t index = scene_->FindIVObject(&object);
    if (index < scene_->GetObjectCount()) {
      Rebuild(MTransform(scene_->GetElement(index)), mode);
      return true;
    }
  }
  MTransform own;
  if (const IVAxis* axis = object.GetAxis()) axis->GetTransform(own);
  Rebuild(MTransform(SceneAxisInverse(), own), mode);
  return true;
}

// Inverts the chain as last built: after kModeFrame the input is in frame coordinates, after
// kModeDevice in device pixels.
void MRenderEngine::DeviceToObject(float& x, float& y, float& z) const {
  chain_[kObjectToDevice].ApplyInverse(x, y, z);
}

void MRenderEngine::GetViewToDevice(MTransform& out) const {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (scene_ != nullptr) scene_->GetWindow(x0, y0, x1, y1);
  MTransform window;
  window.SetWindowMapping(x0, y0, x1, y1, float(frameRect_[0]), float(frameRect_[1]),
                          float(frameRect_[2]), float(frameRect_[3]));
  // Two steps: the scene window is mapped onto the frame rectangle, and that result goes through
  // frameToDevice.
  out.Compose(chain_[kFrameToDevice], window);
}

void MRenderEngine::GetSceneToDevice(MTransform& out) const {
  out.Compose(chain_[kSceneToDevice], SceneAxisInverse());
}

namespace {

// Moves the window [low, high] inside 0 .. size - 1 (keeping its width where it fits).
void MoveInside(float& low, float& high, int32_t size) {
  // With size 100, [50, 120] moves down by 21 to [29, 99], [-10, 40] moves up to [0, 50], and
  // [-10, 120] is cut to [0, 99].
  const float last = float(size - 1);
  if (low >= 0 && high >= float(size)) {
    low = std::max(0.0f, low - (high - last));
    high = last;
  } else if (low < 0) {
    high += -low;
    low = 0;
    if (high >= float(size)) high = last;
  }
}

// Widens [low, high] by d at both ends, then shifts it back inside 0 .. size - 1 and cuts it
// there; in 64 bits, since d may be the largest letterbox value.
void WidenInside(int64_t& low, int64_t& high, int64_t d, int64_t size) {
  // With size 100 and d = 20, [10, 50] becomes [-10, 70] and then [0, 80]: what is lost at one end
  // is added at the other.
  low -= d;
  high += d;
  if (low < 0) {
    high -= low;
    low = 0;
    high = std::min(high, size - 1);
  } else if (high >= size) {
    low -= high - (size - 1);
    high = size - 1;
    low = std::max<int64_t>(low, 0);
  }
}

int64_t Clamp64(int64_t v, int64_t size) {
  // std::clamp needs an upper bound not below the lower one, so a size of 0 must not yield -1.
  return std::clamp<int64_t>(v, 0, std::max<int64_t>(size - 1, 0));
}

}  // namespace

void MRenderEngine::FitZoomRect(IVViewPoint& viewPoint, int32_t imageWidth, int32_t imageHeight,
                                float aspect) {
  float x0, y0, x1, y1;
  viewPoint.GetWindow(x0, y0, x1, y1);
  // A window with an infinite or NaN corner is replaced by the whole image.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
    x0 = 0, y0 = 0, x1 = float(imageWidth - 1), y1 = float(imageHeight - 1);
  }
  MoveInside(x0, x1, imageWidth);
  MoveInside(y0, y1, imageHeight);
  const auto truncated = [](float v) {
    // Converting an out-of-range float to int32_t is undefined. The literal 2147483647.0f rounds
    // to 2147483648, so >= catches the first value that does not fit.
    return v >= 2147483647.0f    ? 2147483647
           : v <= -2147483648.0f ? int32_t(-2147483647 - 1)
                                 : int32_t(v);
  };
  frameRect_[0] = truncated(x0), frameRect_[1] = truncated(y0);
  frameRect_[2] = truncated(x1), frameRect_[3] = truncated(y1);
  const int32_t* r = requestedRect_;
  // The first call measures the letterbox for the zoom rectangle as it is; the rectangle then
  // grows by half of it at both ends, and the second call below sets the viewport for the final
  // rectangle.
  const int32_t* letterbox = SetViewport(r[0], r[1], r[2], r[3], aspect);
  const int32_t lx = letterbox[0], ly = letterbox[1];
  int64_t rect[4] = {frameRect_[0], frameRect_[1], frameRect_[2], frameRect_[3]};
  if (lx < 1 && ly > 0) {
    WidenInside(rect[1], rect[3], ly / 2, imageHeight);
  } else if (lx >= 1) {
    WidenInside(rect[0], rect[2], lx / 2, imageWidth);
  }
  frameRect_[0] = int32_t(Clamp64(rect[0], imageWidth));
  frameRect_[1] = int32_t(Clamp64(rect[1], imageHeight));
  frameRect_[2] = int32_t(Clamp64(rect[2], imageWidth));
  frameRect_[3] = int32_t(Clamp64(rect[3], imageHeight));
  SetViewport(r[0], r[1], r[2], r[3], aspect);
  viewPoint.SetWindow(float(frameRect_[0]), float(frameRect_[1]), float(frameRect_[2]),
                      float(frameRect_[3]));
  // SetObject leaves the object placement out of kObjectToDevice; the Rebuild after it brings the
  // stored placement back in the current mode.
  SetObject(viewPoint);
  // The copy keeps the argument from referring to the very chain element that Rebuild assigns.
  Rebuild(MTransform(chain_[kObjectPlacement]), 0);
}

// Drops the outstanding passes without drawing them: unless something changes again, the next
// Render finds an empty mask and returns true.
MScene* MRenderEngine::ResetSceneChanged() {
  if (scene_ != nullptr) scene_->ClearChanged();
  pending_ = 0;
  return scene_;
}
