// The records of the visualisation objects that carry meshes and points, read through the
// class registry as a project opens its object files: the mesh object ("IVSTL"), the section
// ("IVSEC"), the mesh-based object ("IVSTLB"), the surface ("ISRFST"), the STL link ("STLINK")
// the point ("POINT") and the curve ("IVCRVB"), every top-level record of the input in turn. An object read is
// walked (its mesh, plane or position) and, when its writer accepts it, written and read back
// into a new object of its class: a record this program wrote must read again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/MChunkHeader.h"
#include "foundation/MMemFile.h"
#include "foundation/MObjectRef.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/PolylineSeeds.h"
#include "objects/IVCurveBased.h"
#include "objects/IVPoint.h"
#include "surface/objects/IVSTLBased.h"
#include "surface/objects/IVSTLData.h"
#include "surface/objects/IVSTLLink.h"
#include "surface/objects/IVSection.h"
#include "surface/objects/IVSrf.h"

namespace {

constexpr int kMaxRecords = 16;

using vx::fuzz::kLittleEndian;
using vx::fuzz::WrittenRecord;

void WalkMesh(const MTriangleMesh& mesh) {
  int64_t sum = 0;
  for (const MTriangle* t = mesh.LiveTriangles().Head(); t != nullptr; t = t->next)
    for (const MVertex* v : t->vertex) sum += v->x + v->y + v->z;
  for (const MNodeList* l = mesh.SharpEdgeLines().Lines().first; l != nullptr; l = l->nextList)
    sum += l->count;
  if (sum == INT64_MIN) std::abort();
}

void Walk(MDynBase& object) {
  if (IVSTLData* data = IVSTLData::From(&object)) WalkMesh(data->GetMesh());
  if (IVSTLBased* based = IVSTLBased::From(&object)) {
    WalkMesh(based->GetMesh());
    based->GetSection().Cut();
  }
  if (IVSection* section = IVSection::From(&object)) {
    section->Cut();
    if (section->GetPolylines().Count() > 1u << 30) std::abort();
  }
  if (IVCurveBased* curve = IVCurveBased::From(&object)) {
    const float q[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    curve->ComputeSection(q, n);
  }
  if (IVPoint* point = IVPoint::From(&object)) {
    float x, y, z;
    point->GetPosition(x, y, z);
    if (x != x) std::abort();
  }
}

// A record written again must read back into a new object of its class.
void RoundTrip(MDynBase& object) {
  if (IVSTLData::From(&object) == nullptr && IVSection::From(&object) == nullptr &&
      IVSTLBased::From(&object) == nullptr && IVPoint::From(&object) == nullptr &&
      IVCurveBased::From(&object) == nullptr)
    return;
  MMemFile out;
  out.OpenWrite(0, nullptr);
  out.GetByteOrder().SetFileOrder(kLittleEndian);
  if (!object.Write(out)) return;
  const std::string bytes(reinterpret_cast<const char*>(out.GetBuffer()), size_t(out.GetLength()));
  MMemFile in;
  in.OpenRead(int32_t(bytes.size()), const_cast<char*>(bytes.data()));
  in.GetByteOrder().SetFileOrder(kLittleEndian);
  MDynBase* made = object.CreateOfOwnClass();
  if (made == nullptr) return;
  MObjectRef copy;
  copy.AssignObject(made);
  made->Release();
  if (!made->Read(in)) std::abort();
}

// A chunk of the flat form: the id padded to six bytes, the version, the length, the data.
std::string FlatChunk(const char* id, uint8_t minor, const std::string& data) {
  std::string chunk(12, '\0');
  chunk.replace(0, std::string(id).size(), id);
  chunk[6] = 1;
  chunk[7] = char(minor);
  const uint32_t length = uint32_t(data.size());
  for (int k = 0; k < 4; ++k) chunk[8 + k] = char(length >> (8 * k));
  return chunk + data;
}

std::string Marker() {
  std::string marker(12, '\0');
  marker.replace(0, 6, MChunkHeader::kMarkerId);
  marker[6] = 2;
  marker[7] = 1;
  return marker;
}

}  // namespace

VX_FUZZ_SEEDS(seeds) {
  IVSTLData data;
  MTriangleMesh& mesh = data.GetMesh();
  MVertex* v[4] = {mesh.AddVertex(0, 0, 0), mesh.AddVertex(1000, 0, 0),
                   mesh.AddVertex(0, 1000, 0), mesh.AddVertex(0, 0, 1000)};
  mesh.AddTriangle(v[0], v[2], v[1]);
  mesh.AddTriangle(v[0], v[1], v[3]);
  mesh.AddTriangle(v[0], v[3], v[2]);
  mesh.AddTriangle(v[1], v[2], v[3]);
  data.SetName("tetra");
  seeds.Add("mesh.miv", Marker() + WrittenRecord([&](MMemFile& f) { return data.Write(f); }));

  IVSection section;
  const float point[3] = {0, 0, 500}, normal[3] = {0, 0, 1};
  section.SetPlane(point, normal);
  seeds.Add("section.miv",
            Marker() + WrittenRecord([&](MMemFile& f) { return section.Write(f); }));

  IVSrf surface;
  surface.GetMeshObject().CopyMeshFrom(data);
  surface.SetMeshLoaded(1);
  surface.SetQuality(1);
  surface.maskIndex = 5;
  seeds.Add("surface.miv",
            Marker() + WrittenRecord([&](MMemFile& f) { return surface.Write(f); }));

  IVSTLLink link;
  link.GetMeshObject().CopyMeshFrom(data);
  link.SetMeshLoaded(1);
  seeds.Add("link.miv", Marker() + WrittenRecord([&](MMemFile& f) { return link.Write(f); }));

  IVPoint dot(1, 2, 3);
  seeds.Add("point.miv", Marker() + WrittenRecord([&](MMemFile& f) { return dot.Write(f); }));

  IVCurveBased curve;
  curve.color = MColor(1, 2, 3);
  seeds.Add("curve.miv", Marker() + WrittenRecord([&](MMemFile& f) { return curve.Write(f); }));

  // The flat forms of the oldest records.
  const std::string compressed =
      WrittenRecord([&](MMemFile& f) { return data.WriteMeshData(f); });
  seeds.Add("flat.miv", Marker() + FlatChunk("IVSTL", 0, compressed) +
                            FlatChunk("ISRFST", 0, std::string("\5\0\0\0", 4) + compressed));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  MMemFile stream;
  if (!stream.OpenRead(int32_t(size), const_cast<uint8_t*>(data))) return 0;
  stream.GetByteOrder().SetFileOrder(kLittleEndian);
  for (int records = 0; records < kMaxRecords && stream.Tell() < stream.GetLength(); ++records) {
    const int32_t before = stream.Tell();
    MObjectRef object;
    if (object.ReadObject(stream) && object.GetObject() != nullptr) {
      Walk(*object.GetObject());
      RoundTrip(*object.GetObject());
    }
    if (stream.Tell() <= before) break;
  }
  return 0;
}
