#pragma once
// IVCadSurface: what the fitted primitives shown as closed meshes (IVCylinder, IVSphere,
// IVPlane, IVCone) share on top of IVSTLBased: the mesh rebuilt from the class's shape
// (cad/CadShapes.h), the record, the hit test, the popup commands and the rigid motion. It is a
// step of the C++ classes only; each primitive registers itself with base "IVSTLBased".
//
// Record of a primitive of class level L: chunk L's tag 2.1 holding "MUID", the "IVSTLB" part
// and "DATA" 1.0 with the shape's field block. Reading: a nested record (major version 2 or
// more) reads "IVSTLB" when present and the field block from a "DATA" chunk of major version 1
// when present (else the fields stay); a flat record must be of major version 1 and holds the
// field block directly. A field block shorter than its size or holding a value that is not
// finite fails the read and leaves the fields as they were.
//
// Mesh: RebuildMesh builds the shape's mesh (a shape the mesh cannot hold leaves it empty, so
// nothing stale stays shown and pickable), then keeps the member axes in step.
// Hit test: nothing under the cursor (depth −FLT_MAX) is no hit; otherwise the point is carried
// into the object's millimetres (IVEngine::DeviceToObject) and the shape decides.
// Popup commands: 0x4001 announces the deletion (hint 18) → true; 0x4002 runs EditProperties
// → true; any other → false.
// Rigid motion: an object that depends on others keeps its fields and mesh (→ true); otherwise
// the mesh moves (IVSTLBased::ApplyTransform; false, nothing moved, when it refuses) and then
// the shape.
#include <cstdint>

#include "cad/CadPopupCommands.h"
#include "foundation/MDynClass.h"
#include "foundation/MObjectRef.h"
#include "foundation/MString.h"
#include "surface/objects/IVSTLBased.h"

class MBinaryFile;
class MTransform;
class MTriangleMesh;

class IVCadSurface : public IVSTLBased {
 public:
  static constexpr uint32_t kDeleteCommand = kCadDeleteCommand;
  static constexpr uint32_t kPropertiesCommand = kCadPropertiesCommand;

  void RebuildMesh(float tolerance) override;
  uint32_t HitTest(IVPar* record, IVEngine& engine, float x, float y, float z,
                   uint32_t modeId) override;
  bool OnPopupCommand(uint32_t commandId, IVPar* record, IVEngine& engine) override;
  bool ApplyTransform(const MTransform& t) override;

 protected:
  explicit IVCadSurface(uint8_t passMask) : IVObject(passMask), IVSTLBased(passMask, false) {}

  // The record of level `level` (above) → false at the first failing step.
  bool WriteRecord(MBinaryFile& stream, const MDynClass& level);
  bool ReadRecord(MBinaryFile& stream, const MDynClass& level);
  // Names the object `prefix` and the next value of `counter` ("Cylinder 1", ...).
  void TakeName(const char* prefix, uint32_t& counter);

  virtual bool WriteFields(MBinaryFile& stream) const = 0;
  virtual bool ReadFields(MBinaryFile& stream, uint32_t available) = 0;
  virtual bool BuildShapeMesh(MTriangleMesh& mesh, float tolerance) const = 0;
  // Whether the point q (object millimetres) hits the shape.
  virtual bool IsHitAt(const float q[3]) const = 0;
  // Called before the point is carried into the object. Default: nothing.
  virtual void PrepareHitTest(IVEngine& engine);
  virtual void MoveShape(const MTransform& t) = 0;
};

// The part of a primitive that its shape decides: the shape, its record, copies and re-reads
// and the rigid motion. Derived gives its descriptor through Derived::Descriptor() and
// constructs IVObject with its pass mask itself (the virtual base).
template <class Derived, class Shape>
class IVCadShapeSurface : public IVCadSurface {
 public:
  const Shape& GetShape() const { return shape_; }
  // The creators set the shape, then the axis, then RebuildMesh(0.1).
  Shape& GetShape() { return shape_; }

  bool Write(MBinaryFile& stream) override { return WriteRecord(stream, Derived::Descriptor()); }
  bool Read(MBinaryFile& stream) override { return ReadRecord(stream, Derived::Descriptor()); }
  const MDynClass* GetDynClass() const override { return &Derived::Descriptor(); }
  static Derived* From(MDynBase* object) {
    return object != nullptr ? static_cast<Derived*>(object->Cast(&Derived::Descriptor()))
                             : nullptr;
  }
  static Derived* From(const MObjectRef& object) { return From(object.GetObject()); }

 protected:
  IVCadShapeSurface(uint8_t passMask, const Shape& shape)
      : IVObject(passMask), IVCadSurface(passMask), shape_(shape) {}

  // The base's copy, then the shape.
  bool CopyFrom(const IVSTLBased& other) override {
    if (!IVSTLBased::CopyFrom(other)) return false;
    if (const Derived* source = From(const_cast<IVSTLBased*>(&other))) shape_ = source->shape_;
    return true;
  }
  bool TakeStateFrom(MDynBase& read) override {
    const Derived* other = From(&read);
    if (other == nullptr || !IVSTLBased::TakeStateFrom(read)) return false;
    shape_ = other->shape_;
    return true;
  }
  bool WriteFields(MBinaryFile& stream) const override { return shape_.WriteFields(stream); }
  bool ReadFields(MBinaryFile& stream, uint32_t available) override {
    return shape_.ReadFields(stream, available);
  }
  void MoveShape(const MTransform& t) override { shape_.ApplyTransform(t); }

  Shape shape_;
};
