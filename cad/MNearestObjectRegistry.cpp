#include "cad/MNearestObjectRegistry.h"

#include "foundation/MDynBase.h"

namespace {

const char* const kKinds[MNearestObjectRegistry::kHandlerCount] = {
    "IVSTLData", "IVSection",  "IVPoint", "IVLine",  "IVPlane",
    "IVCircle",  "IVCylinder", "IVCone",  "IVSphere"};

}  // namespace

MNearestObjectRegistry::MNearestObjectRegistry()
    : handlers_{&stlData_, &section_,  &point_, &line_,  &plane_,
                &circle_,  &cylinder_, &cone_,  &sphere_} {}

const char* MNearestObjectRegistry::GetKindName(int index) { return kKinds[index]; }

MNearestObjectQuery* MNearestObjectRegistry::HandlerOf(const MObjectRef& object) {
  const MDynBase* o = object.GetObject();
  if (o == nullptr) return nullptr;
  for (int i = 0; i < kHandlerCount; ++i) {
    if (o->IsKindOfName(kKinds[i])) return handlers_[i];
  }
  return nullptr;
}

bool MNearestObjectRegistry::FileObject(const MObjectRef& object) {
  MNearestObjectQuery* handler = HandlerOf(object);
  return handler != nullptr && handler->Append(object);
}

bool MNearestObjectRegistry::UnfileObject(const MObjectRef& object) {
  MNearestObjectQuery* handler = HandlerOf(object);
  if (handler == nullptr) return false;
  handler->RemoveObject(object);
  return true;
}

void MNearestObjectRegistry::ClearAll() {
  for (MNearestObjectQuery* handler : handlers_) handler->Clear();
}

bool MNearestObjectRegistry::GetNearestObject(MObjectRef& target, float& distance,
                                              const float point[3], float limit) {
  distance = limit;
  for (MNearestObjectQuery* handler : handlers_) handler->Apply(target, distance, point, distance);
  return distance < limit;
}
