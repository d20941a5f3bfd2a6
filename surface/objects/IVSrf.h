#pragma once
// IVSrf: the surface the 3D calculation makes from a mask, a mesh-based object whose triangles
// are data (meshStored 1, loadMeshOnRead 0, meshLoaded 0): read from the calculation's STL
// file, stored inside the object's record and, when a project is read, left on disk until the
// surface is shown. It adds the name of the calculation's quality level ("Low", "Medium",
// "High" or "Unknown") and the index of the mask it was made from. Pass mask 1: a surface shows
// in the 3D view only.
//
// Record: chunk "ISRFST" 2.1 holding "MUID", the "IVSTLB" part (with the mesh record) and
// "DATA" 2.1 with the quality (u16 length, characters) and the mask index (u32); a "DATA" 2.0
// holds only the index and leaves the quality. Flat records of the oldest projects (major
// version 1): 1.1 holds the index, the name, surfaceColor, secondColor and the compressed mesh;
// 1.0 the index and the mesh, the name and colour then coming from the mask table's defaults
// for an index below 16 (a larger index is kept as data and changes nothing); both load the
// mesh. Other versions, and strings or meshes that do not fit their chunk, fail.
//
// Registered as "IVSrf", tag "ISRFST", version 2.1, base "IVSTLBased", with a create function.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "foundation/MString.h"
#include "surface/objects/IVSTLBased.h"

class IVSrf : public IVSTLBased {
 public:
  static MDynClass classIVSrf;
  static MDynBase* Create();

  IVSrf();

  uint32_t maskIndex = 0;

  // 0 "Low", 1 "Medium", 2 "High"; any other level keeps the name.
  void SetQuality(uint8_t level);
  void GetQuality(MString& out) const { out = quality_; }
  const MString& GetQuality() const { return quality_; }

  // A new IVParSrf.
  MObjectRef CreatePar() const override;

  // --- Registry operations (CreateNew: IVSTLBased's, with the quality and the mask index) -----
  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVSrf* From(MDynBase* object);
  static IVSrf* From(const MObjectRef& object) { return From(object.GetObject()); }

 protected:
  bool CopyFrom(const IVSTLBased& other) override;
  bool TakeStateFrom(MDynBase& read) override;

 private:
  bool ReadFlat(MBinaryFile& stream, uint8_t minor, uint32_t available);

  MString quality_;
};
