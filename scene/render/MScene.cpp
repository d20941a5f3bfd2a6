/*
 * Keeps the entries of a scene in four parallel arrays and computes where each one lies, how large
 * the whole is and what window shows it. Adding, removing and reordering touch the arrays
 * together, so one index names the same entry in each. Adding an entry places it first and then,
 * in an empty scene, fits the view, because the fit reads the bounding box and the box reads the
 * placements. A manipulation runs in order: objects are swapped for wrappers, the wrapper entries
 * are re-placed at each step, and at the end the shared transform is committed and the objects are
 * put back.
 */
#include "scene/render/MScene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "foundation/OrientationCode.h"
#include "objects/IVObject.h"
#include "objects/IVObjectTrans.h"
#include "objects/IVPar.h"
#include "objects/MUpdateObjectManipulate.h"
#include "objects/MUpdateObjectManipulateEnd.h"
#include "objects/MUpdateObjectManipulateInit.h"

// Cast and From compare the address of this descriptor, not the registered name.
MDynClass MScene::classIVScene =
    MDynClass::Register("IVScene", &MScene::Create, "IVViewPoint", "IVAxisOrient");

namespace {

// std::isfinite is overloaded, so a plain function of one float is needed to pass it to
// std::all_of.
bool IsFinite(float v) { return std::isfinite(v); }

}  // namespace

MDynBase* MScene::Create() { return new (std::nothrow) MScene; }

MScene::MScene(const MScene& other)
    : MDynBase(),
      IVScene(other),
      currentObject_(other.currentObject_),
      currentPar_(other.currentPar_),
      currentPlacement_(other.currentPlacement_) {
  // The first failed copy stops the rest and would leave arrays of unequal length. Emptying
  // everything restores equal counts and also drops the current-entry pointers copied above.
  if (!objects_.Copy(other.objects_) || !records_.Copy(other.records_) ||
      !elements_.Copy(other.elements_) || !visibility_.Copy(other.visibility_)) {
    RemoveAll();
  }
}

MDynBase* MScene::CreateNew() const {
  MScene* copy = new (std::nothrow) MScene(*this);
  if (copy == nullptr) return nullptr;
  // A constructor cannot report failure, so a failed copy shows as a count of zero against a
  // source that has entries. Copying an empty scene passes this test.
  if (copy->GetObjectCount() != GetObjectCount()) {
    delete copy;
    return nullptr;
  }
  copy->SetRefCount(0);
  return copy;
}

void* MScene::Cast(const MDynClass* descriptor) {
  // The result travels as void*, so the pointer must be converted to IVScene* first. From casts
  // back to exactly that type, and any other pairing could give a wrong address.
  if (descriptor == &classIVScene) return static_cast<IVScene*>(this);
  if (void* part = IVViewPoint::Cast(descriptor)) return part;
  return IVAxisOrient::Cast(descriptor);
}

MScene* MScene::From(MDynBase* object) {
  IVScene* scene = object != nullptr ? static_cast<IVScene*>(object->Cast(&classIVScene)) : nullptr;
  return static_cast<MScene*>(scene);
}

// --- Entries -------------------------------------------------------------------------------------

void MScene::AddObject(const MObjectRef& object, const MObjectRef& record) {
  // Must be read before the insertions, which raise the count.
  const bool wasEmpty = GetObjectCount() == 0;
  const uint32_t index = GetObjectCount();
  // Each insertion that fails takes back the earlier ones in reverse order. A partly added entry
  // would leave the arrays with different counts, and the other methods check an index only
  // against the count of objects.
  if (!objects_.InsertAt(object, index, kGrowBy)) return;
  if (!records_.InsertAt(record, index, kGrowBy)) {
    objects_.RemoveAt(index, kShrinkAt);
    return;
  }
  if (elements_.InsertAt(index, kGrowBy) == nullptr) {
    records_.RemoveAt(index, kShrinkAt);
    objects_.RemoveAt(index, kShrinkAt);
    return;
  }
  if (!visibility_.InsertAt(uint8_t(1), index, kGrowBy)) {
    elements_.RemoveAt(index, kShrinkAt);
    records_.RemoveAt(index, kShrinkAt);
    objects_.RemoveAt(index, kShrinkAt);
    return;
  }
  PlaceEntry(index);
  SetChanged();
  if (wasEmpty) FitView();
}

uint32_t MScene::FindObjectByPar(const IVObject* object, const IVPar* record) const {
  for (uint32_t i = 0; i < GetObjectCount(); ++i) {
    if (GetObject(i) == object && GetObjectPar(i) == record) return i;
  }
  return GetObjectCount();
}

uint32_t MScene::FindIVObject(const IVObject* object) const {
  for (uint32_t i = 0; i < GetObjectCount(); ++i) {
    if (GetObject(i) == object) return i;
  }
  return GetObjectCount();
}

uint32_t MScene::FindObject(const MObjectRef& object) const {
  for (uint32_t i = 0; i < GetObjectCount(); ++i) {
    // Compares the body held by the handles, without the conversion to IVObject that FindIVObject
    // goes through.
    if (objects_.GetAt(i)->GetObject() == object.GetObject()) return i;
  }
  return GetObjectCount();
}

uint32_t MScene::FindEntry(const MObjectRef& object, const MObjectRef& record) const {
  for (uint32_t i = 0; i < GetObjectCount(); ++i) {
    if (objects_.GetAt(i)->GetObject() == object.GetObject() &&
        records_.GetAt(i)->GetObject() == record.GetObject()) {
      return i;
    }
  }
  return GetObjectCount();
}

IVObject* MScene::GetObject(uint32_t index) const {
  return IVObject::From(objects_.GetAt(index)->GetObject());
}

IVPar* MScene::GetObjectPar(uint32_t index) const {
  return IVPar::From(records_.GetAt(index)->GetObject());
}

IVObject* MScene::GetEntryObject(uint32_t index) const {
  return index < GetObjectCount() ? GetObject(index) : nullptr;
}

IVPar* MScene::GetEntryPar(uint32_t index) const {
  return index < GetObjectCount() ? GetObjectPar(index) : nullptr;
}

MObjectRef* MScene::GetObjectHandle(uint32_t index) { return objects_.GetAt(index); }

MObjectRef* MScene::GetParHandle(uint32_t index) { return records_.GetAt(index); }

MSceneElement* MScene::ElementOf(uint32_t index) { return elements_.GetAt(index)->Get(); }

MTransform& MScene::GetElement(uint32_t index) {
  // Without memory for an element the entry reads as placed by the identity.
  static MTransform identity;
  MSceneElement* element = ElementOf(index);
  if (element == nullptr) {
    // The fallback is shared by all callers and handed out by non-const reference, so an earlier
    // caller may have changed it. It is reset on each use.
    identity.SetIdentity();
    return identity;
  }
  return element->transform;
}

bool MScene::IsEntryVisible(uint32_t index) const {
  return index < GetObjectCount() && *visibility_.GetAt(index) != 0;
}

void MScene::SetObjectFlag(uint32_t index, uint8_t flag) {
  if (index < GetObjectCount()) *visibility_.GetAt(index) = flag;
}

void MScene::RemoveEntry(uint32_t index) {
  objects_.RemoveAt(index, kShrinkAt);
  records_.RemoveAt(index, kShrinkAt);
  elements_.RemoveAt(index, kShrinkAt);
  visibility_.RemoveAt(index, kShrinkAt);
}

void MScene::RemoveObjectAt(uint32_t index) {
  if (index >= GetObjectCount()) return;
  // The current entry is recognised by its object and record, not by index. With two entries
  // holding the same pair, removing either one clears it. This has to happen before the removal,
  // since the three pointers do not own what they point to.
  if (currentObject_ != nullptr && currentObject_ == GetObject(index) &&
      currentPar_ == GetObjectPar(index)) {
    ClearCurrentEntry();
  }
  RemoveEntry(index);
}

bool MScene::RemoveObject(const MObjectRef& object) {
  if (currentObject_ != nullptr && currentObject_ == IVObject::From(object)) ClearCurrentEntry();
  // The handle may be one of the entries' own: hold the object while the entries go.
  const MObjectRef held = object.GetObject() != nullptr ? object : MObjectRef();
  bool removed = false;
  // Runs backwards because a removal shifts only the later entries, which have already been
  // visited. For A, B, A and object A, index 2 goes, index 1 stays, index 0 goes, and B remains.
  for (uint32_t i = GetObjectCount(); i-- > 0;) {
    if (held.GetObject() != nullptr && objects_.GetAt(i)->GetObject() == held.GetObject()) {
      RemoveEntry(i);
      removed = true;
    }
  }
  return removed;
}

void MScene::RemoveAll() {
  objects_.Free();
  records_.Free();
  elements_.Free();
  visibility_.Free();
  ClearCurrentEntry();
}

void MScene::MoveEntry(uint32_t from, uint32_t to) {
  // Rotating by one slot keeps the order of the entries in between. In a, b, c, d, moving 3 to 0
  // gives d, a, b, c, and moving 1 to 3 gives a, c, d, b. Equal indexes change nothing.
  const auto move = [from, to](auto& array) {
    auto* data = array.GetData();
    if (from > to) {
      std::rotate(data + to, data + from, data + from + 1);
    } else {
      std::rotate(data + from, data + from + 1, data + to + 1);
    }
  };
  move(objects_);
  move(records_);
  move(elements_);
  move(visibility_);
}

void MScene::MoveEntryToFront(uint32_t index) {
  if (index < GetObjectCount() && index != 0) MoveEntry(index, 0);
}

void MScene::MoveEntryToEnd(uint32_t index) {
  if (index + 1 < GetObjectCount()) MoveEntry(index, GetObjectCount() - 1);
}

void MScene::SetCurrentEntry(uint32_t index) {
  if (index >= GetObjectCount()) return;
  MoveEntryToEnd(index);
  // After the move the old index may name another entry, so everything below uses the last one.
  const uint32_t last = GetObjectCount() - 1;
  MSceneElement* element = ElementOf(last);
  if (element == nullptr) {
    ClearCurrentEntry();
    return;
  }
  currentObject_ = GetObject(last);
  currentPar_ = GetObjectPar(last);
  // Points into the element itself, not into the array, so later reordering of the handles does
  // not disturb it.
  currentPlacement_ = &element->transform;
}

void MScene::ClearCurrentEntry() {
  currentObject_ = nullptr;
  currentPar_ = nullptr;
  currentPlacement_ = nullptr;
}

// --- Placement and view
// ----------------------------------------------------------------------------

void MScene::PlaceEntry(uint32_t index) {
  MSceneElement* element = ElementOf(index);
  if (element == nullptr) return;
  MTransform axis;
  IVAxisOrient::GetTransform(axis);
  axis.Invert();
  MTransform own;
  // Without an object the entry is placed by the inverse axis alone. As an example with pure
  // shifts, an axis at x = 10 and an object at x = 15 give a placement of x = 5.
  if (const IVObject* object = GetObject(index)) object->GetTransform(own);
  element->transform.Compose(axis, own);
}

void MScene::UpdateElementTransforms() {
  for (uint32_t i = 0; i < GetObjectCount(); ++i) PlaceEntry(i);
  SetChanged();
}

void MScene::UpdateElementTransform(uint32_t index) {
  if (index >= GetObjectCount()) return;
  PlaceEntry(index);
  SetChanged();
}

void MScene::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                            float& maxZ) const {
  // The limits start inverted so that the first corner replaces both of them.
  float low[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
  float high[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (uint32_t i = 0; i < GetObjectCount(); ++i) {
    if (*visibility_.GetAt(i) == 0) continue;
    const IVObject* object = GetObject(i);
    if (object == nullptr) continue;
    float box[6];
    object->GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    // The finiteness test is needed besides the comparison, because a comparison with NaN is false
    // and would let the box through.
    if (box[0] > box[1] || !std::all_of(box, box + 6, IsFinite)) continue;
    const MHandle<MSceneElement>& handle = *elements_.GetAt(i);
    // Reads the element as it is and does not create one. A missing element counts as the
    // identity.
    const MSceneElement* element = handle.GetPtr();
    MTransform identity;
    const MTransform& placement = element != nullptr ? element->transform : identity;
    // The three bits of corner choose minimum or maximum for x, y and z, so corner 5 takes maximum
    // x, minimum y and maximum z. All eight are transformed because after a rotation any of them
    // may become the extreme one.
    for (int corner = 0; corner < 8; ++corner) {
      float p[3] = {box[(corner & 1) ? 1 : 0], box[(corner & 2) ? 3 : 2],
                    box[(corner & 4) ? 5 : 4]};
      placement.Apply(p[0], p[1], p[2]);
      for (int k = 0; k < 3; ++k) {
        low[k] = std::min(low[k], p[k]);
        high[k] = std::max(high[k], p[k]);
      }
    }
  }
  minX = low[0], maxX = high[0], minY = low[1], maxY = high[1], minZ = low[2], maxZ = high[2];
}

namespace {

// The centre and the half window size that fitting the view gives for the scene's box.
struct Fit {
  float centre[3];
  float r;
};

Fit FitOf(const MScene& scene) {
  float box[6];
  scene.GetBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
  for (int k = 0; k < 3; ++k) {
    // Limits still at their start values mean nothing contributed. They become zero, which gives a
    // centre at the origin and a half size of zero instead of an overflow.
    if (box[2 * k] == FLT_MAX) box[2 * k] = 0.0f;
    if (box[2 * k + 1] == -FLT_MAX) box[2 * k + 1] = 0.0f;
  }
  Fit fit;
  for (int k = 0; k < 3; ++k) fit.centre[k] = (box[2 * k] + box[2 * k + 1]) / 2;
  const float dx = box[1] - box[0], dy = box[3] - box[2], dz = box[5] - box[4];
  // The squares are summed in double so that large extents do not overflow a float. A box of 30 by
  // 40 by 0 starting at the origin has a diagonal of 50, so r is 20 and the window spans x from -5
  // to 35 and y from 0 to 40.
  fit.r = float(0.4 * std::sqrt(double(dx) * dx + double(dy) * dy + double(dz) * dz));
  return fit;
}

}  // namespace

void MScene::FitView() {
  if (GetObjectCount() == 0) return;
  const Fit fit = FitOf(*this);
  const float* c = fit.centre;
  SetCentre(c[0], c[1], c[2]);
  SetWindow(c[0] - fit.r, c[1] - fit.r, c[0] + fit.r, c[1] + fit.r);
}

bool MScene::IsFitted() const {
  if (GetObjectCount() == 0) return false;
  const Fit fit = FitOf(*this);
  float x0, y0, x1, y1;
  GetWindow(x0, y0, x1, y1);
  // Only the width and height are compared, so a window of the same size around another centre
  // also counts as fitted.
  return x1 - x0 == 2 * fit.r && y1 - y0 == 2 * fit.r;
}

void MScene::SetViewDirection(int32_t code) {
  static const char* const kCodes[6] = {"ABR", "PBL", "LPB", "LAT", "RBP", "LBA"};
  // Codes count from 1 and the table from 0, so code 1 picks the first string. The range check
  // must precede the lookup.
  if (code < 1 || code > 6) return;
  MTransform view;
  MOrientation::GetMatrix(view, GetCode(), kCodes[code - 1]);
  SetTransform(view);
}

// --- Object manipulation --------------------------------------------------------------------------

namespace {

// The entry's object when its class is exactly the wrapper's.
IVObjectTrans* WrapperOf(const MObjectRef& entry) {
  MDynBase* object = entry.GetObject();
  if (object == nullptr || object->GetDynClass() != &IVObjectTrans::classIVObjectTrans)
    return nullptr;
  return static_cast<IVObjectTrans*>(object->Cast(&IVObjectTrans::classIVObjectTrans));
}

}  // namespace

void MScene::AddManipulated(const MUpdateObjectManipulateInit& hint) {
  for (uint32_t i = 0; i < GetObjectCount(); ++i) {
    MObjectRef& entry = *GetObjectHandle(i);
    for (const MObjectRef& object : hint.objects) {
      if (object.GetObject() == nullptr || entry.GetObject() != object.GetObject()) continue;
      const IVObject* wrapped = IVObject::From(object);
      MObjectRef made(&IVObjectTrans::classIVObjectTrans);
      IVObjectTrans* wrapper = WrapperOf(made);
      // A null wrapper means none could be made. The entry then keeps showing its object directly.
      if (wrapped == nullptr || wrapper == nullptr) break;
      wrapper->SetWrapped(object);
      wrapper->SetPassMask(wrapped->GetPassMask());
      wrapper->SetManipulation(hint.manipulation);
      entry = made;
      // The entry now holds the wrapper, so it is done even if the hint lists the object again.
      break;
    }
  }
  if (hint.feedbackObject.GetObject() != nullptr) {
    AddObject(hint.feedbackObject, hint.feedbackRecord);
    if (hint.kind == MUpdateObjectManipulateInit::kMove) SetObjectFlag(GetObjectCount() - 1, 0);
  }
  SetChanged();
}

void MScene::CommitWrappers(MHandle<MSceneElement>& record) {
  std::vector<const MDynBase*> committed;
  for (uint32_t i = 0; i < GetObjectCount(); ++i) {
    IVObjectTrans* wrapper = WrapperOf(*GetObjectHandle(i));
    if (wrapper == nullptr) continue;
    const MDynBase* wrapped = wrapper->GetWrapped().GetObject();
    // Several entries may wrap one object. Without this check, an object shown twice and turned by
    // 10 degrees would end up turned by 20.
    if (std::find(committed.begin(), committed.end(), wrapped) != committed.end()) continue;
    committed.push_back(wrapped);
    wrapper->Commit();
  }
  // The reset needs a pass of its own. The wrappers share one transform, so clearing it after the
  // first commit would leave the remaining objects nothing to take.
  for (uint32_t i = 0; i < GetObjectCount(); ++i) {
    if (IVObjectTrans* wrapper = WrapperOf(*GetObjectHandle(i))) {
      if (MSceneElement* shared = wrapper->GetManipulation().Get()) shared->transform.SetIdentity();
    }
  }
  if (MSceneElement* shared = record.Get()) shared->transform.SetIdentity();
}

void MScene::StepManipulation(MUpdateObjectManipulate& hint) {
  // Has to come before the placing loop, which reads the transforms that the commit changes.
  if (hint.finalStep != 0) CommitWrappers(hint.manipulation);
  for (uint32_t i = 0; i < GetObjectCount(); ++i)
    if (WrapperOf(*GetObjectHandle(i)) != nullptr) PlaceEntry(i);
  SetChanged();
}

void MScene::ApplyManipulation(MUpdateObjectManipulateEnd& hint) {
  // Must run while the entries still hold their wrappers, since the wrappers are found through the
  // entries.
  CommitWrappers(hint.manipulation);
  for (uint32_t i = 0; i < GetObjectCount(); ++i) {
    MObjectRef& entry = *GetObjectHandle(i);
    const IVObjectTrans* wrapper = WrapperOf(entry);
    if (wrapper == nullptr) continue;
    // A copy of the handle, because the assignment below can release the wrapper, and with it the
    // wrapper's own hold on the object.
    const MObjectRef wrapped = wrapper->GetWrapped();
    entry = wrapped;
    PlaceEntry(i);
  }
  if (hint.feedbackObject.GetObject() != nullptr) RemoveObject(hint.feedbackObject);
  SetChanged();
}
