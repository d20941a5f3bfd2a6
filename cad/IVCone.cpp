/*
 * Gives a cone frustum its mesh, its name and its identity for casts, and switches picking off.
 * HitTest and OnPopupCommand pass over IVCadSurface and go straight to the framework's versions,
 * so the shape is not asked about a hit. Record and motion run through the template base with
 * shape_.
 */
#include "cad/IVCone.h"

#include <new>

#include "objects/IVEngine.h"

MDynClass IVCone::classIVCone =
    MDynClass::RegisterTagged("IVCone", "CONE", 1, 0, &IVCone::Create, "IVSTLBased");
MDynClass IVParCone::classIVParCone =
    MDynClass::Register("IVParCone", &IVParCone::Create, "IVParSTLBased");

namespace {

uint32_t nameCounter = 0;

}  // namespace

MDynBase* IVCone::Create() { return new (std::nothrow) IVCone; }

// Delegates first, so the shape and the bases are in place before TakeName sets the name and moves
// the counter.
IVCone::IVCone() : IVCone(ConeShape{}) { TakeName("Cone", nameCounter); }

IVCone::IVCone(const ConeShape& shape) : IVObject(0), IVCadShapeSurface(0, shape) {}

MObjectRef IVCone::CreatePar() const { return MObjectRef("IVParCone"); }

uint32_t IVCone::HitTest(IVPar* record, IVEngine& engine, float x, float y, float z,
                         uint32_t modeId) {
  return IVObjectMouse::HitTest(record, engine, x, y, z, modeId);
}

bool IVCone::OnPopupCommand(uint32_t commandId, IVPar* record, IVEngine& engine) {
  return IVObjectMouse::OnPopupCommand(commandId, record, engine);
}

bool IVCone::BuildShapeMesh(MTriangleMesh& mesh, float tolerance) const {
  return shape_.BuildMesh(mesh, tolerance);
}

bool IVCone::IsHitAt(const float q[3]) const {
  (void)q;
  // Must exist because the base declares it pure virtual; HitTest above does not lead here.
  return false;
}

void* IVCone::Cast(const MDynClass* descriptor) {
  if (descriptor == &classIVCone) return static_cast<IVCone*>(this);
  return IVSTLBased::Cast(descriptor);
}

MDynBase* IVParCone::Create() { return new (std::nothrow) IVParCone; }

MDynBase* IVParCone::CreateNew() const { return Duplicate(*this, classIVParCone); }

const MDynClass* IVParCone::GetDynClass() const { return &classIVParCone; }

void* IVParCone::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVParCone ? static_cast<IVParCone*>(this)
                                       : IVParSTLBased::Cast(descriptor);
}
