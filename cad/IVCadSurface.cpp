/*
 * Runs the steps the primitives have in common and hands the geometry to the derived class's
 * virtuals. Picking, moving and reading first settle the cases where the shape need not be asked,
 * then call IsHitAt, MoveShape or ReadFields. The record steps are chained by short-circuit tests,
 * so a failure stops the rest but does not undo what went before.
 */
#include "cad/IVCadSurface.h"

#include <cfloat>
#include <cinttypes>

#include "cad/CadPopupCommands.h"
#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"
#include "objects/IVEngine.h"

void IVCadSurface::RebuildMesh(float tolerance) {
  BuildShapeMesh(GetMesh(), tolerance);
  IVSTLBased::RebuildMesh(tolerance);
}

void IVCadSurface::PrepareHitTest(IVEngine&) {}

uint32_t IVCadSurface::HitTest(IVPar*, IVEngine& engine, float x, float y, float z, uint32_t) {
  if (z == -FLT_MAX) return 0;
  PrepareHitTest(engine);
  float q[3] = {x, y, z};
  engine.DeviceToObject(q[0], q[1], q[2]);
  return IsHitAt(q) ? 1 : 0;
}

bool IVCadSurface::OnPopupCommand(uint32_t commandId, IVPar*, IVEngine& engine) {
  return RunCadPopupCommand(*this, commandId, engine);
}

bool IVCadSurface::ApplyTransform(const MTransform& t) {
  if (GetDependencyCount() != 0) return true;
  // The mesh goes first because it can refuse; MoveShape reports nothing, so the other order could
  // leave shape and mesh apart.
  if (!IVSTLBased::ApplyTransform(t)) return false;
  MoveShape(t);
  return true;
}

bool IVCadSurface::WriteRecord(MBinaryFile& stream, const MDynClass& level) {
  MChunkHeader outer, data;
  return BeginPart(stream, level, outer) && WriteData(stream) && BeginData(stream, level, data) &&
         WriteFields(stream) && EndPart(stream, data, outer);
}

bool IVCadSurface::ReadRecord(MBinaryFile& stream, const MDynClass& level) {
  PartReader part(stream, level);
  if (!part.Open()) return false;
  if (!part.IsNested() && part.GetOuter().GetMajor() != 1) return false;
  if (part.FindBase(classIVSTLBased) && !ReadData(stream)) return false;
  if (!part.FindData()) return true;
  return ReadFields(stream, part.GetData().GetLength());
}

void IVCadSurface::TakeName(const char* prefix, uint32_t& counter) {
  MString name;
  // Increments first: a counter at 0 gives the number 1.
  name.Format("%s %" PRIu32, prefix, ++counter);
  SetName(name.c_str());
}
