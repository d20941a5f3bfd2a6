#pragma once
// IVImageProfile: the grey-value profile the user draws with the Profile tool on a 2D slice
// view: a straight line between two points of the slice image, the 512 grey values sampled
// along it, and their smallest and largest value. The profile tool of the image slice makes it
// (create by name, a copy of the slice's axis, Set, ComputeProfile, the orientation, then hints
// 13 and 14); the profile dialog shows the values. On slice views whose image record has the
// same orientation type it draws itself as a line from a small disc at the first point to an
// arrow head at the second, and only there can it be hit. Profiles are never stored.
//
// Registered as "IVImageProfile", base "IVObjectMouse", with a create function and without tag;
// draw-pass mask 4 (pass 4 on the view's device context). Write and Read transfer nothing.
#include <cfloat>
#include <cstdint>

#include "foundation/MArray.h"
#include "foundation/MDynClass.h"
#include "foundation/MHandle.h"
#include "objects/IVObjectMouse.h"
#include "scene/MGreyWindowTable.h"

class MRasterIterator;

class IVImageProfile : public virtual IVObjectMouse {
 public:
  static MDynClass classIVImageProfile;
  static MDynBase* Create();

  static constexpr uint32_t kSampleCount = 512;
  // The sample of a position outside the image.
  static constexpr uint16_t kOutside = 1;

  // First point (−FLT_MAX ×3), second point (FLT_MAX ×3), start window point (−32767, −32767),
  // end window point (32767, 32767), no samples, orientation 0.
  IVImageProfile();
  // Copies every field, the samples into storage of its own.
  IVImageProfile(const IVImageProfile& other);
  IVImageProfile& operator=(const IVImageProfile& other);
  ~IVImageProfile() override = default;

  // Stores the line (slice-image coordinates: x column, y row) and the window points of the drag.
  void Set(const float first[3], const float second[3], const int16_t start[2],
           const int16_t end[2]);
  // Samples the grey image (8-bit display values; its extents are width and height, its strides
  // the column and row steps) at 512 points from the first to the second point: sample i at
  // column trunc(first.x + i·(second.x − first.x)/511), row likewise. Inside the image the
  // sample is the grey table's 12-bit value of the byte there (its inverse entries) and counts
  // for minimum and maximum; outside (a negative position included) it is 1. The table handle
  // is held for the call; an empty one gets the full window 0..4095. → false only when the
  // sample storage cannot be had (the samples are then empty, minimum 0xFFFF and maximum 0).
  bool ComputeProfile(const MRasterIterator& image, MHandle<MGreyWindowTable> greyTable);

  const MArray<uint16_t>& GetSamples() const { return samples_; }
  uint16_t GetMinimum() const { return minimum_; }
  uint16_t GetMaximum() const { return maximum_; }
  const float* GetFirstPoint() const { return first_; }
  const float* GetSecondPoint() const { return second_; }
  const int16_t* GetStartWindowPoint() const { return start_; }
  const int16_t* GetEndWindowPoint() const { return end_; }
  // The orientation type (IVParImageSeg3D) of the slice the line was drawn on.
  int32_t orientation = 0;

  // --- IVObject ----------------------------------------------------------------------------------
  // Pass 4 (the pass is not looked at): false when the engine refuses the record's attributes;
  // nothing on a view whose slice record has another orientation type or when either end lies
  // 0.1 or more off the depth the view shows at its pixel; else the line in the record's colour
  // (IVParBaseLine) with a disc of radius 4 at the first point and an arrow head (legs of 10
  // pixels at ±22.5°) at the second → true.
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  // Each point p becomes M·p + t.
  bool ApplyTransform(const MTransform& t) override;

  // --- IVObjectMouse -------------------------------------------------------------------------------
  // No entries; true (the menu goes on) for a part other than 0.
  bool AppendPopupMenu(IVPar* record, CMenu& menu, uint32_t part) override;
  // 1 when the point, carried back by the inverse of the engine's object-to-device transform,
  // lies within 1.0 of the line and between its ends; 0 on a view whose slice record has another
  // orientation type.
  uint32_t HitTest(IVPar* record, IVEngine& engine, float x, float y, float z,
                   uint32_t modeId) override;
  // For a part other than 0, the system's cross cursor (object_cursor).
  void SetCursor(IVPar* record, IVEngine& engine, float x, float y, float z, uint32_t part) override;

  // --- Registry operations -----------------------------------------------------------------------
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVImageProfile* From(MDynBase* object);
  static IVImageProfile* From(const MObjectRef& object) { return From(object.GetObject()); }

 private:
  // Whether the engine's view shows a slice of the profile's orientation type.
  bool ShownOn(IVEngine& engine) const;

  uint16_t minimum_ = 0xFFFF;
  uint16_t maximum_ = 0;
  MArray<uint16_t> samples_;
  float first_[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  float second_[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
  int16_t start_[2] = {-32767, -32767};
  int16_t end_[2] = {32767, 32767};
};
