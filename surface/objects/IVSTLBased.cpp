/*
 * Runs an object whose surface lives in a mesh member and whose slice outline comes from a section
 * member that cuts that mesh. The object's axis is the master: after it changes, SyncMemberAxes
 * must give the members fresh scaled copies. meshLoaded_ gates drawing, the bounding box and
 * saving, and the deferred-mesh methods switch it as the triangles come and go. Both draw methods
 * put a mesh-to-object scale into the engine, let the members draw, and then set the object's own
 * transform again. Reading and writing unlink the section from the mesh for as long as the mesh
 * record is handled.
 */
#include "surface/objects/IVSTLBased.h"

#include <cfloat>
#include <new>

#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"
#include "foundation/MTransform.h"
#include "objects/AxisChange.h"
#include "objects/IVAxis.h"
#include "objects/IVEngine.h"
#include "objects/SlicePlane.h"
#include "surface/files/StlFile.h"
#include "surface/objects/IVParSTLBased.h"
#include "surface/objects/IVParSection.h"

MDynClass IVSTLBased::classIVSTLBased = MDynClass::RegisterTagged(
    "IVSTLBased", "IVSTLB", 1, 1, &IVSTLBased::Create, "IVDependency", "IVDeferredMesh");

namespace {

// The bytes of the own fields: two colours of four bytes and the u16 of flags.
constexpr uint32_t kOwnFieldBytes = 10;

}  // namespace

MDynBase* IVSTLBased::Create() { return new (std::nothrow) IVSTLBased; }

IVSTLBased::IVSTLBased() : IVSTLBased(kPass3D | kPassOverlay | kPassDirect, false) {}

// The permanent counts come first because MeshHandle then makes a counted handle to a member held
// by value, which must never be deleted when a handle lets go.
IVSTLBased::IVSTLBased(uint8_t passMask, bool meshIsData) : IVObject(passMask) {
  mesh_.SetRefCount(MRefCounted::kPermanentCount);
  section_.SetRefCount(MRefCounted::kPermanentCount);
  section_.AddSource(MeshHandle());
  if (meshIsData) {
    meshStored_ = 1;
    loadMeshOnRead = 0;
    meshLoaded_ = 0;
  }
}

// The body runs while both members are still alive, so the section gives up its handle before the
// mesh it points to is destroyed.
IVSTLBased::~IVSTLBased() { section_.ClearDependencies(); }

MObjectRef IVSTLBased::MeshHandle() {
  MObjectRef handle;
  handle.AssignObject(&mesh_);
  return handle;
}

// --- The mesh interface -----------------------------------------------------------------------

void IVSTLBased::RebuildMesh(float) { SyncMemberAxes(); }

bool IVSTLBased::EditProperties() { return false; }

void IVSTLBased::SyncMemberAxes() {
  for (IVObject* member : {static_cast<IVObject*>(&mesh_), static_cast<IVObject*>(&section_)}) {
    // The clone has to come before the scale, since it replaces the member's axis. With the factor
    // 0.0001, a mesh coordinate of 25000 stands for 2.5 mm.
    member->CloneAxisFrom(*this);
    if (IVAxisOrient* axis = member->GetAxisOrient())
      axis->SetScale(1.0f / kUnitsPerMm, 1.0f / kUnitsPerMm, 1.0f / kUnitsPerMm);
  }
}

bool IVSTLBased::InitTransformFromAxis(MDynBase* axis) { return ReexpressInAxis(*this, axis); }

bool IVSTLBased::OpenSTLFile(const char* path, MString* error) {
  if (!mesh_.LoadSTLFile(path, error)) return false;
  if (GetMesh().TriangleCount() == 0) {
    if (error != nullptr) *error = "The file holds no triangle";
    return false;
  }
  meshLoaded_ = 1;
  return true;
}

bool IVSTLBased::SaveMeshFile(const char* path, MString& error) {
  return SaveStlFile(GetMesh(), path, error);
}

// --- IVDeferredMesh ---------------------------------------------------------------------------

bool IVSTLBased::ReadMeshRecord(MBinaryFile& stream) {
  // The section is linked again whether or not the read succeeded, so a failed read can't leave it
  // without its source. Passing false makes the mesh skip the links stored in its record.
  section_.ClearDependencies();
  const bool read = mesh_.ReadRecord(stream, false);
  section_.AddSource(MeshHandle());
  return read;
}

bool IVSTLBased::ReadMeshFromFile(MBinaryFile& stream) {
  if (meshLoaded_ != 0) return true;
  MChunkHeader header;
  // The header is read only to check the tag. The second seek goes back to its start, because
  // ReadRecord opens the chunk from there.
  if (!stream.Seek(int32_t(meshPosition), 0) || !header.ReadHeader(stream) ||
      !header.HasId(IVSTLData::classIVSTLData.GetTag()) || !stream.Seek(int32_t(meshPosition), 0))
    return false;
  if (!ReadMeshRecord(stream)) return false;
  // Reached only after a complete read; on the failures above meshLoaded_ stays 0, so a later call
  // tries again.
  meshLoaded_ = 1;
  RebuildMesh(kRebuildTolerance);
  return true;
}

// meshPosition is kept, since ReadMeshFromFile needs it to bring the mesh back.
bool IVSTLBased::FreeMeshCache() {
  if (meshLoaded_ != 0) {
    GetMesh().Clear();
    meshLoaded_ = 0;
  }
  return true;
}

// --- IVObject ---------------------------------------------------------------------------------

void IVSTLBased::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                                float& maxZ) const {
  if (meshLoaded_ == 0) {
    // These extremes leave a union of boxes unchanged: a smaller minimum and a larger maximum
    // replace them at once.
    minX = minY = minZ = FLT_MAX;
    maxX = maxY = maxZ = -FLT_MAX;
    return;
  }
  mesh_.GetBoundingBox(minX, maxX, minY, maxY, minZ, maxZ);
  MTransform toObject;
  // The mesh axis carries the 0.0001 scale, so this transform also converts units: a corner at
  // 50000 comes out at 5 mm when the two axes differ by nothing else.
  mesh_.GetRelativeTransform(toObject, *this);
  toObject.Apply(minX, minY, minZ);
  toObject.Apply(maxX, maxY, maxZ);
}

MObjectRef IVSTLBased::CreatePar() const { return MObjectRef("IVParSTLBased"); }

bool IVSTLBased::SetAxis(MDynBase* axis) {
  const bool set = IVDependency::SetAxis(axis);
  // The members hold copies of the axis, so they are renewed after the base has taken the new one,
  // and before a derived RebuildMesh relies on them.
  SyncMemberAxes();
  RebuildMesh(kRebuildTolerance);
  return set;
}

void IVSTLBased::Colour(IVParSTLData& par) const {
  const MColor black(0, 0, 0, surfaceColor.kind);
  par.colors[0] = surfaceColor;
  par.colors[1] = black;
  par.colors[2] = surfaceColor;
  par.colors[3] = black;
  par.colors[4] = secondColor;
  // The mesh's Draw3D replaces this line colour in display modes 2 and 3 and again for 3D borders.
  // In the default mode 5 it stays in force for the triangles.
  par.IVParBaseLine::color = surfaceColor;
}

// The engine keeps this transform after the call, so both draw methods finish with
// SetTransformForObject.
void IVSTLBased::SetMeshTransform(IVEngine& engine) const {
  MTransform scale, placement;
  scale.SetScaling(1.0f / kUnitsPerMm, 1.0f / kUnitsPerMm, 1.0f / kUnitsPerMm, 0, 0, 0);
  placement.Compose(engine.GetViewTransform(IVEngine::kObjectPlacement), scale);
  engine.SetObjectTransform(placement, 0);
}

bool IVSTLBased::Draw3D(IVEngine& engine, IVPar* record) {
  if (meshLoaded_ == 0 || engine.IsSliceState()) return true;
  const IVParSTLData* given = IVParSTLData::From(record);
  IVParSTLBased par;
  // The work is done on a local copy because Colour and the mesh's Draw3D both write colours into
  // the record. Only the IVParSTLData part is assigned, so a plain mesh record is accepted too; a
  // null or unrelated record leaves the defaults of IVParSTLBased.
  if (given != nullptr) static_cast<IVParSTLData&>(par) = *given;
  Colour(par);
  SetMeshTransform(engine);
  // The mesh's own answer stops only its own drawing; the object reports done.
  mesh_.Draw3D(engine, &par);
  engine.SetTransformForObject(*this, 0);
  return true;
}

bool IVSTLBased::Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int pass) {
  if (meshLoaded_ == 0) return true;
  if (!engine.IsSliceState() && showSectionIn3D == 0) return true;
  const IVParSTLBased* given = IVParSTLBased::From(record);
  IVParSTLBased par;
  if (given != nullptr) par = *given;
  // With the default drawPass of 4, a call for pass 2 ends here and reports success, and the
  // section is not cut for nothing.
  if (par.drawPass != pass) return true;
  Colour(par);
  SetMeshTransform(engine);

  // The slice plane, carried from the scene into mesh units.
  float point[3], normal[3];
  // SetMeshTransform must already have run: the plane is derived from the engine's state, and the
  // section needs it in the units of the mesh it cuts.
  SlicePlaneInObject(engine, point, normal);
  section_.SetPlane(point, normal);
  section_.Cut();

  // Both results are stored before they are combined. Joining the two calls with || would skip the
  // outline whenever the mesh succeeds.
  const bool meshDrawn = mesh_.Draw2D(engine, &par, dc, pass);
  IVParSection outline;
  outline.color = surfaceColor;
  outline.penWidth = 1;
  const bool sectionDrawn = section_.Draw2D(engine, &outline, dc, pass);
  engine.SetTransformForObject(*this, 0);
  return meshDrawn || sectionDrawn;
}

bool IVSTLBased::ApplyTransform(const MTransform& t) {
  // Rotation and scale have no unit, so only the translation is converted: a shift of 2.5 mm
  // becomes 25000 mesh units.
  MTransform units = t;
  const float* shift = t.Translation();
  units.SetTranslationFor(0, 0, 0, shift[0] * kUnitsPerMm, shift[1] * kUnitsPerMm,
                          shift[2] * kUnitsPerMm);
  // The mesh goes first because it can refuse, and it does so before changing anything. The
  // section is then left alone as well, and the two stay in step.
  if (!mesh_.ApplyTransform(units)) return false;
  section_.ApplyTransform(units);
  return true;
}

// --- Records ----------------------------------------------------------------------------------

bool IVSTLBased::WriteData(MBinaryFile& stream) {
  // A mesh left on disk is not in memory to be written: the record would lose it.
  if (meshStored_ != 0 && meshLoaded_ == 0) return false;
  MChunkHeader outer, data;
  // With showSectionIn3D 1 and meshStored_ 1 this gives 1 | 256 = 257, which ReadOwnFields splits
  // into its two bytes again.
  uint16_t flags = uint16_t(showSectionIn3D | meshStored_ << 8);
  if (!BeginPart(stream, classIVSTLBased, outer) || !IVDependency::WriteData(stream) ||
      !BeginData(stream, classIVSTLBased, data) || !surfaceColor.Write(stream) ||
      !secondColor.Write(stream) || stream.Write16(&flags, 1) != 1 || !data.EndChunk(stream))
    return false;
  if (meshStored_ != 0) {
    // The position is noted before the mesh record is written, because ReadMeshFromFile later
    // needs the start of its header.
    const int32_t at = stream.Tell();
    section_.ClearDependencies();
    const bool written = at >= 0 && mesh_.Write(stream);
    section_.AddSource(MeshHandle());
    if (!written) return false;
    meshPosition = uint32_t(at);
  }
  return outer.EndChunk(stream);
}

bool IVSTLBased::ReadOwnFields(MBinaryFile& stream, PartReader& part) {
  const MChunkHeader& data = part.GetData();
  // A longer chunk is accepted and its extra bytes are ignored; a shorter one can't hold the
  // fields.
  if (data.GetMajor() != 1 || data.GetLength() < kOwnFieldBytes) return false;
  MColor surface, second;
  uint16_t flags = 0;
  if (!surface.Read(stream) || !second.Read(stream) || stream.Read16(&flags, 1) != 1)
    return false;
  // The values are still in locals here, so a mismatch leaves the object's fields as they were.
  if (uint8_t(flags >> 8) != meshStored_) return false;
  surfaceColor = surface;
  secondColor = second;
  showSectionIn3D = uint8_t(flags);
  if (meshStored_ == 0) return true;

  // The mesh record among the record's chunks, or those of its "GROUP" (minor version 0).
  MChunkDirectory group;
  MChunkDirectory* where = &part.GetDirectory();
  if (data.GetMinor() == 0) {
    MChunkHeader wanted("GROUP", MChunkHeader::kDefaultMajor, 0);
    MChunkHeader* found = where->FindChunk(stream, nullptr, wanted, MChunkDirectory::kFindAny,
                                           false);
    if (found == nullptr || !group.ScanNested(stream, *found, true)) return false;
    where = &group;
  }
  MChunkHeader wanted(IVSTLData::classIVSTLData.GetTag(), MChunkHeader::kDefaultMajor, 0);
  MChunkHeader* record = where->FindChunk(stream, nullptr, wanted, MChunkDirectory::kFindAny,
                                          false);
  if (record == nullptr) return false;
  const uint32_t at = record->GetHeaderPosition();
  if (!stream.Seek(int32_t(at), 0)) return false;
  meshPosition = at;
  // The position is enough for now; ReadMeshFromFile loads the triangles on demand.
  if (loadMeshOnRead == 0) return true;
  if (!ReadMeshRecord(stream)) return false;
  meshLoaded_ = 1;
  return true;
}

bool IVSTLBased::ReadData(MBinaryFile& stream) {
  PartReader part(stream, classIVSTLBased);
  if (!part.Open()) return false;
  if (!part.IsNested() && part.GetOuter().GetMajor() != 1) return false;
  if (part.FindBase(classIVDependency) && !IVDependency::ReadData(stream)) return false;
  // A part without a data chunk is not an error: the own fields keep their present values.
  if (!part.FindData()) return true;
  return ReadOwnFields(stream, part);
}

bool IVSTLBased::Write(MBinaryFile& stream) { return WriteData(stream); }

bool IVSTLBased::Read(MBinaryFile& stream) { return ReadData(stream); }

// --- Copies -----------------------------------------------------------------------------------

bool IVSTLBased::CopyFrom(const IVSTLBased& other) {
  static_cast<IVDependency&>(*this) = other;
  CopySourcesFrom(other);
  // Only the plane is copied. The section must go on using this object's mesh as its source, not
  // the mesh of `other`.
  section_.CopyPlane(other.section_);
  showSectionIn3D = other.showSectionIn3D;
  meshStored_ = other.meshStored_;
  loadMeshOnRead = other.loadMeshOnRead;
  meshLoaded_ = other.meshLoaded_;
  // A copy of an object whose mesh is not loaded can still load it from the same place in the
  // file.
  meshPosition = other.meshPosition;
  surfaceColor = other.surfaceColor;
  secondColor = other.secondColor;
  const bool copied = mesh_.CopyMeshFrom(other.mesh_);
  // CopyMeshFrom brings the triangles but no axis, so the members' axes are derived again from the
  // copied object.
  SyncMemberAxes();
  return copied;
}

MDynBase* IVSTLBased::CreateNew() const {
  bool copied = true;
  MDynBase* made = CreateFilledCopy<IVSTLBased>(
      &classIVSTLBased, [this, &copied](IVSTLBased& copy) { copied = copy.CopyFrom(*this); });
  // The callback reports through `copied`, because the helper returns the new object even when
  // filling it failed. An incomplete copy is deleted here.
  if (made != nullptr && !copied) {
    delete made;
    return nullptr;
  }
  return made;
}

bool IVSTLBased::TakeStateFrom(MDynBase& read) {
  IVSTLBased* other = From(&read);
  // The classes must match exactly; a derived object would pass the From test but has state this
  // level doesn't know.
  if (other == nullptr || GetDynClass() != read.GetDynClass()) return false;
  // The mesh is copied before the fields are set, so a failed copy returns with the flags,
  // position and colours untouched.
  if (other->meshLoaded_ != 0) {
    GetMesh().Clear();
    if (!mesh_.CopyMeshFrom(other->mesh_)) return false;
  }
  showSectionIn3D = other->showSectionIn3D;
  meshLoaded_ = other->meshLoaded_;
  meshPosition = other->meshPosition;
  surfaceColor = other->surfaceColor;
  secondColor = other->secondColor;
  TakeDependentState(*other);
  return true;
}

const MDynClass* IVSTLBased::GetDynClass() const { return &classIVSTLBased; }

void* IVSTLBased::Cast(const MDynClass* descriptor) {
  if (descriptor == &classIVSTLBased) return static_cast<IVSTLBased*>(this);
  // IVDeferredMesh is a second base at its own address, and a void pointer can't be adjusted
  // later, so the conversion has to happen here.
  if (descriptor == &IVDeferredMesh::classIVDeferredMesh)
    return static_cast<IVDeferredMesh*>(this);
  return IVDependency::Cast(descriptor);
}

IVSTLBased* IVSTLBased::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVSTLBased*>(object->Cast(&classIVSTLBased)) : nullptr;
}
