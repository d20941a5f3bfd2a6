#pragma once
// Axes: the placement of a visualisation object, the transform from the object's own coordinates
// into the world (patient) coordinates in which the views are set up.
//
// IVAxis is the identity placement. IVAxisOrient places data given in image axes: a three-letter
// orientation code says which patient direction each image axis x, y, z points to, a scale turns
// image units into millimetres and an origin shifts the result:
//   world = O · S · p + origin
// with S = diag(scale) and O the direction matrix of the code relative to "RBP" (R, B, P: +1 in
// row 0, 1, 2; L, T, A: −1 in those rows). Column i belongs to letter i. A letter that is none of
// the six, or whose row an earlier letter took already, counts as X; each X takes the first row
// no letter took, with +1. So O is always a signed permutation, its transpose is its inverse,
// and "XXX" as well as "RBP" give the identity. The code is held as three letters and a NUL
// whatever the caller passes (shorter codes are filled with X; longer ones are cut). A scale
// component that is not positive and finite is kept as 1, so S is always invertible.
//
// Registered as "IVAxis" (base "MDynBase") and "IVAxisOrient" (base "IVAxis"), both with create
// functions and without tag: axes are never stored, their Write and Read do nothing.
#include "foundation/MDynBase.h"
#include "foundation/MDynClass.h"

class MTransform;

class IVAxis : public virtual MDynBase {
 public:
  static MDynClass classIVAxis;
  static MDynBase* Create();

  // The transform from the axis's coordinates into the world. IVAxis: the identity.
  virtual void GetTransform(MTransform& out) const;

  // --- Registry operations -------------------------------------------------------------------
  // A new axis of the object's own class with the same values, count 0.
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;

  // The axis part of an object, null when it has none.
  static IVAxis* From(MDynBase* object);
};

class IVAxisOrient : public IVAxis {
 public:
  static MDynClass classIVAxisOrient;
  static MDynBase* Create();

  // Code "RBP", scale (1, 1, 1), origin (0, 0, 0): the identity.
  IVAxisOrient() = default;

  // O · S, inverse S⁻¹ · Oᵀ, translation the origin.
  void GetTransform(MTransform& out) const override;

  // All fields at once, each as its own setter takes it.
  void Set(const char* code, float sx, float sy, float sz, float ox, float oy, float oz);
  // Up to three characters of `code` (null leaves the code as it was), padded with X.
  void SetCode(const char* code);
  const char* GetCode() const { return code_; }
  void SetScale(float sx, float sy, float sz);
  void GetScale(float& sx, float& sy, float& sz) const;
  void SetOrigin(float ox, float oy, float oz);
  void GetOrigin(float& ox, float& oy, float& oz) const;
  // Code, scale and origin of `other`.
  void CopyFrom(const IVAxisOrient& other);
  // Keeps code and scale and sets the origin so that the transform carries the local point
  // onto the world point.
  void PlacePoint(float lx, float ly, float lz, float wx, float wy, float wz);

  // The direction matrix of a code, by the rule above: nine floats, element [r][c] at 3r + c.
  static void DirectionMatrix(float matrix[9], const char* code);

  // --- Registry operations -------------------------------------------------------------------
  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;

  // The oriented axis part of an object, null when it has none (a plain IVAxis).
  static IVAxisOrient* From(MDynBase* object);

 private:
  char code_[4] = {'R', 'B', 'P', '\0'};
  float scale_[3] = {1.0f, 1.0f, 1.0f};
  float origin_[3] = {0.0f, 0.0f, 0.0f};
};
