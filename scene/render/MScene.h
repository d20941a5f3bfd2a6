#pragma once
// MScene: the scene of one pane of a view, registered as "IVScene" (bases "IVViewPoint" and
// "IVAxisOrient"). It is the view point the pane looks through and the scene's own orientation
// axis (its bases), and an ordered list of entries: the object, its parameter record, its
// placement (an MSceneElement, carrying the object's coordinates into the scene's) and a
// visibility byte. Index order is drawing order. The four arrays always hold the same count;
// they grow by 20 slots when full and shrink to their count after a removal that leaves 40 or
// more spare.
//
// The placement of an entry is the object's transform followed by the inverse of the scene
// axis's transform. The current entry (the image slice of a 2D pane) is drawn by the render
// engine's background pass; its three pointers are all set or all null.
//
// The view point's changed flag is the scene's dirty mark: adding an entry, re-placing entries,
// fitting the view and turning it set it; removing, reordering and hiding entries do not, and
// their callers ask the engine for a redraw themselves.
//
// Accessors by index (GetObject, GetObjectPar, GetElement, the handle addresses) require an
// index below the count; every other operation ignores an index at or beyond it, and a find
// answers the count when nothing matches. The scene persists nothing: Write and Read transfer
// nothing and succeed.
#include <cstdint>

#include "foundation/MArray.h"
#include "foundation/MDynClass.h"
#include "foundation/MHandle.h"
#include "foundation/MObjectRef.h"
#include "foundation/MTransform.h"
#include "objects/IVScene.h"
#include "objects/MSceneElement.h"

class IVObject;
class IVPar;
class MUpdateObjectManipulate;
class MUpdateObjectManipulateEnd;
class MUpdateObjectManipulateInit;

class MScene : public IVScene {
 public:
  static MDynClass classIVScene;
  static MDynBase* Create();

  // The growth and shrink steps of the entry arrays.
  static constexpr uint32_t kGrowBy = 20;
  static constexpr uint32_t kShrinkAt = 40;

  // No entries, no current entry, the view point's start state (changed flag set) and the
  // axis defaults.
  MScene() = default;
  // Copies the view point, the axis, the entries (sharing their objects, records and elements)
  // and the current entry.
  MScene(const MScene& other);
  MScene& operator=(const MScene&) = delete;
  ~MScene() override = default;

  // --- IVScene ---------------------------------------------------------------------------------
  // Appends an entry (visibility 1) placed by the object's transform; sets the changed flag; the
  // first entry of an empty scene fits the view.
  void AddObject(const MObjectRef& object, const MObjectRef& record) override;
  uint32_t GetObjectCount() const override { return objects_.GetCount(); }
  IVObject* GetEntryObject(uint32_t index) const override;
  IVPar* GetEntryPar(uint32_t index) const override;
  uint32_t FindObjectByPar(const IVObject* object, const IVPar* record) const override;
  // Moves the entry to the end and makes the last entry the current one.
  void SetCurrentEntry(uint32_t index) override;
  IVObject* GetCurrentObject() const override { return currentObject_; }
  IVPar* GetCurrentPar() const override { return currentPar_; }
  const MTransform* GetCurrentPlacement() const override { return currentPlacement_; }

  // --- Entries ---------------------------------------------------------------------------------
  // Clears the current entry when it is this entry (same object and record), then removes it.
  void RemoveObjectAt(uint32_t index);
  // Clears the current entry when its object is the handle's object, then removes every entry
  // holding that object → true when at least one went.
  bool RemoveObject(const MObjectRef& object);
  void RemoveAll();
  IVObject* GetObject(uint32_t index) const;
  IVPar* GetObjectPar(uint32_t index) const;
  MObjectRef* GetObjectHandle(uint32_t index);
  MObjectRef* GetParHandle(uint32_t index);
  // The entry's placement; an empty element handle first receives an element holding the
  // identity.
  MTransform& GetElement(uint32_t index);
  // The first index whose object handle holds the object; the count when none.
  uint32_t FindObject(const MObjectRef& object) const;
  // The first index whose handles hold both bodies; the count when none.
  uint32_t FindEntry(const MObjectRef& object, const MObjectRef& record) const;
  // The first index whose object is `object`; the count when none.
  uint32_t FindIVObject(const IVObject* object) const;
  bool IsEntryVisible(uint32_t index) const override;
  // Stores the visibility byte (0 hides the entry from the passes and the bounding box).
  void SetObjectFlag(uint32_t index, uint8_t flag);
  // The entry moves to index 0 / to the last index, the entries between shifting by one, in all
  // four arrays.
  void MoveEntryToFront(uint32_t index);
  void MoveEntryToEnd(uint32_t index);
  void ClearCurrentEntry();

  // --- Placement and view ------------------------------------------------------------------------
  // Recompute the placements (of every entry, or of one) and set the changed flag.
  void UpdateElementTransforms();
  void UpdateElementTransform(uint32_t index);
  // Centres the view point on the box of the visible entries, with a window of 0.4 times the
  // box diagonal either side of the centre; nothing for an empty scene.
  void FitView();
  // True when the window is exactly what FitView would set; false for an empty scene.
  bool IsFitted() const;
  // The box of the visible entries in scene coordinates (each minimum FLT_MAX and maximum
  // -FLT_MAX while none contributes). A box that is empty (minimum x above maximum x) or holds a
  // value that is not finite contributes nothing.
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const;
  // Turns the view to one of six axis-aligned directions, 1 to 6; other codes change nothing.
  void SetViewDirection(int32_t code);

  // --- Object manipulation (the object rotate and move modes) ----------------------------------
  // Start: every entry holding one of the hint's objects shows it through a new wrapper
  // (IVObjectTrans) sharing the hint's manipulation transform and carrying the object's pass
  // mask (the entry keeps its record, element and visibility); then the hint's pivot marker is
  // appended with its record, hidden for a move (kind 2). Sets the changed flag.
  void AddManipulated(const MUpdateObjectManipulateInit& hint);
  // Step: on a final step every wrapped object takes the shared transform (each object once,
  // however many entries wrap it) and the transform becomes the identity; then every wrapper
  // entry is placed again. Sets the changed flag.
  void StepManipulation(MUpdateObjectManipulate& hint);
  // End: every wrapped object takes what the shared transform still holds (each object once;
  // the transform then becomes the identity, so that the other scenes receiving the hint move
  // nothing more), goes back into its entry in place of the wrapper and is placed again; every
  // entry holding the hint's pivot marker is removed. Sets the changed flag.
  void ApplyManipulation(MUpdateObjectManipulateEnd& hint);

  // --- Registry operations ---------------------------------------------------------------------
  // A copy sharing the entries' bodies, count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override { return &classIVScene; }
  void* Cast(const MDynClass* descriptor) override;
  static MScene* From(MDynBase* object);

 private:
  // The placement of an entry's object in the scene.
  void PlaceEntry(uint32_t index);
  MSceneElement* ElementOf(uint32_t index);
  void RemoveEntry(uint32_t index);
  // Moves entry `from` to `to`, the entries between shifting by one.
  void MoveEntry(uint32_t from, uint32_t to);
  // Commits every wrapper's shared transform once per wrapped object, then resets the shared
  // transforms and `record` to the identity.
  void CommitWrappers(MHandle<MSceneElement>& record);

  MArray<MObjectRef> objects_;
  MArray<MObjectRef> records_;
  MArray<MHandle<MSceneElement>> elements_;
  MArray<uint8_t> visibility_;
  IVObject* currentObject_ = nullptr;
  IVPar* currentPar_ = nullptr;
  MTransform* currentPlacement_ = nullptr;
};
