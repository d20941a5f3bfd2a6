#pragma once
// IVNurbsSurface: the CAD module's free-form surface, one NURBS surface definition
// (OwnedNurbsSurface, cad/OwnedNurbs.h) whose arrays it owns, shown on the mesh-based object as
// the triangle mesh tessellated from it, with its drawing record IVParNurbsSurface (both faces
// drawn). The surface fit reaches it through NurbsSurfaceTarget; the IGES export reads its
// definition (entity 128). It has no popup menu and no hit test.
//
// Every construction by the class record takes the next "Nurbs Surface %lu" name from a
// process-wide counter (never reset); a surface read from a file takes the stored name.
//
// Record: chunk "FFSURF" 2.1 holding "MUID", the "IVSTLB" part and, for a surface that holds a
// usable definition, "DATA" 1.0 with the definition's field block (the mesh is not stored). A
// flat record must be of major version 1 and holds the block directly; without a "DATA" chunk
// of major version 1 the definition stays. A block OwnedNurbsSurface refuses fails the read,
// the definition unchanged.
//
// Mesh: RebuildMesh tessellates the definition whatever the tolerance
// (OwnedNurbsSurface::BuildMesh: a surface without a usable definition, or one that leaves the
// mesh range, has an empty mesh), then keeps the member axes in step.
// Rigid motion: nothing for a surface that depends on others (→ true); otherwise the mesh moves
// (false, nothing moved, when it refuses) and then the control points (R·(x·w) + w·t).
//
// Registered as "IVNurbsSurface", tag "FFSURF", version 1.0, base "IVSTLBased"; pass mask 5.
#include <cstdint>

#include "cad/NurbsFitting.h"
#include "cad/OwnedNurbs.h"
#include "foundation/MDynClass.h"
#include "surface/objects/IVParSTLBased.h"
#include "surface/objects/IVSTLBased.h"

class IVNurbsSurface : public IVSTLBased, public NurbsSurfaceTarget {
 public:
  static MDynClass classIVNurbsSurface;
  static MDynBase* Create();

  // The default definition without arrays, named by the counter.
  IVNurbsSurface();

  // NurbsSurfaceTarget: as for the curve (the arrays handed in become the surface's).
  void GetDefinition(MNurbsSurface& definition) const override;
  void SetDefinition(const MNurbsSurface& definition) override;
  const OwnedNurbsSurface& GetNurbs() const { return nurbs_; }

  void RebuildMesh(float tolerance) override;
  // A new "IVParNurbsSurface".
  MObjectRef CreatePar() const override;
  bool ApplyTransform(const MTransform& t) override;

  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVNurbsSurface* From(MDynBase* object);
  static IVNurbsSurface* From(const MObjectRef& object) { return From(object.GetObject()); }

 protected:
  // The base's copy, then its own copies of the arrays.
  bool CopyFrom(const IVSTLBased& other) override;
  bool TakeStateFrom(MDynBase& read) override;

 private:
  OwnedNurbsSurface nurbs_;
};

// The drawing record of NURBS surfaces: IVParSTLBased's with both faces filled (mode 5); not
// stored. Registered as "IVParNurbsSurface", base "IVParSTLBased", with a create function.
class IVParNurbsSurface : public IVParSTLBased {
 public:
  static MDynClass classIVParNurbsSurface;
  static MDynBase* Create();

  IVParNurbsSurface() { count = 5; }

  MDynBase* CreateNew() const override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
};
