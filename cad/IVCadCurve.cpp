#include "cad/IVCadCurve.h"

#include <cfloat>

#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"
#include "objects/IVEngine.h"

uint32_t IVCadCurve::HitTest(IVPar*, IVEngine& engine, float x, float y, float z, uint32_t) {
  if (z == -FLT_MAX) return 0;
  engine.SetTransformForObject(*this, 0);
  float q[3] = {x, y, z};
  engine.DeviceToObject(q[0], q[1], q[2]);
  return IsHitAt(q) ? 1 : 0;
}

bool IVCadCurve::OnPopupCommand(uint32_t commandId, IVPar*, IVEngine& engine) {
  return RunCadPopupCommand(*this, commandId, engine);
}

bool IVCadCurve::ApplyTransform(const MTransform& t) {
  if (GetDependencyCount() != 0) return true;
  MoveFields(t);
  return IVCurveBased::ApplyTransform(t);
}

MDynBase* IVCadCurve::CreateNew() const {
  bool copied = true;
  MDynBase* made = CreateFilledCopy<IVCurveBased>(
      &classIVCurveBased, [this, &copied](IVCurveBased& base) {
        // The copy is of this object's own class, which derives from this one.
        IVCadCurve& copy = static_cast<IVCadCurve&>(base);
        static_cast<IVDependency&>(copy) = *this;
        copy.CopySourcesFrom(*this);
        copied = copy.CopyCurveFrom(*this) && copy.CopyFieldsFrom(*this);
      });
  if (made != nullptr && !copied) {
    delete made;
    return nullptr;
  }
  return made;
}

bool IVCadCurve::WriteRecord(MBinaryFile& stream, const MDynClass& level) {
  MChunkHeader outer, data;
  if (!BeginPart(stream, level, outer) || !WriteData(stream)) return false;
  if (!HasFields()) return outer.EndChunk(stream);
  return BeginData(stream, level, data) && WriteFields(stream) && EndPart(stream, data, outer);
}

bool IVCadCurve::ReadRecord(MBinaryFile& stream, const MDynClass& level) {
  PartReader part(stream, level);
  if (!part.Open()) return false;
  if (!part.IsNested() && part.GetOuter().GetMajor() != 1) return false;
  if (part.FindBase(classIVCurveBased) && !ReadData(stream)) return false;
  if (!part.FindData()) return true;
  return ReadFields(stream, part.GetData().GetLength());
}

bool IVCadCurve::TakeStateFrom(MDynBase& read) {
  if (!IVCurveBased::TakeStateFrom(read)) return false;
  // TakeStateFrom of the curve base checked that `read` is of this object's own class.
  return TakeFieldsFrom(static_cast<const IVCadCurve&>(*IVCurveBased::From(&read)));
}

bool IVCadCurve::HasFields() const { return true; }

bool IVCadCurve::TakeFieldsFrom(const IVCadCurve& read) { return CopyFieldsFrom(read); }
