#pragma once
// IVSTLData: the visualisation object that carries one triangle mesh and draws it. It is the
// mesh carrier of every object that shows a surface (the mesh-based objects, the label): the
// container holds one as a member, marked permanent, with a section (IVSection) that depends on
// it and cuts it for the slice views. Mesh coordinates (1/10000 mm) are drawn as floats without
// scaling; the object's axis carries them into the scene.
//
// Drawing (record IVParSTLData, see there for the display modes):
//   Draw3D  hidden: nothing. Mode 2 or 3 copies lineColor or surfaceLineColor into the record's
//           line part; the record is applied to the engine (false when the engine refuses it).
//           Bit 1: the sharp-edge polylines as lines. Bit 0: the live triangles in list order,
//           the marked ones (the region the fitting tools mark) in green; the engine's triangle
//           colours switch where the marked flag changes and only there. With borders shown in
//           3D and a mode other than 0 and 8: borderColor becomes the line colour, the record is
//           applied again and the border polylines are drawn.
//   Draw2D  borders shown on slices (and a mode other than 0 and 8): the border polylines
//           with a solid 1-pixel pen of borderColor, a vertex at device (trunc x, trunc y + 1).
//           Mode 8 and not hidden: the twelve edges of the mesh's box with a solid 2-pixel pen
//           of boxColor, corners at (trunc x, trunc y). Points go through the engine's
//           object-to-device transform and saturate at the int32 range. True.
//
// Loading: every reader (LoadSTLFile, ReadData, ReadMeshData) sets bit 0 of the mesh flags and
// rebuilds the feature lines (the topology pass at 30 degrees), so the sharp-edge and border
// polylines always match the mesh. A failed read is a failed load.
//
// Record: chunk "IVSTL" 2.1 holding "MUID", the "IVDEPD" part and "DATA" 1.0 with the mesh in
// the compressed stream form (CompressedMeshStream.h) and nothing else. A flat record (major
// version below 2) of major version 1 holds the compressed mesh directly; another flat major
// version fails. In the nested form the "IVDEPD" part is read when present, and a "DATA" chunk
// of major version 1 gives the mesh, read only within that chunk; without one the mesh stays
// as it was and the read succeeds.
//
// Registered as "IVSTLData", tag "IVSTL", version 1.0, base "IVDependency", with a create
// function. Pass mask 3 (3D and overlay passes).
#include <cstdint>

#include "foundation/MDynClass.h"
#include "foundation/MString.h"
#include "objects/IVDependency.h"
#include "surface/mesh/MTriangleMesh.h"

class MBinaryFile;

class IVSTLData : public IVDependency {
 public:
  static MDynClass classIVSTLData;
  static MDynBase* Create();

  // The longest mesh name LoadSTLFile keeps.
  static constexpr int kMaxLoadedName = 258;
  // The feature angle of the sharp-edge lines, degrees.
  static constexpr float kFeatureAngle = 30.0f;

  // An empty mesh.
  IVSTLData();
  IVSTLData(const IVSTLData&) = delete;
  IVSTLData& operator=(const IVSTLData&) = delete;
  ~IVSTLData() override;

  MTriangleMesh& GetMesh() { return mesh_; }
  const MTriangleMesh& GetMesh() const { return mesh_; }

  // The path becomes the mesh name (its first 258 characters), then the STL file is read (ASCII
  // or binary). → true with the mesh replaced, flag bit 0 set and the feature lines built.
  // False when the file cannot be opened or is not a sound STL file (cut short, damaged): the
  // mesh keeps its old contents (the name change stays) and `error`, when given, says why.
  bool LoadSTLFile(const char* path, MString* error = nullptr);
  // The mesh in the compressed stream form from the next `available` bytes of the stream, only
  // when storedMajor equals classMajor (the older surface records) → true with flag bit 0 set
  // and the feature lines built; false, nothing read, for other versions; false, the mesh
  // empty, for a damaged mesh.
  bool ReadMeshData(MBinaryFile& stream, uint8_t storedMajor, uint8_t classMajor,
                    uint32_t available);
  // The mesh in the compressed stream form at the stream's position → false when a write
  // falls short.
  bool WriteMeshData(MBinaryFile& stream);
  // Replaces the mesh by a copy of `other`'s (name included), feature lines built → false when
  // memory ran out (the mesh is then empty).
  bool CopyMeshFrom(const IVSTLData& other);

  // --- IVObject ------------------------------------------------------------------------------

  // The mesh's integer box as floats: minimum x, maximum x, minimum y, maximum y, minimum z,
  // maximum z; six zeros for an empty mesh.
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override;
  // A new IVParSTLData: triangle colours (0, 0, 0), (64, 64, 64), (192, 192, 192), (64, 0, 0),
  // (192, 0, 0) with the count 1; lines white in mode 2 and black in mode 3, box and borders
  // yellow; mode 1, borders off, not hidden.
  MObjectRef CreatePar() const override;
  bool Draw3D(IVEngine& engine, IVPar* record) override;
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  // Maps every vertex (truncated toward zero), the box, the normals and the corners → false,
  // the mesh unchanged, for a transform that is not finite or that would carry a vertex or a
  // corner beyond the int32 range.
  bool ApplyTransform(const MTransform& t) override;

  // --- Registry operations -------------------------------------------------------------------
  // A new object with the object part, the name, the dependency links and a copy of the mesh,
  // count 0; null when memory ran out.
  MDynBase* CreateNew() const override;
  bool Write(MBinaryFile& stream) override;
  // ReadRecord with the links.
  bool Read(MBinaryFile& stream) override;
  // Reads the record at the stream's position; without `withLinks` the "IVDEPD" part is passed
  // over: the member mesh of a container (a surface, a label) is linked only to its container,
  // and the links its record may list are not taken.
  bool ReadRecord(MBinaryFile& stream, bool withLinks);
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVSTLData* From(MDynBase* object);
  static IVSTLData* From(const MObjectRef& object) { return From(object.GetObject()); }

 protected:
  // The name and the mesh of a re-read record.
  bool TakeStateFrom(MDynBase& read) override;

 private:
  // The compressed mesh from the next `available` bytes, then bit 0 and the feature lines.
  bool ReadMeshBytes(MBinaryFile& stream, uint32_t available);
  // The box and corners from the vertices after the mesh took another's triangles.
  void SettleBox();
  // Bit 0 of the flags and the topology pass with the feature angle.
  void FinishLoad();

  MTriangleMesh mesh_;
};
