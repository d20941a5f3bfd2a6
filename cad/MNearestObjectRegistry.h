#pragma once
// MNearestObjectRegistry: the nine query handlers of the kinds the nearest-object query serves
// first, in this order: "IVSTLData", "IVSection", "IVPoint", "IVLine", "IVPlane", "IVCircle",
// "IVCylinder", "IVCone", "IVSphere". An object is filed into the first handler whose kind it is
// (MDynBase::IsKindOfName), so a kind whose class is not linked in matches nothing.
//
// The query (GetNearestObject): distance = limit; the first handler is asked with the limit,
// each later one with the distance found so far, so a later handler takes over only when it is
// strictly nearer (a tie keeps the earlier); true when the distance ended strictly below the
// limit.
#include <cstdint>

#include "cad/MMeshQuery.h"
#include "cad/MNearestObjectQuery.h"
#include "cad/MSectionQuery.h"
#include "foundation/MObjectRef.h"

class MNearestObjectRegistry {
 public:
  static constexpr int kHandlerCount = 9;

  MNearestObjectRegistry();
  virtual ~MNearestObjectRegistry() = default;
  MNearestObjectRegistry(const MNearestObjectRegistry&) = delete;
  MNearestObjectRegistry& operator=(const MNearestObjectRegistry&) = delete;

  // Files the object into its kind's handler → false for no kind of the nine (or no memory).
  bool FileObject(const MObjectRef& object);
  // Removes the first entry of the object from its kind's handler → false when no kind of the
  // nine matches (true when the kind matched, also when the object was not filed).
  bool UnfileObject(const MObjectRef& object);
  // Empties every handler.
  void ClearAll();
  virtual bool GetNearestObject(MObjectRef& target, float& distance, const float point[3],
                                float limit);

  // The handler of kind `index` (0 … 8, in the order above); its list holds the filed objects.
  MNearestObjectQuery& GetHandler(int index) { return *handlers_[index]; }
  const MNearestObjectQuery& GetHandler(int index) const { return *handlers_[index]; }
  static const char* GetKindName(int index);

 private:
  // The handler whose kind the object is, null for none.
  MNearestObjectQuery* HandlerOf(const MObjectRef& object);

  MSTLDataQuery stlData_;
  MSectionQuery section_;
  MPointQuery point_;
  MLineQuery line_;
  MObjectQuery plane_;
  MObjectQuery circle_;
  MObjectQuery cylinder_;
  MObjectQuery cone_;
  MObjectQuery sphere_;
  MNearestObjectQuery* handlers_[kHandlerCount];
};
