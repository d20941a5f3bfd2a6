/*
 * Holds a triangle mesh as an object that can be loaded from STL, stored in a compressed chunk,
 * copied, transformed and drawn. The ways in (STL file, stored record, copy, taken state) each
 * replace the mesh contents and then refresh the topology. Draw3D sends triangles and edge lines
 * through the engine, while Draw2D puts the border lines and the box straight onto a device
 * context with pens. Coordinates are int32 and become floats only on the way through a transform,
 * which is why ApplyTransform checks the range first.
 */
#include "surface/objects/IVSTLData.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/MBinaryFile.h"
#include "foundation/MChunkHeader.h"
#include "foundation/MTransform.h"
#include "foundation/Point3.h"
#include "objects/DevicePoint.h"
#include "objects/IVEngine.h"
#include "platform/gdi/CDC.h"
#include "surface/files/StlFile.h"
#include "surface/objects/IVParSTLData.h"

MDynClass IVSTLData::classIVSTLData =
    MDynClass::RegisterTagged("IVSTLData", "IVSTL", 1, 0, &IVSTLData::Create, "IVDependency");

namespace {

// The node stores the vertex's address in `value`, so this is valid only for lists built from mesh
// vertices, such as the edge lines.
const MVertex& VertexOf(const MNode* node) {
  return *reinterpret_cast<const MVertex*>(node->value);
}

// A float holds whole numbers exactly up to 16777216, so larger coordinates may be rounded here.
Point3f Mapped(const MTransform& t, const MVertex& v) {
  float x = float(v.x), y = float(v.y), z = float(v.z);
  t.Apply(x, y, z);
  return Point3f(x, y, z);
}

// Every segment of every polyline of the set, the closing one of a closed polyline included,
// through the engine's line routine.
void DrawLines3D(IVEngine& engine, const MMeshEdgeLines& lines) {
  const MTransform& t = engine.GetViewTransform(IVEngine::kObjectToDevice);
  for (const MNodeList* line = lines.Lines().first; line != nullptr; line = line->nextList) {
    const MNode* node = line->head;
    // Counting from 1 gives count - 1 segments and can't wrap for an empty line. Afterwards `node`
    // stands on the last vertex: a closed line of 4 vertices gets 3 segments here and the fourth
    // below.
    for (uint32_t k = 1; k < line->count; ++k, node = node->next)
      engine.DrawLine(Mapped(t, VertexOf(node)), Mapped(t, VertexOf(node->next)));
    if (line->closed != 0 && line->count > 1)
      engine.DrawLine(Mapped(t, VertexOf(node)), Mapped(t, VertexOf(line->head)));
  }
}

// The same on a device context, each vertex one pixel down.
void DrawLines2D(CDC& dc, const MTransform& t, const MMeshEdgeLines& lines) {
  for (const MNodeList* line = lines.Lines().first; line != nullptr; line = line->nextList) {
    // An empty line has no head from which to start the pen.
    if (line->count == 0) continue;
    auto at = [&t](const MNode* node) {
      const MVertex& v = VertexOf(node);
      return DevicePoint(t, float(v.x), float(v.y), float(v.z), 1);
    };
    const MNode* node = line->head;
    dc.MoveTo(at(node));
    for (uint32_t k = 1; k < line->count; ++k) {
      node = node->next;
      const POINT p = at(node);
      dc.LineTo(p.x, p.y);
    }
    if (line->closed != 0) {
      const POINT p = at(line->head);
      dc.LineTo(p.x, p.y);
    }
  }
}

void SetColours(IVParTriangle& part, const MColor (&colours)[IVParTriangle::kColors]) {
  for (int k = 0; k < IVParTriangle::kColors; ++k) part.colors[k] = colours[k];
  part.count = 1;
}

bool Finite(const float* values, int n) {
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(values[k])) return false;
  return true;
}

// Whether the point stays inside the int32 range under the transform.
bool MapsInRange(const MTransform& t, int32_t px, int32_t py, int32_t pz) {
  float x = float(px), y = float(py), z = float(pz);
  t.Apply(x, y, z);
  for (float v : {x, y, z})
    if (!(v > -2147483649.0f && v < 2147483648.0f)) return false;
  return true;
}

}  // namespace

MDynBase* IVSTLData::Create() { return new (std::nothrow) IVSTLData; }

IVSTLData::IVSTLData() : IVObject(kPass3D | kPassOverlay) {}

IVSTLData::~IVSTLData() = default;

void IVSTLData::SettleBox() {
  // An empty mesh keeps the zero box it was cleared to.
  if (mesh_.VertexSet().Count() == 0) return;
  mesh_.ResetBoundingBox();
  mesh_.SetCornerPoints();
}

// Called once the new triangles are in place, because the topology is worked out from the mesh as
// it stands.
void IVSTLData::FinishLoad() {
  mesh_.Flags().SetBit0(true);
  mesh_.UpdateTopology(kFeatureAngle);
}

// --- Loading ----------------------------------------------------------------------------------

bool IVSTLData::LoadSTLFile(const char* path, MString* error) {
  // strncpy adds no terminator when the path fills the limit; the extra zeroed byte ends the
  // string in that case.
  char name[kMaxLoadedName + 1] = {0};
  if (path != nullptr) std::strncpy(name, path, kMaxLoadedName);
  mesh_.SetName(name);
  // The file is read into a separate mesh, so an unreadable file leaves the present triangles
  // alone. The name, however, has already been replaced by then.
  std::unique_ptr<MTriangleMesh> read(new (std::nothrow) MTriangleMesh);
  if (read == nullptr) {
    if (error != nullptr) *error = "Out of memory";
    return false;
  }
  StlReadReport report;
  if (path == nullptr || !ReadStlFile(*read, path, report)) {
    if (error != nullptr) *error = report.error;
    return false;
  }
  // From here the old triangles are gone: if TakeAll fails, they can't be brought back.
  mesh_.Clear();
  if (!mesh_.TakeAll(*read)) {
    if (error != nullptr) *error = "Out of memory";
    return false;
  }
  SettleBox();
  mesh_.SetUnchangedSinceRead(true);
  FinishLoad();
  return true;
}

bool IVSTLData::ReadMeshBytes(MBinaryFile& stream, uint32_t available) {
  const int32_t at = stream.Tell();
  const int32_t length = stream.GetLength();
  // The length is checked before anything is allocated: at position 200 of a 1000-byte stream, 900
  // bytes are refused because only 800 remain. It also keeps `available` within int32, which the
  // casts below rely on. Testing length < at first keeps the subtraction from going negative.
  if (at < 0 || length < at || available > uint32_t(length - at)) return false;
  // The compressed reader measures what is left in its stream, so it gets exactly the chunk.
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[available > 0 ? available : 1]);
  FILE* file = std::tmpfile();
  // The chain stops at the first failure. The final seek matters because the decompressor reads
  // from the current position, which is at the end after writing.
  bool ok = bytes != nullptr && file != nullptr &&
            stream.Read8(bytes.get(), int32_t(available)) == int32_t(available) &&
            std::fwrite(bytes.get(), 1, available, file) == available &&
            std::fflush(file) == 0 && std::fseek(file, 0, SEEK_SET) == 0;
  // The bytes are in the temporary file now, so their buffer is released before the decompressed
  // mesh needs memory.
  bytes.reset();
  ok = ok && mesh_.ReadCompressed(file);
  // Closing a tmpfile also removes it, so this must happen on failure as well.
  if (file != nullptr) std::fclose(file);
  if (ok) FinishLoad();
  return ok;
}

// Data of another major version is refused before a byte is taken from the stream.
bool IVSTLData::ReadMeshData(MBinaryFile& stream, uint8_t storedMajor, uint8_t classMajor,
                             uint32_t available) {
  return storedMajor == classMajor && ReadMeshBytes(stream, available);
}

// The compressor writes to a C file, so the data goes through a temporary one and is then copied
// into the open chunk.
bool IVSTLData::WriteMeshData(MBinaryFile& stream) {
  FILE* file = std::tmpfile();
  if (file == nullptr) return false;
  bool ok = mesh_.WriteCompressed(file) && std::fflush(file) == 0;
  // After the flush the position equals the number of bytes written. CopyBytes counts in int32, so
  // a larger size fails instead of being cut off.
  const long size = ok ? std::ftell(file) : -1;
  ok = ok && size >= 0 && size <= INT32_MAX && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    MBinaryFile source;
    source.Attach(file);
    ok = stream.CopyBytes(source, int32_t(size)) == int32_t(size);
  }
  std::fclose(file);
  return ok;
}

bool IVSTLData::CopyMeshFrom(const IVSTLData& other) {
  // Without this test the Clear below would empty the source as well.
  if (&other == this) return true;
  mesh_.Clear();
  // The const_cast is needed because Duplicate is called here on a mesh that is reached through a
  // const object.
  std::unique_ptr<MTriangleMesh> copy(const_cast<MTriangleMesh&>(other.mesh_).Duplicate());
  if (copy == nullptr || !mesh_.TakeAll(*copy)) return false;
  mesh_.SetName(other.mesh_.Name());
  // The source's flags are kept as they are. For that reason UpdateTopology is called directly:
  // FinishLoad would force bit 0 on.
  mesh_.Flags() = other.mesh_.Flags().Value();
  SettleBox();
  mesh_.UpdateTopology(kFeatureAngle);
  return true;
}

// --- IVObject ---------------------------------------------------------------------------------

void IVSTLData::GetBoundingBox(float& minX, float& maxX, float& minY, float& maxY, float& minZ,
                               float& maxZ) const {
  const MMeshBox& box = mesh_.Box();
  minX = float(box.minX), maxX = float(box.maxX);
  minY = float(box.minY), maxY = float(box.maxY);
  minZ = float(box.minZ), maxZ = float(box.maxZ);
}

MObjectRef IVSTLData::CreatePar() const {
  MObjectRef handle("IVParSTLData");
  // If no record could be made, From gives null and the handle is returned without colours being
  // set.
  if (IVParSTLData* par = IVParSTLData::From(handle.GetObject())) {
    SetColours(*par, {MColor(0, 0, 0), MColor(64, 64, 64), MColor(192, 192, 192),
                      MColor(64, 0, 0), MColor(192, 0, 0)});
    par->lineColor = MColor(255, 255, 255);
    par->surfaceLineColor = MColor(0, 0, 0);
    par->boxColor = MColor(255, 255, 0);
    par->borderColor = MColor(255, 255, 0);
  }
  return handle;
}

bool IVSTLData::Draw3D(IVEngine& engine, IVPar* record) {
  IVParSTLData* par = IVParSTLData::From(record);
  if (par == nullptr) return true;
  if (par->hidden != 0) return true;
  // This writes into the caller's record, and the colour takes effect through the
  // SetDrawParameters call below. The tests compare whole values, so a mode such as 5 keeps the
  // line colour the caller supplied.
  if (par->displayMode == IVParSTLData::kModeLines)
    par->IVParBaseLine::color = par->lineColor;
  else if (par->displayMode == IVParSTLData::kModeSurfaceAndLines)
    par->IVParBaseLine::color = par->surfaceLineColor;
  if (!engine.SetDrawParameters(*par, 1)) return false;

  // The mode is read bit by bit from here on: 5 has bit 0 but not bit 1 and gives triangles
  // without sharp edges, 3 gives both, and 8 gives neither.
  if ((par->displayMode & 2) != 0) DrawLines3D(engine, mesh_.SharpEdgeLines());

  if ((par->displayMode & 1) != 0) {
    IVParTriangle unmarked, marked;
    // The parameters now in force are read back, so that unmarked triangles can get them again
    // after a marked one.
    engine.GetDrawParameters(unmarked);
    SetColours(marked, {MColor(0, 0, 0), MColor(0, 64, 0), MColor(0, 192, 0), MColor(64, 0, 0),
                        MColor(192, 0, 0)});
    const MTransform& t = engine.GetViewTransform(IVEngine::kObjectToDevice);
    const float* n = engine.GetViewTransform(IVEngine::kNormalRotation).Matrix();
    bool markedInForce = false;
    for (const MTriangle* triangle = mesh_.LiveTriangles().Head(); triangle != nullptr;
         triangle = triangle->next) {
      // The parameters are changed only where marked and unmarked triangles meet: 100 unmarked, 5
      // marked and 100 unmarked ones cost two changes, not 205.
      if (triangle->IsMarked() != markedInForce) {
        markedInForce = !markedInForce;
        if (!engine.SetDrawParameters(markedInForce ? marked : unmarked, 1)) return false;
      }
      const float* m = triangle->normal;
      // The normal is a direction, so it takes the nine matrix values row by row and no
      // translation.
      const Point3f normal(n[0] * m[0] + n[1] * m[1] + n[2] * m[2],
                           n[3] * m[0] + n[4] * m[1] + n[5] * m[2],
                           n[6] * m[0] + n[7] * m[1] + n[8] * m[2]);
      engine.DrawTriangle(Mapped(t, *triangle->vertex[0]), Mapped(t, *triangle->vertex[1]),
                          Mapped(t, *triangle->vertex[2]), normal);
    }
  }

  // Clearing bit 3 turns mode 8 into 0, so the box-only mode draws no borders.
  if (par->showBorders != 0 && par->bordersIn3D != 0 && (par->displayMode & ~8) != 0) {
    // The line colour reaches the engine only when the record is applied again.
    par->IVParBaseLine::color = par->borderColor;
    if (!engine.SetDrawParameters(*par, 1)) return false;
    DrawLines3D(engine, mesh_.BorderEdgeLines());
  }
  return true;
}

bool IVSTLData::Draw2D(IVEngine& engine, IVPar* record, CDC& dc, int) {
  const IVParSTLData* par = IVParSTLData::From(record);
  if (par == nullptr) return true;
  const MTransform& t = engine.GetViewTransform(IVEngine::kObjectToDevice);
  // The bordersIn3D test is the opposite of the one in Draw3D, so a record shows its borders
  // either there or here, not in both. `hidden` is not consulted for them.
  if (par->showBorders != 0 && par->bordersIn3D == 0 && (par->displayMode & ~8) != 0) {
    CPen pen(PS_SOLID, 1, par->borderColor.GetColorRef());
    const HPEN old = dc.SelectObject(&pen);
    DrawLines2D(dc, t, mesh_.BorderEdgeLines());
    // The previous pen goes back before `pen` leaves its scope, since a GDI pen must not be
    // deleted while it is selected.
    dc.SelectObject(old);
  }
  if (par->hidden == 0 && par->displayMode == IVParSTLData::kModeBox) {
    const MMeshBox& box = mesh_.Box();
    POINT corner[8];
    // The bits of i choose the maximum in x, y and z. Corner 5 is binary 101, thus maxX, minY,
    // maxZ.
    for (int i = 0; i < 8; ++i)
      corner[i] = DevicePoint(t, float((i & 1) != 0 ? box.maxX : box.minX),
                              float((i & 2) != 0 ? box.maxY : box.minY),
                              float((i & 4) != 0 ? box.maxZ : box.minZ), 0);
    CPen pen(PS_SOLID, 2, par->boxColor.GetColorRef());
    const HPEN old = dc.SelectObject(&pen);
    // Corners i and i ^ bit differ along one axis: the twelve edges.
    for (int i = 0; i < 8; ++i) {
      for (int bit = 1; bit < 8; bit <<= 1) {
        // An edge is drawn from the end where the bit is clear, so it is not drawn twice: corner 0
        // leads to 1, 2 and 4, corner 3 only to 7, corner 7 to none.
        if ((i & bit) != 0) continue;
        dc.MoveTo(corner[i]);
        dc.LineTo(corner[i | bit].x, corner[i | bit].y);
      }
    }
    dc.SelectObject(old);
  }
  return true;
}

bool IVSTLData::ApplyTransform(const MTransform& t) {
  // The checks come before the mesh is touched, so a refused transform leaves it unchanged.
  if (!Finite(t.Matrix(), 9) || !Finite(t.Translation(), 3))
    return false;
  for (const HashSetNode* node = mesh_.VertexSet().Head(); node != nullptr; node = node->next)
    if (!MapsInRange(t, node->vertex.x, node->vertex.y, node->vertex.z)) return false;
  // A box corner can leave the range although the vertices stay inside. With vertices (2e9, 0, 0),
  // (0, 2e9, 0) and the origin, a 45 degree turn about z brings them to about 1.41e9 at most, but
  // the corner (2e9, 2e9, 0) to about 2.83e9.
  for (int i = 0; i < 8; ++i) {
    const int32_t* c = mesh_.Corner(i);
    if (!MapsInRange(t, c[0], c[1], c[2])) return false;
  }
  mesh_.Transform(t);
  return true;
}

// --- Registry operations ----------------------------------------------------------------------

MDynBase* IVSTLData::CreateNew() const {
  bool copied = true;
  MDynBase* made = CreateFilledCopy<IVSTLData>(&classIVSTLData, [this, &copied](IVSTLData& copy) {
    static_cast<IVDependency&>(copy) = *this;
    copy.CopySourcesFrom(*this);
    copied = copy.CopyMeshFrom(*this);
  });
  // A copy whose mesh could not be duplicated is deleted, so the caller gets a full copy or null.
  if (made != nullptr && !copied) {
    delete made;
    return nullptr;
  }
  return made;
}

bool IVSTLData::Write(MBinaryFile& stream) {
  MChunkHeader outer, data;
  // The order fixes the layout, links first and mesh data after them, and the first failure ends
  // the write.
  return BeginPart(stream, classIVSTLData, outer) && IVDependency::WriteData(stream) &&
         BeginData(stream, classIVSTLData, data) && WriteMeshData(stream) &&
         EndPart(stream, data, outer);
}

bool IVSTLData::Read(MBinaryFile& stream) { return ReadRecord(stream, true); }

// IVSTLBased passes withLinks false, since it manages the link between its mesh and section
// itself. The mesh data is then found without the stored links being read.
bool IVSTLData::ReadRecord(MBinaryFile& stream, bool withLinks) {
  PartReader part(stream, classIVSTLData);
  if (!part.Open()) return false;
  if (!part.IsNested() && part.GetOuter().GetMajor() != 1) return false;
  if (withLinks && part.FindBase(classIVDependency) && !IVDependency::ReadData(stream))
    return false;
  // A record without a data chunk counts as read and leaves the mesh as it was.
  if (!part.FindData()) return true;
  return ReadMeshBytes(stream, part.GetData().GetLength());
}

bool IVSTLData::TakeStateFrom(MDynBase& read) {
  IVSTLData* other = From(&read);
  // Only an object of exactly the same class is accepted, and the test comes before the present
  // mesh is cleared.
  if (other == nullptr || GetDynClass() != read.GetDynClass()) return false;
  mesh_.Clear();
  // The triangles are taken over directly, without the duplicate that CopyMeshFrom makes. If this
  // fails, the mesh stays empty.
  if (!mesh_.TakeAll(other->mesh_)) return false;
  mesh_.SetName(other->mesh_.Name());
  SettleBox();
  FinishLoad();
  TakeDependentState(*other);
  return true;
}

const MDynClass* IVSTLData::GetDynClass() const { return &classIVSTLData; }

void* IVSTLData::Cast(const MDynClass* descriptor) {
  return descriptor == &classIVSTLData ? static_cast<IVSTLData*>(this)
                                       : IVDependency::Cast(descriptor);
}

IVSTLData* IVSTLData::From(MDynBase* object) {
  return object != nullptr ? static_cast<IVSTLData*>(object->Cast(&classIVSTLData)) : nullptr;
}
