/*
 * Builds the transform that carries an object's own coordinates into world coordinates. The plain
 * axis gives the identity; the oriented one keeps a letter code, a scale and an origin, and
 * computes both matrices afresh on every GetTransform call, so nothing cached can go stale after a
 * setter. The setters repair doubtful codes and scales on entry, which lets GetTransform divide by
 * the scale unchecked. PlacePoint runs the same computation backwards to find an origin, and
 * CreateNew goes through the class registry.
 */
#include "objects/IVAxis.h"

#include <cmath>
#include <new>

#include "foundation/MTransform.h"

MDynClass IVAxis::classIVAxis = MDynClass::Register("IVAxis", &IVAxis::Create, "MDynBase");
MDynClass IVAxisOrient::classIVAxisOrient =
    MDynClass::Register("IVAxisOrient", &IVAxisOrient::Create, "IVAxis");

namespace {

// The row of "RBP" a letter points along and its sign; row -1 for a letter that is none of the
// six.
struct Direction {
  int row;
  float sign;
};

// Case matters: a lower-case letter gets row -1 like any other unknown character. Callers must
// test the row before using it as an index.
Direction DirectionOf(char letter) {
  switch (letter) {
    case 'R':
      return {0, 1.0f};
    case 'L':
      return {0, -1.0f};
    case 'B':
      return {1, 1.0f};
    case 'T':
      return {1, -1.0f};
    case 'P':
      return {2, 1.0f};
    case 'A':
      return {2, -1.0f};
    default:
      return {-1, 1.0f};
  }
}

// NaN, infinity, zero and negative values all become 1, so a scale can never mirror an axis or
// make the matrix singular.
float UsableScale(float s) { return std::isfinite(s) && s > 0.0f ? s : 1.0f; }

}  // namespace

// --- IVAxis -----------------------------------------------------------------------------------

MDynBase* IVAxis::Create() { return new (std::nothrow) IVAxis; }

void IVAxis::GetTransform(MTransform& out) const { out.SetIdentity(); }

MDynBase* IVAxis::CreateNew() const {
  MDynBase* made = MDynClass::CreateByClass(&classIVAxis);
  if (made != nullptr) made->SetRefCount(0);
  return made;
}

const MDynClass* IVAxis::GetDynClass() const { return &classIVAxis; }

// MDynBase is a virtual base, so its address can differ from that of the IVAxis part. The pointer
// is converted to IVAxis* before it becomes void*, because From turns the void* back into exactly
// that type.
void* IVAxis::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVAxis ? static_cast<IVAxis*>(this) : MDynBase::Cast(descriptor);
}

IVAxis* IVAxis::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVAxis*>(object->Cast(&classIVAxis)) : nullptr;
}

// --- IVAxisOrient -----------------------------------------------------------------------------

MDynBase* IVAxisOrient::Create() { return new (std::nothrow) IVAxisOrient; }

// Two passes: the letters claim their rows first, then the columns left over share the free rows.
// For "AXX" column 0 takes row 2 with -1, then column 1 gets row 0 and column 2 row 1, both with
// +1. In "RRP" the second R finds row 0 taken, counts as X and ends up in row 1, which gives the
// identity.
void IVAxisOrient::DirectionMatrix(float matrix[9], const char* code) {
  for (int k = 0; k < 9; ++k) matrix[k] = 0.0f;
  bool rowTaken[3] = {false, false, false};
  bool columnSet[3] = {false, false, false};
  for (int column = 0; column < 3; ++column) {
    const Direction d = DirectionOf(code[column]);
    if (d.row < 0 || rowTaken[d.row]) continue;
    rowTaken[d.row] = true;
    columnSet[column] = true;
    matrix[3 * d.row + column] = d.sign;
  }
  // Each column left unset leaves exactly one row free, so the search below always finds a row
  // before index 3.
  int freeRow = 0;
  for (int column = 0; column < 3; ++column) {
    if (columnSet[column]) continue;
    while (rowTaken[freeRow]) ++freeRow;
    rowTaken[freeRow] = true;
    matrix[3 * freeRow + column] = 1.0f;
  }
}

void IVAxisOrient::GetTransform(MTransform& out) const {
  float o[9];
  DirectionMatrix(o, code_);
  float m[9];
  float inverse[9];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // O · S scales column c; S⁻¹ · Oᵀ scales row r of the transpose.
      m[3 * r + c] = o[3 * r + c] * scale_[c];
      inverse[3 * r + c] = o[3 * c + r] / scale_[r];
    }
  }
  out.SetMatrixPair(m, inverse);
  // With the local zero point as the first argument the translation is simply the origin.
  out.SetTranslationFor(0.0f, 0.0f, 0.0f, origin_[0], origin_[1], origin_[2]);
  out.SetValid(1);
}

void IVAxisOrient::Set(const char* code, float sx, float sy, float sz, float ox, float oy,
                       float oz) {
  SetCode(code);
  SetScale(sx, sy, sz);
  SetOrigin(ox, oy, oz);
}

void IVAxisOrient::SetCode(const char* code) {
  if (code == nullptr) return;
  bool ended = false;
  for (int k = 0; k < 3; ++k) {
    // Once the NUL is met, later characters are not read, so "L" is stored as "LXX" without
    // reading past its end. Unknown letters are stored as they are and handled by DirectionMatrix.
    ended = ended || code[k] == '\0';
    code_[k] = ended ? 'X' : code[k];
  }
  code_[3] = '\0';
}

void IVAxisOrient::SetScale(float sx, float sy, float sz) {
  scale_[0] = UsableScale(sx);
  scale_[1] = UsableScale(sy);
  scale_[2] = UsableScale(sz);
}

void IVAxisOrient::GetScale(float& sx, float& sy, float& sz) const {
  sx = scale_[0];
  sy = scale_[1];
  sz = scale_[2];
}

void IVAxisOrient::SetOrigin(float ox, float oy, float oz) {
  origin_[0] = ox;
  origin_[1] = oy;
  origin_[2] = oz;
}

void IVAxisOrient::GetOrigin(float& ox, float& oy, float& oz) const {
  ox = origin_[0];
  oy = origin_[1];
  oz = origin_[2];
}

void IVAxisOrient::CopyFrom(const IVAxisOrient& other) {
  for (int k = 0; k < 4; ++k) code_[k] = other.code_[k];
  for (int k = 0; k < 3; ++k) {
    scale_[k] = other.scale_[k];
    origin_[k] = other.origin_[k];
  }
}

// The current matrix is needed first, since the translation that fits depends on it. With code
// "RBP" and scale 2, carrying (1, 0, 0) onto (5, 0, 0) gives the origin (3, 0, 0).
void IVAxisOrient::PlacePoint(float lx, float ly, float lz, float wx, float wy, float wz) {
  MTransform t;
  GetTransform(t);
  t.SetTranslationFor(lx, ly, lz, wx, wy, wz);
  const float* translation = t.Translation();
  SetOrigin(translation[0], translation[1], translation[2]);
}

MDynBase* IVAxisOrient::CreateNew() const {
  MDynBase* made = MDynClass::CreateByClass(&classIVAxisOrient);
  IVAxisOrient* copy = From(made);
  // Covers both a failed creation, where deleting null does nothing, and an object without this
  // part.
  if (copy == nullptr) {
    delete made;
    return nullptr;
  }
  copy->CopyFrom(*this);
  made->SetRefCount(0);
  return made;
}

const MDynClass* IVAxisOrient::GetDynClass() const { return &classIVAxisOrient; }

void* IVAxisOrient::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVAxisOrient ? static_cast<IVAxisOrient*>(this)
                                          : IVAxis::Cast(descriptor);
}

IVAxisOrient* IVAxisOrient::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVAxisOrient*>(object->Cast(&classIVAxisOrient)) : nullptr;
}
