/*
 * Keeps a view matrix in step with the centre, target and angles that describe it. Whatever
 * changes the rotation or the centre goes through PlaceCentre, which renews the translation, and
 * then raises the changed flag. Angles are recovered from the matrix only on demand, after a
 * transform was set directly. The view window stays out of the matrix and is combined with it when
 * a pixel transform is requested.
 */
#include "objects/IVViewPoint.h"

#include <new>

MDynClass IVViewPoint::classIVViewPoint =
    MDynClass::Register("IVViewPoint", &IVViewPoint::Create, "MDynBase");

MDynBase* IVViewPoint::Create() { return new (std::nothrow) IVViewPoint; }

IVViewPoint::IVViewPoint(const IVViewPoint& other) : MDynBase(other) { Assign(other); }

IVViewPoint& IVViewPoint::operator=(const IVViewPoint& other) {
  Assign(other);
  return *this;
}

// Nothing is cached, so one view point can serve rectangles of different sizes. Window (-100,
// -100, 100, 100) on a 400 by 200 rectangle at the origin has ratios 2 and 1; the scale is 1 and
// the window's centre falls on pixel (200, 100).
void IVViewPoint::GetWindowTransform(MTransform& out, int32_t left, int32_t top, int32_t right,
                                     int32_t bottom) const {
  MTransform window;
  window.SetWindowMapping(window_[0], window_[1], window_[2], window_[3], float(left), float(top),
                          float(right), float(bottom));
  out.Compose(window, view_);
}

// The translation depends on the rotation, so this must run after every change of the matrix. With
// 90 degrees about z, centre (1, 0, 0) and target (0, 0, 0), the centre turns to (0, 1, 0) and the
// translation becomes (0, -1, 0).
void IVViewPoint::PlaceCentre() {
  view_.SetTranslationFor(centre_[0], centre_[1], centre_[2], target_[0], target_[1], target_[2]);
}

void IVViewPoint::SetCentre(float x, float y, float z) { SetCentreTarget(x, y, z, x, y, z); }

void IVViewPoint::SetCentreTarget(float cx, float cy, float cz, float tx, float ty, float tz) {
  centre_[0] = cx;
  centre_[1] = cy;
  centre_[2] = cz;
  target_[0] = tx;
  target_[1] = ty;
  target_[2] = tz;
  PlaceCentre();
  changed_ = 1;
}

void IVViewPoint::GetCentre(float& x, float& y, float& z) const {
  x = centre_[0];
  y = centre_[1];
  z = centre_[2];
}

void IVViewPoint::GetTarget(float& x, float& y, float& z) const {
  x = target_[0];
  y = target_[1];
  z = target_[2];
}

void IVViewPoint::SetRotation(float ax, float ay, float az) {
  // The zero translation is only provisional; PlaceCentre replaces it.
  view_.SetRotationTranslation(ax, ay, az, 0.0f, 0.0f, 0.0f);
  PlaceCentre();
  angles_[0] = ax;
  angles_[1] = ay;
  angles_[2] = az;
  // The angles just given are exact; left stale, they would be replaced by ones derived from the
  // matrix.
  anglesStale_ = 0;
  changed_ = 1;
}

// Not const, because derived angles are stored for the next call. The view itself stays the same,
// so the changed flag is not raised.
void IVViewPoint::GetRotation(float& ax, float& ay, float& az) {
  if (anglesStale_ != 0) {
    view_.GetRotationAngles(angles_[0], angles_[1], angles_[2]);
    anglesStale_ = 0;
  }
  ax = angles_[0];
  ay = angles_[1];
  az = angles_[2];
}

void IVViewPoint::SetWindow(float x0, float y0, float x1, float y1) {
  window_[0] = x0;
  window_[1] = y0;
  window_[2] = x1;
  window_[3] = y1;
  changed_ = 1;
}

void IVViewPoint::GetWindow(float& x0, float& y0, float& x1, float& y1) const {
  x0 = window_[0];
  y0 = window_[1];
  x1 = window_[2];
  y1 = window_[3];
}

void IVViewPoint::SetTransform(const MTransform& transform) {
  view_ = transform;
  // Replaces the translation that came with the transform; only the rest of the matrix takes
  // effect.
  PlaceCentre();
  anglesStale_ = 1;
  changed_ = 1;
}

void IVViewPoint::Assign(const IVViewPoint& other) {
  if (&other != this) {
    for (int k = 0; k < 3; ++k) {
      angles_[k] = other.angles_[k];
      centre_[k] = other.centre_[k];
      target_[k] = other.target_[k];
    }
    for (int k = 0; k < 4; ++k) window_[k] = other.window_[k];
    anglesStale_ = other.anglesStale_;
    view_ = other.view_;
  }
  // Raised even on self-assignment, and never copied from the other view point.
  changed_ = 1;
}

bool IVViewPoint::Equals(const IVViewPoint& other) const {
  // Compared without tolerance, so angles that differ only by rounding count as different.
  for (int k = 0; k < 3; ++k) {
    if (angles_[k] != other.angles_[k] || centre_[k] != other.centre_[k] ||
        target_[k] != other.target_[k])
      return false;
  }
  for (int k = 0; k < 4; ++k)
    if (window_[k] != other.window_[k]) return false;
  return true;
}

MDynBase* IVViewPoint::CreateNew() const {
  return CreateFilledCopy<IVViewPoint>(&classIVViewPoint,
                                       [this](IVViewPoint& copy) { copy.Assign(*this); });
}

const MDynClass* IVViewPoint::GetDynClass() const { return &classIVViewPoint; }

void* IVViewPoint::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVViewPoint ? static_cast<IVViewPoint*>(this)
                                         : MDynBase::Cast(descriptor);
}

IVViewPoint* IVViewPoint::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVViewPoint*>(object->Cast(&classIVViewPoint)) : nullptr;
}
