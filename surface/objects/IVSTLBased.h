#pragma once
// IVSTLBased: the base of the objects that show a closed triangle surface (the calculated
// surface IVSrf, the STL link IVSTLLink, the fitted CAD primitives). It draws through two
// members it holds by value, both permanent: the mesh object (IVSTLData, mesh units of
// 1/10000 mm) and a section (IVSection) whose source is the mesh object. The object's own axis
// works in millimetres; the members' axes are copies of it scaled by 0.0001.
//
// Fields: showSectionIn3D (0: the outline only on slice views), meshStored (the record holds
// the mesh: the class's own choice, set by the constructor), loadMeshOnRead (reading the record
// loads the mesh; 0 only notes where it stands), meshLoaded, meshPosition (where the mesh's
// record stands in the object file), surfaceColor (255, 255, 255) and secondColor
// (255, 64, 64), whose fourth bytes (16) are the transparency level the renderer takes.
// Classes whose mesh is data (IVSrf, IVSTLLink) set meshStored 1, loadMeshOnRead 0 and
// meshLoaded 0; those that compute it (the primitives) keep 0, 1, 1.
//
// Deferred mesh (IVDeferredMesh): a mesh not loaded is neither drawn nor counted in the box
// (GetBoundingBox gives the empty box, minima above maxima). ReadMeshFromFile reads the mesh
// record at meshPosition, which must be an "IVSTL" record; FreeMeshCache empties the mesh.
//
// Record: chunk "IVSTLB" 2.1 holding "MUID" (only for an object of this very class), the
// "IVDEPD" part, "DATA" 1.1 with surfaceColor, secondColor and one u16 (low byte
// showSectionIn3D, high byte meshStored), and, when meshStored, the mesh object's record
// ("IVSTL", written without the section's link). Reading: a flat record of major version 1
// holds the fields directly; the "DATA" chunk must be of major version 1; a meshStored byte
// other than the class's fails the read (a save never writes an empty mesh over a surface
// file). With meshStored the "IVSTL" record is looked for among the chunks of "IVSTLB" (data
// minor version 1) or inside its "GROUP" chunk (minor 0; without one the read fails); its
// position is noted, and with loadMeshOnRead it is read (its links passed over) and the mesh
// is loaded. A failed write keeps the old meshPosition; an object whose stored mesh is not
// loaded cannot be written (its record would lose the mesh): false.
//
// Drawing (record IVParSTLBased): nothing while the mesh is not loaded. Draw3D, outside the
// slice state, draws the mesh in mesh units (the object transform scaled by 1/10000) with a
// copy of the record whose triangle colours are surfaceColor, black, surfaceColor, black (both
// with surfaceColor's fourth byte) and secondColor, and whose line colour is surfaceColor.
// Draw2D, in the slice state (or with showSectionIn3D) and only in the record's drawPass: the
// slice plane of the engine's clip part carried into mesh units is cut by the section; the mesh
// (its borders and box) and the outline (surfaceColor, width 1) are drawn → either succeeded.
//
// Registered as "IVSTLBased", tag "IVSTLB", version 1.1, bases "IVDependency" and
// "IVDeferredMesh", with a create function. Pass mask 7.
#include <cstdint>

#include "foundation/MDynClass.h"
#include "foundation/MString.h"
#include "objects/IVDeferredMesh.h"
#include "objects/IVDependency.h"
#include "objects/MColor.h"
#include "surface/objects/IVSTLData.h"
#include "surface/objects/IVSection.h"

class IVParSTLData;

class IVSTLBased : public IVDependency, public IVDeferredMesh {
 public:
  static MDynClass classIVSTLBased;
  static MDynBase* Create();

  // Mesh units per millimetre, and the chord tolerance the object rebuilds with (mm).
  static constexpr float kUnitsPerMm = 10000.0f;
  static constexpr float kRebuildTolerance = 0.1f;

  IVSTLBased();
  IVSTLBased(const IVSTLBased&) = delete;
  IVSTLBased& operator=(const IVSTLBased&) = delete;
  // Detaches the section from the mesh, then the members go.
  ~IVSTLBased() override;

  IVSTLData& GetMeshObject() { return mesh_; }
  const IVSTLData& GetMeshObject() const { return mesh_; }
  MTriangleMesh& GetMesh() { return mesh_.GetMesh(); }
  IVSection& GetSection() { return section_; }

  uint8_t showSectionIn3D = 0;
  uint8_t loadMeshOnRead = 1;
  uint32_t meshPosition = 0;
  MColor surfaceColor{255, 255, 255, 16};
  MColor secondColor{255, 64, 64, 16};
  uint8_t GetMeshStored() const { return meshStored_; }
  void SetMeshLoaded(uint8_t loaded) { meshLoaded_ = loaded; }

  // --- The mesh interface ----------------------------------------------------------------------

  // Rebuilds the mesh from the class's defining values within the chord tolerance (mm), then
  // keeps the member axes in step. Here: SyncMemberAxes only.
  virtual void RebuildMesh(float tolerance);
  // The class's property dialog; true when values were confirmed and the mesh rebuilt. Here:
  // false.
  virtual bool EditProperties();

  // The members get copies of the object's axis scaled by 0.0001 (mm to mesh units).
  void SyncMemberAxes();
  // ReexpressInAxis (AxisChange.h): the mesh follows into `axis`, which the object then takes.
  bool InitTransformFromAxis(MDynBase* axis);

  // Reads the binary or ASCII STL file into the mesh → true with meshLoaded set; false when the
  // file cannot be opened or read (the mesh kept) or holds no triangle (meshLoaded unchanged);
  // `error` says why when given.
  bool OpenSTLFile(const char* path, MString* error = nullptr);
  // Writes the mesh as a binary STL file that replaces the file at `path` only once it is
  // complete → false, with the previous file kept and `error` filled, when it cannot be
  // written.
  bool SaveMeshFile(const char* path, MString& error);

  // --- IVDeferredMesh ---------------------------------------------------------------------------
  bool IsMeshLoaded() const override { return meshLoaded_ != 0; }
  // True at once when loaded; else the "IVSTL" record at meshPosition (false when there is
  // none or it cannot be read), meshLoaded set, RebuildMesh(0.1).
  bool ReadMeshFromFile(MBinaryFile& stream) override;
  bool FreeMeshCache() override;

  // --- IVObject ------------------------------------------------------------------------------

  // The mesh box's minimum and maximum corners carried from the mesh axis into the object's
  // (not re-sorted); the empty box while the mesh is not loaded.
  void GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                      float& maxZ) const override;
  // A new IVParSTLBased.
  MObjectRef CreatePar() const override;
  // IVObject::SetAxis, SyncMemberAxes, RebuildMesh(0.1) → SetAxis's answer.
  bool SetAxis(MDynBase* axis) override;
  bool Draw3D(IVEngine& engine, IVPar* record) override;
  bool Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) override;
  // The transform with its translation in mesh units (× 10000) applied to both members → the
  // mesh's answer (it refuses a transform that would leave the int32 range).
  bool ApplyTransform(const MTransform& t) override;

  // --- Registry operations -------------------------------------------------------------------
  // A new object of the own class made a copy by CopyFrom, count 0; null when memory ran out.
  MDynBase* CreateNew() const override;
  bool Write(MBinaryFile& stream) override;
  bool Read(MBinaryFile& stream) override;
  const MDynClass* GetDynClass() const override;
  void* Cast(const MDynClass* descriptor) override;
  static IVSTLBased* From(MDynBase* object);
  static IVSTLBased* From(const MObjectRef& object) { return From(object.GetObject()); }

 protected:
  // For derived classes: their pass mask and whether their mesh is data (meshStored 1,
  // loadMeshOnRead 0, meshLoaded 0) or computed.
  IVSTLBased(uint8_t passMask, bool meshIsData);
  // The "IVSTLB" part: the writer and reader of this level, for derived records.
  bool WriteData(MBinaryFile& stream);
  bool ReadData(MBinaryFile& stream);
  // Everything of this level from `other`: the object part, the dependency links, a copy of
  // the mesh, the section's plane, the flags, meshPosition and the colours → false when the
  // mesh could not be copied. CreateNew calls it on the new object of the own class, so a
  // derived class with fields of its own copies them in its override.
  virtual bool CopyFrom(const IVSTLBased& other);
  bool TakeStateFrom(MDynBase& read) override;

 private:
  // The record of a class derived from this one is read by that class's reader.
  bool ReadOwnFields(MBinaryFile& stream, PartReader& part);
  bool ReadMeshRecord(MBinaryFile& stream);
  // A copy of the record with the object's colours.
  void Colour(IVParSTLData& par) const;
  // The engine's object transform scaled from mesh units to millimetres.
  void SetMeshTransform(IVEngine& engine) const;
  MObjectRef MeshHandle();

  IVSTLData mesh_;
  IVSection section_;
  uint8_t meshStored_ = 0;
  uint8_t meshLoaded_ = 1;
};
