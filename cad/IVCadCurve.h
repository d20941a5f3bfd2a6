#pragma once
// IVCadCurve: what the CAD module's curves (IVLine, IVCircle, IVNurbsCurve) share on top of the
// curve base: the record, the hit test, the popup commands, the rigid motion and the copies.
// It is a step of the C++ classes only; each curve registers itself with base "IVCurveBased".
//
// Record of a curve of class level L: chunk L's tag 2.1 holding "MUID", the "IVCRVB" part and,
// when the class has fields to write (HasFields), "DATA" 1.0 with its field block. Reading: a
// nested record (major version 2 or more) reads "IVCRVB" when present and the fields from a
// "DATA" chunk of major version 1 when present (else they stay); a flat record must be of major
// version 1 and holds the field block directly. The class's ReadFields decides what a block
// must hold (a refused block fails the read).
//
// Hit test: nothing under the cursor (depth −FLT_MAX) is no hit; otherwise the curve makes its
// transform the engine's current one, carries the point into its coordinates
// (IVEngine::DeviceToObject) and the class decides (IsHitAt). Popup commands: 0x4001 announces
// the deletion (hint 18), 0x4002 runs EditProperties (both → true), any other → false.
// Rigid motion: a curve that depends on others keeps its fields and points (→ true); otherwise
// the class moves its fields (MoveFields) and the curve base the points.
// Copies (CreateNew): the curve part, the links and the class's fields (CopyFieldsFrom), count 0;
// null when memory ran out.
#include <cstdint>

#include "cad/CadPopupCommands.h"
#include "objects/IVCurveBased.h"

class MBinaryFile;
class MTransform;

class IVCadCurve : public IVCurveBased {
 public:
  static constexpr uint32_t kDeleteCommand = kCadDeleteCommand;
  static constexpr uint32_t kPropertiesCommand = kCadPropertiesCommand;

  uint32_t HitTest(IVPar* record, IVEngine& engine, float x, float y, float z,
                   uint32_t modeId) override;
  bool OnPopupCommand(uint32_t commandId, IVPar* record, IVEngine& engine) override;
  bool ApplyTransform(const MTransform& t) override;
  MDynBase* CreateNew() const override;

 protected:
  IVCadCurve() : IVObject(kPass3D | kPassOverlay | kPassDirect) {}

  // The record of level `level` (above) → false at the first failing step.
  bool WriteRecord(MBinaryFile& stream, const MDynClass& level);
  bool ReadRecord(MBinaryFile& stream, const MDynClass& level);
  // The curve base's re-read, then TakeFieldsFrom.
  bool TakeStateFrom(MDynBase& read) override;

  // Whether the record holds a "DATA" block. Default: true.
  virtual bool HasFields() const;
  virtual bool WriteFields(MBinaryFile& stream) const = 0;
  virtual bool ReadFields(MBinaryFile& stream, uint32_t available) = 0;
  // The class's fields from `other`, an object of the same class → false when memory ran out.
  virtual bool CopyFieldsFrom(const IVCadCurve& other) = 0;
  // What a re-read takes from the record read. Default: CopyFieldsFrom.
  virtual bool TakeFieldsFrom(const IVCadCurve& read);
  // Whether q (the curve's coordinates) hits the curve.
  virtual bool IsHitAt(const float q[3]) const = 0;
  virtual void MoveFields(const MTransform& t) = 0;
};
