#pragma once
// MUpdateCreatePicking: the creation modes that build an object from a fixed number of points
// picked on the objects drawn in a view (point, line, plane, circle, sphere, cylinder, cone).
//
// Pick protocol. A pick is three floats: while pending, the cursor's client column and row and
// the depth there; once taken, converted in place (into the mode's axis, or as the mode says).
// - A press over the background (depth −3.4028235e38) starts nothing and is declined; otherwise
//   the pending pick is the press position and the press is taken.
// - A drag over the background, or while no pick is pending, changes nothing, so the pending pick
//   stays at the last position over an object. Otherwise the pending pick follows the cursor and
//   its marker, the pixel under it inverted on the engine's device context (without one neither
//   moves), is erased at the old position and drawn at the new one.
// - The release takes the pick by the mode's rule (Take). A release whose pick would lie over
//   the background drops it: the count stays and the next press starts the same pick again.
//   Each taken pick is converted and counted; with the mode's last one the mode builds its
//   object and the list is reset (count 0, every depth the background's), whether the picks
//   made an object or not.
//
// The lists of the modes of one kind are shared by its modes in all views: picks made in two
// views of a document count towards one object, each converted by the view it was made in. The
// list is reset when a mode of its kind is constructed (a new view drops the pending picks) and
// when its object is built; leaving the mode keeps the picks.
#include <cstdint>

#include "app/MUpdateCreate.h"
#include "foundation/MObjectRef.h"

class MUpdateCreatePicking : public MUpdateCreate {
 public:
  // The pick list of a kind: at most four picks.
  struct Picks {
    explicit Picks(uint32_t needed) : needed(needed) { Reset(); }
    // Count 0 and every depth the background's.
    void Reset();
    // The pick after the counted ones.
    float* Pending() { return points[count]; }

    uint8_t markerDrawn = 0;
    uint32_t count = 0;
    // The number of picks that builds the object (1 to 4).
    const uint32_t needed;
    float points[4][3];
  };

  // Where a release takes its pick from.
  enum class Take : uint8_t {
    kPending,            // the pending pick, whatever lies under the release
    kPendingOverObject,  // the pending pick, only when the release is over an object
    kRelease,            // the release position, only when it is over an object
  };

  // Over the background false (the view's cursor shows); otherwise the mode's cursor, true.
  bool SetCursor(IVEngine& engine, int32_t x, int32_t y, float depth) override;
  bool LButtonDown(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonDrag(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;
  void LButtonUp(IVEngine& engine, uint32_t flags, int32_t x, int32_t y, float depth) override;

  // Resets the mode's list as the construction does.
  void ResetPicks() { picks_.Reset(); }
  const Picks& GetPicks() const { return picks_; }
  uintptr_t GetCursorId() const { return cursor_; }

  // A new object and a new record made by class name → the object as T; null when either
  // cannot be made.
  template <class T>
  static T* MakeObject(const char* objectClass, const char* recordClass, MObjectRef& object,
                       MObjectRef& record) {
    object.CreateByName(objectClass);
    record.CreateByName(recordClass);
    return record.GetObject() != nullptr ? T::From(object.GetObject()) : nullptr;
  }

 protected:
  // A mode of `id` showing cursor `cursor` over objects, collecting into `picks` (reset here
  // when `resetPicks`), taking its picks by `take`.
  MUpdateCreatePicking(uint32_t id, ReadoutMaker makeReadout, uintptr_t cursor, Picks& picks,
                       Take take, bool resetPicks);

  // Converts a taken pick in place. Default: into the mode's axis (DeviceToAxis).
  virtual void ConvertPick(IVEngine& engine, float pick[3]) const;
  // Builds the object from the converted picks (`needed` of them); builds nothing when they
  // make no object.
  virtual void Build(IVEngine& engine, const float (*picks)[3]) = 0;

 private:
  Picks& picks_;
  const uintptr_t cursor_;
  const Take take_;
};
