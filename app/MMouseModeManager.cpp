/*
 * Turns mouse messages into calls on a scene object or on the front mode. Presses, hit queries and
 * cursor updates choose the pane with FindPane, while the other messages reuse the pane left in
 * current_. Prepare then sets up that pane and reads the depth passed on to the handler. The
 * record_ made by a press steers its drags and release, and Release hands it to released_ for a
 * double click. Both records hold plain pointers into a scene that may change between messages,
 * which is why they are read through Checked or Recorded.
 */
#include "app/MMouseModeManager.h"

#include <cfloat>

#include "objects/IVEngine.h"
#include "objects/IVObjectMouse.h"
#include "objects/IVScene.h"
#include "objects/MUpdateMouse.h"

namespace {
constexpr uint32_t kLeftButton = 1;   // MK_LBUTTON
constexpr uint32_t kRightButton = 2;  // MK_RBUTTON
}  // namespace

// The sender and document are kept, so hints after a reset still name them until SetSender is
// called again.
void MMouseModeManager::Reset() {
  modes_.clear();
  panes_.clear();
  current_ = nullptr;
  record_ = Hit();
  released_ = Hit();
  leftCapture_ = rightCapture_ = false;
}

void MMouseModeManager::AddPane(IVEngine* engine) {
  if (engine != nullptr) panes_.push_back(engine);
}

bool MMouseModeManager::FindPane(int32_t x, int32_t y) {
  current_ = nullptr;
  // With a single pane the point is not tested, so a press outside its rectangle still reaches it.
  if (panes_.size() < 2) {
    if (!panes_.empty()) current_ = panes_.front();
    return current_ != nullptr;
  }
  for (IVEngine* pane : panes_) {
    int32_t l, t, r, b;
    pane->GetDestRect(l, t, r, b);
    // Both edges are inclusive, so a point on an edge shared by two panes goes to the one added
    // first.
    if (x >= l && x <= r && y >= t && y <= b) {
      current_ = pane;
      return true;
    }
  }
  return false;
}

bool MMouseModeManager::AddMode(MMouseMode* mode) {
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

// Moving rather than swapping keeps the usage order: with modes A, B, C, activating C gives C, A,
// B. Activating the front mode changes nothing.
bool MMouseModeManager::SetActiveMode(uint32_t id) {
  const int32_t at = Find(id);
  if (at < 0) return false;
  MMouseMode* mode = modes_[size_t(at)];
  modes_.erase(modes_.begin() + at);
  modes_.insert(modes_.begin(), mode);
  return true;
}

bool MMouseModeManager::Activate(uint32_t id, MUpdateMouse* hint, uint8_t flag) {
  if (!SetActiveMode(id)) return false;
  if (flag != 1) return true;
  MUpdateMouse own;
  // A caller's hint is filled in place, so its source, mode id and both flags are overwritten
  // before sending.
  MUpdateMouse& sent = hint != nullptr ? *hint : own;
  sent.SetSource(sender_, document_);
  sent.modeId = id;
  sent.senderFlag = flag;
  // SetActiveMode has already succeeded, so the active mode here is the one with this id and
  // cannot be null.
  sent.temporaryFlag = GetActiveMode()->GetExtra() != 0 ? 1 : 0;
  sent.Send();
  return true;
}

bool MMouseModeManager::ActivatePrevious(uint8_t flag) {
  if (modes_.size() < 2) return false;
  // Index 1 holds the mode that was in front before the last switch. Activating it swaps the first
  // two, so a second call returns to the starting mode.
  return Activate(modes_[1]->GetId(), nullptr, flag);
}

float MMouseModeManager::DepthAt(int32_t x, int32_t y) const {
  if (current_ == nullptr) return -FLT_MAX;
  int32_t l, t, r, b, fl, ft, fr, fb;
  current_->GetDestRect(l, t, r, b);
  current_->GetFrameRect(fl, ft, fr, fb);
  // The size tests also keep the divisors below positive and reject an empty frame.
  if (x < l || x > r || y < t || y > b || r <= l || b <= t || fr < fl || fb < ft) return -FLT_MAX;
  // Rectangles are inclusive, hence the + 1 in each size, and the 64-bit product cannot overflow
  // for large offsets. With client columns 0 to 99 and frame columns 0 to 199, x = 50 gives 50 *
  // 200 / 100 = 100.
  const int64_t fx = fl + int64_t(x - l) * (fr - fl + 1) / (r - l + 1);
  // Rows are flipped, since client rows grow downward and frame rows upward: with the same sizes,
  // y = 0 gives 199 and y = 99 gives 199 - 198 = 1.
  const int64_t fy = fb - int64_t(y - t) * (fb - ft + 1) / (b - t + 1);
  if (fx < fl || fx > fr || fy < ft || fy > fb) return -FLT_MAX;
  return current_->GetDepthAt(int32_t(fx), int32_t(fy));
}

const MMouseModeManager::Hit& MMouseModeManager::Checked(Hit& hit) const {
  if (hit.object == nullptr) return hit;
  const IVScene* scene = current_ != nullptr ? current_->GetScene() : nullptr;
  // The recorded object is only compared by address, never dereferenced, so the test works even
  // after that object was deleted. The index test comes first because the entry calls use it.
  if (scene == nullptr || hit.index >= scene->GetObjectCount() ||
      IVObjectMouse::From(scene->GetEntryObject(hit.index)) != hit.object ||
      scene->GetEntryPar(hit.index) != hit.record)
    hit = Hit();
  return hit;
}

const MMouseModeManager::Hit& MMouseModeManager::GetPopupTarget() { return Checked(record_); }

// Needs a current pane: callers must have checked current_ or had FindPane succeed.
float MMouseModeManager::Prepare(int32_t x, int32_t y) {
  current_->BuildViewTransform(IVEngine::kModeDevice);
  return DepthAt(x, y);
}

MMouseModeManager::Hit MMouseModeManager::ObjectPass(int32_t x, int32_t y, float depth) {
  Hit hit;
  const MMouseMode* mode = GetActiveMode();
  IVScene* scene = current_ != nullptr ? current_->GetScene() : nullptr;
  if (mode == nullptr || !mode->IsObjectsFirst() || scene == nullptr) return hit;
  // The entries are drawn in index order: the last one lies on top.
  for (uint32_t i = scene->GetObjectCount(); i-- > 0;) {
    if (i >= scene->GetObjectCount()) continue;  // a hit test removed entries
    IVObjectMouse* object = IVObjectMouse::From(scene->GetEntryObject(i));
    if (object == nullptr || !scene->IsEntryVisible(i)) continue;
    IVPar* record = scene->GetEntryPar(i);
    // The placement is set per object before its hit test. On a hit the loop returns at once, so
    // the engine is still placed for the object whose handler is called next.
    current_->SetTransformForObject(*object, IVEngine::kModeDevice);
    const uint32_t part =
        object->HitTest(record, *current_, float(x), float(y), depth, mode->GetId());
    if (part != 0) {
      hit.index = i, hit.object = object, hit.record = record, hit.part = part;
      return hit;
    }
  }
  return hit;
}

MMouseModeManager::Hit MMouseModeManager::HitAt(int32_t x, int32_t y) {
  if (!FindPane(x, y)) return Hit();
  const float depth = Prepare(x, y);
  return ObjectPass(x, y, depth);
}

// A non-null result implies a current pane, because Checked clears the record when there is none.
// Callers rely on the placement set here and call the object right away.
IVObjectMouse* MMouseModeManager::Recorded(Hit& hit) {
  const MMouseMode* mode = GetActiveMode();
  if (mode == nullptr || !mode->IsObjectsFirst() || Checked(hit).object == nullptr) return nullptr;
  current_->SetTransformForObject(*hit.object, IVEngine::kModeDevice);
  return hit.object;
}

bool MMouseModeManager::SetCursorAt(int32_t x, int32_t y) {
  if (!FindPane(x, y)) return false;
  const float depth = Prepare(x, y);
  MMouseMode* mode = GetActiveMode();
  if (mode == nullptr) return false;
  // The recorded object is asked first, even if another lies above it, and its part is tested
  // afresh because the cursor may have moved to a different one.
  if (IVObjectMouse* object = Recorded(record_)) {
    const uint32_t part =
        object->HitTest(record_.record, *current_, float(x), float(y), depth, mode->GetId());
    if (part != 0) {
      object->SetCursor(record_.record, *current_, float(x), float(y), depth, part);
      return true;
    }
  }
  const Hit hit = ObjectPass(x, y, depth);
  if (hit.object != nullptr) {
    hit.object->SetCursor(hit.record, *current_, float(x), float(y), depth, hit.part);
    return true;
  }
  return mode->SetCursor(*current_, x, y, depth);
}

// The bit is read from the mode active after the release handler ran, so a handler that switches
// modes decides whether a return follows.
void MMouseModeManager::EndOneShot(uint32_t bit) {
  const MMouseMode* mode = GetActiveMode();
  if (mode != nullptr && (mode->GetExtra() & bit) != 0) ActivatePrevious(1);
}

bool MMouseModeManager::Press(bool left, uint32_t flags, int32_t x, int32_t y) {
  const float depth = Prepare(x, y);
  // Clearing the old record first means that a press which hits no object sends its drags and
  // release to the mode.
  record_ = Hit();
  // The object of an earlier click must not receive a double click that follows this press; a
  // right press leaves it alone.
  if (left) released_ = Hit();
  MMouseMode* mode = GetActiveMode();
  if (mode == nullptr) return false;
  const Hit hit = ObjectPass(x, y, depth);
  if (hit.object == nullptr)
    return left ? mode->LButtonDown(*current_, flags, x, y, depth)
                : mode->RButtonDown(*current_, flags, x, y, depth);
  record_ = hit;
  return left ? hit.object->LButtonDown(hit.record, *current_, flags, float(x), float(y), depth,
                                        hit.part)
              : hit.object->RButtonDown(hit.record, *current_, flags, float(x), float(y), depth,
                                        hit.part);
}

void MMouseModeManager::Release(bool left, uint32_t flags, int32_t x, int32_t y) {
  const float depth = Prepare(x, y);
  if (IVObjectMouse* object = Recorded(record_)) {
    if (left)
      object->LButtonUp(record_.record, *current_, flags, float(x), float(y), depth, record_.part);
    else
      object->RButtonUp(record_.record, *current_, flags, float(x), float(y), depth, record_.part);
  } else if (MMouseMode* mode = GetActiveMode()) {
    if (left)
      mode->LButtonUp(*current_, flags, x, y, depth);
    else
      mode->RButtonUp(*current_, flags, x, y, depth);
  }
  // The handler may have changed the scene, so the record is checked again before it is kept for a
  // double click. This has to come before record_ is cleared.
  if (left) released_ = Checked(record_);
  record_ = Hit();
  (left ? leftCapture_ : rightCapture_) = false;
  // The mode switch comes last, when the capture and the record are gone, so its hint goes out
  // with this drag finished.
  EndOneShot(left ? 1 : 2);
}

void MMouseModeManager::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  if (FindPane(x, y)) leftCapture_ = Press(true, flags, x, y);
}

void MMouseModeManager::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  // Without a captured press the release is dropped, so a press that was declined gets no matching
  // release call.
  if (leftCapture_ && current_ != nullptr) Release(true, flags, x, y);
}

void MMouseModeManager::OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) {
  if (current_ == nullptr) return;
  const float depth = Prepare(x, y);
  if (IVObjectMouse* object = Recorded(released_)) {
    object->LButtonDblClk(released_.record, *current_, flags, float(x), float(y), depth,
                          released_.part);
    // Each left release serves at most one double click on an object.
    released_ = Hit();
  } else if (MMouseMode* mode = GetActiveMode()) {
    mode->LButtonDblClk(*current_, flags, x, y, depth);
  }
}

void MMouseModeManager::OnRButtonDown(uint32_t flags, int32_t x, int32_t y) {
  if (FindPane(x, y)) rightCapture_ = Press(false, flags, x, y);
}

void MMouseModeManager::OnRButtonUp(uint32_t flags, int32_t x, int32_t y) {
  if (rightCapture_ && current_ != nullptr) Release(false, flags, x, y);
}

void MMouseModeManager::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  // A press whose release was lost ends here, without a release call: a mode's drag is
  // cancelled, as a lost capture cancels it.
  bool lost = false;
  // The message's flags show which buttons are still down: with both captured and flags equal to
  // 2, only the left capture ends.
  if (leftCapture_ && (flags & kLeftButton) == 0) leftCapture_ = false, lost = true;
  if (rightCapture_ && (flags & kRightButton) == 0) rightCapture_ = false, lost = true;
  // A null record means the mode owned the press; a drag owned by an object ends here without a
  // call.
  if (lost && record_.object == nullptr && GetActiveMode() != nullptr)
    GetActiveMode()->CancelDrag();
  if (current_ == nullptr) return;
  const float depth = Prepare(x, y);
  MMouseMode* mode = GetActiveMode();
  if (leftCapture_ || rightCapture_) {
    // When both buttons are captured, the move is delivered as a left drag only.
    const bool left = leftCapture_;
    if (IVObjectMouse* object = Recorded(record_)) {
      if (left)
        object->LDragMove(record_.record, *current_, flags, float(x), float(y), depth,
                          record_.part);
      else
        object->RDragMove(record_.record, *current_, flags, float(x), float(y), depth,
                          record_.part);
    } else if (mode != nullptr) {
      if (left)
        mode->LButtonDrag(*current_, flags, x, y, depth);
      else
        mode->RButtonDrag(*current_, flags, x, y, depth);
    }
  } else if (mode != nullptr) {
    mode->MouseMove(*current_, flags, x, y, depth);
  }
}

void MMouseModeManager::CancelDrag() {
  // The state is read before the flags are cleared, so the mode is told only if a drag was
  // running, and IsDragging is already false when its CancelDrag runs.
  const bool captured = IsDragging();
  leftCapture_ = rightCapture_ = false;
  record_ = Hit();
  if (captured && GetActiveMode() != nullptr) GetActiveMode()->CancelDrag();
}
