#pragma once
// IVSTLLink: a triangle surface imported from an STL file, a mesh-based object whose mesh is
// data (meshStored 1, loadMeshOnRead 0, meshLoaded 0): it lives in the object's record in the
// project, is loaded when shown and dropped when hidden. surfaceColor (204, 255, 255) with the
// transparency level 16. The name is the path the surface was imported from. No fields of its
// own. Pass mask 7.
//
// Record: chunk "STLINK" 2.1 holding "MUID", the "IVSTLB" part (with the mesh record) and an
// empty "DATA" 1.0. A header of major version below 2 reads as success without reading anything
// more (the class has no fields of its own); a record without "IVSTLB" leaves the base part as
// it is.
//
// Registered as "IVSTLLink", tag "STLINK", version 1.0, base "IVSTLBased", with a create
// function.
#include "foundation/MDynClass.h"
#include "surface/objects/IVSTLBased.h"

class IVSTLLink : public IVSTLBased {
 public:
  static MDynClass classIVSTLLink;
  static MDynBase* Create();

  IVSTLLink();

  // OpenSTLFile, then the path becomes the name → false, the name and meshLoaded unchanged,
  // when the file cannot be opened or read or holds no triangle (`error` says why).
  bool LoadFile(const char* path, MString* error = nullptr);

  // --- Registry operations (CreateNew: IVSTLBased's) -----------------------------------------
  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVSTLLink* From(MDynBase* object);
  static IVSTLLink* From(const MObjectRef& object) { return From(object.GetObject()); }
};
