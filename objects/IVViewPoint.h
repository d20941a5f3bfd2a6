#pragma once
// IVViewPoint: how a view looks at its scene: a rotation given by three angles, a centre of the
// scene that the view transform keeps at a target point, and a view window that is mapped onto
// the pixels of the view. The scene of every view is a view point; the views change it when the
// user rotates, pans or zooms.
//
// View transform: view = M · scene + t with M = Rx(ax) · Ry(ay) · Rz(az) (degrees, right-handed,
// a point turned about z first, then y, then x; the inverse built from the negated angles in
// the opposite order) and t chosen so that M · centre + t = target.
//
// The changed flag is set by every change (and at construction); the scene reads and clears
// it. The angles-stale flag is set when the transform was given directly: GetRotation then
// derives the angles from the matrix first.
//
// Registered as "IVViewPoint", base "MDynBase", with a create function and without tag: view
// points are never stored (their stream form of fields has no caller in the program and is not
// built).
#include <cstdint>

#include "foundation/MDynBase.h"
#include "foundation/MDynClass.h"
#include "foundation/MTransform.h"

class IVViewPoint : public virtual MDynBase {
 public:
  static MDynClass classIVViewPoint;
  static MDynBase* Create();

  // Angles, centre, target and window all 0, the identity transform, changed flag set.
  IVViewPoint() = default;
  IVViewPoint(const IVViewPoint& other);
  // Assign.
  IVViewPoint& operator=(const IVViewPoint& other);

  // The transform from the scene onto the pixel rectangle (left, top, right, bottom): the view
  // transform, then the window mapping of the view window onto the rectangle (MTransform's
  // SetWindowMapping: one absolute scale, the smaller ratio, each axis keeping its sign, z
  // scaled by the absolute x scale, the centres mapped onto each other).
  virtual void GetWindowTransform(MTransform& out, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom) const;

  // Centre and target both become the point; the translation keeps the point where it is.
  void SetCentre(float x, float y, float z);
  // Stores both; the translation carries the centre onto the target.
  void SetCentreTarget(float cx, float cy, float cz, float tx, float ty, float tz);
  void GetCentre(float& x, float& y, float& z) const;
  void GetTarget(float& x, float& y, float& z) const;
  // Rebuilds the matrix from the angles, carries the centre onto the target, stores the angles
  // and clears the angles-stale flag.
  void SetRotation(float ax, float ay, float az);
  // The angles; when they are stale they are first derived from the matrix
  // (MTransform::GetRotationAngles) and the flag is cleared.
  void GetRotation(float& ax, float& ay, float& az);
  // The view window (x low, y low, x high, y high).
  void SetWindow(float x0, float y0, float x1, float y1);
  void GetWindow(float& x0, float& y0, float& x1, float& y1) const;
  // Takes the transform, carries the centre onto the target, marks the angles stale.
  void SetTransform(const MTransform& transform);
  const MTransform& GetViewTransform() const { return view_; }

  // Copies every field, then sets the changed flag.
  void Assign(const IVViewPoint& other);
  // True when angles, centre, target and view window are equal value for value (13 floats);
  // the transforms and flags are not compared.
  bool Equals(const IVViewPoint& other) const;
  bool NotEquals(const IVViewPoint& other) const { return !Equals(other); }

  bool IsChanged() const { return changed_ != 0; }
  void SetChanged() { changed_ = 1; }
  void ClearChanged() { changed_ = 0; }
  bool AreAnglesStale() const { return anglesStale_ != 0; }

  // --- Registry operations -------------------------------------------------------------------
  // A new view point of the object's own class, assigned from this one, count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;

  static IVViewPoint* From(MDynBase* object);

 private:
  void PlaceCentre();

  float angles_[3] = {0.0f, 0.0f, 0.0f};
  float centre_[3] = {0.0f, 0.0f, 0.0f};
  float target_[3] = {0.0f, 0.0f, 0.0f};
  float window_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint8_t changed_ = 1;
  uint8_t anglesStale_ = 0;
  MTransform view_;
};
