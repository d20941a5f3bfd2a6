#pragma once
// IVDeferredMesh: an object whose mesh may stay in its object file until it is shown (the
// surfaces and linked STL files of a project). The project keeps the object's file and asks it
// to load the mesh when the object is shown and to drop it when it is hidden; the objects that
// implement it live where the meshes are (surface/objects).
//
// A class answers the registry's cast for classIVDeferredMesh with this part, so the project
// asks From(object) without knowing the class.
#include <cstdint>

#include "foundation/MDynClass.h"

class MBinaryFile;
class MDynBase;

class IVDeferredMesh {
 public:
  static MDynClass classIVDeferredMesh;

  // Whether the mesh is in memory.
  virtual bool IsMeshLoaded() const = 0;
  // Loads the mesh from the record that the object noted in `stream` (its object file, open
  // for reading) → true at once when it is loaded; false, nothing loaded, when no mesh record
  // stands at the noted position or it cannot be read.
  virtual bool ReadMeshFromFile(MBinaryFile& stream) = 0;
  // Empties the loaded mesh (a later ReadMeshFromFile brings it back) → true.
  virtual bool FreeMeshCache() = 0;

  // The part of an object, null when the object has none.
  static IVDeferredMesh* From(MDynBase* object);

 protected:
  ~IVDeferredMesh() = default;
};
